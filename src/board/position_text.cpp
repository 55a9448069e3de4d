/*
 * Converts between a board and its text line, parsing into a local board first so that a failure
 * at any point leaves the caller's position alone.
 */
#include "board/position_text.h"

namespace orv {

bool ParsePosition(const std::string& text, Board& board, Side& side) {
  if (text.size() < 66) return false;
  Board b;
  for (int i = 0; i < 64; ++i) {
    // Text runs along rows but cells along columns: i = 10 is column 3, row 2 (C2), stored at
    // offset 17.
    const int column = i % 8 + 1, row = i / 8 + 1;
    switch (text[i]) {
      case 'X':
      case 'x': b.at(column, row) = kBlack; break;
      case 'O':
      case 'o': b.at(column, row) = kWhite; break;
      case '-':
      case '.': b.at(column, row) = kEmpty; break;
      default: return false;
    }
  }
  size_t i = 64;
  if (text[i] != ' ' && text[i] != '\t') return false;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Exactly one character must remain, so a missing side or a trailing newline is rejected.
  if (i + 1 != text.size()) return false;
  const char s = text[i];
  if (s == 'X' || s == 'x')
    side = kBlack;
  else if (s == 'O' || s == 'o')
    side = kWhite;
  else
    return false;
  board = b;
  return true;
}

std::string FormatPosition(const Board& board, Side side) {
  std::string text;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const Cell c = board.at(column, row);
      text += c == kBlack ? 'X' : c == kWhite ? 'O' : '-';
    }
  text += side == kBlack ? " X" : " O";
  return text;
}

}  // namespace orv
