// The review library on its own: a small typed-start game reviewed exactly
// against a solver of its own, the given plies, an unfinished game, an
// illegal ply, the program's side, the loss classes and the page's parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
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
