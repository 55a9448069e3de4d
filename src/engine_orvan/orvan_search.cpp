#include "engine_orvan/orvan_search.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"
#include "platform/random.h"

namespace orv {

namespace {

constexpr double kWeights[6] = {0.0, -0.003, -0.003, -0.003, -0.0025, 1.0};

// count x weight for every count of discs 0..64, so a leaf needs no
// conversions and no multiplications: [k][count] for level k.
struct WeightProducts {
  double of[6][65];
};
constexpr WeightProducts MakeProducts() {
  WeightProducts t{};
  for (int k = 1; k <= 5; ++k) {
    for (int n = 0; n <= 64; ++n) t.of[k][n] = n * kWeights[k];
  }
  return t;
}
constexpr WeightProducts kProducts = MakeProducts();

// The weighted level difference from the level counts of the side and its
// opponent ([1..5]), summed level by level in exactly this order: the last
// bits of the value decide which values count as equal.
inline double WeighLevels(const int own[6], const int other[6], int ownDiscs, int otherDiscs) {
  double s = 0;
  s = (kProducts.of[1][own[1]] + s) - kProducts.of[1][other[1]];
  s = (kProducts.of[2][own[2]] + s) - kProducts.of[2][other[2]];
  s = (kProducts.of[3][own[3]] + s) - kProducts.of[3][other[3]];
  s = (kProducts.of[4][own[4]] + s) - kProducts.of[4][other[4]];
  s = (kProducts.of[5][own[5]] + s) - kProducts.of[5][other[5]];
  if (ownDiscs == 0) s = -otherDiscs;
  if (otherDiscs == 0) s = ownDiscs;
  return s;
}

// The leaf score after `side` has moved: `own` are its discs now.
inline double LeafAfterMove(Bits own, Bits opp, Side side) {
  Bits levels[6];
  if (side == kBlack)
    StabilityLevelMasks(own, opp, levels);
  else
    StabilityLevelMasks(opp, own, levels);
  int ownCount[6], oppCount[6];
  for (int k = 1; k <= 5; ++k) {
    ownCount[k] = PopCount(levels[k] & own);
    oppCount[k] = PopCount(levels[k] & opp);
  }
  return WeighLevels(ownCount, oppCount, PopCount(own), PopCount(opp));
}

}  // namespace

double OrvanLeafValue(const StabilityFeatures& features, Side side) {
  const SideFeatures& own = features.of(side);
  const SideFeatures& other = features.of(Opponent(side));
  const int ownCount[6] = {0, own.Level1, own.Level2, own.Level3, own.Level4, own.Level5};
  const int otherCount[6] = {0,           other.Level1, other.Level2, other.Level3, other.Level4,
                             other.Level5};
  return WeighLevels(ownCount, otherCount, own.Discs, other.Discs);
}

void OrvanNegamax(OrvanDriver& driver, Bits own, Bits opp, Side side, int depth, double bound,
                  Square& best, double& bestValue, uint8_t& complete) {
  ++driver.nodes;
  complete = 1;
  if (depth > 2 && ReadClock() - driver.startTime > driver.moveBudget) {
    complete = 0;
    return;
  }
  bestValue = kNoValue;
  int tried = 0;
  uint32_t equalCount = 1;
  const Side opponent = Opponent(side);

  // The value of the position after a move, for `side`; false when the child
  // gave up (the node then gives up too).
  auto valueAfter = [&](Bits newOwn, Bits newOpp, double& v) -> bool {
    if (depth > 1) {
      Square childBest = kNoMove;
      double childValue = 0;
      OrvanNegamax(driver, newOpp, newOwn, opponent, depth - 1, -bestValue, childBest, childValue,
                   complete);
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
    if (v > bestValue + kValueTolerance) {
      bestValue = v;
      best = SquareOf(sq);
      equalCount = 1;
    } else if (v > bestValue - kValueTolerance) {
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
      OrvanNegamax(driver, opp, own, opponent, depth, kOpenBound, childBest, childValue, complete);
      if (!complete) return;
      bestValue = -childValue;
    } else {
      bestValue = FinalScoreOfDiscs(own, opp) * 100.0;
    }
  }
}

void OrvanSearch(const Board& board, Side side, Square& move, double& value,
                 EngineContext& context) {
  OrvanDriver driver;
  driver.moveBudget = context.moveBudget;
  move = kNoMove;
  driver.startTime = ReadClock();
  int level = 0;
  uint8_t complete = 1;
  value = 0;
  // Survives the levels: a level abandoned at its root's own time check keeps
  // the previous level's result.
  double result = kNoValue;
  const BitPosition p = ToBits(board, side);
  const int maxLevel = std::min(kOrvanMaxLevel, context.depthCap);
  while (complete == 1 && std::fabs(value) < 100 && level < maxLevel) {
    ++level;
    OrvanNegamax(driver, p.own, p.opp, side, level, kOpenBound, move, result, complete);
    if (result > kResultFloor) value = result;
  }
  value = TagWithDepth(value, level);
  context.nodes = driver.nodes;
}

void OrvanEngineTurn(const Board& board, Side side, const MoveMap& /*moveMap*/, int /*emptyCount*/,
                     Square& move, double& value, EngineContext& context) {
  OrvanSearch(board, side, move, value, context);
}

}  // namespace orv
