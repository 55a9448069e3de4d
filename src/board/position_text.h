#pragma once
// The position as one line of text, the form every command of the tool takes:
// 64 characters row by row (A1, B1, ..., H1, A2, ..., H8), X black, O white,
// - empty (lower case and '.' are taken too), then blanks and the side to
// move, X or O.

#include <string>

#include "board/board.h"

namespace orv {

// False, `board` and `side` untouched, when the text is no position.
bool ParsePosition(const std::string& text, Board& board, Side& side);
// The text form that ParsePosition reads: upper case, '-' for empty, one blank.
std::string FormatPosition(const Board& board, Side side);

}  // namespace orv
