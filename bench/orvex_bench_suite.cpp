/*
 * Runs fixed positions through a fast engine and a plain one and adds up nodes and elapsed time,
 * so that the two can be compared. Each suite hands TimeRuns a list of position strings and a
 * lambda that makes one search. TimeRuns parses the string, builds the move map, reseeds and then
 * times the lambda. The lambda picks the engine and returns the node count from wherever that
 * engine leaves it.
 */
#include "orvex_bench_suite.h"

#include <chrono>
#include <string>

#include "engine/engine_contract.h"
#include "engine_orvex/endgame.h"
#include "engine_orvex/midgame.h"
#include "eval/eval.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "reference/endgame_reference.h"
#include "reference/midgame_reference.h"

namespace orv::bench {

// The text runs row by row, so i % 8 gives the column and i / 8 the row: index 10 is column 3, row
// 2. Index 64 is the blank, hence the side at 65; the string must hold at least 66 characters.
void ParseBenchPosition(const char* text, Board& board, Side& side) {
  board = Board{};
  for (int i = 0; i < 64; ++i) {
    const char c = text[i];
    board.at(i % 8 + 1, i / 8 + 1) = c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty;
  }
  side = text[65] == 'X' ? kBlack : kWhite;
}

namespace {

// Everything a search needs to run without a budget, logging to a string.
struct BenchEngineSetup {
  SearchLog log;
  Seconds moveBudget = 1e9;
  Seconds endgameBudget = 1e9;
  std::string bestLine;
  // Declared last because members are initialised in declaration order and this one is built from
  // the four above.
  EngineContext context{log, moveBudget, endgameBudget, bestLine, 15, 0};
};

template <typename Run>
BenchFigures TimeRuns(const char* const* positions, int count, Run run) {
  BenchFigures figures;
  for (int i = 0; i < count; ++i) {
    Board board;
    Side side;
    ParseBenchPosition(positions[i], board, side);
    MoveMap map;
    uint8_t moveCount;
    GenerateMoveMap(board, side, map, moveCount);
    // Reseeding for each position keeps its random draws independent of how many the earlier
    // searches made.
    SeedRandom(kBenchSeed + i);
    const auto start = std::chrono::steady_clock::now();
    figures.nodes += run(board, side, map);
    figures.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return figures;
}

}  // namespace

// Midgame searches of every midgame position to kMidgameDepth.
BenchFigures RunMidgameSuite(bool reference) {
  constexpr int count = sizeof kMidgamePositions / sizeof kMidgamePositions[0];
  return TimeRuns(kMidgamePositions, count,
                  [reference](const Board& board, Side side, const MoveMap& map) -> uint64_t {
                    BenchEngineSetup setup;
                    setup.context.depthCap = kMidgameDepth;
                    Square move;
                    double value;
                    if (!reference) {
                      MidgameSearch(board, side, move, value, setup.context);
                      return setup.context.nodes;
                    }
                    // This search reports its nodes through its last argument, so the context's
                    // counter is not read here.
                    uint64_t nodes = 0;
                    ref::RefMidgameSearch(board, side, map, move, value, setup.moveBudget,
                                          kMidgameDepth, setup.log, setup.bestLine, nodes);
                    return nodes;
                  });
}

// Full solves of every endgame position.
BenchFigures RunEndgameSuite(bool reference) {
  constexpr int count = sizeof kEndgamePositions / sizeof kEndgamePositions[0];
  return TimeRuns(kEndgamePositions, count,
                  [reference](const Board& board, Side side, const MoveMap& /*map*/) -> uint64_t {
                    BenchEngineSetup setup;
                    // Column and row 0 mean no hint, so the reference search goes straight to its
                    // scan of the squares.
                    Square square{0, 0};
                    double value;
                    uint8_t complete;
                    if (!reference) {
                      SolveEndgame(board, side, square, value, complete, setup.context);
                    } else {
                      ref::RefSolveEndgame(board, side, square, value, complete, setup.context);
                    }
                    return setup.context.nodes;
                  });
}

}  // namespace orv::bench
