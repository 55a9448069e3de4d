#pragma once
// Static knowledge shared by ORVEX and ORVAN: the stability analysis over the
// board's 46 lines and ORVEX's evaluation (the final score is a rule of the
// game and lives with the board).

#include <cstdint>

#include "board/bitboard.h"
#include "board/board.h"

namespace orv {

// The 46 lines (columns, rows, both diagonal directions) as square numbers
// k = (column - 1) * 8 + row, 1..64, in the order the stability analysis is
// defined on: the documented order, built only for the test that checks it.
// ComputeStability works on bit sets and does not read them, so no program
// builds them.
struct LineTables {
  uint8_t LineSquares[47][9] = {};  // [1..46][1..8], 0 past the line's end
  uint8_t LineLength[47] = {};      // [1..46]
};
extern LineTables lineTables;

// Builds the line tables.
void InitLineTables();

// Stability analysis of a board: per side, discs held in 0..4 line directions.
StabilityFeatures ComputeStability(const Board& board);
// The same analysis on black's and white's discs as bit sets (the engines' form).
StabilityFeatures ComputeStability(Bits black, Bits white);
// The squares at each level 1..5 (levels[0] is 0): the per-square result the
// features are counted from.
void StabilityLevelMasks(Bits black, Bits white, Bits levels[6]);

// ORVEX's level weights for Level1..Level5 ([1..5]).
extern const double LevelWeight[6];

// ORVEX's static evaluation of `board` for `side` (the side that has just
// moved); `features` is ComputeStability of the board.
double Evaluate(const Board& board, const StabilityFeatures& features, Side side);
// The same on bit sets: `own` are the discs of `side`, `opp` those of 3 - side.
double Evaluate(Bits own, Bits opp, const StabilityFeatures& features, Side side);

}  // namespace orv
