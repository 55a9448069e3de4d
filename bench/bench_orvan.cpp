// ORVAN's search: the bitboard engine against the literal reference, both to
// the same fixed depth with the same seed on a fixed set of positions from
// random games. The total node count over the suite is the bench signature of
// ORVAN's search; it changes only when the searched tree changes.

#include <benchmark/benchmark.h>

#include <string>

#include "board/board.h"
#include "engine_orvan/orvan_search.h"
#include "eval/eval.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "reference/orvan_reference.h"

namespace orv {
namespace {

// 64 characters row by row from A1 to H8 (X black, O white, - empty), a blank,
// the side to move; 8 to 50 plies into a game.
constexpr const char* kOrvanPositions[] = {
    "-----O------O------OX-----OOXO-----XX-O-----X------------------- X",
    "-------------O----X-OOX---OOOX-----OXX-----XXO----XX-------X---- X",
    "O--------OOOX---O-OX-OO--OOOXO----OOOXO--XO--O--------O--------- X",
    "----------O-------OOXO-O---OXXOO---XXOXO---XXOO---X-XOOO---XXXOO X",
    "-----O--O---OOO-XOOOOO-OXXOOOOO-XOXOO---XOOOOX--XXO--X----X--X-- X",
    "-XXX---X-XX-XOXOXXXOOXO---XOXOOO--OOOOOO--X-XOXX-X--OXX----OXXX- X",
    "---OXX---O-OX-X---OOOXXX--XOOXXXOXXXXOXXXXXXXOXX-XXXOXOX--XXXXXX X",
    "XOOOO-O-XXOOOOO-XOXOXXO-XOOXXXOXXOOOOXOXXXOOOOOXX--OXOOX--OXXX-- X",
};
constexpr int kOrvanDepth = 5;
constexpr uint64_t kOrvanSeed = 15092000;

struct Position {
  Board board;
  Side side;
};

const std::vector<Position>& Positions() {
  static const std::vector<Position> positions = [] {
    std::vector<Position> out;
    for (const char* text : kOrvanPositions) {
      Position p;
      for (int i = 0; i < 64; ++i) {
        const char c = text[i];
        p.board.at(i % 8 + 1, i / 8 + 1) = c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty;
      }
      p.side = text[65] == 'X' ? kBlack : kWhite;
      out.push_back(p);
    }
    return out;
  }();
  return positions;
}

// One iteration searches the whole suite; reports nodes per second and the
// suite's node count.
template <bool reference>
void OrvanSuite(benchmark::State& state) {
  const std::vector<Position>& positions = Positions();
  SearchLog log;
  Seconds moveBudget = 1e9, endgameBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine, kOrvanDepth, 0};
  uint64_t suiteNodes = 0, totalNodes = 0;
  for (auto _ : state) {
    suiteNodes = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
      const Position& p = positions[i];
      SeedRandom(kOrvanSeed + i);
      Square move;
      double value;
      uint64_t nodes;
      if constexpr (reference) {
        ref::RefOrvanSearch(p.board, p.side, move, value, moveBudget, kOrvanDepth, nodes);
      } else {
        OrvanSearch(p.board, p.side, move, value, context);
        nodes = context.nodes;
      }
      benchmark::DoNotOptimize(value);
      suiteNodes += nodes;
    }
    totalNodes += suiteNodes;
  }
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(totalNodes), benchmark::Counter::kIsRate);
  state.counters["suite_nodes"] = static_cast<double>(suiteNodes);
}

BENCHMARK(OrvanSuite<false>)->Name("OrvanSearch/fast")->Unit(benchmark::kMillisecond);
BENCHMARK(OrvanSuite<true>)->Name("OrvanSearch/reference")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
