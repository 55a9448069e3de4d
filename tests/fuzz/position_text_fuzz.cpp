// ParsePosition (the position every command of the tool reads) on any text:
// a refusal leaves the board and the side as they were; a position it
// accepts is the text's cells and side, and written (FormatPosition) reads
// back the same.

#include "board/position_text.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Board board;
  board.cells.fill(9);
  Side side = 7;
  if (!ParsePosition(text, board, side)) {
    for (Cell c : board.cells) fuzz::Check(c == 9, "a refusal leaves the board as it was");
    fuzz::Check(side == 7, "a refusal leaves the side as it was");
    return 0;
  }
  fuzz::Check(fuzz::CellsValid(board) && fuzz::SideValid(side), "a position is cells and a side");
  fuzz::Check(text.size() >= 66, "a position is 64 cells, a blank and the side");
  for (int i = 0; i < 64; ++i) {
    const char c = static_cast<char>(text[i] & ~0x20);  // X, O upper case; '-' and '.' as they are
    const Cell cell = board.at(i % 8 + 1, i / 8 + 1);
    fuzz::Check(cell == (c == 'X'   ? kBlack
                         : c == 'O' ? kWhite
                                    : kEmpty),
                "the cells are the text's");
  }
  const std::string written = FormatPosition(board, side);
  fuzz::Check(written.size() == 66, "the written form is 66 characters");
  Board back;
  Side backSide = 0;
  fuzz::Check(ParsePosition(written, back, backSide), "the written form reads back");
  fuzz::Check(back == board && backSide == side, "the written form reads as the same position");
  return 0;
}
