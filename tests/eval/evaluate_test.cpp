/*
 * Checks the final score and the position evaluation in two ways: against the reference
 * implementation, and against values worked out by hand. Random boards demand bit-for-bit
 * equality, while the hand-made boards each isolate one term of the evaluation. For those, the
 * move counts are asserted first, then the expected value is built from the stability features
 * plus the term under test, and both implementations must come close to it.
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

TEST(FinalScore, Table) {
  struct Case {
    int16_t own, other, score;
  };
  // Empty squares go to the winner: 30 to 20 leaves 14, so the score is 44 - 20 = 24. A draw gives
  // them to nobody, hence 0 for an empty board.
  const Case cases[] = {{32, 32, 0},  {33, 31, 2},   {0, 10, -64}, {10, 0, 64},
                        {30, 20, 24}, {20, 30, -24}, {0, 0, 0},    {64, 0, 64}};
  for (const Case& c : cases) {
    EXPECT_EQ(FinalScore(c.own, c.other), c.score) << c.own << " " << c.other;
    EXPECT_EQ(ref::RefFinalScore(c.own, c.other), c.score) << c.own << " " << c.other;
  }
}

TEST(Evaluate, MatchesReferenceExactlyOnRandomPositions) {
  std::mt19937_64 rng(5150);
  const int n = test::RandomPositions();
  for (int i = 0; i < n; ++i) {
    const Board board = ref::RandomTestBoard(rng);
    const Side side = static_cast<Side>(1 + rng() % 2);
    // All the compared calls get these same reference features, so a mismatch here comes from the
    // evaluation and not from the stability count.
    const StabilityFeatures f = ref::RefComputeStability(board);
    const double expected = ref::RefEvaluate(board, f, side);
    const BitPosition p = ToBits(board, side);
    // Bit for bit: the search compares values within 0.00001 and draws among
    // ties, so rounding differences would change the games.
    ASSERT_EQ(Evaluate(board, f, side), expected) << "position " << i;
    ASSERT_EQ(Evaluate(p.own, p.opp, f, side), expected) << "position " << i;
  }
}

// Stable discs of s minus those of o, less a thousandth of the unstable ones.
double LevelTerm(const StabilityFeatures& f, Side s) {
  // With no stable disc on either side, one disc against three gives -0.001 * (1 - 3) = 0.002:
  // fewer unstable discs is slightly better.
  const SideFeatures& a = f.of(s);
  const SideFeatures& b = f.of(Opponent(s));
  return (a.Level5 - b.Level5) - 0.001 * ((a.Discs - a.Level5) - (b.Discs - b.Level5));
}

struct EvalCase {
  const char* name;
  const char* rows;
  Side side;
  int ownMoves, oppMoves;  // checked first: the case is about them
  double terms;            // what the case adds to the level term
  bool wipeOut;            // then `terms` is the whole value
};

TEST(Evaluate, Cases) {
  const char* start =
      "........"
      "........"
      "........"
      "...OX..."
      "...XO..."
      "........"
      "........"
      "........";
  // Black A4 with white arms: black has A2, A6, C4; white nothing.
  const char* threeToNone =
      "........"
      "........"
      "O......."
      "XO......"
      "O......."
      "........"
      "........"
      "........";
  // The same plus D1/D2, E8/E7 (black D3, E6) and H3 H4 H5 (white H2, H6).
  const char* fiveToTwo =
      "...X...."
      "...O...."
      "O......X"
      "XO.....O"
      "O......X"
      "........"
      "....O..."
      "....X...";
  // Black can take A1 over B2, White can only play D4. The corner counts only against the side
  // whose opponent reaches it: White loses 1.0, Black gains nothing for it.
  const char* cornerAccess =
      "........"
      ".O......"
      "..X....."
      "........"
      "........"
      "........"
      "........"
      "........";
  // The black disc on H4 here and in the next two boards flanks nothing; it keeps Black on the
  // board, so the wipe-out value does not replace the terms.
  const char* cPair =
      "........"
      "O......."
      "........"
      ".......X"
      "........"
      "........"
      "O......."
      "........";
  const char* cLone =
      "........"
      "O......."
      "........"
      ".......X"
      "........"
      "........"
      "........"
      "........";
  const char* xSquare =
      "........"
      ".O......"
      "........"
      ".......X"
      "........"
      "........"
      "........"
      "........";
  const char* whiteOnly =
      "........"
      "........"
      "........"
      "...O...."
      "....O..."
      "........"
      "........"
      "........";
  // A lead of three moves is worth 0.1 * 3 / 2 = 0.15 while both sides can move, but 1.5 when the
  // other side has none.
  const EvalCase cases[] = {
      {"equal mobility adds nothing", start, kBlack, 4, 4, 0.0, false},
      {"3 to 0 adds 1.5", threeToNone, kBlack, 3, 0, 1.5, false},
      {"0 to 3 takes 1.5", threeToNone, kWhite, 0, 3, -1.5, false},
      {"5 to 2 adds 0.15", fiveToTwo, kBlack, 5, 2, 0.15, false},
      {"2 to 5 takes 0.15", fiveToTwo, kWhite, 2, 5, -0.1 * 3 / 2, false},
      {"nobody can move takes 1.5", cLone, kBlack, 0, 0, -1.5 + 0.03, false},
      {"opponent reaches a corner, own X-square", cornerAccess, kWhite, 1, 1, -1.0 - 0.2, false},
      {"opponent's X-square", cornerAccess, kBlack, 1, 1, 0.2, false},
      {"lone C-square", cLone, kWhite, 0, 0, -1.5 - 0.03, false},
      {"C-square pair on one edge", cPair, kWhite, 0, 0, -1.5, false},
      {"opponent's C-square pair", cPair, kBlack, 0, 0, -1.5, false},
      {"X-square beside an empty corner", xSquare, kWhite, 0, 0, -1.5 - 0.2, false},
      {"own discs wiped out", whiteOnly, kBlack, 0, 0, -2.0, true},
      {"opponent wiped out", whiteOnly, kWhite, 0, 0, 2.0, true},
  };
  for (const EvalCase& ec : cases) {
    SCOPED_TRACE(ec.name);
    const Board board = BoardFromRows(ec.rows);
    MoveMap map;
    uint8_t own, opp;
    GenerateMoveMap(board, ec.side, map, own);
    GenerateMoveMap(board, Opponent(ec.side), map, opp);
    ASSERT_EQ(own, ec.ownMoves);
    ASSERT_EQ(opp, ec.oppMoves);
    const StabilityFeatures f = ComputeStability(board);
    // A wipe-out skips the level term, which would otherwise shift the fixed 2.0 by the
    // thousandths for unstable discs.
    const double want = ec.wipeOut ? ec.terms : LevelTerm(f, ec.side) + ec.terms;
    // A tolerance is needed because the expected value is summed here from rounded decimals,
    // possibly in another order than in the evaluation.
    EXPECT_NEAR(Evaluate(board, f, ec.side), want, 1e-12);
    EXPECT_NEAR(ref::RefEvaluate(board, f, ec.side), want, 1e-12);
  }
}

}  // namespace
}  // namespace orv
