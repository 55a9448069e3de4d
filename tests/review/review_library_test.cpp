// The review library on its own: a small typed-start game reviewed exactly
// against a solver of its own, the given plies, an unfinished game, an
// illegal ply, the program's side, the loss classes and the page's parts;
// the opening of a known game through a small book made by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "book/book.h"
#include "book_fixture.h"
#include "game/tournament_files.h"
#include "learned/learned_eval.h"
#include "records/game_input.h"
#include "review/page.h"
#include "review/review.h"

namespace orv::review {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ORVEX's whole-game test: a typed start with 6 empty squares, a take-back,
// black H8 losing 6 at ply 3, the game over after eight plies (two passes).
class ReviewLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eval_ = new learned::LearnedEval;
    learned::BuildLearnedEval(learned::ZeroWeights(), *eval_);
  }
  static void TearDownTestSuite() { delete eval_; }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(
        ReadMoveRecord(std::string(ORV_GAME_EXPECTED_DIR) + "/orvex_game.txt", record_, error))
        << error;
  }
  GameReview Review(const MoveRecord& record, const GameInfo& info) {
    ReviewLimits limits;
    limits.threads = 2;
    limits.detailedMistakes = 2;
    GameReview review;
    std::string error;
    EXPECT_TRUE(ReviewGame(record, info, limits, *eval_, false, review, error)) << error;
    return review;
  }
  static learned::LearnedEval* eval_;
  MoveRecord record_;
};
learned::LearnedEval* ReviewLibrary::eval_ = nullptr;

TEST_F(ReviewLibrary, ExactPliesAgreeWithTheSolver) {
  const GameReview review = Review(record_, GameInfo{});
  ASSERT_EQ(review.plies.size(), 8u);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{1} << 20);
  solver.eval = eval_;
  Board board;
  Side side;
  RecordStart(record_, board, side);
  for (const PlyReview& r : review.plies) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(r.side, side);
    EXPECT_EQ(r.before, board);
    if (r.move != kNoMove) {
      Board after;
      uint8_t legal = 0;
      PlayMove(board, r.move.column, r.move.row, side, after, legal);
      const int best = analysis::SolveExact(solver, board, side).value;
      const int played = -analysis::SolveExact(solver, after, Opponent(side)).value;
      EXPECT_TRUE(r.exact);
      EXPECT_EQ(r.bestValue, best);
      EXPECT_EQ(r.playedValue, played);
      EXPECT_EQ(r.lost, best - played);
      EXPECT_EQ(IsMistake(r, 2), r.number == 3);
      board = after;
    }
    side = Opponent(side);
  }
  EXPECT_EQ(review.plies[2].lost, 6);
  // The listed move's alternatives, best first: H7 (best), H8 (played) among them.
  const std::vector<MoveDiscs>& alternatives = review.plies[2].alternatives;
  ASSERT_GE(alternatives.size(), 2u);
  EXPECT_EQ(alternatives.front().value, review.plies[2].bestValue);
  EXPECT_EQ(std::count_if(alternatives.begin(), alternatives.end(),
                          [&](const MoveDiscs& m) {
                            return m.move == review.plies[2].move &&
                                   m.value == review.plies[2].playedValue;
                          }),
            1);
  EXPECT_TRUE(review.finished);
  EXPECT_EQ(review.finalScore, 24);
  EXPECT_EQ(review.exactFrom, 1);
  EXPECT_EQ(review.fixedFrom, 4);
  EXPECT_EQ(PlayedPlyCount(review), 6);  // the closing passes left out
  const std::vector<double> black = BlackValues(review);
  ASSERT_EQ(black.size(), 9u);
  EXPECT_EQ(black[0], 30);  // black's best at the start
  EXPECT_EQ(black[3], 24);  // after the loss of 6
  EXPECT_EQ(black.back(), review.finalScore);
}

// Given plies count for nobody: no mistake, no discs lost to a side, no
// result fixed by them.
TEST_F(ReviewLibrary, GivenPliesCountForNobody) {
  GameInfo info;
  info.givenPlies = 3;
  const GameReview review = Review(record_, info);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(review.plies[i].given, i < 3) << i;
  EXPECT_EQ(review.plies[2].lost, 6);  // still valued
  EXPECT_FALSE(IsMistake(review.plies[2], 1));
  EXPECT_EQ(review.fixedFrom, 1);
  const std::string page = ReviewPage(review, 2);
  EXPECT_EQ(page.find("data-mistake-ply="), std::string::npos);
  EXPECT_NE(page.find("Moves that lost 2 discs or more (0)"), std::string::npos);
}

// A game stopped after ply 3: reviewed so far, white to move, no result to
// be fixed; the page says so and its last step names who moves.
TEST_F(ReviewLibrary, UnfinishedGame) {
  MoveRecord record = record_;
  record.plies.erase(record.plies.begin() + 3, record.plies.end());
  GameInfo info;
  info.resultGiven = false;
  info.noResultLine = true;
  const GameReview review = Review(record, info);
  EXPECT_FALSE(review.finished);
  EXPECT_EQ(review.toMove, kWhite);
  EXPECT_EQ(review.fixedFrom, 0);
  EXPECT_EQ(PlayedPlyCount(review), 3);
  const std::string page = ReviewPage(review, 2);
  EXPECT_NE(page.find("data-unfinished>Unfinished after ply 3: black 40 : white 21 on the board, "
                      "white to move; the record has no result line</p>"),
            std::string::npos);
  EXPECT_NE(page.find("data-fixed-from=\"0\""), std::string::npos);
  EXPECT_NE(page.find("\"toMove\":\"White\",\"best\":\"\",\"bestText\":\"\",\"note\":"),
            std::string::npos);

  // An unfinished game keeps a last pass: it tells who moves (ORVAN's game:
  // C3, D3, black's pass, then white's move).
  MoveRecord passed;
  std::string error;
  ASSERT_TRUE(ReadMoveRecord(std::string(ORV_GAME_EXPECTED_DIR) + "/orvan_game.txt", passed, error))
      << error;
  passed.plies.erase(passed.plies.begin() + 3, passed.plies.end());
  ASSERT_EQ(passed.plies[2].move, kNoMove);
  const GameReview withPass = Review(passed, info);
  EXPECT_FALSE(withPass.finished);
  EXPECT_EQ(withPass.toMove, kWhite);
  EXPECT_EQ(PlayedPlyCount(withPass), 3);
}

TEST_F(ReviewLibrary, IllegalPlyNamesItsNumberAndSide) {
  MoveRecord record = record_;
  record.plies[1].move = Square{1, 1};
  GameReview review;
  std::string error;
  ReviewLimits limits;
  EXPECT_FALSE(ReviewGame(record, GameInfo{}, limits, *eval_, false, review, error));
  std::string want = std::to_string(record.plies[1].line);
  want += ": ply 2: A1 is not a legal move for white";
  EXPECT_NE(error.find(":" + want), std::string::npos) << error;
}

// The page of the small game: a board with coordinates for the main board
// and the one listed move, its mark by side, the style and script as their
// files hold them.
TEST_F(ReviewLibrary, PageParts) {
  const GameReview review = Review(record_, GameInfo{});
  const std::string page = ReviewPage(review, 2);
  EXPECT_EQ(Count(page, "<div class=\"coords\">"), 2u);
  EXPECT_EQ(Count(page, "<span>a</span>"), 2u);
  EXPECT_EQ(Count(page, "data-square="), 128u);
  EXPECT_EQ(Count(page, "data-mistake-ply="), 1u);
  EXPECT_NE(page.find("<circle data-ply=\"3\" class=\"mistake black\" data-side=\"black\""),
            std::string::npos);
  EXPECT_NE(page.find("data-class=\"mistake\">mistake, 6 discs lost"), std::string::npos);
  EXPECT_NE(page.find("id=\"moves-view\""), std::string::npos);
  EXPECT_NE(page.find("<p data-fixed-from=\"4\">"), std::string::npos);
  EXPECT_NE(page.find("<style>\n" + Slurp(ORV_REVIEW_SOURCE_DIR "/page.css") + "</style>"),
            std::string::npos);
  EXPECT_NE(page.find("<script>\n" + Slurp(ORV_REVIEW_SOURCE_DIR "/page.js") + "</script>"),
            std::string::npos);
}

// The first twelve plies of known_game.txt (an unfinished game) reviewed
// with the hand-made book and without: the book's plies take its values,
// the others are the search's as without it.
class BookReview : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eval_ = new learned::LearnedEval;
    learned::BuildLearnedEval(learned::ZeroWeights(), *eval_);
  }
  static void TearDownTestSuite() { delete eval_; }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadMoveRecord(ORV_KNOWN_GAME, record_, error)) << error;
    record_.plies.resize(12);
    info_.resultGiven = false;
  }
  GameReview Review(const book::Book* book) {
    ReviewLimits limits;
    limits.exactEmpties = 8;
    limits.depth = 3;
    limits.threads = 2;
    limits.detailedMistakes = 2;
    limits.book = book;
    GameReview review;
    std::string error;
    EXPECT_TRUE(ReviewGame(record_, info_, limits, *eval_, false, review, error)) << error;
    return review;
  }
  static learned::LearnedEval* eval_;
  MoveRecord record_;
  GameInfo info_;
};
learned::LearnedEval* BookReview::eval_ = nullptr;

TEST_F(BookReview, BookMovesTheirValuesAndWhereEachSideLeft) {
  const test::KnownGameBook k = test::MakeKnownGameBook();
  const GameReview plain = Review(nullptr), review = Review(&k.book);
  ASSERT_EQ(review.plies.size(), 12u);
  for (const PlyReview& r : review.plies) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(r.bookMove, r.number <= 2);
    EXPECT_EQ(r.leftBook, r.number == 3 || r.number == 10);
    EXPECT_EQ(r.bestFromBook, r.number <= 3 || r.number == 10);
    EXPECT_EQ(r.playedFromBook, r.number <= 3);
    if (r.bestFromBook) continue;
    // Where the book lacks the position, the review is the search's.
    const PlyReview& p = plain.plies[r.number - 1];
    EXPECT_EQ(r.best, p.best);
    EXPECT_EQ(r.bestValue, p.bestValue);
    EXPECT_EQ(r.playedValue, p.playedValue);
    EXPECT_EQ(r.depth, p.depth);
    EXPECT_EQ(r.line, p.line);
  }
  // The book's values (negamax: black +1 at the start, the mover's view), no
  // search of their own.
  const struct {
    int ply;
    double best, played;
    int bestDepth, playedDepth, lost;
  } fromBook[] = {{1, 1, 1, 18, 18, 0}, {2, -1, -1, 18, 18, 0}, {3, 1, -2, 16, 18, 3}};
  for (const auto& c : fromBook) {
    SCOPED_TRACE(c.ply);
    const PlyReview& r = review.plies[c.ply - 1];
    EXPECT_EQ(r.bestValue, c.best);
    EXPECT_EQ(r.playedValue, c.played);
    EXPECT_EQ(r.bestDepth, c.bestDepth);
    EXPECT_EQ(r.playedDepth, c.playedDepth);
    EXPECT_EQ(r.lost, c.lost);
    EXPECT_EQ(r.depth, 0);
  }
  // Black left with the book's leaf; the book's other move was the best.
  const PlyReview& black = review.plies[2];
  EXPECT_EQ(black.best, SquareOf(k.other));
  ASSERT_FALSE(black.line.empty());
  EXPECT_EQ(black.line.front(), SquareOf(k.other));
  // Its details: the two moves the book knows, and the lines going on past the book.
  ASSERT_EQ(black.alternatives.size(), 2u);
  EXPECT_EQ(black.alternatives[0].move, SquareOf(k.other));
  EXPECT_EQ(black.alternatives[1].move, black.move);
  EXPECT_TRUE(black.alternatives[0].fromBook && black.alternatives[1].fromBook);
  EXPECT_GT(black.playedLine.size(), 1u);
  EXPECT_GT(black.line.size(), 1u);
  // White left with a move the book lacks: the book's leaf is the best, the
  // move played has the search's value, as without the book.
  const PlyReview& white = review.plies[9];
  EXPECT_EQ(white.best, SquareOf(k.leaf10));
  EXPECT_EQ(white.bestValue, learned::ToDiscs(300));
  EXPECT_EQ(white.bestDepth, 18);
  EXPECT_EQ(white.playedValue, plain.plies[9].playedValue);
  EXPECT_EQ(white.depth, plain.plies[9].depth);
  EXPECT_EQ(white.lost,
            std::max(0, static_cast<int>(std::lround(white.bestValue - white.playedValue))));

  EXPECT_EQ(LeftBookPly(review, kBlack), 3);
  EXPECT_EQ(LeftBookPly(review, kWhite), 10);
  EXPECT_EQ(LastBookMove(review, kBlack), 1);
  EXPECT_EQ(LastBookMove(review, kWhite), 2);
  EXPECT_EQ(BookSummary(review),
            "book moves: plies 1-2; black left the book at ply 3 (E6); white left the book at ply "
            "10 (C7)");
  EXPECT_EQ(BookSummary(plain), "");

  // The page: the summary, the moves tagged, the book's run shaded and a
  // line where each side left it, its style.
  const std::string page = ReviewPage(review, 2);
  EXPECT_NE(page.find("<p class=\"meta\" id=\"book\" data-left-black=\"3\" "
                      "data-left-white=\"10\">Book moves: plies 1-2; black left the book at ply 3 "
                      "(E6); white left the book at ply 10 (C7).</p>"),
            std::string::npos);
  EXPECT_EQ(Count(page, "data-book=\"move\""), 2u);
  EXPECT_EQ(Count(page, "data-book=\"left\""), 2u);
  EXPECT_NE(page.find("<tr data-goto=\"3\" data-book=\"left\">"), std::string::npos);
  EXPECT_EQ(Count(page, "<title>book moves, plies "), 1u);
  EXPECT_NE(page.find("<title>book moves, plies 1-2</title>"), std::string::npos);
  EXPECT_NE(page.find("data-left-book=\"black\""), std::string::npos);
  EXPECT_NE(page.find("<title>white left the book at ply 10 (C7)</title>"), std::string::npos);
  EXPECT_NE(page.find("3. black E6 (lost 3) (left the book)"), std::string::npos);
  EXPECT_NE(page.find(Slurp(ORV_REVIEW_SOURCE_DIR "/page_book.css")), std::string::npos);
}

// A book that lacks the game's positions changes nothing: the same review
// and the same page, byte for byte, as without one; so does a game whose
// first ply leaves the book ("book moves: none").
TEST_F(BookReview, ABookWithoutTheGameChangesNothing) {
  const test::KnownGameBook k = test::MakeKnownGameBook();
  book::Book other;
  for (const BookEntry& e : k.book.entries)
    if (book::BookPly(e.own, e.opp) == 3) other.entries.push_back(e);  // off the game's line
  ASSERT_EQ(other.entries.size(), 1u);
  const GameReview plain = Review(nullptr), review = Review(&other);
  EXPECT_EQ(ReviewPage(review, 2), ReviewPage(plain, 2));
  EXPECT_EQ(BookSummary(review), "");

  // The start with its leaf D3 alone, and the game F5: the book lists the
  // leaf as C4 (the first of the four images), F5 has its value too and
  // leaves the book at once.
  book::Book start;
  test::AddBookEntry(start, test::KnownGameBefore(1), 0, 18, Offset(4, 3), 64, 18);
  record_.plies.resize(1);
  record_.plies[0].move = Square{6, 5};
  const GameReview left = Review(&start);
  EXPECT_TRUE(left.plies[0].leftBook);
  EXPECT_TRUE(left.plies[0].playedFromBook);
  EXPECT_EQ(left.plies[0].best, (Square{3, 4}));
  EXPECT_EQ(left.plies[0].playedValue, 0.5);
  EXPECT_EQ(left.plies[0].depth, 0);
  EXPECT_EQ(BookSummary(left), "book moves: none; black left the book at ply 1 (F5)");
}

TEST(ReviewParts, LossClassesAndProgramSide) {
  const struct {
    int lost;
    const char* name;
  } classes[] = {{0, ""},        {1, "inaccuracy"}, {3, "inaccuracy"}, {4, "mistake"},
                 {9, "mistake"}, {10, "blunder"},   {64, "blunder"}};
  for (const auto& c : classes) EXPECT_STREQ(LossClass(c.lost), c.name) << c.lost;

  PlyReview ply;
  ply.move = Square{3, 4};
  ply.lost = 2;
  EXPECT_TRUE(IsMistake(ply, 2));
  EXPECT_FALSE(IsMistake(ply, 3));
  ply.lost = 0;
  EXPECT_FALSE(IsMistake(ply, 0));  // nothing lost is no mistake at any threshold
  ply.lost = 5;
  ply.move = kNoMove;
  EXPECT_FALSE(IsMistake(ply, 1));

  const std::vector<std::string> programs = {"ORVEX", "ORVAN"};
  const struct {
    const char* title;
    int side;
  } titles[] = {{"ORVEX - Jan Novak", kBlack},
                {"Jan Novak - ORVAN", kWhite},
                {"ORVEX - ORVAN", 0},
                {"Jan - Eva", 0},
                {"ORVEX-Jan", 0},
                {"orvex - Jan", 0}};
  for (const auto& t : titles) EXPECT_EQ(ProgramSide(t.title, programs), t.side) << t.title;
}

}  // namespace
}  // namespace orv::review
