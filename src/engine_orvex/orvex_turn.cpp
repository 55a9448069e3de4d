#include "engine_orvex/orvex_turn.h"

#include "engine_orvex/endgame.h"
#include "engine_orvex/midgame.h"
#include "engine_orvex/opening.h"
#include "platform/search_log.h"

namespace orv {

void OrvexEngineTurn(const Board& board, Side side, const MoveMap& moveMap, int emptyCount,
                     Square& move, double& value, EngineContext& context) {
  const int n = emptyCount;
  context.bestLine.clear();
  move = kNoMove;
  uint64_t nodes = 0;

  if (n > 55) {
    OpeningMove(board, side, move, value);
    if (move.column != 0) {
      // From a typed-in position a rule can name a square that is not legal.
      if (move.column <= 8 && move.row >= 1 && move.row <= 8 &&
          moveMap.at(move.column, move.row) == 1) {
        context.nodes = 0;
        return;
      }
      move = kNoMove;
    }
  }

  if (n > 8) {
    MidgameSearch(board, side, move, value, context);
    nodes += context.nodes;
  } else {
    context.endgameBudget += context.moveBudget;
  }

  if (n <= 16) {
    // The solver tries the midgame's move first and replaces it when it
    // completed or found more.
    Square square = move;
    double solverValue = 0;
    uint8_t complete = 0;
    SolveEndgame(board, side, square, solverValue, complete, context);
    nodes += context.nodes;
    if (square.column > 0 && square.row > 0 && (solverValue > value || complete == 1)) {
      move = square;
      value = solverValue;
    }
  }

  OpenSearchLog(context.searchLog);
  LogText(context.searchLog, std::string(60, '-'));
  LogLineEnd(context.searchLog);
  CloseSearchLog(context.searchLog);
  context.nodes = nodes;
}

}  // namespace orv
