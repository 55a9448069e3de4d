// The GGF reader and writer: good and broken texts, both BO forms, the split
// of a file into its games, the session's loader, and random games written
// and read back.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "protocol/engine_session.h"
#include "protocol/nboard_engine.h"
#include "records/ggf.h"
#include "records/record_text.h"

namespace orv {
namespace {

// The 64 cells run row by row from a1, so index = (row - 1) * 8 + column - 1. Index 27 is d4
// (white), 28 e4 (black), 35 d5 (black) and 36 e5 (white). The cases cut this string with substr
// and add to it, so its length has to stay 64.
const std::string kStartCells = "---------------------------O*------*O---------------------------";
// The mark after the cells is the side to move, here '*' for black.
const std::string kStart = "BO[8 " + kStartCells + " *]";
// The standard start as game servers write it, a row a word.
const std::string kStartByRows =
    "BO[8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- *]";

// StandardPosition also sets the side to move, which is dropped here because each case states its
// own side.
Board StartBoard() {
  Board board;
  Side side;
  StandardPosition(board, side);
  return board;
}

TEST(Ggf, ReadsGoodGames) {
  // Black on f5 (column 6, row 5) encloses the white disc on e5 against d5, so both f5 and e5
  // become black.
  Board afterF5 = StartBoard();
  afterF5.at(6, 5) = afterF5.at(5, 5) = kBlack;
  // The position of the "WX" case: white on a1, black on b1. Black has no move and passes, then
  // white answers on c1.
  Board whiteOnA1;
  whiteOnA1.at(1, 1) = kWhite;
  whiteOnA1.at(2, 1) = kBlack;
  const struct {
    const char* what;
    std::string text;
    Board start;
    Side side;
    // -1 stands for a game without TI. The clock extension after "//" is not counted:
    // 1:00:00//2:00 gives 3600.
    Seconds timeLimit;
    // Each move is side, {column, row} and seconds used, with -1 when no usable time was given. A
    // negative time or nan also reads as -1, while 1e308 is cut to kMaxClockSeconds.
    std::vector<GgfMove> moves;
    std::string black, white, result;
  } cases[] = {
      {"NBoard's form with times and evals",
       "(;GM[Othello]PC[NBoard]PB[a]PW[b]RE[?]TI[5:00]TY[8]" + kStart +
           "B[F5]W[f6/-0.50/3.5]B[E6//1.25];)",
       StartBoard(),
       kBlack,
       300,
       {{kBlack, {6, 5}, -1}, {kWhite, {6, 6}, 3.5}, {kBlack, {5, 6}, 1.25}},
       "a",
       "b",
       "?"},
      {"a row a word, blanks and line ends around the game",
       "  \n(;GM[othello]\n" + kStartByRows + "\r\nB[f5] ;)\n",
       StartBoard(),
       kBlack,
       -1,
       {{kBlack, {6, 5}, -1}},
       "",
       "",
       ""},
      {"cells grouped any way, white to move",
       "(;GM[Othello]BO[8 " + kStartCells.substr(0, 10) + " " + kStartCells.substr(10, 40) + "\t" +
           kStartCells.substr(50) + " O]W[e3];)",
       StartBoard(),
       kWhite,
       -1,
       {{kWhite, {5, 3}, -1}},
       "",
       "",
       ""},
      {"W, X and '.' cells, a pass, hours and clock extensions",
       "(;GM[Othello]TI[1:00:00//2:00]BO[8 WX" + std::string(62, '.') + " X]B[pa]W[c1/1/0];)",
       whiteOnA1,
       kBlack,
       3600,
       {{kBlack, kNoMove, -1}, {kWhite, {3, 1}, 0}},
       "",
       "",
       ""},
      {"a played move whose evaluation is no number and whose times are absurd",
       "(;GM[Othello]" + kStart + "B[F5/x/1e308]W[f6//-2]B[e6/1/nan];)",
       StartBoard(),
       kBlack,
       -1,
       {{kBlack, {6, 5}, kMaxClockSeconds}, {kWhite, {6, 6}, -1}, {kBlack, {5, 6}, -1}},
       "",
       "",
       ""},
      {"no GM, values holding ';)' and escapes",
       "(;PB[x;)y]PW[a\\]b]RE[+2.00:r]BO[8 " + kStartCells + " *]B[f5];)",
       StartBoard(),
       kBlack,
       -1,
       {{kBlack, {6, 5}, -1}},
       "x;)y",
       "a]b",
       "+2.00:r"},
      {"a position after f5, no moves",
       "(;GM[Othello]BO[8 " +
           [&] {
             std::string cells;
             // Rows must be the outer loop, since BO lists the cells a row at a time. With the
             // loops swapped, the disc on f5 (index 37) would land at index 44, which is e6.
             for (int row = 1; row <= 8; ++row)
               for (int column = 1; column <= 8; ++column) {
                 const Cell c = afterF5.at(column, row);
                 cells += c == kBlack ? '*' : c == kWhite ? 'O' : '-';
               }
             return cells;
           }() +
           " O];)",
       afterF5,
       kWhite,
       -1,
       {},
       "",
       "",
       ""},
  };
  // A failed ASSERT leaves the whole test, so later cases do not run; a failed EXPECT lets them go
  // on. The trace names the case in either message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GgfGame game;
    std::string why;
    ASSERT_TRUE(ParseGgfGame(c.text, game, why)) << why;
    EXPECT_EQ(game.start, c.start);
    EXPECT_EQ(game.side, c.side);
    EXPECT_EQ(game.timeLimit, c.timeLimit);
    EXPECT_EQ(game.black, c.black);
    EXPECT_EQ(game.white, c.white);
    EXPECT_EQ(game.result, c.result);
    // The sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(game.moves.size(), c.moves.size());
    for (size_t i = 0; i < c.moves.size(); ++i) {
      EXPECT_EQ(game.moves[i].side, c.moves[i].side) << i;
      EXPECT_EQ(game.moves[i].square, c.moves[i].square) << i;
      // Exact comparison works because the expected times, such as 3.5 and 1.25, have exact binary
      // values.
      EXPECT_EQ(game.moves[i].seconds, c.moves[i].seconds) << i;
    }
  }
}

// The reader checks whose turn a ply is, but not whether the ply is legal: in B[pa]B[pa] the first
// pass is accepted although black has moves, and the second is refused for its turn. The last case
// gives its length, 8, and expects the control byte spelled out as \x02 in the reason.
TEST(Ggf, RefusesBrokenGamesWithAReason) {
  const struct {
    std::string text, why;
  } cases[] = {
      {"", "no GGF game (;...;)"},
      {"GM[Othello]" + kStart, "no GGF game (;...;)"},
      {"(;GM[Othello]" + kStart, "no end ;) to game 1"},
      {"(;GM[Othello]BO[8 ---", "unclosed GGF property in game 1"},
      {"(;GM[Othello]" + kStart + "B[f5;)", "unclosed GGF property in game 1"},
      {"(;GM[Othello]" + kStart + ";)(;GM[Othello]" + kStart + ";)", "more than one GGF game"},
      {"(;GM[Chess];)", "not an Othello game (GM[Chess])"},
      {"(;GM[Othello]TY[10];)", "only the 8 x 8 board (TY[10])"},
      {"(;GM[Othello]TY[8r]" + kStart + ";)", "only the 8 x 8 board (TY[8r])"},
      {"(;GM[Othello];)", "no BO[] start position"},
      {"(;GM[Othello]PB[a];)", "no BO[] start position"},
      {"(;GM[Othello]BO[8 -- *];)", "bad BO[8 -- *]"},
      {"(;BO[10 " + kStartCells + " *];)", "bad BO[10 " + kStartCells + " *]"},
      {"(;BO[8 " + kStartCells + "];)", "bad BO[8 " + kStartCells + "]"},
      {"(;BO[8 " + kStartCells + " -];)", "bad BO[8 " + kStartCells + " -]"},
      {"(;BO[8 " + kStartCells + " *O];)", "bad BO[8 " + kStartCells + " *O]"},
      {"(;BO[8 " + kStartCells + "- *];)", "bad BO[8 " + kStartCells + "- *]"},
      {"(;BO[8 " + kStartCells.substr(1) + "Q *];)", "bad BO[8 " + kStartCells.substr(1) + "Q *]"},
      {"(;BO[8 " + kStartCells + " * *];)", "bad BO[8 " + kStartCells + " * *]"},
      {"(;GM[Othello]TI[ten]" + kStart + ";)", "bad TI[ten]"},
      {"(;TI[1e308:1e308]" + kStart + ";)", "bad TI[1e308:1e308]"},
      {"(;TI[99999999:0]" + kStart + ";)", "bad TI[99999999:0]"},
      {"(;TI[1:2:3:4]" + kStart + ";)", "bad TI[1:2:3:4]"},
      {"(;" + kStart + "B[i9];)", "bad move B[i9]"},
      {"(;" + kStart + "B[f5/x/1/2];)", "bad move B[f5/x/1/2]"},
      {"(;" + kStart + "B[f5/1/2/3];)", "bad move B[f5/1/2/3]"},
      {"(;" + kStart + "W[F4];)", "W[f4]: not white's turn"},
      {"(;" + kStart + "B[F5]B[C4];)", "B[c4]: not black's turn"},
      {"(;" + kStart + "B[pa]B[pa];)", "B[PA]: not black's turn"},
      {"(;" + kStart + "B[f5] x;)", "malformed GGF near 'x;)'"},
      {"(;" + kStart + "[f5];)", "malformed GGF near '[f5];)'"},
      {"(;" + kStart + "B;)", "malformed GGF near 'B;)'"},
      {"(;" + kStart + std::string("PB[\x01]\x02;)", 8), "malformed GGF near '\\x02;)'"},
  };
  for (const auto& c : cases) {
    GgfGame game;
    // A marker set beforehand shows that a refused text leaves the caller's game alone, even when
    // the fault comes after properties that were read well.
    game.black = "unchanged";
    std::string why;
    EXPECT_FALSE(ParseGgfGame(c.text, game, why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(game.black, "unchanged") << c.text;
  }
}

// The session's loader plays the reader's game by the rules: the board a row
// a word is taken, an illegal move is refused naming it, and a refused game
// leaves the session as it was.
TEST(Ggf, SessionLoaderPlaysTheGameByTheRules) {
  EngineSession session;
  std::string why;
  ASSERT_TRUE(
      LoadGgfGame(session, "(;GM[Othello]TI[1:00]" + kStartByRows + "B[f5]W[f6/0/2];)", why))
      << why;
  EXPECT_EQ(session.side, kBlack);
  EXPECT_EQ(session.history.size(), 2u);
  // One TI value applies to both sides, so white, too, gets 1:00 = 60 seconds.
  EXPECT_EQ(session.timeLimit[kWhite], 60);
  // The third field of W[f6/0/2] is the time, and it is charged to the side that moved.
  EXPECT_EQ(session.usedTime[kWhite], 2);
  // Taken after the good game, so that the last check covers both refusals below. In the first of
  // them a legal F5 comes before the illegal A1, so a half-played game would show.
  const Board before = session.board;
  EXPECT_FALSE(LoadGgfGame(session, "(;GM[Othello]" + kStart + "B[F5]W[A1];)", why));
  EXPECT_EQ(why, "W[a1]: illegal move");
  // The reader alone would take this pass, as the turn is right; it is refused here because
  // playing it breaks the rules.
  EXPECT_FALSE(LoadGgfGame(session, "(;GM[Othello]" + kStart + "B[PA];)", why));
  EXPECT_EQ(why, "B[PA]: illegal move (a move exists)");
  EXPECT_EQ(session.board, before);
}

TEST(Ggf, SplitsAFileIntoItsGames) {
  // The name holds ";)", which must not end the game while its bracket is open.
  const std::string a = "(;GM[Othello]PB[a;)]" + kStart + "B[f5];)";
  const std::string b = "(;GM[Othello]" + kStartByRows + ";)";
  std::vector<std::string> games;
  std::string why;
  // Text between games, here the numbers and line ends, is left out of the pieces.
  ASSERT_TRUE(SplitGgfGames("1 " + a + "\r\n2 " + b + "\n", games, why)) << why;
  EXPECT_EQ(games, (std::vector<std::string>{a, b}));
  // A text without any "(;" is no error. The list still holds two games from the call above, so
  // the check also shows that it is emptied.
  ASSERT_TRUE(SplitGgfGames("no games here ;)", games, why));
  EXPECT_TRUE(games.empty());
  // The first 18 characters end inside the PB value, so the bracket stays open. The case after it
  // closes its property but lacks the end mark, which gives a different reason. Games are counted
  // from 1 in both.
  EXPECT_FALSE(SplitGgfGames(a + "\n" + a.substr(0, 18), games, why));
  EXPECT_EQ(why, "unclosed GGF property in game 2");
  EXPECT_FALSE(SplitGgfGames(a + "\n(;GM[Othello]", games, why));
  EXPECT_EQ(why, "no end ;) to game 2");
}

TEST(Ggf, WritesTheRecord) {
  GgfGame game;
  StandardPosition(game.start, game.side);
  game.black = "ORVEX";
  // Brackets, the backslash and the line end would upset the GGF text, so the writer puts a blank
  // for each: "[N]" becomes " N " and the last two characters become two blanks.
  game.white = "Jan [N]ovak\\\n";
  game.result = GgfResult(24);
  // A time of -1 leaves just the square, and 2.5 is written after an empty evaluation as PA//2.50.
  // The writer does not judge legality: white could move here, yet the pass is written.
  game.moves = {{kBlack, {6, 5}, -1}, {kWhite, kNoMove, 2.5}};
  EXPECT_EQ(GgfRecord(game), "(;GM[Othello]PB[ORVEX]PW[Jan  N ovak  ]RE[+24.00]TY[8]" + kStart +
                                 "B[f5]W[PA//2.50];)");
  // An empty result drops the RE property from the text.
  game.result.clear();
  game.moves.clear();
  // 3725.5 = 1 * 3600 + 2 * 60 + 5.5, written 1:02:05.50. Whole seconds get no fraction, as the
  // 300 below shows.
  game.timeLimit = 3725.5;
  EXPECT_EQ(GgfRecord(game),
            "(;GM[Othello]PB[ORVEX]PW[Jan  N ovak  ]TI[1:02:05.50]TY[8]" + kStart + ";)");
  game.timeLimit = 300;
  EXPECT_NE(GgfRecord(game).find("TI[5:00]"), std::string::npos);
  EXPECT_EQ(GgfResult(0), "0.00");
  EXPECT_EQ(GgfResult(-64), "-64.00");
}

// Random games (random starts, passes, times in hundredths) written and read
// back unchanged.
TEST(Ggf, RandomGamesRoundTrip) {
  // The fixed seed gives the same 300 games on every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int n = 0; n < 300; ++n) {
    GgfGame game;
    if (n % 3 == 0) {
      StandardPosition(game.start, game.side);
    } else {
      // Any mix of discs will do, reachable by play or not, because the BO property has to carry
      // every board.
      for (Cell& c : game.start.cells) c = static_cast<Cell>(rng() % 3);
      game.side = rng() % 2 ? kBlack : kWhite;
    }
    // The texts keep clear of brackets, backslashes and line ends, which the writer would replace
    // and so spoil the comparison.
    game.black = "black " + std::to_string(n);
    game.white = n % 5 ? "white" : "";
    // The cast comes before the subtraction because rng() is unsigned; the range is -64 to 64. The
    // differing divisors of n mix empty and filled properties.
    game.result = n % 4 ? GgfResult(static_cast<int>(rng() % 129) - 64) : "";
    game.timeLimit = n % 2 ? static_cast<double>(rng() % 1000000) / 100 : -1;
    game.comment = n % 3 ? "fair opening f5d6c3d3, value +0.04 (" + std::to_string(n) + ")" : "";
    Board board = game.start;
    Side side = game.side;
    // Only two passes in a row end the game, since a move sets the count back to 0. A full board
    // ends the same way, so each game closes with two written passes.
    for (int passes = 0; passes < 2;) {
      MoveMap map;
      uint8_t count = 0;
      GenerateMoveMap(board, side, map, count);
      GgfMove move{side, kNoMove, rng() % 3 ? static_cast<double>(rng() % 10000) / 100 : -1};
      if (count == 0) {
        ++passes;
      } else {
        passes = 0;
        int k = static_cast<int>(rng() % count);
        // k drops only on legal squares, because && skips the decrement elsewhere. With k = 2, the
        // third legal square is taken; k is then -1, never 0 again, so the rest of the loop cannot
        // replace it.
        for (int x = 0; x < 64; ++x)
          if (map.cells[x] && k-- == 0) move.square = SquareOf(x);
        uint8_t legal = 0;
        // The board is both the position played on and the place for the result, so the next turn
        // sees this move.
        PlayMove(board, move.square.column, move.square.row, side, board, legal);
      }
      // Passes are stored like moves and the side changes after either, which keeps the strict
      // alternation that the reader demands.
      game.moves.push_back(move);
      side = Opponent(side);
    }
    const std::string text = GgfRecord(game);
    GgfGame back;
    std::string why;
    ASSERT_TRUE(ParseGgfGame(text, back, why)) << why << "\n" << text;
    EXPECT_EQ(back.start, game.start) << text;
    EXPECT_EQ(back.side, game.side) << text;
    EXPECT_EQ(back.black, game.black);
    EXPECT_EQ(back.white, game.white);
    EXPECT_EQ(back.result, game.result);
    EXPECT_EQ(back.comment, game.comment);
    // Times are drawn in hundredths, which two decimals hold in full, but adding up hours, minutes
    // and seconds may differ in the last bits of a double.
    EXPECT_NEAR(back.timeLimit, game.timeLimit, 1e-9) << text;
    ASSERT_EQ(back.moves.size(), game.moves.size()) << text;
    for (size_t i = 0; i < game.moves.size(); ++i) {
      EXPECT_EQ(back.moves[i].side, game.moves[i].side);
      EXPECT_EQ(back.moves[i].square, game.moves[i].square);
      EXPECT_NEAR(back.moves[i].seconds, game.moves[i].seconds, 1e-9);
    }
  }
}

}  // namespace
}  // namespace orv
