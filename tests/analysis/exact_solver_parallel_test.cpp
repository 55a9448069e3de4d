// The analysis solver on several threads against the same solver on one: the
// values never depend on the thread count, and the move each names is legal
// and reaches that value; and a stop request that every thread obeys.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "engine_orvex/positions.h"
#include "learned/learned_eval.h"

namespace orv {
namespace {

// The ThreadSanitizer and AddressSanitizer builds run a thinner sample.
bool Sanitized() { return std::getenv("ORV_SANITIZED") != nullptr; }

struct Case {
  Board board;
  Side side;
  int value = 0;  // one thread's
};

// Positions from random play, with `count` of each number of empty squares
// in [lo, hi], and their values from a solver on one thread.
std::vector<Case> Cases(uint64_t seed, int lo, int hi, int count) {
  analysis::ExactSolver one;
  analysis::InitExactSolver(one, size_t{16} << 20, 1);
  std::mt19937_64 rng(seed);
  std::vector<Case> cases;
  for (int empties = lo; empties <= hi; ++empties)
    for (int i = 0; i < count; ++i) {
      Case c;
      test::RandomPosition(rng, empties, c.board, c.side);
      c.value = analysis::SolveExact(one, c.board, c.side).value;
      cases.push_back(c);
    }
  return cases;
}

// Each case solved by `solver`: the value of one thread, and a legal move
// whose value (on one thread) is that value.
void ExpectSameAsOneThread(analysis::ExactSolver& solver, const std::vector<Case>& cases) {
  analysis::ExactSolver check;
  analysis::InitExactSolver(check, size_t{4} << 20, 1);
  for (const Case& c : cases) {
    const analysis::ExactResult r = analysis::SolveExact(solver, c.board, c.side);
    ASSERT_EQ(r.value, c.value) << "threads " << analysis::ExactSolverThreads(solver)
                                << " position " << testing::PrintToString(c.board.cells);
    const BitPosition p = ToBits(c.board, c.side);
    if (!LegalMoves(p.own, p.opp)) {
      EXPECT_EQ(r.move, kNoMove);
      continue;
    }
    ASSERT_TRUE(LegalMoves(p.own, p.opp) & SquareBit(Offset(r.move.column, r.move.row)));
    EXPECT_EQ(analysis::ExactMoveValue(check, c.board, c.side, r.move), c.value);
  }
}

class ExactSolverThreads : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Threads, ExactSolverThreads, ::testing::Values(2, 4, 8),
                         [](const auto& info) { return std::to_string(info.param); });

// 14 to 20 empty squares, the range where the tree splits.
TEST_P(ExactSolverThreads, ValuesEqualOneThreads) {
  static const std::vector<Case> cases = Sanitized() ? Cases(7, 14, 17, 1) : Cases(7, 14, 18, 3);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{16} << 20, GetParam());
  ASSERT_EQ(analysis::ExactSolverThreads(solver), GetParam());
  ExpectSameAsOneThread(solver, cases);
  if (!Sanitized()) {
    static const std::vector<Case> deep = Cases(8, 20, 20, 2);
    ExpectSameAsOneThread(solver, deep);
  }
}

// A table of one bucket: every thread writes the same two slots at once, so
// slots torn between two writers are common; they must read as empty.
TEST_P(ExactSolverThreads, TinySharedTableKeepsTheValues) {
  static const std::vector<Case> cases = Cases(9, 14, 16, Sanitized() ? 1 : 3);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, 1, GetParam());
  ExpectSameAsOneThread(solver, cases);
}

// The learned ordering high in the tree and a table kept from one solve to
// the next (the entries of earlier solves are read by every thread).
TEST_P(ExactSolverThreads, LearnedOrderingAndAKeptTable) {
  static const learned::LearnedEval eval = [] {
    learned::LearnedEval e;
    std::mt19937_64 rng(99);
    learned::LearnedWeights w = learned::ZeroWeights();
    for (auto& phase : w.phases)
      for (int16_t& v : phase) v = static_cast<int16_t>(static_cast<int>(rng() % 2001) - 1000);
    learned::BuildLearnedEval(w, e);
    return e;
  }();
  static const std::vector<Case> cases = Cases(10, 16, 18, Sanitized() ? 1 : 3);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{16} << 20, GetParam());
  solver.eval = &eval;
  ExpectSameAsOneThread(solver, cases);
  ExpectSameAsOneThread(solver, cases);
}

// A stop request on one thread and on several.
class ExactSolverStop : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Threads, ExactSolverStop, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return std::to_string(info.param); });

// Set before the solve: it returns at once, stopped, and a solve after the
// flag is cleared is whole.
TEST_P(ExactSolverStop, SetBeforeTheSolveReturnsAtOnce) {
  static const std::vector<Case> cases = Cases(12, 16, 16, 1);
  const Case& c = cases[0];
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20, GetParam());
  std::atomic<bool> stop{true};
  solver.stop = &stop;
  const BitPosition p = ToBits(c.board, c.side);
  for (const analysis::ExactResult& r : {analysis::SolveExact(solver, p.own, p.opp),
                                         analysis::BestExactMove(solver, p.own, p.opp, c.value)}) {
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.nodes, 0u);
  }
  stop = false;
  const analysis::ExactResult r = analysis::SolveExact(solver, p.own, p.opp);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.value, c.value);
}

// Set from another thread during solves (early, later, later still, on one
// table): each returns stopped, with fewer nodes than a whole solve, and
// what the table kept is exact: the position and each of its moves solved
// on it afterwards give a fresh table's values.
TEST_P(ExactSolverStop, SetDuringASolveLeavesTheTableExact) {
  static const std::vector<Case> cases = Sanitized() ? Cases(13, 17, 17, 1) : Cases(13, 19, 20, 1);
  analysis::ExactSolver fresh;
  analysis::InitExactSolver(fresh, size_t{16} << 20, 1);
  for (const Case& c : cases) {
    const BitPosition p = ToBits(c.board, c.side);
    const uint64_t wholeNodes = analysis::SolveExact(fresh, p.own, p.opp).nodes;
    analysis::ExactSolver solver;
    analysis::InitExactSolver(solver, size_t{16} << 20, GetParam());
    std::atomic<bool> stop{false};
    solver.stop = &stop;
    for (int delayMs : {0, 2, 8}) {
      stop = false;
      std::thread stopper([&stop, delayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        stop = true;
      });
      const analysis::ExactResult r = analysis::SolveExact(solver, p.own, p.opp);
      stopper.join();
      EXPECT_TRUE(r.stopped) << "delay " << delayMs << " ms";
      EXPECT_LT(r.nodes, wholeNodes) << "delay " << delayMs << " ms";
    }
    solver.stop = nullptr;
    EXPECT_EQ(analysis::SolveExact(solver, p.own, p.opp).value, c.value);
    for (Bits moves = LegalMoves(p.own, p.opp); moves; moves &= moves - 1) {
      const Square m = SquareOf(LowestSquare(moves));
      EXPECT_EQ(analysis::ExactMoveValue(solver, c.board, c.side, m),
                analysis::ExactMoveValue(fresh, c.board, c.side, m))
          << "move " << int(m.column) << int(m.row);
    }
  }
}

}  // namespace
}  // namespace orv
