#include <gtest/gtest.h>

#include <random>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/position_text.h"
#include "reference/board_reference.h"
#include "test_boards.h"

namespace orv {
namespace {

using test::BoardFromRows;

TEST(Rules, MatchReferenceOnRandomPositions) {
  std::mt19937_64 rng(20260101);
  const int n = test::RandomPositions();
  for (int i = 0; i < n; ++i) {
    const Board board = ref::RandomTestBoard(rng);
    const Side side = static_cast<Side>(1 + rng() % 2);
    SCOPED_TRACE(testing::Message() << "position " << i << " side " << int(side));

    for (int c = 1; c <= 8; ++c) {
      for (int r = 1; r <= 8; ++r) {
        Board expected, got;
        uint8_t expectedLegal = 9, gotLegal = 9;
        ref::RefPlayMove(board, c, r, side, expected, expectedLegal);
        PlayMove(board, c, r, side, got, gotLegal);
        ASSERT_EQ(gotLegal, expectedLegal) << c << "," << r;
        ASSERT_EQ(got, expected) << c << "," << r;
        Board inPlace = board;
        PlayMove(inPlace, c, r, side, inPlace, gotLegal);
        ASSERT_EQ(gotLegal, expectedLegal) << c << "," << r;
        ASSERT_EQ(inPlace, expected) << c << "," << r;
      }
    }

    MoveMap refOwn, refOpp, own, opp, gen;
    uint8_t refOwnCount, refOppCount, ownCount = 99, oppCount = 99, genCount = 99;
    ref::RefScanMoveMaps(board, side, refOwn, refOwnCount, refOpp, refOppCount);
    opp.cells.fill(7);  // whatever a caller's scratch map held before
    ScanMoveMaps(board, side, own, ownCount, opp, oppCount);
    ASSERT_EQ(own, refOwn);
    ASSERT_EQ(ownCount, refOwnCount);
    ASSERT_EQ(opp, refOpp);
    ASSERT_EQ(oppCount, refOppCount);

    for (Side s : {side, Opponent(side)}) {
      MoveMap refMap;
      uint8_t refCount;
      ref::RefGenerateMoveMap(board, s, refMap, refCount);
      gen.cells.fill(7);
      GenerateMoveMap(board, s, gen, genCount);
      ASSERT_EQ(gen, refMap);
      ASSERT_EQ(genCount, refCount);
      // The literal scan and the literal 64 tests agree, too.
      ASSERT_EQ(refMap, s == side ? refOwn : refOpp);
    }

    StabilityFeatures refDiscs, discs;
    discs.black.Level3 = 5;  // level fields are no part of the result
    ref::RefCountDiscs(board, refDiscs);
    CountDiscs(board, discs);
    ASSERT_EQ(discs.black.Discs, refDiscs.black.Discs);
    ASSERT_EQ(discs.white.Discs, refDiscs.white.Discs);
  }
}

TEST(Rules, SquareNames) {
  const struct {
    Square square;
    const char *upper, *lower;
  } cases[] = {
      {{1, 1}, "A1", "a1"}, {{3, 4}, "C4", "c4"},  {{8, 1}, "H1", "h1"},    {{1, 8}, "A8", "a8"},
      {{8, 8}, "H8", "h8"}, {kNoMove, "--", "--"}, {kTakeBack, "--", "--"}, {{0, 5}, "--", "--"},
      {{5, 0}, "--", "--"}, {{9, 1}, "--", "--"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SquareName(c.square), c.upper);
    EXPECT_EQ(LowerSquareName(c.square), c.lower);
  }
}

TEST(Rules, StandardStart) {
  Board board;
  board.cells.fill(2);
  Side side = 2;
  StandardPosition(board, side);
  EXPECT_EQ(side, kBlack);
  EXPECT_EQ(board, BoardFromRows("........"
                                 "........"
                                 "........"
                                 "...OX..."
                                 "...XO..."
                                 "........"
                                 "........"
                                 "........"));
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, kBlack, map, count);
  EXPECT_EQ(count, 4);
  MoveMap expected;
  for (Square s : {Square{3, 4}, Square{4, 3}, Square{5, 6}, Square{6, 5}})
    expected.at(s.column, s.row) = 1;
  EXPECT_EQ(map, expected);

  StabilityFeatures f;
  CountDiscs(board, f);
  EXPECT_EQ(f.black.Discs, 2);
  EXPECT_EQ(f.white.Discs, 2);
}

struct PlayCase {
  const char* name;
  const char* rows;
  Square move;
  Side side;
  uint8_t legal;
  const char* after;  // nullptr: unchanged
};

TEST(Rules, PlayMoveCases) {
  const PlayCase cases[] = {
      {"occupied square, flanking neighbours",
       "XOOX...."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........",
       {2, 1},
       kBlack,
       0,
       nullptr},
      {"six flips along row 1",
       "XOOOOOO."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........",
       {8, 1},
       kBlack,
       1,
       "XXXXXXXX"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"},
      {"runs in several directions; runs to the edge or an empty square stay",
       "X.X.X..."
       ".OOO...."
       "XO.OX..."
       ".OOO...."
       "X.O.O..."
       "..O....."
       "..X....."
       "........",
       {3, 3},
       kBlack,
       1,
       "X.X.X..."
       ".XXX...."
       "XXXXX..."
       ".XXO...."
       "X.X.O..."
       "..X....."
       "..X....."
       "........"},
      {"run reaching the edge flips nothing",
       "OOOOOO.."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........",
       {7, 1},
       kBlack,
       0,
       nullptr},
      {"run ending at an empty square flips nothing",
       "..OO.X.."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........",
       {2, 1},
       kBlack,
       0,
       nullptr},
      {"white flips black",
       "........"
       "...X...."
       "...X...."
       "...O...."
       "........"
       "........"
       "........"
       "........",
       {4, 1},
       kWhite,
       1,
       "...O...."
       "...O...."
       "...O...."
       "...O...."
       "........"
       "........"
       "........"
       "........"},
  };
  for (const PlayCase& pc : cases) {
    SCOPED_TRACE(pc.name);
    const Board board = BoardFromRows(pc.rows);
    const Board after = pc.after ? BoardFromRows(pc.after) : board;
    Board copy;
    copy.cells.fill(1);
    uint8_t legal = 7;
    PlayMove(board, pc.move.column, pc.move.row, pc.side, copy, legal);
    EXPECT_EQ(legal, pc.legal);
    EXPECT_EQ(copy, after);
    Board inPlace = board;
    PlayMove(inPlace, pc.move.column, pc.move.row, pc.side, inPlace, legal);
    EXPECT_EQ(legal, pc.legal);
    EXPECT_EQ(inPlace, after);
  }
}

TEST(Rules, BoardsWithoutMovesGiveZeroMaps) {
  std::mt19937_64 rng(7);
  const Board boards[] = {ref::RandomFilledBoard(rng, 0),
                          ref::RandomOneColourBoard(rng, kWhite, 20), Board{}};
  for (const Board& board : boards) {
    for (Side side : {kBlack, kWhite}) {
      MoveMap own, opp;
      own.cells.fill(1);
      opp.cells.fill(1);
      uint8_t ownCount = 9, oppCount = 9;
      ScanMoveMaps(board, side, own, ownCount, opp, oppCount);
      EXPECT_EQ(own, MoveMap{});
      EXPECT_EQ(opp, MoveMap{});
      EXPECT_EQ(ownCount, 0);
      EXPECT_EQ(oppCount, 0);
    }
  }
  StabilityFeatures f;
  CountDiscs(boards[0], f);
  EXPECT_EQ(f.black.Discs + f.white.Discs, 64);
}

TEST(Rules, BitConversionsRoundTrip) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 1000; ++i) {
    const Board board = ref::RandomTestBoard(rng);
    Bits black, white;
    ToColourBits(board, black, white);
    EXPECT_EQ(FromColourBits(black, white), board);
    const BitPosition p = ToBits(board, kWhite);
    EXPECT_EQ(p.own, white);
    EXPECT_EQ(p.opp, black);
    const Bits moves = LegalMoves(black, white);
    MoveMap map;
    MapFromBits(moves, map);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(map.cells[k], (moves >> k) & 1);
    for (int k = 0; k < 8; ++k)  // the portable form of the spreading
      for (int j = 0; j < 8; ++j)
        ASSERT_EQ(SpreadByte(moves, k) >> (8 * j) & 0xFF, map.cells[8 * k + j]);
  }
}

// The two-lane LegalMoves is the one-lane form in each lane, whatever the
// other lane holds (positions of every stage, either side to move, and the
// two lanes swapped), and the one-lane form is the reference's move map.
TEST(Rules, LegalMovesOfTwoPositionsAtOnceAreEachPositionsMoves) {
  std::mt19937_64 rng(29);
  for (int i = 0; i < 20000; ++i) {
    const Board a = ref::RandomTestBoard(rng), b = ref::RandomTestBoard(rng);
    const Side side = static_cast<Side>(1 + rng() % 2);
    const BitPosition p = ToBits(a, side), q = ToBits(b, static_cast<Side>(1 + rng() % 2));
    const Bits one = LegalMoves(p.own, p.opp), other = LegalMoves(q.own, q.opp);
    const BitsPair both = LegalMoves(BitsPair{p.own, q.own}, BitsPair{p.opp, q.opp});
    ASSERT_EQ(both[0], one) << i;
    ASSERT_EQ(both[1], other) << i;
    const BitsPair swapped = LegalMoves(BitsPair{q.own, p.own}, BitsPair{q.opp, p.opp});
    ASSERT_EQ(swapped[0], other) << i;
    ASSERT_EQ(swapped[1], one) << i;
    MoveMap refMap, map;
    uint8_t refCount;
    ref::RefGenerateMoveMap(a, side, refMap, refCount);
    MapFromBits(one, map);
    ASSERT_EQ(map, refMap) << i;
  }
}

// The symmetries against their literal form square by square, and as
// symmetries of the game: the image of a position has the image of its
// moves. All eight images of a position share its canonical form, which is
// one of them.
TEST(Rules, SymmetriesAndTheCanonicalForm) {
  const auto literal = [](int s, Bits b) {
    Bits r = 0;
    for (int i = 0; i < 64; ++i) {
      if (!(b >> i & 1)) continue;
      int column = i / 8, row = i % 8;
      if (s & 4) std::swap(column, row);
      if (s & 1) column = 7 - column;
      if (s & 2) row = 7 - row;
      r |= Bits{1} << (column * 8 + row);
    }
    return r;
  };
  std::mt19937_64 rng(29);
  for (int i = 0; i < 500; ++i) {
    const Board board = ref::RandomTestBoard(rng);
    const BitPosition p = ToBits(board, kBlack);
    const Bits any = rng();
    const BitPosition canonical = CanonicalPosition(p.own, p.opp);
    bool amongImages = false;
    for (int s = 0; s < 8; ++s) {
      ASSERT_EQ(SymmetricImage(s, any), literal(s, any)) << "symmetry " << s;
      const Bits own = SymmetricImage(s, p.own), opp = SymmetricImage(s, p.opp);
      ASSERT_EQ(LegalMoves(own, opp), SymmetricImage(s, LegalMoves(p.own, p.opp)));
      const BitPosition c = CanonicalPosition(own, opp);
      ASSERT_EQ(c.own, canonical.own) << "symmetry " << s;
      ASSERT_EQ(c.opp, canonical.opp) << "symmetry " << s;
      amongImages |= own == canonical.own && opp == canonical.opp;
    }
    EXPECT_TRUE(amongImages);
  }
}

// The last empty square: the count-only routine against the literal move on
// full boards, dense and sparse in own discs, every square as the hole.
TEST(Rules, LastFlipCountMatchesReference) {
  std::mt19937_64 rng(63);
  for (int i = 0; i < 600; ++i) {
    const int x = i % 64;
    const unsigned ownPercent = (i / 64) * 11 % 101;  // 0 (no own disc) .. 99
    Board board;
    for (int k = 0; k < 64; ++k)
      board.cells[k] = k == x ? kEmpty : (rng() % 100 < ownPercent ? kBlack : kWhite);
    const BitPosition p = ToBits(board, kBlack);
    for (Side s : {kBlack, kWhite}) {
      Board after;
      uint8_t legal = 0;
      ref::RefPlayMove(board, ColumnOf(x), RowOf(x), s, after, legal);
      int changed = 0;
      for (int k = 0; k < 64; ++k) changed += after.cells[k] != board.cells[k];
      const int expected = legal ? changed - 1 : 0;
      ASSERT_EQ(LastFlipCount(s == kBlack ? p.own : p.opp, x), expected)
          << "square " << x << " side " << int(s) << " board " << i;
    }
  }
}

// The position text: its accepted spellings read as the standard start, and
// what is no position leaves the board and the side as they were.
TEST(PositionText, ReadsItsSpellingsAndRefusesTheRest) {
  Board start;
  Side startSide;
  StandardPosition(start, startSide);
  const std::string text = FormatPosition(start, startSide);
  EXPECT_EQ(text, "---------------------------OX------XO--------------------------- X");
  std::string lower = text;
  for (char& c : lower) c = c == 'X' ? 'x' : c == 'O' ? 'o' : c == '-' ? '.' : c;
  for (const std::string& good : {text, lower, text.substr(0, 64) + " \t  X"}) {
    Board board;
    Side side = kWhite;
    ASSERT_TRUE(ParsePosition(good, board, side)) << good;
    EXPECT_EQ(board, start);
    EXPECT_EQ(side, kBlack);
  }
  const std::string cells = text.substr(0, 64);
  for (const std::string& bad :
       {std::string(), cells, cells + " ", cells + "X", cells + " B", cells + " X ", cells + " XO",
        std::string(1, 'Z') + text.substr(1), cells + " X" + std::string(1, '\0')}) {
    Board board;
    board.at(1, 1) = kWhite;
    Side side = kWhite;
    EXPECT_FALSE(ParsePosition(bad, board, side)) << bad;
    EXPECT_EQ(board.at(1, 1), kWhite);
    EXPECT_EQ(side, kWhite);
  }
}

}  // namespace
}  // namespace orv
