#pragma once
// ORVEX's fixed benchmark suite: midgame searches to a fixed depth and full
// endgame solves of 12 to 16 empty squares, each run by the bitboard engine
// and by the literal reference with the same seed. The total node count of
// the engine over the suite is the bench signature: it changes only when the
// searched tree changes.

#include <chrono>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "engine_orvex/endgame.h"
#include "engine_orvex/midgame.h"
#include "engine/engine_contract.h"
#include "eval/eval.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "reference/endgame_reference.h"
#include "reference/midgame_reference.h"

namespace orv::bench {

// Positions from random games with fixed seeds: 64 characters row by row
// from A1 to H8 (X black, O white, - empty), a blank, the side to move.
inline constexpr const char* kMidgamePositions[] = {
    "O--------OO--O----OOO----XXOXXX-OOOOX-----OOX------O------XO---- X",
    "--------O--------OXO----X-XXO-O--OXOXOOXOXXXOOO--O-O-O----O---O- X",
    "----------XO--X--OOOOXX-XOOXXXXXOOOOXXX---OOOXX---X----X-X------ X",
    "---------------O--XOOOO-OOXOXXO-O-XOXXO-O-XOXOOO-OO-OO-X-O--XXXX X",
    "----O---O---OO---OXXOO--OOOXXXXXOOOXOOX--XOXOX--X-OOXXXX--OX-O-O X",
    "O----O-XOO--XOOOOOOXXXOOOOXOXOO-OOOXXXX--XXXXX---XX-X-O--XXXX--- X",
};
inline constexpr int kMidgameDepth = 7;

// Two positions each of 12, 13 and 14 empty squares, one each of 15 and 16:
// about 36 million nodes in all, so that the reference runs in seconds.
inline constexpr const char* kEndgamePositions[] = {
    "---OXXXXXOOXXXOXOOOXOOXXOOXOOOXXOXXXXXOO-OXOOOOO-OOXOO----XXX--- X",
    "O-OXXXXXOOOOXXOO-OOXOOOOXOOOXXO--OOOOX-X-OO-OXXX-O-OXOXXO-OOO-O- X",
    "-X-XO-X---XXXXXX-X-XXXXO-OXXOX-OOOXXXOXO-OXOOXO-XOOXOXXXOOOOOOO- O",
    "--XO-XO-X-XXXXXOOOOXOXXO-OOOXXXO-OOOXXXO-OOOOXXO--OOXXOO---OXXOO O",
    "--OXX-X-OOOXXXXOOOOOXXX-OOOOOOXOOOOXOXXXOOOXXOX----XO-OO----OOOO X",
    "XOOX-O--OOOXXX--OOOOX-X-X-OXOOXXOXXXOOX--XXOXXOO--XXXXOO-OXXXO-O X",
    "XOOX-OOXXOOOOOX-XOOOOX--XOXXOX-X-O-XXXX-XXXXXXOO-OXXXO--O-OOO--- O",
    "-O-OOOO-XXOXXXO-OXXOXXOOO-XOXXO-OOOOOOO-OOXXXOO-O--OOOOX---O--O- X",
};

inline constexpr uint64_t kBenchSeed = 19012001;

inline void ParseBenchPosition(const char* text, Board& board, Side& side) {
  board = Board{};
  for (int i = 0; i < 64; ++i) {
    const char c = text[i];
    board.at(i % 8 + 1, i / 8 + 1) = c == 'X' ? kBlack : c == 'O' ? kWhite : kEmpty;
  }
  side = text[65] == 'X' ? kBlack : kWhite;
}

struct BenchFigures {
  uint64_t nodes = 0;
  double seconds = 0;
  double NodesPerSecond() const { return seconds > 0 ? nodes / seconds : 0; }
};

// Everything a search needs to run without a budget, logging to a string.
struct BenchEngineSetup {
  SearchLog log;
  Seconds moveBudget = 1e9;
  Seconds endgameBudget = 1e9;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine, 15, 0};
};

template <typename Run>
BenchFigures TimeRuns(const char* const* positions, int count, Run run) {
  InitLineTables();
  BenchFigures figures;
  for (int i = 0; i < count; ++i) {
    Board board;
    Side side;
    ParseBenchPosition(positions[i], board, side);
    MoveMap map;
    uint8_t moveCount;
    GenerateMoveMap(board, side, map, moveCount);
    SeedRandom(kBenchSeed + i);
    const auto start = std::chrono::steady_clock::now();
    figures.nodes += run(board, side, map);
    figures.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return figures;
}

// Midgame searches of every midgame position to kMidgameDepth.
inline BenchFigures RunMidgameSuite(bool reference) {
  constexpr int count = sizeof kMidgamePositions / sizeof kMidgamePositions[0];
  return TimeRuns(kMidgamePositions, count, [reference](const Board& board, Side side,
                                                        const MoveMap& map) -> uint64_t {
    BenchEngineSetup setup;
    setup.context.depthCap = kMidgameDepth;
    Square move;
    double value;
    if (!reference) {
      MidgameSearch(board, side, map, move, value, setup.context);
      return setup.context.nodes;
    }
    uint64_t nodes = 0;
    ref::RefMidgameSearch(board, side, map, move, value, setup.moveBudget, kMidgameDepth,
                          setup.log, setup.bestLine, nodes);
    return nodes;
  });
}

// Full solves of every endgame position.
inline BenchFigures RunEndgameSuite(bool reference) {
  constexpr int count = sizeof kEndgamePositions / sizeof kEndgamePositions[0];
  return TimeRuns(kEndgamePositions, count, [reference](const Board& board, Side side,
                                                        const MoveMap& map) -> uint64_t {
    BenchEngineSetup setup;
    Square square{0, 0};
    double value;
    uint8_t complete;
    if (!reference) {
      SolveEndgame(board, side, map, square, value, complete, setup.context);
    } else {
      ref::RefSolveEndgame(board, side, map, square, value, complete, setup.context);
    }
    return setup.context.nodes;
  });
}

}  // namespace orv::bench
