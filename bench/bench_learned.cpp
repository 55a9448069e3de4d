// The learned evaluation: one evaluation by bit gathers, square by square and
// from the pattern state a search keeps, one move's update of that state, and
// the shallow search over it, on positions of random games.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "engine_orvex/positions.h"
#include "learned/learned_eval.h"
#include "learned/learned_search.h"
#include "shipped_weights.h"

namespace orv {

const learned::LearnedEval& ShippedLearnedEval() {
  static learned::LearnedEval eval;
  if (eval.table.empty()) {
    learned::LearnedWeights weights;
    std::string error;
    if (!learned::ReadWeightsFile(ORV_WEIGHTS_FILE, weights, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    learned::BuildLearnedEval(weights, eval);
  }
  return eval;
}

namespace {

// 4096 positions of random play with 21..24 empty squares (one phase, as in
// a search, whose evaluations fall in one or two phases).
const std::vector<BitPosition>& Positions() {
  static std::vector<BitPosition> set;
  if (set.empty()) {
    std::mt19937_64 rng(2024);
    while (set.size() < 4096) {
      Board board;
      Side side;
      test::RandomPosition(rng, 21 + static_cast<int>(rng() % 4), board, side);
      set.push_back(ToBits(board, side));
    }
  }
  return set;
}

template <int (*Eval)(const learned::LearnedEval&, Bits, Bits)>
void LearnedEvaluate(benchmark::State& state) {
  const learned::LearnedEval& eval = ShippedLearnedEval();
  const std::vector<BitPosition>& set = Positions();
  size_t i = 0;
  int sum = 0;
  for (auto _ : state) {
    const BitPosition& p = set[i++ & 4095];
    sum += Eval(eval, p.own, p.opp);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(LearnedEvaluate, learned::Evaluate)->Name("LearnedEvaluate/gather");
BENCHMARK_TEMPLATE(LearnedEvaluate, learned::EvaluatePortable)->Name("LearnedEvaluate/portable");

// The positions' pattern states.
const std::vector<learned::PatternState>& States() {
  static std::vector<learned::PatternState> states;
  if (states.empty())
    for (const BitPosition& p : Positions())
      states.push_back(learned::MakePatternState(ShippedLearnedEval(), p.own, p.opp));
  return states;
}

void LearnedEvaluateState(benchmark::State& state) {
  const learned::LearnedEval& eval = ShippedLearnedEval();
  const std::vector<BitPosition>& set = Positions();
  const std::vector<learned::PatternState>& states = States();
  size_t i = 0;
  int sum = 0;
  for (auto _ : state) {
    const size_t k = i++ & 4095;
    sum += learned::EvaluatePatterns(eval, states[k], set[k].own, set[k].opp);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LearnedEvaluateState)->Name("LearnedEvaluate/incremental");

// One move's update: the state of the child after each position's first
// legal move (its flips found beforehand).
void LearnedPlayPatterns(benchmark::State& state) {
  const learned::LearnedEval& eval = ShippedLearnedEval();
  const std::vector<BitPosition>& set = Positions();
  const std::vector<learned::PatternState>& states = States();
  std::vector<std::pair<int, Bits>> moves;
  for (const BitPosition& p : set) {
    const Bits legal = LegalMoves(p.own, p.opp);
    const int x = legal ? LowestSquare(legal) : kNoSquare;
    moves.emplace_back(x, legal ? Flips(p.own, p.opp, x) : 0);
  }
  size_t i = 0;
  learned::PatternState child;
  for (auto _ : state) {
    const size_t k = i++ & 4095;
    if (moves[k].first == kNoSquare) continue;
    learned::PlayPatterns(eval, states[k], moves[k].first, moves[k].second, child);
    benchmark::DoNotOptimize(child);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LearnedPlayPatterns);

void LearnedSearch4(benchmark::State& state) {
  const learned::LearnedEval& eval = ShippedLearnedEval();
  const std::vector<BitPosition>& set = Positions();
  size_t i = 0;
  uint64_t nodes = 0;
  for (auto _ : state) {
    const BitPosition& p = set[i++ & 4095];
    nodes += learned::SearchLearned(eval, p.own, p.opp, 4).nodes;
  }
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(LearnedSearch4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
