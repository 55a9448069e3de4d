#pragma once
// ORVEX's engine for one turn of the move chooser: opening moves while more
// than 55 squares are empty, the midgame search while more than 8 are, and the
// endgame solver in the last 16, which gets the midgame's budget as well when
// the midgame search is skipped.

#include "board/board.h"
#include "engine/engine_contract.h"

namespace orv {

// The EngineTurn of ORVEX (see engine/engine_contract.h). Empties context.bestLine,
// sets `move` and `value`, writes the turn's closing line of 60 dashes (not
// after a book move) and leaves in context.nodes the nodes of both searches.
// A book move that is not legal on `board` is never played: the midgame
// search then runs as if the book had given no move.
void OrvexEngineTurn(const Board& board, Side side, const MoveMap& moveMap, int emptyCount,
                     Square& move, double& value, EngineContext& context);

}  // namespace orv
