// ReadMoveRecord (the programs' move record, p7.txt) on any file: a refusal
// is one line "FILE:LINE: ..." naming a line the file has (or the one after
// its end); a record it accepts has its header, plies that are squares or
// passes on increasing lines ending in the two passes that end a game, and a
// result of at most 64 discs after them.

#include <cstdlib>

#include "fuzz_common.h"
#include "game/tournament_files.h"
#include "record_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string file = fuzz::InputFile("p7.txt", data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  MoveRecord record;
  std::string error;
  if (!ReadMoveRecord(file, record, error)) {
    const std::string prefix = file + ":";
    fuzz::Check(error.compare(0, prefix.size(), prefix) == 0, "a refusal names the file",
                fuzz::Shown(error));
    fuzz::Check(error.find('\n') == std::string::npos, "a refusal is one line");
    const long line = std::strtol(error.c_str() + prefix.size(), nullptr, 10);
    fuzz::Check(line >= 1 && line <= fuzz::LineCount(text) + 1,
                "a refusal names a line of the file", fuzz::Shown(error));
    return 0;
  }
  fuzz::Check(record.fileName == file, "the record keeps its file's name");
  fuzz::Check(fuzz::CellsValid(record.typedBoard) && fuzz::SideValid(record.firstSide),
              "the typed start is a board and a side");
  fuzz::Check(record.plies.size() >= 2, "a finished game ends in two passes");
  int last = 4;  // the header's lines
  for (const RecordedPly& ply : record.plies) {
    fuzz::Check(fuzz::MoveOrPass(ply.move), "a ply is a square or a pass");
    fuzz::Check(ply.line > last, "the plies stand on increasing lines");
    last = ply.line;
  }
  fuzz::Check(record.plies.back().move == kNoMove && record.plies.rbegin()[1].move == kNoMove,
              "the plies end in two passes");
  fuzz::Check(record.resultLineNumber > last && record.resultLineNumber <= fuzz::LineCount(text),
              "the result follows the plies");
  Board board;
  Side side;
  fuzz::CheckResultAndStart(record, board, side);
  return 0;
}
