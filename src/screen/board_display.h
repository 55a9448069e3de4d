#pragma once
// The playing screen: the board with its labels, the discs, the marks of the
// human's legal moves, and the side panel with names, discs, times, the side
// to move and the last move.

#include <string>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

// Clears the screen and draws everything from the game state. Legal moves are
// marked only when kindToMove is 0 (the human). Panel names come from screenState.
void DrawScreen(const Board& board, const MoveMap& moveMap, const StabilityFeatures& features,
                Side sideToMove, Square lastMove, Seconds blackUsed, Seconds whiteUsed,
                PlayerKind kindToMove);

// The outline of square (column, row) in `colour`; leaves the fill style empty.
// 15 is the white grid line, 1 the blue cursor.
void DrawFrame(int column, int row, int colour);

// "D4" for a square on the board, "pass" otherwise.
std::string SquareText(Square square);

}  // namespace orv
