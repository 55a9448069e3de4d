// The analysis engine on several threads: searches to the end give the exact
// solver's values, every search gives a legal move within its time, and a
// stop request ends every thread at once. One thread stays deterministic.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "board/bitboard.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "platform/clock.h"
#include "platform/thread_pool.h"

namespace orv::analysis_engine {
namespace {

using learned::kEvalScale;
using test::RandomGamePosition;

bool Sanitized() { return std::getenv("ORV_SANITIZED") != nullptr; }

// Random weights: any shortcut that is not exact shows in the values.
const learned::LearnedEval& RandomEval() {
  static const learned::LearnedEval eval = [] {
    learned::LearnedEval e;
    std::mt19937_64 rng(17);
    learned::LearnedWeights w = learned::ZeroWeights();
    for (auto& phase : w.phases)
      for (int16_t& v : phase) v = static_cast<int16_t>(static_cast<int>(rng() % 401) - 200);
    learned::BuildLearnedEval(w, e);
    return e;
  }();
  return eval;
}

void PositionWithMoves(std::mt19937_64& rng, int empties, Bits& own, Bits& opp) {
  do RandomGamePosition(rng, 60 - empties, own, opp);
  while (!LegalMoves(own, opp));
}

// No helper of the engine is searching any more.
bool HelpersIdle(AnalysisEngine& engine) {
  if (!engine.helpers) return true;
  std::lock_guard<std::mutex> lock(engine.helpers->mutex);
  return engine.helpers->running == 0 && engine.helpers->queue.empty();
}

class EngineThreads : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    InitAnalysisEngine(engine, RandomEval(), size_t{4} << 20, GetParam());
    ASSERT_EQ(analysis_engine::EngineThreads(engine), GetParam());
  }
  AnalysisEngine engine;
};
INSTANTIATE_TEST_SUITE_P(Threads, EngineThreads, ::testing::Values(1, 2, 4, 8),
                         [](const auto& info) { return std::to_string(info.param); });

// A search to the end (the helpers share it, no hand-over) and the hand-over
// to the solver on the same threads: both the exact value, with a legal move
// that reaches it.
TEST_P(EngineThreads, SearchToTheEndIsExact) {
  analysis::ExactSolver check;
  analysis::InitExactSolver(check, size_t{4} << 20);
  std::mt19937_64 rng(41);
  for (int i = 0; i < (Sanitized() ? 3 : 12); ++i) {
    Bits own, opp;
    PositionWithMoves(rng, 8 + i % 5, own, opp);
    const int exact = analysis::SolveExact(check, own, opp).value;
    for (int handover : {kNoHandover, 20}) {
      SearchLimits limits;
      limits.handoverEmpties = handover;
      const SearchResult r = SearchPosition(engine, own, opp, limits);
      ASSERT_TRUE(r.exact);
      EXPECT_EQ(r.value, exact * kEvalScale) << "handover " << handover;
      ASSERT_TRUE(LegalMoves(own, opp) & SquareBit(r.move));
      const Bits f = Flips(own, opp, r.move);
      EXPECT_EQ(-analysis::SolveExact(check, opp ^ f, own | f | SquareBit(r.move)).value, exact);
      EXPECT_TRUE(HelpersIdle(engine));
    }
  }
}

// The threads of this process: the entries of /proc/self/task.
int ProcessThreads() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// An engine of T threads makes T - 1 of them in all: the search's helpers
// and the solver's are one pool, also once the solver is built at its first
// hand-over, whose value stays exact.
TEST_P(EngineThreads, OnePoolForTheSearchAndTheSolver) {
  const int before = ProcessThreads();
  AnalysisEngine other;
  InitAnalysisEngine(other, RandomEval(), size_t{1} << 20, GetParam(), size_t{4} << 20);
  EXPECT_EQ(ProcessThreads() - before, GetParam() - 1);
  std::mt19937_64 rng(45);
  Bits own, opp;
  PositionWithMoves(rng, 14, own, opp);
  SearchLimits limits;
  limits.handoverEmpties = 14;
  const SearchResult r = SearchPosition(other, own, opp, limits);
  EXPECT_EQ(ProcessThreads() - before, GetParam() - 1);
  EXPECT_EQ(analysis::ExactSolverThreads(other.solver), GetParam());
  analysis::ExactSolver check;
  analysis::InitExactSolver(check, size_t{4} << 20);
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.value, analysis::SolveExact(check, own, opp).value * kEvalScale);
}

// A midgame search under a hard limit gives a legal move of a finished
// iteration within the limit, and leaves no helper searching.
TEST_P(EngineThreads, HardLimitHoldsOnEveryThread) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 3; ++i) {
    Bits own, opp;
    PositionWithMoves(rng, 36 + 4 * i, own, opp);
    SearchLimits limits;
    limits.hardSeconds = 0.2;
    const Seconds start = ReadClock();
    const SearchResult r = SearchPosition(engine, own, opp, limits);
    EXPECT_LT(ReadClock() - start, Sanitized() ? 2.0 : 0.5);
    EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(r.move));
    EXPECT_GE(r.depth, 1);
    EXPECT_FALSE(r.pv.empty());
    EXPECT_TRUE(HelpersIdle(engine));
  }
}

// A stop request from another thread ends a search without limits at once.
TEST_P(EngineThreads, StopRequestEndsEveryThread) {
  std::mt19937_64 rng(43);
  Bits own, opp;
  PositionWithMoves(rng, 40, own, opp);
  engine.stop = false;
  Seconds stoppedAt = 0;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stoppedAt = ReadClock();
    engine.stop = true;
  });
  const SearchResult r = SearchPosition(engine, own, opp, SearchLimits{});
  const Seconds returnedAt = ReadClock();
  stopper.join();
  engine.stop = false;
  EXPECT_LT(returnedAt - stoppedAt, Sanitized() ? 2.0 : 0.3);
  EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(r.move));
  EXPECT_TRUE(HelpersIdle(engine));
}

// Every move's value (hints) is searched on the caller's thread alone: on
// any number of threads, from empty tables, the same values, move order and
// nodes as on one thread, ProbCut or not.
TEST_P(EngineThreads, EveryMoveValueIsTheOneThreadValue) {
  AnalysisEngine one;
  InitAnalysisEngine(one, RandomEval(), size_t{4} << 20);
  std::mt19937_64 rng(46);
  for (int i = 0; i < 4; ++i) {
    Bits own, opp;
    PositionWithMoves(rng, 28 + 4 * i, own, opp);
    SearchLimits limits;
    limits.maxDepth = Sanitized() ? 5 : 8;
    limits.allMoves = true;
    limits.probcut = i % 2 == 1;
    ClearAnalysisEngine(one);
    ClearAnalysisEngine(engine);
    const SearchResult a = SearchPosition(one, own, opp, limits);
    const SearchResult b = SearchPosition(engine, own, opp, limits);
    ASSERT_EQ(a.moves.size(), b.moves.size());
    for (size_t m = 0; m < a.moves.size(); ++m) {
      EXPECT_EQ(a.moves[m].square, b.moves[m].square) << i;
      EXPECT_EQ(a.moves[m].value, b.moves[m].value) << i;
    }
    EXPECT_EQ(a.nodes, b.nodes) << i;
    EXPECT_EQ(a.pv, b.pv) << i;
  }
}

// On one thread two searches of the same position from empty tables agree
// in everything; on any number, a fixed depth gives a legal move.
TEST_P(EngineThreads, FixedDepthSearches) {
  std::mt19937_64 rng(44);
  for (int i = 0; i < 4; ++i) {
    Bits own, opp;
    PositionWithMoves(rng, 30 + 3 * i, own, opp);
    SearchLimits limits;
    limits.maxDepth = Sanitized() ? 5 : 8;
    ClearAnalysisEngine(engine);
    const SearchResult a = SearchPosition(engine, own, opp, limits);
    EXPECT_EQ(a.depth, limits.maxDepth);
    EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(a.move));
    if (GetParam() == 1) {
      ClearAnalysisEngine(engine);
      const SearchResult b = SearchPosition(engine, own, opp, limits);
      EXPECT_EQ(a.move, b.move);
      EXPECT_EQ(a.value, b.value);
      EXPECT_EQ(a.pv, b.pv);
    }
  }
}

}  // namespace
}  // namespace orv::analysis_engine
