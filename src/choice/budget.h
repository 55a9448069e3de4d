#pragma once
// The time budget of one engine move: from the time left to the side to move
// and the number of empty squares, the budget of the move and the extra
// budget of ORVEX's endgame solver in the last 16 empty squares.

#include "board/board.h"
#include "choice/choice_state.h"
#include "platform/clock.h"

namespace orv {

// Sets state.moveBudget and state.endgameBudget for the side to move on
// `board`, which has used `used` of state.timeLimit. Either may come out zero
// or negative when the time is spent.
void ComputeBudgets(ChoiceState& state, const Board& board, Seconds used);

// The red thinking notice and budget line at (10, 8.5) and (10, 9) cells:
// "Program premysli " and "cas na tah : " + the sum of both budgets + " s".
void ShowBudget(const ChoiceState& state);

}  // namespace orv
