#pragma once
// The move chooser: hands a turn with at least one legal move to the human's
// move entry or to the program's engine, writes its lines into the search log
// and plays the chosen move on the board.

#include "board/board.h"
#include "choice/choice_state.h"
#include "platform/clock.h"

namespace orv {

// One turn of `side` (`kind` 0 human, otherwise the program's engine, state.engineTurn).
// A forced move of the program is logged and played at once with `value`
// untouched; the human gets the prompts and state.enterMove; the engine gets
// the budgets (computed from `used`, shown on the screen) and value 0 to start.
// Results: `move` = the square played, or (9, 9) when the human asked to take
// moves back (the board is then unchanged); `value` = 0 for a human move, the
// engine's value for an engine move. The engine's square is played only when
// it is legal; otherwise the last legal square in scan order is played.
void ChooseMove(ChoiceState& state, PlayerKind kind, Board& board, Side side, MoveMap moveMap,
                Square lastMove, const Seconds& used, Square& move, double& value);

}  // namespace orv
