// The analysis solver: against ORVEX's solver on the same 30 positions of 16
// empty squares (pair "ExactSolve16/fast" and "/reference", values compared),
// and alone on 30 positions each of 20, 22, 24 and 26 empty squares, with the median
// and the worst solve time and the nodes per second as counters. Positions
// come from random play with fixed seeds, so every run sees the same ones.
// The analysis solver orders its moves by the shipped learned weights.
// Then the threads: the solver on the first ten positions of the 20 and 22
// empties sets, and the analysis engine to depth 12 on ten positions of 40
// empty squares, on 1, 2, 4, 8 threads and all cores (0), in wall time with
// the nodes of every thread and their rate over the searches' own time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "board/bitboard.h"
#include "engine/engine_contract.h"
#include "engine_orvex/endgame.h"
#include "engine_orvex/positions.h"
#include "eval/eval.h"
#include "learned/learned_eval.h"
#include "platform/search_log.h"
#include "shipped_weights.h"

namespace orv {
namespace {

constexpr int kPositionsPerSet = 30;

struct BenchPosition {
  Board board;
  Side side;
};

// 30 positions with `empties` empty squares where the side to move has a move.
const std::vector<BenchPosition>& PositionSet(int empties) {
  static std::vector<BenchPosition> sets[61];
  std::vector<BenchPosition>& set = sets[empties];
  if (set.empty()) {
    std::mt19937_64 rng(1000 + empties);
    while (static_cast<int>(set.size()) < kPositionsPerSet) {
      BenchPosition p;
      test::RandomPosition(rng, empties, p.board, p.side);
      const BitPosition bits = ToBits(p.board, p.side);
      if (LegalMoves(bits.own, bits.opp)) set.push_back(p);
    }
  }
  return set;
}

int OrvexExactValue(const BenchPosition& p, uint64_t& nodes) {
  Square move;
  return SolveEndgameExactly(p.board, p.side, move, nodes);
}

// The solver as the tool runs it: ordered by the shipped learned weights.
analysis::ExactSolver& Solver() {
  static analysis::ExactSolver solver;
  if (solver.table.slots.empty()) {
    analysis::InitExactSolver(solver);
    solver.eval = &ShippedLearnedEval();
  }
  return solver;
}

// The values of the analysis solver's last pass over the 16-empties set.
std::vector<int> analysisValues16;

// One iteration solves the whole set; the table is cleared (untimed) before
// every position, so no solve profits from an earlier one.
void ExactSolveSet(benchmark::State& state, int empties, bool orvex) {
  const std::vector<BenchPosition>& set = PositionSet(empties);
  std::vector<double> seconds(set.size());
  std::vector<int> values(set.size());
  uint64_t nodes = 0;
  double total = 0;
  for (auto _ : state) {
    nodes = 0;
    total = 0;
    for (size_t i = 0; i < set.size(); ++i) {
      if (!orvex) {
        state.PauseTiming();
        analysis::ClearExactSolver(Solver());
        state.ResumeTiming();
      }
      const auto start = std::chrono::steady_clock::now();
      if (orvex) {
        values[i] = OrvexExactValue(set[i], nodes);
      } else {
        const analysis::ExactResult r = analysis::SolveExact(Solver(), set[i].board, set[i].side);
        values[i] = r.value;
        nodes += r.nodes;
      }
      seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      total += seconds[i];
    }
  }
  if (empties == 16 && !orvex) analysisValues16 = values;
  if (empties == 16 && orvex && values != analysisValues16)
    state.SkipWithError("ORVEX's solver and the analysis solver disagree");
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  state.counters["median_ms"] = 1000 * (sorted[(n - 1) / 2] + sorted[n / 2]) / 2;
  state.counters["worst_ms"] = 1000 * sorted.back();
  state.counters["set_nodes"] = static_cast<double>(nodes);
  state.counters["Mnodes/s"] = total > 0 ? nodes / total / 1e6 : 0;
}

// The pair runs one iteration each by itself (a pass takes longer than the
// minimum time); one thread, so CPU time is wall time.
BENCHMARK_CAPTURE(ExactSolveSet, 16, 16, false)
    ->Name("ExactSolve16/fast")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExactSolveSet, 16orvex, 16, true)
    ->Name("ExactSolve16/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExactSolveSet, 20, 20, false)
    ->Name("ExactSolve20")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(ExactSolveSet, 22, 22, false)
    ->Name("ExactSolve22")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(ExactSolveSet, 24, 24, false)
    ->Name("ExactSolve24")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(ExactSolveSet, 26, 26, false)
    ->Name("ExactSolve26")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

constexpr int kThreadSetSize = 10;

int ThreadsOf(const benchmark::State& state) {
  const int t = static_cast<int>(state.range(0));
  return t > 0 ? t : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The solver on `threads` threads over the set, the table cleared (untimed)
// before each position; the values must be one thread's.
void ExactSolveThreads(benchmark::State& state) {
  const int threads = ThreadsOf(state);
  const int empties = static_cast<int>(state.range(1));
  const std::vector<BenchPosition>& all = PositionSet(empties);
  const std::vector<BenchPosition> set(all.begin(), all.begin() + kThreadSetSize);
  static std::map<int, std::vector<int>> oneThread;
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, analysis::kDefaultTableBytes, threads);
  solver.eval = &ShippedLearnedEval();
  std::vector<int> values(set.size());
  uint64_t nodes = 0;
  for (auto _ : state) {
    nodes = 0;
    for (size_t i = 0; i < set.size(); ++i) {
      state.PauseTiming();
      analysis::ClearExactSolver(solver);
      state.ResumeTiming();
      const analysis::ExactResult r = analysis::SolveExact(solver, set[i].board, set[i].side);
      values[i] = r.value;
      nodes += r.nodes;
    }
  }
  if (threads == 1) oneThread[empties] = values;
  if (oneThread.count(empties) && oneThread[empties] != values)
    state.SkipWithError("the values differ from one thread's");
  state.counters["threads"] = threads;
  state.counters["set_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(ExactSolveThreads)
    ->ArgNames({"threads", "empties"})
    ->ArgsProduct({{1, 2, 4, 8, 0}, {20, 22}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The analysis engine to depth 12 on `threads` threads, its tables cleared
// (untimed) before each position.
void EngineSearchThreads(benchmark::State& state) {
  const int threads = ThreadsOf(state);
  const std::vector<BenchPosition>& all = PositionSet(40);
  auto engine = std::make_unique<analysis_engine::AnalysisEngine>();
  analysis_engine::InitAnalysisEngine(*engine, ShippedLearnedEval(),
                                      analysis_engine::kDefaultEngineTableBytes, threads);
  analysis_engine::SearchLimits limits;
  limits.maxDepth = 12;
  uint64_t nodes = 0;
  double seconds = 0;
  for (auto _ : state) {
    nodes = 0;
    seconds = 0;
    for (int i = 0; i < kThreadSetSize; ++i) {
      state.PauseTiming();
      analysis_engine::ClearAnalysisEngine(*engine);
      state.ResumeTiming();
      const BitPosition p = ToBits(all[i].board, all[i].side);
      const analysis_engine::SearchResult r =
          analysis_engine::SearchPosition(*engine, p.own, p.opp, limits);
      nodes += r.nodes;
      seconds += r.seconds;
    }
  }
  state.counters["threads"] = threads;
  state.counters["set_nodes"] = static_cast<double>(nodes);
  state.counters["Mnodes/s"] = seconds > 0 ? nodes / seconds / 1e6 : 0;
}
BENCHMARK(EngineSearchThreads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace orv
