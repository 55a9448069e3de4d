// The analysis engine: its search against plain minimax over the same
// evaluation, its search to the end against the exact solver, the stop at
// the hard limit.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "board/bitboard.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "platform/clock.h"

namespace orv::analysis_engine {
namespace {

using learned::kEvalScale;

using test::RandomGamePosition;

// Random weights: the values are arbitrary, so any search shortcut that is
// not exact shows.
const learned::LearnedEval& RandomEval() {
  static learned::LearnedEval eval;
  static bool built = false;
  if (!built) {
    std::mt19937_64 rng(17);
    learned::LearnedWeights w = learned::ZeroWeights();
    for (auto& phase : w.phases)
      for (int16_t& v : phase) v = static_cast<int16_t>(static_cast<int>(rng() % 401) - 200);
    learned::BuildLearnedEval(w, eval);
    built = true;
  }
  return eval;
}

AnalysisEngine& FreshEngine() {
  static AnalysisEngine engine;
  if (engine.table.empty())
    InitAnalysisEngine(engine, RandomEval(), size_t{4} << 20);
  else
    ClearAnalysisEngine(engine);
  return engine;
}

// The table, the null windows, the aspiration windows and the ordering
// change nothing: the value at each depth is plain minimax's, on positions
// from the opening to the last few squares (passes and game ends included).
TEST(AnalysisEngine, SearchValueIsMinimaxAtEachDepth) {
  std::mt19937_64 rng(5);
  for (int trial = 0; trial < 60; ++trial) {
    Bits own, opp;
    RandomGamePosition(rng, static_cast<int>(rng() % 60), own, opp);
    const int depth = 1 + static_cast<int>(rng() % 5);
    AnalysisEngine& engine = FreshEngine();
    SearchLimits limits;
    limits.maxDepth = depth;
    const SearchResult r = SearchPosition(engine, own, opp, limits);
    const int expected = MinimaxValue(RandomEval(), own, opp, depth);
    ASSERT_EQ(r.value, expected) << "trial " << trial << " depth " << depth;
    if (r.move != kNoSquare) {
      uint64_t nodes = 0;
      EXPECT_EQ(SearchMoveValue(engine, own, opp, r.move, r.depth, nodes), r.value);
    }
  }
}

// To the end of the game the engine's own search (no hand-over) is exact:
// the solver's value, a best move, every move's value with --all, at 10 to
// 14 empty squares, with ProbCut in the iterations before too. The hand-over
// gives the same.
TEST(AnalysisEngine, OwnSearchToTheEndIsTheExactValue) {
  std::mt19937_64 rng(11);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  for (int trial = 0; trial < 15; ++trial) {
    const int empties = 10 + trial % 5;
    Bits own, opp;
    do RandomGamePosition(rng, 60 - empties, own, opp);
    while (64 - PopCount(own | opp) != empties || !LegalMoves(own, opp));
    const Board board = FromColourBits(own, opp);
    const int exact = analysis::SolveExact(solver, board, kBlack).value;
    SearchLimits limits;
    limits.allMoves = trial % 2 == 1;
    limits.probcut = trial % 3 != 0;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    ASSERT_EQ(r.value, exact * kEvalScale) << "trial " << trial;
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.depth, empties);
    EXPECT_EQ(analysis::ExactMoveValue(solver, board, kBlack, SquareOf(r.move)), exact);
    for (const MoveValue& m : r.moves)
      EXPECT_EQ(m.value,
                analysis::ExactMoveValue(solver, board, kBlack, SquareOf(m.square)) * kEvalScale);
    limits.handoverEmpties = empties;
    EXPECT_EQ(SearchPosition(FreshEngine(), own, opp, limits).value, exact * kEvalScale);
  }
}

class ManualClock : public ::testing::Test {
 protected:
  void TearDown() override { UseSystemClock(); }
};

// At the hard limit the search stops within its clock check and keeps the
// last finished iteration: a legal move and a value from some depth, even
// when the limit is all but nothing.
TEST_F(ManualClock, SearchStopsAtTheHardLimit) {
  const Bits own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));
  const Bits opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  for (Seconds hard : {0.001, 2.0}) {
    UseManualClock(100, 0.01);
    SearchLimits limits;
    limits.softSeconds = hard / 2;
    limits.hardSeconds = hard;
    limits.probcut = true;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    EXPECT_LE(r.seconds, hard + 0.1);
    EXPECT_GE(r.depth, 1);
    EXPECT_LT(r.depth, 30);
    EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(r.move)) << hard;
  }
}

}  // namespace
}  // namespace orv::analysis_engine
