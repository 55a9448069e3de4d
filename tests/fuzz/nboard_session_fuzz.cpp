// An NBoard session fed line by line (at most 64 lines of 2,000 bytes): every
// answer is lines of NBoard's reply words (set myname, pong, status, search,
// ===), a ping answered by its number, a move of "go" legal on the board, and
// after each line the session's board is the replay of its game.

#include <sstream>

#include "protocol/nboard_engine.h"
#include "records/ggf.h"
#include "session_check.h"

namespace {

using namespace orv;

void CheckAnswer(const std::string& line, const std::string& answer, const Board& board,
                 Side side) {
  if (answer.empty()) return;
  fuzz::Check(answer.back() == '\n', "an answer ends its line", fuzz::Shown(answer));
  std::istringstream in(answer);
  for (std::string reply; std::getline(in, reply);) {
    std::istringstream words(reply);
    std::string word;
    words >> word;
    if (word == "===") {
      std::string move;
      words >> move;
      Square square;
      Seconds seconds;
      fuzz::Check(ParseGgfMove(move, square, seconds), "=== gives a move", fuzz::Shown(reply));
      Board b = board;
      fuzz::Check(fuzz::PlayLegal(b, side, square), "=== gives a legal move", fuzz::Shown(reply));
    } else if (word == "pong") {
      std::string number;
      words >> number;
      fuzz::Check(line.find(number) != std::string::npos, "pong answers the ping's number");
    } else {
      fuzz::Check(word == "set" || word == "status" || word == "search",
                  "an answer is of NBoard's reply words", fuzz::Shown(reply));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FirstMoveEngine engine;
  NboardEngine nboard;
  StartSession(nboard.session, engine);
  for (const std::string& line : fuzz::InputLines(data, size, 64, 2000)) {
    const Board before = nboard.session.board;
    const Side side = nboard.session.side;
    const std::string answer = AnswerNboard(nboard, line);
    CheckAnswer(line, answer, before, side);
    fuzz::CheckSession(nboard.session);
  }
  return 0;
}
