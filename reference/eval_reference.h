#pragma once
// Plain, literal forms of the final score, the stability analysis over the 46
// lines and ORVEX's evaluation on 64-byte boards, for differential tests and
// the benchmark. Obviously right rather than fast: do not optimise.

#include <cstdint>

#include "board/board.h"

namespace orv::ref {

// The 46 lines built straight from their six groups; square k = (column - 1) * 8 + row.
struct RefLines {
  int LineSquares[47][9] = {};  // [1..46][1..8]
  int LineLength[47] = {};      // [1..46]
};
const RefLines& RefLineTables();

int16_t RefFinalScore(int16_t own, int16_t other);

// What the literal analysis went through, for tests that must show their
// boards reach the rarer paths.
struct RefStabilityTrace {
  int cycleHits = 0;           // supports met while still in progress
  int propagated = 0;          // PropagateStability calls
  uint8_t StabLevel[65] = {};  // final levels, [1..64]
};

// StabCell / StabLevel / Support / SupportCount / VisitState and the recursive
// PropagateStability, exactly in the stated order.
StabilityFeatures RefComputeStability(const Board& board, RefStabilityTrace* trace = nullptr);

// ORVEX's evaluation, step by step, using RefScanMoveMaps.
double RefEvaluate(const Board& board, const StabilityFeatures& features, Side side);

}  // namespace orv::ref
