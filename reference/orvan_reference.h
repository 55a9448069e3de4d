#pragma once
// ORVAN's search step by step on 64-byte boards: every node copies its board,
// every move is tried with PlayMove, every leaf runs the literal stability
// analysis. The yardstick for the bitboard engine.

#include <cstdint>

#include "board/board.h"
#include "platform/clock.h"

namespace orv::ref {

struct RefOrvanDriver {
  Seconds startTime = 0;
  Seconds moveBudget = 0;
  uint64_t nodes = 0;
};

double RefOrvanLeafValue(const StabilityFeatures& features, Side side);

void RefOrvanNegamax(RefOrvanDriver& driver, Board board, Side side, int depth, double bound,
                     Square& best, double& bestValue, uint8_t& complete);

// The deepening, levels 1..min(15, depthCap); `nodes` gets the RefOrvanNegamax calls.
void RefOrvanSearch(const Board& board, Side side, Square& move, double& value, Seconds moveBudget,
                    int depthCap, uint64_t& nodes);

}  // namespace orv::ref
