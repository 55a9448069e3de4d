#pragma once
// ORVEX's endgame solver step by step on 64-byte boards: every node plays its
// moves with PlayMove on a fresh copy of the board, tries every empty square
// in scan order, and looks for the opponent's moves with a full move map. The
// yardstick for the bitboard solver.

#include <cstdint>

#include "board/board.h"
#include "engine/engine_contract.h"
#include "platform/clock.h"

namespace orv::ref {

struct RefEndgameDriver {
  uint64_t nodes = 0;
  Seconds startTime = 0;
};

void RefEndgameSearch(RefEndgameDriver& driver, const Board& board, Side side, int depth,
                      double alpha, double beta, Square& best, double& bestValue, uint8_t& complete,
                      Seconds limit);

// The driver: the passes, their log lines and the depth-tagged result, as
// SolveEndgame; uses context.endgameBudget and context.searchLog and sets
// context.nodes.
void RefSolveEndgame(const Board& board, Side side, Square& square, double& value,
                     uint8_t& complete, EngineContext& context);

}  // namespace orv::ref
