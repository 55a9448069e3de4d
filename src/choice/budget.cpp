#include "choice/budget.h"

#include "platform/format.h"
#include "platform/framebuffer.h"
#include "platform/layout.h"
#include "platform/palette.h"

namespace orv {

void ComputeBudgets(ChoiceState& state, const Board& board, Seconds used) {
  int n = 0;
  for (Cell c : board.cells) n += c == kEmpty;
  const Seconds left = state.timeLimit - used;
  // The share of the time left falls from n = 60 to its least at n = 40 and
  // rises again towards the end; h is the number of moves the side still has.
  const double f = (5.0 / 12.0 - n / 180.0) + (n * n) / 14400.0;
  const int h = (n + 1) / 2;
  state.moveBudget = (left * f) / h;
  if (n > 56 && state.moveBudget > 1.0) state.moveBudget = 1.0;
  state.endgameBudget = n > 16 ? 0.0 : left * (7.0 / 36.0 - n / 720.0);
}

void ShowBudget(const ChoiceState& state) {
  SetTextSize(1);
  SetColour(kColourRed);
  DrawText(10 * CellSize, static_cast<int>(8.5 * CellSize), "Program premysli ");
  DrawText(10 * CellSize, 9 * CellSize,
           "cas na tah : " + FormatReal(state.moveBudget + state.endgameBudget, 6, 2) + " s");
}

}  // namespace orv
