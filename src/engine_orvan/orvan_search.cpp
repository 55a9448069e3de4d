#include "engine_orvan/orvan_search.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"
#include "platform/random.h"

namespace orv {

namespace {

constexpr double kWeights[6] = {0.0, -0.003, -0.003, -0.003, -0.0025, 1.0};

// Summed level by level in this order on purpose: the last bits of the value
// decide which values count as equal.
inline double WeighLevels(const SideFeatures& own, const SideFeatures& other) {
  double s = 0;
  s = (own.Level1 * kWeights[1] + s) - other.Level1 * kWeights[1];
  s = (own.Level2 * kWeights[2] + s) - other.Level2 * kWeights[2];
  s = (own.Level3 * kWeights[3] + s) - other.Level3 * kWeights[3];
  s = (own.Level4 * kWeights[4] + s) - other.Level4 * kWeights[4];
  s = (own.Level5 * kWeights[5] + s) - other.Level5 * kWeights[5];
  if (own.Discs == 0) s = -other.Discs;
  if (other.Discs == 0) s = own.Discs;
  return s;
}

}  // namespace

const double orvanWeights[6] = {kWeights[0], kWeights[1], kWeights[2],
                                kWeights[3], kWeights[4], kWeights[5]};

double OrvanLeafValue(const StabilityFeatures& features, Side side) {
  return WeighLevels(features.of(side), features.of(Opponent(side)));
}

namespace {

// The leaf score after `side` has moved: `own` are its discs now.
inline double LeafAfterMove(Bits own, Bits opp, Side side) {
  if (side == kBlack) {
    const StabilityFeatures f = ComputeStability(own, opp);
    return WeighLevels(f.black, f.white);
  }
  const StabilityFeatures f = ComputeStability(opp, own);
  return WeighLevels(f.white, f.black);
}

}  // namespace

void OrvanNegamax(OrvanDriver& driver, Bits own, Bits opp, Side side, int depth, double bound,
                  Square& best, double& bestValue, uint8_t& complete) {
  ++driver.nodes;
  complete = 1;
  if (depth > 2 && ReadClock() - driver.startTime > driver.moveBudget) {
    complete = 0;
    return;
  }
  bestValue = -10000;
  int tried = 0;
  uint32_t equalCount = 1;
  const Side opponent = Opponent(side);

  // The value of the position after a move, for `side`; false when the child
  // gave up (the node then gives up too).
  auto valueAfter = [&](Bits newOwn, Bits newOpp, double& v) -> bool {
    if (depth > 1) {
      Square childBest = kNoMove;
      double childValue = 0;
      OrvanNegamax(driver, newOpp, newOwn, opponent, depth - 1, -bestValue, childBest,
                   childValue, complete);
      if (!complete) return false;
      v = -childValue;
    } else {
      v = LeafAfterMove(newOwn, newOpp, side);
    }
    return true;
  };

  Bits moves = LegalMoves(own, opp);
  if (best.column > 0 && best.row > 0) {
    tried = 1;
    const int hint = Offset(best.column, best.row);
    moves &= ~SquareBit(hint);
    // A hint that is not a legal move leaves the copy as it is.
    Bits newOwn = own, newOpp = opp;
    if (!((own | opp) & SquareBit(hint))) {
      const Bits flips = Flips(own, opp, hint);
      if (flips) {
        newOwn = own | flips | SquareBit(hint);
        newOpp = opp & ~flips;
      }
    }
    double v;
    if (!valueAfter(newOwn, newOpp, v)) return;
    if (v > bestValue) bestValue = v;
    if (bestValue > bound) return;
  }

  for (; moves; moves &= moves - 1) {
    const int sq = LowestSquare(moves);
    const Bits flips = Flips(own, opp, sq);
    ++tried;
    double v;
    if (!valueAfter(own | flips | SquareBit(sq), opp & ~flips, v)) return;
    if (v > bestValue + kOrvanTolerance) {
      bestValue = v;
      best = SquareOf(sq);
      equalCount = 1;
    } else if (v > bestValue - kOrvanTolerance) {
      ++equalCount;
      if (Random(equalCount) == 0) {
        bestValue = v;
        best = SquareOf(sq);
      }
    }
    if (bestValue > bound) return;
  }

  if (tried == 0) {
    if (LegalMoves(opp, own)) {
      // A pass: the opponent moves again at the same depth.
      Square childBest = kNoMove;
      double childValue = 0;
      OrvanNegamax(driver, opp, own, opponent, depth, 10000, childBest, childValue, complete);
      if (!complete) return;
      bestValue = -childValue;
    } else {
      bestValue = FinalScore(static_cast<int16_t>(PopCount(own)),
                             static_cast<int16_t>(PopCount(opp))) * 100.0;
    }
  }
}

void OrvanSearch(const Board& board, Side side, const MoveMap& /*moveMap*/, Square& move,
                 double& value, EngineContext& context) {
  OrvanDriver driver;
  driver.moveBudget = context.moveBudget;
  move = kNoMove;
  driver.startTime = ReadClock();
  int level = 0;
  uint8_t complete = 1;
  value = 0;
  // Survives the levels: a level abandoned at its root's own time check keeps
  // the previous level's result.
  double result = -10000;
  const BitPosition p = ToBits(board, side);
  const int maxLevel = std::min(kOrvanMaxLevel, context.depthCap);
  while (complete == 1 && std::fabs(value) < 100 && level < maxLevel) {
    ++level;
    OrvanNegamax(driver, p.own, p.opp, side, level, 10000, move, result, complete);
    if (result > -9999) value = result;
  }
  value = TagWithDepth(value, level);
  context.nodes = driver.nodes;
}

void OrvanEngineTurn(const Board& board, Side side, const MoveMap& moveMap, int /*emptyCount*/,
                     Square& move, double& value, EngineContext& context) {
  OrvanSearch(board, side, moveMap, move, value, context);
}

}  // namespace orv
