#pragma once
// ORVEX's opening moves: a handful of positions with 4, 5, 6 and 8 discs from
// the standard start, recognised by the disc count and a few central squares,
// answered by a fixed move or one of two to four moves drawn at random.

#include "board/board.h"

namespace orv {

// The book move for `side` on `board`, or (0, 0) when no rule fires; `value`
// is always 0. With 5, 6 or 8 discs on the board one number is drawn from the
// program's generator first, whether or not a rule then fires. The rules look
// only at the squares they name, never at legality.
void OpeningMove(const Board& board, Side side, Square& move, double& value);

}  // namespace orv
