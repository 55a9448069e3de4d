// The fit of the learned weights: it learns exact values better than the disc
// difference, gives the same weights on any number of workers, and Huber's
// loss resists labels far off the truth.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "learned/game_positions.h"
#include "learned/patterns.h"
#include "platform/thread_pool.h"
#include "training/training.h"

namespace orv::learned {
namespace {

using test::RandomGamePosition;

TEST(LearnedFit, LearnsExactValuesBetterThanTheDiscDifference) {
  std::mt19937_64 rng(11);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  std::vector<LabelledPosition> train, holdout;
  while (train.size() + holdout.size() < 1500) {
    Bits own, opp;
    RandomGamePosition(rng, 60 - 9 - static_cast<int>(rng() % 4), own, opp);  // 9..12 empties
    const int empties = PopCount(~(own | opp));
    if (empties < 9 || empties > 12 || !LegalMoves(own, opp)) continue;
    const LabelledPosition p{own, opp,
                             static_cast<float>(analysis::SolveExact(solver, own, opp).value)};
    (train.size() % 5 == 4 && holdout.size() < 300 ? holdout : train).push_back(p);
  }
  std::vector<int16_t> weights;
  const std::vector<int16_t> zero(PhaseWeightCount(), 0);
  const FitReport r = FitPhase(train, holdout, zero, weights);
  EXPECT_LT(r.holdoutMae, 0.8 * r.baselineMae) << r.holdoutMae << " vs " << r.baselineMae;
  EXPECT_LT(r.trainMae, r.holdoutMae);
  EXPECT_NEAR(MeanAbsoluteError(holdout, weights), r.holdoutMae, 1e-9);

  // In blocks of rows, the same weights to the last bit alone or on any
  // number of workers.
  FitOptions inBlocks;
  inBlocks.blockRows = 64;
  std::vector<int16_t> alone;
  const FitReport a = FitPhase(train, holdout, zero, alone, inBlocks);
  EXPECT_NEAR(a.holdoutMae, r.holdoutMae, 0.05);
  for (int threads : {1, 3, 8}) {
    ThreadPool pool(threads);
    FitOptions o = inBlocks;
    o.pool = &pool;
    std::vector<int16_t> pooled;
    const FitReport p = FitPhase(train, holdout, zero, pooled, o);
    EXPECT_EQ(pooled, alone) << threads << " workers";
    EXPECT_EQ(p.iterations, a.iterations);
  }
}

// Labels far off the truth pull squares but not Huber's loss. The disc
// difference, which the patterns can express, is the truth here; with a
// tenth of the training labels moved 40 discs from it, the robust rounds'
// weights come nearer it on the held-out positions, and are the same on any
// number of workers.
TEST(LearnedFit, HuberRoundsResistLabelsFarOff) {
  std::mt19937_64 rng(12);
  std::vector<LabelledPosition> train, holdout;
  while (train.size() + holdout.size() < 11000) {
    Bits own, opp;
    RandomGamePosition(rng, 60 - 9 - static_cast<int>(rng() % 4), own, opp);
    LabelledPosition p{own, opp, static_cast<float>(PopCount(own) - PopCount(opp))};
    if (holdout.size() * 10 < train.size()) {
      holdout.push_back(p);
      continue;
    }
    if (train.size() % 10 == 3) p.value += p.value > 0 ? -40 : 40;
    train.push_back(p);
  }
  const std::vector<int16_t> zero(PhaseWeightCount(), 0);
  FitOptions plain;
  plain.blockRows = 1024;
  plain.maxIterations = 60;
  std::vector<int16_t> squares, robust;
  const FitReport a = FitPhase(train, holdout, zero, squares, plain);
  FitOptions huber = plain;
  huber.huber = 2;
  huber.robustRounds = 2;
  const FitReport b = FitPhase(train, holdout, zero, robust, huber);
  EXPECT_LT(b.holdoutMae, 0.8 * a.holdoutMae) << b.holdoutMae << " vs " << a.holdoutMae;
  EXPECT_GT(b.iterations, a.iterations);  // a robust round's step was kept
  ThreadPool pool(4);
  huber.pool = &pool;
  std::vector<int16_t> pooled;
  FitPhase(train, holdout, zero, pooled, huber);
  EXPECT_EQ(pooled, robust);
}

}  // namespace
}  // namespace orv::learned
