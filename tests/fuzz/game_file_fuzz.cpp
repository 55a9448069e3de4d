// ReadGameFile (analyze's input detection: move records, GGF, transcripts
// and the match's games file) on any file, its only game and its first and
// second: a refusal is one line naming the file (and a line of it where it
// names one); a game it accepts is plies that are squares or passes on lines
// of the file, from a start that is a position, and a result that fits the
// board. Whether the plies are legal is for the review, which replays them.

#include <cstdlib>

#include "fuzz_common.h"
#include "record_check.h"
#include "records/game_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string file = fuzz::InputFile("game.txt", data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = fuzz::LineCount(text);
  for (int number = 0; number <= 2; ++number) {
    MoveRecord record;
    GameInfo info;
    std::string error;
    if (!ReadGameFile(file, number, record, info, error)) {
      const std::string prefix = file + ":";
      fuzz::Check(error.compare(0, prefix.size(), prefix) == 0, "a refusal names the file",
                  fuzz::Shown(error));
      fuzz::Check(error.find('\n') == std::string::npos, "a refusal is one line");
      char* end = nullptr;
      const long line = std::strtol(error.c_str() + prefix.size(), &end, 10);
      if (end != error.c_str() + prefix.size() && *end == ':')
        fuzz::Check(line >= 1 && line <= lines + 1, "a refusal names a line of the file",
                    fuzz::Shown(error));
      continue;
    }
    fuzz::Check(info.format == "move record" || info.format == "GGF" ||
                    info.format == "transcript" || info.format == "games file",
                "the format is one of the four", info.format);
    fuzz::Check(info.format == "move record" || !record.title.empty(), "the game has a title");
    fuzz::Check(fuzz::CellsValid(record.typedBoard) && fuzz::SideValid(record.firstSide),
                "the start is a board and a side");
    fuzz::Check(info.givenPlies >= 0 && info.givenPlies <= 60, "the given opening is 0..60 plies");
    for (const RecordedPly& ply : record.plies) {
      fuzz::Check(fuzz::MoveOrPass(ply.move), "a ply is a square or a pass");
      fuzz::Check(ply.line >= 1 && ply.line <= lines, "a ply stands on a line of the file");
    }
    Board board;
    Side side;
    // The replay the review makes: it must be able to run on what was read.
    fuzz::CheckResultAndStart(record, board, side);
    for (const RecordedPly& ply : record.plies) {
      if (!fuzz::PlayLegal(board, side, ply.move)) break;
      side = Opponent(side);
    }
  }
  return 0;
}
