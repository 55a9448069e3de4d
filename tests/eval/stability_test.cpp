/*
 * Checks the line tables and the stability counts of the evaluation against a reference
 * implementation and against figures written out by hand. The tables are compared entry by entry
 * and then at a few named lines. Seeded random boards go through both ComputeStability overloads
 * and StabilityLevelMasks, and the reference supplies the expected totals and a level for each
 * square. Small fixed boards then hold the implementation and the reference to the same written
 * totals.
 */
#include <gtest/gtest.h>

#include <random>

#include "board/bitboard.h"
#include "board/test_boards.h"
#include "eval/eval.h"
#include "reference/board_reference.h"

namespace orv {
namespace {

using test::BoardFromRows;

// Square number from 1 to 64 for a column and row that both start at 1, counting down each column
// in turn: K(1, 8) is 8, K(2, 1) is 9 and K(3, 4) is 20.
int K(int column, int row) { return (column - 1) * 8 + row; }

TEST(LineTables, NamedLinesAndReference) {
  // The tables are filled at run time, so this call must come before the first read of lineTables.
  InitLineTables();
  const ref::RefLines& r = ref::RefLineTables();
  for (int line = 1; line <= 46; ++line) {
    ASSERT_EQ(lineTables.LineLength[line], r.LineLength[line]) << line;
    for (int j = 1; j <= 8; ++j) ASSERT_EQ(lineTables.LineSquares[line][j], r.LineSquares[line][j]);
  }
  // Lines named by position: main diagonal, the single corners, the anti-diagonal.
  for (int j = 1; j <= 8; ++j) {
    EXPECT_EQ(lineTables.LineSquares[17][j], K(j, j));
    EXPECT_EQ(lineTables.LineSquares[39][j], K(9 - j, j));
    EXPECT_EQ(lineTables.LineSquares[3][j], K(3, j));
    EXPECT_EQ(lineTables.LineSquares[12][j], K(j, 4));
  }
  EXPECT_EQ(lineTables.LineLength[24], 1);
  EXPECT_EQ(lineTables.LineSquares[24][1], K(1, 8));
  EXPECT_EQ(lineTables.LineSquares[25][1], K(8, 1));
  EXPECT_EQ(lineTables.LineSquares[32][1], K(1, 1));
  EXPECT_EQ(lineTables.LineSquares[46][1], K(8, 8));
  EXPECT_EQ(lineTables.LineSquares[46][2], 0);
  // Every square on exactly four lines.
  int lines[65] = {};
  // The inner loop stops at LineLength, so the zero padding of short lines is not counted as a
  // square.
  for (int line = 1; line <= 46; ++line)
    for (int j = 1; j <= lineTables.LineLength[line]; ++j) ++lines[lineTables.LineSquares[line][j]];
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(lines[k], 4) << k;
}

TEST(Stability, MatchesReferenceOnRandomPositions) {
  // The fixed seed gives the same boards on every run, so the position number in a failure message
  // is enough to find the board again.
  std::mt19937_64 rng(424242);
  const int n = test::RandomPositions();
  int boardsWithCycles = 0;
  for (int i = 0; i < n; ++i) {
    // A third each: the general mix, dense boards, boards built round a cycle.
    const Board board = i % 3 == 0   ? ref::RandomTestBoard(rng)
                        : i % 3 == 1 ? ref::RandomFilledBoard(rng, 1 + static_cast<int>(rng() % 24))
                                     : ref::RandomPinwheelBoard(rng);
    ref::RefStabilityTrace trace;
    const StabilityFeatures expected = ref::RefComputeStability(board, &trace);
    // Counts boards, not hits: a board with several cycle hits adds one.
    if (trace.cycleHits) ++boardsWithCycles;
    Bits black, white;
    ToColourBits(board, black, white);
    const StabilityFeatures bits = ComputeStability(black, white);
    const StabilityFeatures bytes = ComputeStability(board);
    Bits levels[6];
    StabilityLevelMasks(black, white, levels);
    for (int k = 1; k <= 64; ++k) {
      // Squares count from 1 here, while cells and mask bits count from 0, hence k - 1 in both
      // places. Empty squares are skipped because a level is checked for discs alone.
      if (board.cells[k - 1] == kEmpty) continue;
      const int level = trace.StabLevel[k];
      ASSERT_TRUE(levels[level] >> (k - 1) & 1) << "position " << i << " square " << k;
    }
    for (Side s : {kBlack, kWhite}) {
      SCOPED_TRACE(testing::Message() << "position " << i << " side " << int(s));
      // The bitboard and the cell-array overloads are held to the same expected counts, so a fault
      // in the colour conversion shows up too.
      for (const StabilityFeatures* got : {&bits, &bytes}) {
        ASSERT_EQ(got->of(s).Discs, expected.of(s).Discs);
        for (int level = 1; level <= 5; ++level)
          ASSERT_EQ(LevelOf(got->of(s), level), LevelOf(expected.of(s), level))
              << "level " << level;
      }
    }
  }
  // The comparison means something only if the boards reach support cycles.
  EXPECT_GT(boardsWithCycles, n / 20);
}

// One board with the totals expected for each side. In these cases the five levels add up to
// Discs: the corner block has 8 black discs, 2 at level 1 and 6 at level 5.
struct StabilityCase {
  const char* name;
  const char* rows;
  SideFeatures black, white;  // Discs, Level1..Level5
};

TEST(Stability, Cases) {
  const StabilityCase cases[] = {
      {"standard start",
       "........"
       "........"
       "........"
       "...OX..."
       "...XO..."
       "........"
       "........"
       "........",
       {2, 2, 0, 0, 0, 0},
       {2, 2, 0, 0, 0, 0}},
      {"corner block stable, centre not",
       "XXX....."
       "XX......"
       "X......."
       "...OX..."
       "...XO..."
       "........"
       "........"
       "........",
       {8, 2, 0, 0, 0, 6},
       {2, 2, 0, 0, 0, 0}},
      {"full board",
       "XXXXXXXX"
       "OOOOOOOO"
       "XOXOXOXO"
       "OXOXOXOX"
       "XXXXOOOO"
       "OOOOXXXX"
       "XOOXXOOX"
       "OXXOOXXO",
       {32, 0, 0, 0, 0, 32},
       {32, 0, 0, 0, 0, 32}},
      // A1 is stable, so A2 beside it counts column A; D1 is an occupied end
      // but not stable, so D2 beside it gets nothing from column D.
      {"occupied line ends and their neighbours",
       "X..X...."
       "X..X...."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........",
       {4, 1, 0, 0, 1, 2},
       {0, 0, 0, 0, 0, 0}},
      {"no discs at all", "", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const StabilityCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    const Board board = BoardFromRows(sc.rows);
    const StabilityFeatures want{sc.black, sc.white};
    EXPECT_EQ(ComputeStability(board), want);
    // The reference must meet the written totals as well, since the random comparison is worth no
    // more than the reference itself.
    EXPECT_EQ(ref::RefComputeStability(board), want);
  }
}

}  // namespace
}  // namespace orv
