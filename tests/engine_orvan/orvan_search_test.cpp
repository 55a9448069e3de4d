#include "engine_orvan/orvan_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "eval/eval.h"
#include "orvan_program.h"
#include "platform/random.h"
#include "reference/orvan_reference.h"

namespace orv {
namespace {

// Rows 1..8 top to bottom, columns A..H left to right; X black, O white.
Board BoardFromRows(const std::vector<std::string>& rows) {
  Board b;
  for (int r = 1; r <= 8; ++r) {
    for (int c = 1; c <= 8; ++c) {
      const char ch = rows[r - 1][c - 1];
      b.at(c, r) = ch == 'X' ? kBlack : ch == 'O' ? kWhite : kEmpty;
    }
  }
  return b;
}

// Storage behind an EngineContext.
struct ContextFixture {
  SearchLog log;
  Seconds moveBudget = 1e9;
  Seconds endgameBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine};
};

struct SearchResult {
  Square move;
  double value;
  uint64_t nodes;
  uint64_t draws;
};

SearchResult RunFast(const Board& board, Side side, int depthCap, Seconds budget, uint64_t seed) {
  ContextFixture f;
  f.moveBudget = budget;
  f.context.depthCap = depthCap;
  SeedRandom(seed);
  SearchResult r{};
  OrvanSearch(board, side, r.move, r.value, f.context);
  r.nodes = f.context.nodes;
  r.draws = RandomDrawCount();
  return r;
}

SearchResult RunReference(const Board& board, Side side, int depthCap, Seconds budget,
                          uint64_t seed) {
  SeedRandom(seed);
  SearchResult r{};
  ref::RefOrvanSearch(board, side, r.move, r.value, budget, depthCap, r.nodes);
  r.draws = RandomDrawCount();
  return r;
}

// The level carried in the fifth and sixth decimals of a tagged value.
int TaggedLevel(double tagged) {
  const double scaled = std::fabs(tagged) * 10000.0;
  return static_cast<int>(std::lround((scaled - std::floor(scaled + 1e-6)) * 100.0));
}

class OrvanSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { UseManualClock(1000.0); }
  void TearDown() override { UseSystemClock(); }
};

TEST(OrvanLeafValueTest, WeighsLevelsAndHandlesWipeOuts) {
  struct Case {
    SideFeatures black, white;
    Side side;
    double expected;
  };
  // Discs, Level1..Level5.
  const Case cases[] = {
      {{2, 2, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}, kBlack, 0.0},
      // 3 stable discs more, 2 level-1 discs more, one level-4 disc less.
      {{10, 4, 1, 0, 0, 5}, {5, 2, 0, 0, 1, 2}, kBlack, 3 - 0.003 * 3 + 0.0025},
      {{10, 4, 1, 0, 0, 5}, {5, 2, 0, 0, 1, 2}, kWhite, -3 + 0.003 * 3 - 0.0025},
      // A side without discs is worth minus the other's discs, whatever the levels.
      {{0, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 7}, kBlack, -7},
      // A wiped-out opponent is worth the own discs.
      {{9, 6, 2, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, kBlack, 9},
      {{9, 6, 2, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, kWhite, -9},
  };
  for (const Case& c : cases) {
    const StabilityFeatures f{c.black, c.white};
    EXPECT_NEAR(OrvanLeafValue(f, c.side), c.expected, 1e-12);
    EXPECT_DOUBLE_EQ(OrvanLeafValue(f, c.side), ref::RefOrvanLeafValue(f, c.side));
  }
}

// Positions reached by random play from the start, at every stage of the game.
std::vector<std::pair<Board, Side>> RandomPositions(int count, uint32_t seed, int minPlies = 0,
                                                    int maxPlies = 57) {
  std::mt19937 rng(seed);
  std::vector<std::pair<Board, Side>> out;
  while (static_cast<int>(out.size()) < count) {
    Board b;
    Side side;
    StandardPosition(b, side);
    const int plies = minPlies + static_cast<int>(rng() % (maxPlies - minPlies + 1));
    bool over = false;
    for (int p = 0; p < plies && !over; ++p) {
      BitPosition bits = ToBits(b, side);
      Bits moves = LegalMoves(bits.own, bits.opp);
      if (!moves) {
        side = Opponent(side);
        bits = ToBits(b, side);
        moves = LegalMoves(bits.own, bits.opp);
        if (!moves) over = true;
        continue;
      }
      for (int k = static_cast<int>(rng() % PopCount(moves)); k > 0; --k) moves &= moves - 1;
      const Square s = SquareOf(LowestSquare(moves));
      uint8_t legal;
      PlayMove(b, s.column, s.row, side, b, legal);
      side = Opponent(side);
    }
    out.emplace_back(b, side);
  }
  return out;
}

void ExpectSame(const SearchResult& fast, const SearchResult& slow) {
  EXPECT_EQ(fast.move, slow.move);
  EXPECT_EQ(fast.value, slow.value);
  EXPECT_EQ(fast.nodes, slow.nodes);
  EXPECT_EQ(fast.draws, slow.draws);
}

// The bitboard engine searches exactly the literal tree: same move, value,
// node count and random draws, with and without running out of time.
TEST_F(OrvanSearchTest, MatchesReferenceOnRandomPositions) {
  const bool sanitized = std::getenv("ORV_SANITIZED") != nullptr;
  const auto positions = RandomPositions(sanitized ? 80 : 300, 12345);
  int index = 0;
  for (const auto& [board, side] : positions) {
    const int depthCap = 1 + index % 5;
    const uint64_t seed = 777 + index;
    SCOPED_TRACE("position " + std::to_string(index) + " depth " + std::to_string(depthCap));
    ExpectSame(RunFast(board, side, depthCap, 1e9, seed),
               RunReference(board, side, depthCap, 1e9, seed));
    ++index;
  }
}

// Every clock reading advances the manual clock, so a small budget gives up
// somewhere inside a level; both forms must give up at the same node.
TEST_F(OrvanSearchTest, MatchesReferenceWhenTimeRunsOut) {
  const auto positions = RandomPositions(40, 999);
  int index = 0;
  for (const auto& [board, side] : positions) {
    const Seconds budget = 0.01 * (1 + index % 7);
    SCOPED_TRACE("position " + std::to_string(index));
    UseManualClock(50.0, 0.001);
    const SearchResult fast = RunFast(board, side, 6, budget, index);
    UseManualClock(50.0, 0.001);
    const SearchResult slow = RunReference(board, side, 6, budget, index);
    ExpectSame(fast, slow);
    ++index;
  }
}

// Deep searches of endgames, where passes and finished games are common.
TEST_F(OrvanSearchTest, MatchesReferenceInEndgames) {
  const bool sanitized = std::getenv("ORV_SANITIZED") != nullptr;
  int index = 0;
  for (const auto& [board, side] : RandomPositions(sanitized ? 10 : 30, 31337, 51, 57)) {
    SCOPED_TRACE("endgame " + std::to_string(index));
    const int depthCap = sanitized ? 8 : 15;
    ExpectSame(RunFast(board, side, depthCap, 1e9, index),
               RunReference(board, side, depthCap, 1e9, index));
    ++index;
  }
}

// Black to move with A1 (three stable discs: 2.0) and E6 (-1.009).
TEST_F(OrvanSearchTest, DepthOneTakesTheHigherLeaf) {
  const Board board = BoardFromRows({"-OX-----", "--------", "--------", "----X---", "----O---",
                                     "--------", "--------", "-------O"});
  const SearchResult r = RunFast(board, kBlack, 1, 1e9, 1);
  EXPECT_EQ(r.move, (Square{1, 1}));
  EXPECT_NEAR(r.value, 2.000001, 1e-9);
  EXPECT_EQ(r.nodes, 1u);
}

// The four first moves are symmetric: each is chosen with probability 1/4.
TEST_F(OrvanSearchTest, EqualLeavesAreChosenAtRandom) {
  Board board;
  Side side;
  StandardPosition(board, side);
  std::map<int, int> chosen;
  const int runs = 400;
  for (int seed = 0; seed < runs; ++seed) {
    const SearchResult r = RunFast(board, side, 1, 1e9, seed);
    ++chosen[r.move.column * 10 + r.move.row];
    EXPECT_EQ(r.draws, 3u);  // one draw for each move after the first
  }
  ASSERT_EQ(chosen.size(), 4u);
  for (const auto& [square, count] : chosen) {
    EXPECT_GT(count, runs / 4 - 45) << square;
    EXPECT_LT(count, runs / 4 + 45) << square;
  }
}

// E4 takes both white discs: a leaf worth the own five discs, and one level
// deeper the finished game 64 x 100, which stops the deepening.
TEST_F(OrvanSearchTest, WipeOutScoresOwnDiscsThenTheFinalScore) {
  const Board board = BoardFromRows({"--------", "--------", "--------", "--XO----", "---O----",
                                     "--X-----", "--------", "--------"});
  const SearchResult leaf = RunFast(board, kBlack, 1, 1e9, 1);
  EXPECT_EQ(leaf.move, (Square{5, 4}));
  EXPECT_NEAR(leaf.value, 5.000001, 1e-9);
  const SearchResult full = RunFast(board, kBlack, 15, 1e9, 1);
  EXPECT_EQ(full.move, (Square{5, 4}));
  EXPECT_NEAR(full.value, 6400.000002, 1e-7);
}

// Four empty squares, no pass on any line, black wins 34-30 whatever is played:
// level 4 scores the full boards as leaves (4), level 5 sees the end (400).
TEST_F(OrvanSearchTest, FourEmptiesStopAtLevelFive) {
  const Board board = BoardFromRows({"-XXXXXX-", "-OOOXXXX", "OOOXOOXX", "XXXOXOXX", "XXOXOOOX",
                                     "XOOOXOOO", "XXOOXXOO", "XX-OXXXO"});
  EXPECT_NEAR(RunFast(board, kBlack, 4, 1e9, 3).value, 4.000004, 1e-9);
  const SearchResult r = RunFast(board, kBlack, 15, 1e9, 3);
  EXPECT_NEAR(r.value, 400.000005, 1e-7);
  EXPECT_EQ(TaggedLevel(r.value), 5);
}

// After D8 white has no move; black then moves again at the same depth, so
// level 2 scores black's own second moves as leaves.
TEST_F(OrvanSearchTest, PassIsSearchedAtTheSameDepth) {
  const Board board = BoardFromRows({"--------", "----O---", "---OO---", "---OO---", "---OO-O-",
                                     "----OOO-", "----O-X-", "----OXXX"});
  const Square pass{4, 8};
  // Level 2 by hand: max over black's moves of the opponent's reply value,
  // where the reply after G6 is black's best second move.
  double expected = -1e9;
  int passMoves = 0;
  int rootMoves = 0;
  for (int c = 1; c <= 8; ++c) {
    for (int r = 1; r <= 8; ++r) {
      Board after;
      uint8_t legal;
      PlayMove(board, c, r, kBlack, after, legal);
      if (!legal) continue;
      ++rootMoves;
      MoveMap whiteMap;
      uint8_t whiteCount;
      GenerateMoveMap(after, kWhite, whiteMap, whiteCount);
      const Side mover = whiteCount ? kWhite : kBlack;
      if (!whiteCount) {
        ++passMoves;
        EXPECT_EQ((Square{static_cast<uint8_t>(c), static_cast<uint8_t>(r)}), pass);
      }
      double reply = -1e9;
      for (int c2 = 1; c2 <= 8; ++c2) {
        for (int r2 = 1; r2 <= 8; ++r2) {
          Board next;
          PlayMove(after, c2, r2, mover, next, legal);
          if (legal) reply = std::max(reply, OrvanLeafValue(ComputeStability(next), mover));
        }
      }
      expected = std::max(expected, mover == kBlack ? reply : -reply);
    }
  }
  ASSERT_EQ(passMoves, 1);
  const SearchResult r = RunFast(board, kBlack, 2, 1e9, 9);
  EXPECT_NEAR(r.value, TagWithDepth(expected, 2), 1e-9);
  // Level 1: the root; level 2: the root, one reply node per move, and the
  // black node below the pass.
  EXPECT_EQ(r.nodes, 1u + 1u + rootMoves + passMoves);
}

// With the time already overrun, levels 1 and 2 still complete; level 3 gives
// up at its root and the depth-2 move is played with its value tagged 3.
// A budget of exactly 0 on a clock that stands still never gives up.
TEST_F(OrvanSearchTest, OverrunBudgetPlaysTheDepthTwoMove) {
  for (const auto& [board, side] : RandomPositions(10, 55, 8, 40)) {
    const SearchResult two = RunFast(board, side, 2, 1e9, 21);
    const SearchResult r = RunFast(board, side, 15, -3.2, 21);
    EXPECT_EQ(r.move, two.move);
    EXPECT_EQ(TaggedLevel(r.value), 3);
    EXPECT_NEAR(r.value, two.value + (two.value >= 0 ? 1e-6 : -1e-6), 1e-9);
    EXPECT_EQ(r.nodes, two.nodes + 1);
    const SearchResult four = RunFast(board, side, 4, 1e9, 21);
    const SearchResult zero = RunFast(board, side, 4, 0.0, 21);
    EXPECT_EQ(zero.move, four.move);
    EXPECT_EQ(zero.value, four.value);
  }
}

// A drawn end does not stop the deepening: it runs to level 15, never further.
TEST_F(OrvanSearchTest, DeepeningStopsAtLevelFifteen) {
  const Board board = BoardFromRows({"XX--OOOO", "XX-OOOOO", "XOOXO-OO", "XXXXXXOO", "XXXOXOOO",
                                     "XXXXOXOO", "XXXOXOOO", "-OXXXOOO"});
  const SearchResult r = RunFast(board, kBlack, 40, 1e9, 2);
  EXPECT_NEAR(r.value, 0.000015, 1e-9);
  EXPECT_EQ(TaggedLevel(r.value), 15);
  ExpectSame(r, RunReference(board, kBlack, 40, 1e9, 2));
}

// ORVAN's turn is its search alone: no log line, the endgame budget untouched.
TEST_F(OrvanSearchTest, EngineTurnIsTheSearchAlone) {
  const auto positions = RandomPositions(1, 8, 20, 20);
  const auto& [board, side] = positions[0];
  ContextFixture f;
  f.moveBudget = 5;
  f.endgameBudget = 1.25;
  f.context.depthCap = 4;
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Square move;
  double value = 0;
  SeedRandom(4);
  kOrvanProgram.engineTurn(board, side, map, 40, move, value, f.context);
  const SearchResult direct = RunFast(board, side, 4, 5, 4);
  EXPECT_EQ(move, direct.move);
  EXPECT_EQ(value, direct.value);
  EXPECT_TRUE(f.log.captured.empty());
  EXPECT_EQ(f.endgameBudget, 1.25);
  EXPECT_EQ(f.context.nodes, direct.nodes);
}

}  // namespace
}  // namespace orv
