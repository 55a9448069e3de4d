#pragma once
// The typed-in start position on the text console, row by row.

#include "board/board.h"

namespace orv {

// Asks for eight rows of "b" (white), "c" (black) and anything else (empty),
// echoes them and asks for confirmation ("n" again, "k" ends the program),
// then for the side to move. The result is row-first: board.at(row, position).
void EnterPosition(Board& board, Side& side);

}  // namespace orv
