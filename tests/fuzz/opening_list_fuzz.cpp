// ParseOpeningList on any text: a refusal is one line "list.txt:LINE: ..."
// (or "list.txt: no openings") with an empty list; a list it accepts holds
// openings that replay by the rules from the standard start, their moves the
// transcript's, their values discs, and every pair is dealt one of them.

#include <cstdlib>

#include "fuzz_common.h"
#include "records/opening_list.h"
#include "records/record_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ListedOpening> list(1);  // a reader leaves nothing of it behind
  std::string error;
  if (!ParseOpeningList(text, "list.txt", list, error)) {
    fuzz::Check(list.empty(), "a refused list is empty");
    fuzz::Check(error.find('\n') == std::string::npos, "a refusal is one line");
    if (error == "list.txt: no openings") return 0;
    fuzz::Check(error.compare(0, 9, "list.txt:") == 0, "a refusal names the file",
                fuzz::Shown(error));
    const long line = std::strtol(error.c_str() + 9, nullptr, 10);
    fuzz::Check(line >= 1 && line <= fuzz::LineCount(text), "a refusal names a line of the list",
                fuzz::Shown(error));
    return 0;
  }
  fuzz::Check(!list.empty(), "an accepted list holds an opening");
  for (const ListedOpening& opening : list) {
    fuzz::Check(opening.transcript.size() == 2 * opening.moves.size(),
                "the moves are the transcript's");
    Board board;
    Side side;
    StandardPosition(board, side);
    for (size_t i = 0; i < opening.moves.size(); ++i) {
      fuzz::Check(TranscriptSquare(opening.moves[i]) == opening.transcript.substr(2 * i, 2),
                  "a move is the transcript's", opening.transcript);
      fuzz::Check(fuzz::PlayLegal(board, side, opening.moves[i]), "an opening replays by the rules",
                  opening.transcript);
      side = Opponent(side);
    }
    fuzz::Check(opening.value >= -64 && opening.value <= 64, "a value is discs");
  }
  for (int pair = 0; pair < 3; ++pair) {
    const ListedOpening& dealt = PickListedOpening(list, 12345, pair);
    fuzz::Check(&dealt >= list.data() && &dealt < list.data() + list.size(),
                "a pair is dealt an opening of the list");
  }
  return 0;
}
