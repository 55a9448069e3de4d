// ORVEX's engine: the midgame search to a fixed depth and full endgame solves
// of 12 to 16 empty squares, bitboard engine against the literal reference on
// the same fixed positions and seeds (orvex_bench_suite.h). One iteration runs
// a whole suite; the counters give its node count and nodes per second.

#include <benchmark/benchmark.h>

#include "orvex_bench_suite.h"

namespace orv {
namespace {

template <bench::BenchFigures (*RunSuite)(bool), bool reference>
void OrvexSuite(benchmark::State& state) {
  bench::BenchFigures figures;
  uint64_t totalNodes = 0;
  for (auto _ : state) {
    figures = RunSuite(reference);
    totalNodes += figures.nodes;
  }
  state.counters["suite_nodes"] = static_cast<double>(figures.nodes);
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(totalNodes), benchmark::Counter::kIsRate);
}

BENCHMARK(OrvexSuite<bench::RunMidgameSuite, false>)
    ->Name("OrvexMidgame/fast")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrvexSuite<bench::RunMidgameSuite, true>)
    ->Name("OrvexMidgame/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrvexSuite<bench::RunEndgameSuite, false>)
    ->Name("OrvexEndgame/fast")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrvexSuite<bench::RunEndgameSuite, true>)
    ->Name("OrvexEndgame/reference")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
