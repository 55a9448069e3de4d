#include "choice/chooser.h"

#include "choice/budget.h"
#include "engine/engine_contract.h"
#include "platform/format.h"
#include "platform/framebuffer.h"
#include "platform/layout.h"
#include "platform/palette.h"
#include "platform/search_log.h"

namespace orv {
namespace {

bool IsLegal(const MoveMap& map, Square s) {
  return s.column >= 1 && s.column <= 8 && s.row >= 1 && s.row <= 8 && map.at(s.column, s.row) == 1;
}

}  // namespace

void ChooseMove(ChoiceState& state, PlayerKind kind, Board& board, Side side, MoveMap moveMap,
                Square lastMove, const Seconds& used, Square& move, double& value) {
  // The legal squares in scan order; `move` ends on the last of them.
  int legalCount = 0;
  for (int column = 1; column <= 8; ++column) {
    for (int row = 1; row <= 8; ++row) {
      if (moveMap.at(column, row) == 1) {
        ++legalCount;
        move = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
      }
    }
  }
  const Square lastLegal = move;

  if (legalCount == 1 && kind != 0) {
    OpenSearchLog(state.searchLog);
    LogText(state.searchLog,
            "Vynuceny tah : " + FormatInt(move.column) + " " + FormatInt(move.row));
    LogLineEnd(state.searchLog);
    LogLineEnd(state.searchLog);
    CloseSearchLog(state.searchLog);
  } else {
    SetTextSize(2);
    SetColour(kColourRed);
    int n = 0;
    if (kind == 0) {
      DrawText(10 * CellSize, static_cast<int>(8.5 * CellSize), "Zadejte tah ");
      SetColour(kColourWhite);
      SetTextSize(1);
      DrawText(10 * CellSize, 9 * CellSize, "Pomoci sipek vyberte pole ");
      DrawText(10 * CellSize, static_cast<int>(9.25 * CellSize), "a stisknete enter ");
      state.enterMove(board, side, lastMove, move);
    } else {
      for (Cell c : board.cells) n += c == kEmpty;
      ComputeBudgets(state, board, used);
      ShowBudget(state);
    }
    value = 0;
    if (kind != 0) {
      EngineContext context{state.searchLog, state.moveBudget, state.endgameBudget, state.bestLine};
      state.engineTurn(board, side, moveMap, n, move, value, context);
      state.lastNodes = context.nodes;
      // Never pass or play an occupied square while a move exists: an engine
      // without a result (the solver out of time at 8 empty squares) plays
      // the last legal square of the scan.
      if (!IsLegal(moveMap, move)) move = lastLegal;
    }
  }

  if (move.column >= 1 && move.column < 9 && move.row >= 1 && move.row < 9) {
    uint8_t legal = 0;
    PlayMove(board, move.column, move.row, side, board, legal);
  }
}

}  // namespace orv
