// The analysis engine: its search against plain minimax over the same
// evaluation, its search to the end against the exact solver, the stop at
// the hard limit, the time plan, and the engine in the GTP and NBoard
// front-ends (a whole game on the tests' clock, hints scripted by the line).

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "analysis_engine/analysis_program.h"
#include "analysis_engine/engine_turn.h"
#include "board/bitboard.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "platform/clock.h"
#include "protocol/gtp_engine.h"
#include "protocol/nboard_engine.h"
#include "protocol/protocol_text.h"

namespace orv::analysis_engine {
namespace {

using learned::kEvalScale;

using test::RandomGamePosition;

// Random weights: the values are arbitrary, so any search shortcut that is
// not exact shows.
const learned::LearnedEval& RandomEval() {
  static learned::LearnedEval eval;
  static bool built = false;
  if (!built) {
    std::mt19937_64 rng(17);
    learned::LearnedWeights w = learned::ZeroWeights();
    for (auto& phase : w.phases)
      for (int16_t& v : phase) v = static_cast<int16_t>(static_cast<int>(rng() % 401) - 200);
    learned::BuildLearnedEval(w, eval);
    built = true;
  }
  return eval;
}

AnalysisEngine& FreshEngine() {
  static AnalysisEngine engine;
  if (engine.table.empty())
    InitAnalysisEngine(engine, RandomEval(), size_t{4} << 20);
  else
    ClearAnalysisEngine(engine);
  return engine;
}

// The table, the null windows, the aspiration windows and the ordering
// change nothing: the value at each depth is plain minimax's, on positions
// from the opening to the last few squares (passes and game ends included).
TEST(AnalysisEngine, SearchValueIsMinimaxAtEachDepth) {
  std::mt19937_64 rng(5);
  for (int trial = 0; trial < 60; ++trial) {
    Bits own, opp;
    RandomGamePosition(rng, static_cast<int>(rng() % 60), own, opp);
    const int depth = 1 + static_cast<int>(rng() % 5);
    AnalysisEngine& engine = FreshEngine();
    SearchLimits limits;
    limits.maxDepth = depth;
    const SearchResult r = SearchPosition(engine, own, opp, limits);
    const int expected = MinimaxValue(RandomEval(), own, opp, depth);
    ASSERT_EQ(r.value, expected) << "trial " << trial << " depth " << depth;
    if (r.move != kNoSquare) {
      uint64_t nodes = 0;
      EXPECT_EQ(SearchMoveValue(engine, own, opp, r.move, r.depth, nodes), r.value);
    }
  }
}

// To the end of the game the engine's own search (no hand-over) is exact:
// the solver's value, a best move, every move's value with --all, at 10 to
// 14 empty squares, with ProbCut in the iterations before too. The hand-over
// gives the same.
TEST(AnalysisEngine, OwnSearchToTheEndIsTheExactValue) {
  std::mt19937_64 rng(11);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  for (int trial = 0; trial < 15; ++trial) {
    const int empties = 10 + trial % 5;
    Bits own, opp;
    do RandomGamePosition(rng, 60 - empties, own, opp);
    while (64 - PopCount(own | opp) != empties || !LegalMoves(own, opp));
    const Board board = FromColourBits(own, opp);
    const int exact = analysis::SolveExact(solver, board, kBlack).value;
    SearchLimits limits;
    limits.allMoves = trial % 2 == 1;
    limits.probcut = trial % 3 != 0;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    ASSERT_EQ(r.value, exact * kEvalScale) << "trial " << trial;
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.depth, empties);
    EXPECT_EQ(analysis::ExactMoveValue(solver, board, kBlack, SquareOf(r.move)), exact);
    for (const MoveValue& m : r.moves)
      EXPECT_EQ(m.value,
                analysis::ExactMoveValue(solver, board, kBlack, SquareOf(m.square)) * kEvalScale);
    limits.handoverEmpties = empties;
    EXPECT_EQ(SearchPosition(FreshEngine(), own, opp, limits).value, exact * kEvalScale);
  }
}

class ManualClock : public ::testing::Test {
 protected:
  void TearDown() override { UseSystemClock(); }
};

// At the hard limit the search stops within its clock check and keeps the
// last finished iteration: a legal move and a value from some depth, even
// when the limit is all but nothing.
TEST_F(ManualClock, SearchStopsAtTheHardLimit) {
  const Bits own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));
  const Bits opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  for (Seconds hard : {0.001, 2.0}) {
    UseManualClock(100, 0.01);
    SearchLimits limits;
    limits.softSeconds = hard / 2;
    limits.hardSeconds = hard;
    limits.probcut = true;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    EXPECT_LE(r.seconds, hard + 0.1);
    EXPECT_GE(r.depth, 1);
    EXPECT_LT(r.depth, 30);
    EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(r.move)) << hard;
  }
}

// The plan never spends more than the time left, more in the middle than
// in the opening, and hands the ending to the solver earlier with more time.
TEST(TimePlan, SharesAndHandOver) {
  for (Seconds left : {0.0, 0.05, 1.0, 10.0, 60.0, 600.0}) {
    for (int empties = 1; empties <= 60; ++empties) {
      const MovePlan p = PlanMove(left, empties);
      EXPECT_LE(p.softSeconds, p.hardSeconds);
      EXPECT_LE(p.hardSeconds, std::max(0.01, left / 4)) << left << " " << empties;
      if (p.handoverEmpties != kNoHandover) {
        EXPECT_LE(ExpectedSolveSeconds(p.handoverEmpties), p.hardSeconds);
      }
    }
  }
  EXPECT_GT(PlanMove(30, 36).hardSeconds, PlanMove(30, 56).hardSeconds);
  EXPECT_GT(PlanMove(600, 30).handoverEmpties, PlanMove(10, 30).handoverEmpties);
  EXPECT_GE(PlanMove(10, 30).handoverEmpties, 12);
}

class EngineProtocol : public ::testing::Test {
 protected:
  void SetUp() override { SetUpSharedAnalysisEngine(RandomEval()); }
  void TearDown() override { UseSystemClock(); }
};

std::string Gtp(GtpEngine& engine, const std::string& line) { return AnswerGtp(engine, line); }

// A whole game of the engine against itself over GTP at 10 s a side on the
// tests' clock (each reading 10 ms later): it ends, and both sides have time left.
TEST_F(EngineProtocol, GtpGameAtTenSecondsEndsWithTimeLeft) {
  UseManualClock(0, 0.01);
  GtpEngine engine;
  StartSession(engine.session, kAnalysisProgram, "");
  ASSERT_EQ(Gtp(engine, "time_settings 10 0 0"), "=\n\n");
  int plies = 0;
  while (!GameOver(engine.session.board) && plies < 80) {
    const char* colour = engine.session.side == kBlack ? "b" : "w";
    const std::string answer = Gtp(engine, std::string("genmove ") + colour);
    ASSERT_EQ(answer.substr(0, 2), "= ") << answer;  // a move, or the pass it played
    ++plies;
  }
  EXPECT_TRUE(GameOver(engine.session.board));
  for (Side side : {kBlack, kWhite}) {
    EXPECT_LT(engine.session.usedTime[side], 10.0) << side;
    EXPECT_GT(engine.session.usedTime[side], 2.0) << "the clock barely used, side " << side;
  }
}

// The known game's first 50 plies leave 10 empty squares, where the engine
// hands over to the solver: its hints and its move are the exact values.
const char* const kKnownGame =
    "c4c3e6c5d3f5g4e2d6c7c6e3e1f7d2b6g8f3a6f1f4g6b8e8g5e7b5h3b2b4g7d1d7a7c1a4b3b1g2c2h4h1f2h7b7h6"
    "a5g1a1a2g3a8f6h5h8f8h2c8a3pad8";

TEST_F(EngineProtocol, NboardHintsAndGoInDiscs) {
  UseManualClock(1000);
  NboardEngine engine;
  StartSession(engine.session, kAnalysisProgram, "");
  // The tool sets the hints the same way for the analysis engine.
  engine.hints = [](const EngineSession& s, int count) {
    std::vector<NboardHint> hints;
    const SearchResult r = ThinkMove(s.board, s.side, 60, true);
    for (const MoveValue& m : r.moves)
      if (static_cast<int>(hints.size()) < count)
        hints.push_back(NboardHint{SquareOf(m.square), ValueInDiscs(m.value), r.depth});
    return hints;
  };
  std::string moves;
  const std::string t = kKnownGame;
  for (size_t i = 0; i < 100; i += 2)
    moves += std::string(i % 4 == 0 ? "B[" : "W[") + t.substr(i, 2) + "]";
  EXPECT_EQ(AnswerNboard(engine, "nboard 2"), "set myname ORV-ANALYSIS\n");
  EXPECT_EQ(AnswerNboard(engine,
                         "set game (;GM[Othello]TI[1:00]TY[8]BO[8 "
                         "---------------------------O*------*O--------------------------- "
                         "*]" +
                             moves + ";)"),
            "");
  const EngineSession& s = engine.session;
  const BitPosition p = ToBits(s.board, s.side);
  ASSERT_EQ(64 - PopCount(p.own | p.opp), 10);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  const int best = analysis::SolveExact(solver, s.board, s.side).value;

  const std::string hint = AnswerNboard(engine, "hint 3");
  std::istringstream in(hint);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "status thinking");
  std::vector<int> values;
  int count = 0;
  for (; std::getline(in, line) && line.rfind("search ", 0) == 0; ++count) {
    std::istringstream words(line.substr(7));
    std::string square, value, zero, depth;
    words >> square >> value >> zero >> depth;
    Square move;
    ASSERT_EQ(ParseVertex(square, move), VertexKind::kSquare) << line;
    const int exact = analysis::ExactMoveValue(solver, s.board, s.side, move);
    EXPECT_EQ(value, std::to_string(exact) + ".00") << line;
    EXPECT_EQ(depth, "10") << line;
    values.push_back(exact);
  }
  EXPECT_EQ(line, "status");
  EXPECT_EQ(count, std::min<int>(3, PopCount(LegalMoves(p.own, p.opp))));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], best);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i], values[i - 1]);

  const std::string go = AnswerNboard(engine, "go");
  ASSERT_EQ(go.substr(0, 4), "=== ") << go;
  EXPECT_NE(go.find("/" + std::to_string(best) + ".00/"), std::string::npos) << go;
}

}  // namespace
}  // namespace orv::analysis_engine
