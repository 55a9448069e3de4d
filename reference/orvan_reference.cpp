/*
 * Picks a move by iterative deepening over a negamax search that hands down a single bound instead
 * of a full window. RefOrvanSearch raises the level until time, the level cap or a value of 100 or
 * more stops it, and feeds each level's move to the next as the hint. RefOrvanNegamax plays every
 * square on a board copy and scores the last ply with RefOrvanLeafValue. The driver struct holds
 * the clock start, budget and node count for all levels.
 */
#include "reference/orvan_reference.h"

#include <cmath>

#include "platform/random.h"
#include "reference/board_reference.h"
#include "reference/eval_reference.h"

namespace orv::ref {

namespace {
// Index 0 is a filler so that level k uses kWeights[k]. One unit of level 5 outweighs over 300 of
// any other level.
const double kWeights[6] = {0.0, -0.003, -0.003, -0.003, -0.0025, 1.0};
}

double RefOrvanLeafValue(const StabilityFeatures& features, Side side) {
  const Side opponent = static_cast<Side>(3 - side);
  const SideFeatures& own = side == kBlack ? features.black : features.white;
  const SideFeatures& other = opponent == kBlack ? features.black : features.white;
  const int16_t ownLevels[6] = {0, own.Level1, own.Level2, own.Level3, own.Level4, own.Level5};
  const int16_t otherLevels[6] = {
      0, other.Level1, other.Level2, other.Level3, other.Level4, other.Level5};
  double s = 0;
  for (int k = 1; k <= 5; ++k) {
    // Own is added before other is subtracted; regrouping the sum could change its last
    // floating-point bits. Level 4 at 10 against 6 and level 5 at 4 against 1 give -0.025 + 0.015
    // + 4 - 1 = 2.99.
    s = (ownLevels[k] * kWeights[k] + s) - otherLevels[k] * kWeights[k];
  }
  // When one side has no discs left, the other's disc count replaces the weighted sum.
  if (own.Discs == 0) s = -other.Discs;
  if (other.Discs == 0) s = own.Discs;
  return s;
}

void RefOrvanNegamax(RefOrvanDriver& driver, Board board, Side side, int depth, double bound,
                     Square& best, double& bestValue, uint8_t& complete) {
  ++driver.nodes;
  complete = 1;
  if (depth > 2) {
    // Levels 1 and 2 never get here, so they always finish. The return comes before bestValue is
    // set, so the caller's old value survives.
    if (ReadClock() - driver.startTime > driver.moveBudget) {
      complete = 0;
      return;
    }
  }
  bestValue = -10000;
  int tried = 0;
  int equalCount = 1;
  const Side opponent = static_cast<Side>(3 - side);
  Square hint{0, 0};

  if (best.column > 0 && best.row > 0) {
    tried = 1;
    hint = best;
    Board copy;
    uint8_t legal;
    RefPlayMove(board, hint.column, hint.row, side, copy, legal);
    double v;
    if (depth > 1) {
      Square childBest{0, 0};
      double childValue;
      // The child may stop once its value exceeds -bestValue, since this move is then worse than
      // the best here. The grandchildren start afresh from -10000, so this node's own bound does
      // not reach them.
      RefOrvanNegamax(driver, copy, opponent, depth - 1, -bestValue, childBest, childValue,
                      complete);
      if (complete == 0) return;
      v = -childValue;
    } else {
      v = RefOrvanLeafValue(RefComputeStability(copy), side);
    }
    if (v > bestValue) bestValue = v;
    if (bestValue > bound) return;
  }

  for (int column = 1; column <= 8; ++column) {
    for (int row = 1; row <= 8; ++row) {
      // Without a hint this compares with 0, 0, which no square matches.
      if (column == hint.column && row == hint.row) continue;
      Board copy;
      uint8_t legal;
      RefPlayMove(board, column, row, side, copy, legal);
      // There is no move map here: RefPlayMove is called for occupied squares too, and legal alone
      // sorts them out.
      if (legal == 0) continue;
      tried = tried + 1;
      double v;
      if (depth > 1) {
        Square childBest{0, 0};
        double childValue;
        RefOrvanNegamax(driver, copy, opponent, depth - 1, -bestValue, childBest, childValue,
                        complete);
        if (complete == 0) return;
        v = -childValue;
      } else {
        v = RefOrvanLeafValue(RefComputeStability(copy), side);
      }
      if (v > bestValue + 0.00001) {
        bestValue = v;
        best = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
        equalCount = 1;
      } else if (v > bestValue - 0.00001) {
        equalCount = equalCount + 1;
        if (Random(static_cast<uint32_t>(equalCount)) == 0) {
          bestValue = v;
          best = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
        }
      }
      // Strictly greater: a value equal to the bound does not cut off, so a tie with the caller's
      // best is searched to the end.
      if (bestValue > bound) return;
    }
  }

  if (tried == 0) {
    MoveMap map;
    uint8_t count;
    RefGenerateMoveMap(board, opponent, map, count);
    if (count > 0) {
      Square childBest{0, 0};
      double childValue;
      // The pass keeps the depth. The bound is 10000 because no move has been scored here, so
      // nothing can be cut off yet.
      RefOrvanNegamax(driver, board, opponent, depth, 10000, childBest, childValue, complete);
      if (complete == 0) return;
      bestValue = -childValue;
    } else {
      const StabilityFeatures f = RefComputeStability(board);
      const SideFeatures& own = side == kBlack ? f.black : f.white;
      const SideFeatures& other = side == kBlack ? f.white : f.black;
      // The factor lifts a decided game over the driver's limit of 100: a final score of 2 becomes
      // 200 and ends the deepening.
      bestValue = RefFinalScore(own.Discs, other.Discs) * 100.0;
    }
  }
}

void RefOrvanSearch(const Board& board, Side side, Square& move, double& value, Seconds moveBudget,
                    int depthCap, uint64_t& nodes) {
  RefOrvanDriver driver;
  driver.moveBudget = moveBudget;
  move = Square{0, 0};
  driver.startTime = ReadClock();
  int level = 0;
  uint8_t complete = 1;
  value = 0;
  double result = -10000;
  const int maxLevel = depthCap < 15 ? depthCap : 15;
  while (complete == 1 && std::fabs(value) < 100 && level < maxLevel) {
    level = level + 1;
    // move goes in as the hint and comes out as the best square. If time runs out within the
    // hint's subtree, result is -10000, so value and move stay those of the level before.
    RefOrvanNegamax(driver, board, side, level, 10000, move, result, complete);
    if (result > -9999) value = result;
  }
  // Round to 0.0001, halves away from zero, then carry the level.
  value = std::round(value * 10000.0) / 10000.0;
  // The level moves the value away from zero: 3.25 at level 7 becomes 3.250007, and -3.25 becomes
  // -3.250007.
  if (value >= 0)
    value = value + level / 1000000.0;
  else
    value = value - level / 1000000.0;
  nodes = driver.nodes;
}

}  // namespace orv::ref
