// The move rules, the stability analysis and the evaluation: the fast forms
// against the plain reference on one fixed set of positions from random games
// at every stage. Each iteration is one call.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/eval.h"
#include "reference/board_reference.h"

namespace orv {
namespace {

// One position in the forms the benchmarks need, converted beforehand so that no conversion
// between board and bitboards falls into the timed calls.
struct Sample {
  Board board;
  Side side;
  Square move;  // a legal move of `side` (or a pass if it has none)
  Bits black, white;
  StabilityFeatures features;
};

// Builds the set on first use from a fixed seed, so the fast and the reference form of an
// operation meet the same positions in the same order.
const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = [] {
    std::mt19937_64 rng(1234);
    std::vector<Sample> out;
    while (out.size() < 4096) {
      Sample s;
      // The argument cycles through 0 to 59 as the set grows: sample 125 gets 5. A rejected
      // position leaves the size unchanged, so the same value is tried again with fresh random
      // numbers.
      s.board = ref::RandomPlayoutBoard(rng, static_cast<int>(out.size() % 60));
      s.side = static_cast<Side>(1 + rng() % 2);
      BitPosition p = ToBits(s.board, s.side);
      Bits moves = LegalMoves(p.own, p.opp);
      // Without a legal move the position is dropped; this also keeps the modulo below from
      // dividing by zero.
      if (!moves) continue;
      // Clears the lowest set bit `pick` times, so the lowest one left is the chosen move. With
      // moves 10110 in binary and pick 1, 10100 remains and bit 2 is played.
      for (int pick = static_cast<int>(rng() % PopCount(moves)); pick > 0; --pick)
        moves &= moves - 1;
      s.move = SquareOf(LowestSquare(moves));
      ToColourBits(s.board, s.black, s.white);
      s.features = ComputeStability(s.board);
      out.push_back(s);
    }
    return out;
  }();
  return samples;
}

// Shared loop of the benchmarks here. The samples are fetched before timing starts, so building
// them isn't measured, and the callable's type is a template parameter so that the compiler can
// inline it.
template <typename F>
void Run(benchmark::State& state, F call) {
  const std::vector<Sample>& samples = Samples();
  size_t i = 0;
  for (auto _ : state) {
    call(samples[i]);
    // Wraps by masking, which needs a power of two as the set's size: after 4095 comes 4096 & 4095
    // = 0.
    i = (i + 1) & (samples.size() - 1);
  }
}

void PlayMoveFast(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    Board next;
    uint8_t legal;
    PlayMove(s.board, s.move.column, s.move.row, s.side, next, legal);
    // Keeps the compiler from discarding a result that nothing else reads; each output gets its
    // own call.
    benchmark::DoNotOptimize(next);
    benchmark::DoNotOptimize(legal);
  });
}
void PlayMoveReference(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    Board next;
    uint8_t legal;
    ref::RefPlayMove(s.board, s.move.column, s.move.row, s.side, next, legal);
    benchmark::DoNotOptimize(next);
    benchmark::DoNotOptimize(legal);
  });
}

// The form the searches play their moves in.
void PlayMoveBits(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    const Bits own = s.side == kBlack ? s.black : s.white;
    const Bits opp = s.side == kBlack ? s.white : s.black;
    const int sq = Offset(s.move.column, s.move.row);
    const Bits flips = Flips(own, opp, sq);
    // The flipped discs are all the opponent's, so XOR removes them there while OR adds them to
    // the mover. With opp 0110 and flips 0010, opp becomes 0100.
    Bits nextOwn = own | flips | SquareBit(sq), nextOpp = opp ^ flips;
    benchmark::DoNotOptimize(nextOwn);
    benchmark::DoNotOptimize(nextOpp);
  });
}

void GenerateMoveMapFast(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    MoveMap map;
    uint8_t count;
    GenerateMoveMap(s.board, s.side, map, count);
    benchmark::DoNotOptimize(map);
    benchmark::DoNotOptimize(count);
  });
}
void GenerateMoveMapReference(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    MoveMap map;
    uint8_t count;
    ref::RefGenerateMoveMap(s.board, s.side, map, count);
    benchmark::DoNotOptimize(map);
    benchmark::DoNotOptimize(count);
  });
}

// One call fills the maps and counts of both sides, so its time isn't comparable with that of a
// single GenerateMoveMap.
void ScanMoveMapsFast(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    MoveMap own, opp;
    uint8_t ownCount, oppCount;
    ScanMoveMaps(s.board, s.side, own, ownCount, opp, oppCount);
    benchmark::DoNotOptimize(own);
    benchmark::DoNotOptimize(opp);
    benchmark::DoNotOptimize(ownCount);
    benchmark::DoNotOptimize(oppCount);
  });
}
void ScanMoveMapsReference(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    MoveMap own, opp;
    uint8_t ownCount, oppCount;
    ref::RefScanMoveMaps(s.board, s.side, own, ownCount, opp, oppCount);
    benchmark::DoNotOptimize(own);
    benchmark::DoNotOptimize(opp);
    benchmark::DoNotOptimize(ownCount);
    benchmark::DoNotOptimize(oppCount);
  });
}

void ComputeStabilityFast(benchmark::State& state) {
  Run(state, [](const Sample& s) { benchmark::DoNotOptimize(ComputeStability(s.board)); });
}
void ComputeStabilityReference(benchmark::State& state) {
  Run(state, [](const Sample& s) { benchmark::DoNotOptimize(ref::RefComputeStability(s.board)); });
}
// The form the searches call at their leaves.
void ComputeStabilityBits(benchmark::State& state) {
  // Takes the discs by colour, not by side to move, so the stored bitboards go in without a swap.
  Run(state, [](const Sample& s) { benchmark::DoNotOptimize(ComputeStability(s.black, s.white)); });
}

// The stability features were computed with the sample; the time is that of the evaluation alone,
// without ComputeStability.
void EvaluateFast(benchmark::State& state) {
  Run(state,
      [](const Sample& s) { benchmark::DoNotOptimize(Evaluate(s.board, s.features, s.side)); });
}
void EvaluateReference(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    benchmark::DoNotOptimize(ref::RefEvaluate(s.board, s.features, s.side));
  });
}
void EvaluateBits(benchmark::State& state) {
  Run(state, [](const Sample& s) {
    // Evaluate's bitboard form wants the mover's discs first; this choice by side is part of the
    // measured time.
    const Bits own = s.side == kBlack ? s.black : s.white;
    const Bits opp = s.side == kBlack ? s.white : s.black;
    benchmark::DoNotOptimize(Evaluate(own, opp, s.features, s.side));
  });
}

// The endings "/fast" and "/reference" are what the summary in bench_main.cpp pairs up, so both
// must follow the same operation name. The "(bits)" forms match neither ending and appear only in
// the ordinary report.
BENCHMARK(PlayMoveFast)->Name("PlayMove/fast");
BENCHMARK(PlayMoveReference)->Name("PlayMove/reference");
BENCHMARK(PlayMoveBits)->Name("PlayMove(bits)");
BENCHMARK(GenerateMoveMapFast)->Name("GenerateMoveMap/fast");
BENCHMARK(GenerateMoveMapReference)->Name("GenerateMoveMap/reference");
BENCHMARK(ScanMoveMapsFast)->Name("ScanMoveMaps/fast");
BENCHMARK(ScanMoveMapsReference)->Name("ScanMoveMaps/reference");
BENCHMARK(ComputeStabilityFast)->Name("ComputeStability/fast");
BENCHMARK(ComputeStabilityReference)->Name("ComputeStability/reference");
BENCHMARK(ComputeStabilityBits)->Name("ComputeStability(bits)");
BENCHMARK(EvaluateFast)->Name("Evaluate/fast");
BENCHMARK(EvaluateReference)->Name("Evaluate/reference");
BENCHMARK(EvaluateBits)->Name("Evaluate(bits)");

}  // namespace
}  // namespace orv
