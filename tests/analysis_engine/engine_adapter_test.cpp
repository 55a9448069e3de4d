// The engines behind the engine interface: the analysis engine's time plan,
// its adapter in the GTP and NBoard front ends (a whole game on the tests'
// clock, hints and moves in discs with their lines), and what every engine
// (ORVEX's, ORVAN's and the analysis engine) does with a GUI's hostile or
// careless lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/engine_adapter.h"
#include "analysis_engine/time_plan.h"
#include "board/bitboard.h"
#include "book/book.h"
#include "book/book_build.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "learned/random_eval.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "protocol/gtp_engine.h"
#include "protocol/nboard_engine.h"
#include "protocol/program_engine.h"
#include "records/record_text.h"

namespace orv::analysis_engine {
namespace {

using test::RandomEval;

constexpr size_t kTestTableBytes = size_t{4} << 20;

std::unique_ptr<Engine> MakeAnalysis(const std::string& log = "") {
  return std::make_unique<AnalysisEngineAdapter>(RandomEval(), log, kTestTableBytes);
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

// The caller's limits: a fixed time is split half and whole; a fixed depth
// caps the iterations; a clock that names few moves to go gives each more.
TEST(TimePlan, ReadsTheCallersLimits) {
  TurnLimits limits;
  limits.gameTime[kWhite] = 100;
  limits.usedTime[kWhite] = 40;
  const MovePlan clock = PlanTurn(limits, kWhite, 40);
  EXPECT_EQ(clock.softSeconds, PlanMove(60, 40).softSeconds);
  EXPECT_EQ(clock.maxDepth, kFullDepth);
  limits.movesToGo = 2;
  EXPECT_GT(PlanTurn(limits, kWhite, 40).softSeconds, clock.softSeconds);
  limits.fixedDepth = 7;
  EXPECT_EQ(PlanTurn(limits, kWhite, 40).maxDepth, 7);
  limits.fixedSeconds = 3;
  const MovePlan fixed = PlanTurn(limits, kWhite, 40);
  EXPECT_EQ(fixed.softSeconds, 1.5);
  EXPECT_EQ(fixed.hardSeconds, 3);
  EXPECT_EQ(fixed.maxDepth, 7);
  EXPECT_LE(ExpectedSolveSeconds(fixed.handoverEmpties), 3);
}

// The line plays from the position: every move legal in turn, passes only
// where the side has none.
// The board after `line`, every move of which must be legal in turn.
Board PlayedLine(const Board& board, Side side, const MoveLine& line) {
  EngineSession s;
  s.board = board;
  s.side = side;
  for (const Square& m : line) {
    std::string why;
    if (!PlaySessionMove(s, s.side, m, why)) {
      ADD_FAILURE() << TranscriptSquare(m) << ": " << why;
      break;
    }
  }
  return s.board;
}
void ExpectPlayableLine(const Board& board, Side side, const MoveLine& line) {
  PlayedLine(board, side, line);
}

// A stop request made after the caller cleared it, before the search has
// begun, ends each kind of search after its first iteration: the midgame
// search, every move's values (hints), and the adapter's turn and hints,
// each turn with a legal move and the hints valuing the moves asked for.
// The session clears a request left over from before, so its next turn
// runs its course.
TEST(EngineStop, EndsEachKindOfSearchAtOnce) {
  std::mt19937_64 rng(7);
  Bits own, opp;
  do test::RandomGamePosition(rng, 20, own, opp);
  while (!LegalMoves(own, opp));
  const Bits legal = LegalMoves(own, opp);
  const int moves = PopCount(legal);
  ASSERT_GE(moves, 3);

  AnalysisEngine engine;
  InitAnalysisEngine(engine, RandomEval(), kTestTableBytes);
  SearchLimits limits;
  for (bool allMoves : {false, true}) {
    limits.allMoves = allMoves;
    engine.stop = true;
    const SearchResult r = SearchPosition(engine, own, opp, limits);
    EXPECT_EQ(r.depth, 1) << allMoves;
    EXPECT_TRUE(legal & SquareBit(r.move)) << allMoves;
    EXPECT_EQ(static_cast<int>(r.moves.size()), allMoves ? moves : 0);
  }

  // The exact hand-over, stopped, gives way to the first midgame iteration;
  // unstopped it is exact.
  Bits endOwn, endOpp;
  do test::RandomGamePosition(rng, 44, endOwn, endOpp);
  while (!LegalMoves(endOwn, endOpp) || PopCount(~(endOwn | endOpp)) < 12);
  SearchLimits handover;
  handover.handoverEmpties = 30;
  for (bool allMoves : {false, true}) {
    handover.allMoves = allMoves;
    engine.stop = true;
    const SearchResult stopped = SearchPosition(engine, endOwn, endOpp, handover);
    EXPECT_FALSE(stopped.exact) << allMoves;
    EXPECT_EQ(stopped.depth, 1) << allMoves;
    EXPECT_TRUE(LegalMoves(endOwn, endOpp) & SquareBit(stopped.move)) << allMoves;
    engine.stop = false;
    const SearchResult whole = SearchPosition(engine, endOwn, endOpp, handover);
    EXPECT_TRUE(whole.exact) << allMoves;
    EXPECT_EQ(whole.depth, PopCount(~(endOwn | endOpp))) << allMoves;
  }

  AnalysisEngineAdapter adapter(RandomEval(), "", kTestTableBytes);
  TurnRequest request;
  request.board = FromColourBits(own, opp);
  request.side = kBlack;
  request.startBoard = request.board;
  request.limits.gameTime[kBlack] = request.limits.gameTime[kWhite] = 600;
  request.limits.fixedDepth = 6;
  adapter.ClearStop();
  adapter.Stop();
  const EngineMove m = adapter.Think(request);
  EXPECT_EQ(m.depth, 1);
  EXPECT_TRUE(legal & SquareBit(Offset(m.move.column, m.move.row)));
  const std::vector<EngineHint> hints = adapter.Hints(request, 3);
  ASSERT_EQ(hints.size(), 3u);
  for (const EngineHint& h : hints) {
    EXPECT_EQ(h.depth, 1);
    EXPECT_TRUE(legal & SquareBit(Offset(h.move.column, h.move.row)));
  }

  EngineSession session;
  StartSession(session, adapter);
  SetSessionPosition(session, request.board, kBlack);
  session.timeLimit[kBlack] = session.timeLimit[kWhite] = 600;
  session.fixedDepth = 6;
  adapter.Stop();
  EXPECT_EQ(RunEngineTurn(session, kBlack, false).depth, 6);
  adapter.Stop();
  const std::vector<EngineHint> sessionHints = SessionHints(session, 2);
  ASSERT_EQ(sessionHints.size(), 2u);
  EXPECT_EQ(sessionHints[0].depth, 6);
}

class EngineProtocol : public ::testing::Test {
 protected:
  void TearDown() override { UseSystemClock(); }
};

// A whole game of the engine against itself over GTP at 10 s a side on the
// tests' clock (each reading 10 ms later): it ends, and both sides have time left.
TEST_F(EngineProtocol, GtpGameAtTenSecondsEndsWithTimeLeft) {
  UseManualClock(0, 0.01);
  const std::unique_ptr<Engine> analysis = MakeAnalysis();
  GtpEngine engine;
  StartSession(engine.session, *analysis);
  ASSERT_EQ(AnswerGtp(engine, "time_settings 10 0 0"), "=\n\n");
  int plies = 0;
  while (!GameOver(engine.session.board) && plies < 80) {
    const char* colour = engine.session.side == kBlack ? "b" : "w";
    const std::string answer = AnswerGtp(engine, std::string("genmove ") + colour);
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

std::string KnownGameGgf(size_t plies) {
  std::string moves;
  const std::string t = kKnownGame;
  for (size_t i = 0; i < 2 * plies; i += 2)
    moves += std::string(i % 4 == 0 ? "B[" : "W[") + t.substr(i, 2) + "]";
  return "set game (;GM[Othello]TI[1:00]TY[8]BO[8 "
         "---------------------------O*------*O--------------------------- *]" +
         moves + ";)";
}

// "search PV EVAL 0 DEPTH": the line as moves, the value and the depth.
struct SearchLine {
  MoveLine pv;
  std::string value, depth;
};
SearchLine ReadSearchLine(const std::string& line) {
  SearchLine r;
  std::istringstream words(line.substr(7));
  std::string pv, zero;
  words >> pv >> r.value >> zero >> r.depth;
  for (size_t i = 0; i + 1 < pv.size(); i += 2) {
    Square m;
    const VertexKind kind = ParseVertex(pv.substr(i, 2), m);
    EXPECT_TRUE(kind == VertexKind::kSquare || kind == VertexKind::kPass) << pv;
    r.pv.push_back(kind == VertexKind::kPass ? kNoMove : m);
  }
  EXPECT_EQ(pv.size() % 2, 0u) << line;
  return r;
}

// In the midgame too each hint carries its own line of the search's depth.
TEST_F(EngineProtocol, NboardMidgameHintsHaveTheirOwnLines) {
  UseManualClock(1000);
  const std::unique_ptr<Engine> analysis = MakeAnalysis();
  NboardEngine engine;
  StartSession(engine.session, *analysis);
  AnswerNboard(engine, "nboard 2");
  AnswerNboard(engine, "set depth 5");
  EXPECT_EQ(AnswerNboard(engine, KnownGameGgf(9)), "");
  std::istringstream in(AnswerNboard(engine, "hint 4"));
  std::string line;
  std::getline(in, line);
  std::vector<Square> firsts;
  while (std::getline(in, line) && line.rfind("search ", 0) == 0) {
    const SearchLine h = ReadSearchLine(line);
    EXPECT_EQ(h.pv.size(), 5u) << line;
    EXPECT_EQ(h.depth, "5") << line;
    ExpectPlayableLine(engine.session.board, engine.session.side, h.pv);
    if (!h.pv.empty()) firsts.push_back(h.pv[0]);
  }
  ASSERT_EQ(firsts.size(), 4u);
  for (size_t i = 1; i < firsts.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(firsts[i] == firsts[j]);
}

TEST_F(EngineProtocol, NboardHintsAndGoInDiscsWithTheirLines) {
  UseManualClock(1000);
  const std::unique_ptr<Engine> analysis = MakeAnalysis();
  NboardEngine engine;
  StartSession(engine.session, *analysis);
  EXPECT_EQ(AnswerNboard(engine, "nboard 2"), "set myname ORV-ANALYSIS\n");
  EXPECT_EQ(AnswerNboard(engine, KnownGameGgf(50)), "");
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
    const SearchLine h = ReadSearchLine(line);
    ASSERT_FALSE(h.pv.empty()) << line;
    // Each hinted move has its own line, to the end of the game.
    EXPECT_TRUE(GameOver(PlayedLine(s.board, s.side, h.pv))) << line;
    const int exact = analysis::ExactMoveValue(solver, s.board, s.side, h.pv[0]);
    EXPECT_EQ(h.value, std::to_string(exact) + ".00") << line;
    EXPECT_EQ(h.depth, "10") << line;
    values.push_back(exact);
  }
  EXPECT_EQ(line, "status");
  EXPECT_EQ(count, std::min<int>(3, PopCount(LegalMoves(p.own, p.opp))));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], best);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i], values[i - 1]);

  const std::string go = AnswerNboard(engine, "go");
  std::istringstream goLines(go);
  ASSERT_TRUE(std::getline(goLines, line));
  ASSERT_EQ(line.rfind("search ", 0), 0u) << go;
  const SearchLine g = ReadSearchLine(line);
  ExpectPlayableLine(s.board, s.side, g.pv);
  ASSERT_TRUE(std::getline(goLines, line));
  ASSERT_EQ(line.substr(0, 4), "=== ") << go;
  ASSERT_FALSE(g.pv.empty());
  EXPECT_EQ(line.substr(4, 2), TranscriptSquare(g.pv[0])) << go;
  EXPECT_NE(line.find("/" + std::to_string(best) + ".00/"), std::string::npos) << go;
}

// A small book over the tests' evaluation: the start and a few plies of
// positions around the best lines, valued by depth-2 searches.
const book::Book& SmallBook() {
  static const book::Book b = [] {
    book::BookSearch search{2, 0};
    book::Book made = book::NewBook(RandomEval(), search, "test");
    const book::ExpandLimits limits{16 * learned::kEvalScale, 32 * learned::kEvalScale, 5, 40};
    for (int round = 0; round < 10; ++round) {
      std::string error;
      EXPECT_TRUE(
          book::MergeBookResults(made,
                                 book::RunBookJobs(RandomEval(), book::PlanBookRound(made, limits),
                                                   search, 2, kTestTableBytes, false),
                                 error))
          << error;
    }
    return made;
  }();
  return b;
}

// A position of the book is answered from it: the turn is the book's best
// move (or one within the randomness, the same for a seed) with no search,
// its line the book's; hints give the book's moves first as NBoard's book
// lines, then the search's values of every other move, each move once.
TEST_F(EngineProtocol, BookPositionsAreAnsweredFromTheBook) {
  UseManualClock(1000);
  const book::Book& b = SmallBook();
  ASSERT_GT(b.entries.size(), 20u);
  auto adapter = std::make_unique<AnalysisEngineAdapter>(RandomEval(), "", kTestTableBytes);
  adapter->SetBook(BookPlay{std::make_shared<book::Book>(b), 0, 0});
  NboardEngine engine;
  StartSession(engine.session, *adapter);
  AnswerNboard(engine, "nboard 2");
  AnswerNboard(engine, "set depth 3");
  // The first ply with book moves and moves outside the book.
  size_t plies = 0;
  for (;; ++plies) {
    ASSERT_LT(plies, 5u) << "no position with moves in and out of the book";
    ASSERT_EQ(AnswerNboard(engine, KnownGameGgf(plies)), "");
    const BitPosition p = ToBits(engine.session.board, engine.session.side);
    const std::vector<book::BookChoice> choices = book::BookChoices(b, p.own, p.opp);
    const auto inBook = std::count_if(choices.begin(), choices.end(),
                                      [](const book::BookChoice& c) { return c.inBook; });
    if (inBook >= 2 && inBook < PopCount(LegalMoves(p.own, p.opp))) break;
  }
  const EngineSession& s = engine.session;
  const BitPosition p = ToBits(s.board, s.side);
  const std::vector<book::BookChoice> choices = book::BookChoices(b, p.own, p.opp);

  const EngineMove m = RunEngineTurn(engine.session, s.side, false);
  EXPECT_TRUE(m.book);
  EXPECT_EQ(m.nodes, 0u);
  EXPECT_EQ(Offset(m.move.column, m.move.row), choices[0].square);
  EXPECT_DOUBLE_EQ(m.value, learned::ToDiscs(choices[0].value));
  ASSERT_FALSE(m.pv.empty());
  EXPECT_TRUE(m.pv[0] == m.move);
  ExpectPlayableLine(s.board, s.side, m.pv);

  std::istringstream in(AnswerNboard(engine, "hint 64"));
  std::string line;
  std::getline(in, line);
  Bits seen = 0;
  bool searchLines = false;
  for (; std::getline(in, line) && line != "status";) {
    const bool isBook = line.rfind("book ", 0) == 0;
    ASSERT_TRUE(isBook || line.rfind("search ", 0) == 0) << line;
    EXPECT_FALSE(isBook && searchLines) << "a book line after the search's: " << line;
    searchLines |= !isBook;
    // "book PV EVAL GAMES DEPTH" has the fields of "search PV EVAL 0 DEPTH".
    const SearchLine h = ReadSearchLine(isBook ? "search " + line.substr(5) : line);
    ASSERT_FALSE(h.pv.empty()) << line;
    ExpectPlayableLine(s.board, s.side, h.pv);
    const int square = Offset(h.pv[0].column, h.pv[0].row);
    EXPECT_FALSE(seen >> square & 1) << "twice: " << line;
    seen |= SquareBit(square);
    const auto c = std::find_if(choices.begin(), choices.end(),
                                [&](const book::BookChoice& x) { return x.square == square; });
    EXPECT_EQ(isBook, c != choices.end() && c->inBook) << line;
  }
  EXPECT_EQ(seen, LegalMoves(p.own, p.opp));
  EXPECT_TRUE(searchLines);

  // Randomness: the same move for a seed, and more than one move over seeds.
  Bits drawn = 0;
  for (uint64_t seed = 0; seed < 40; ++seed) {
    adapter->SetBook(BookPlay{std::make_shared<book::Book>(b), 64 * learned::kEvalScale, seed});
    const EngineMove first = RunEngineTurn(engine.session, s.side, false);
    const EngineMove again = RunEngineTurn(engine.session, s.side, false);
    EXPECT_TRUE(first.move == again.move);
    EXPECT_TRUE(first.book);
    drawn |= SquareBit(Offset(first.move.column, first.move.row));
  }
  EXPECT_GE(PopCount(drawn), 2);
}

// The log of a GTP game gets a line a move with the value in discs, the
// depth and the line.
TEST_F(EngineProtocol, GtpLogCarriesTheLine) {
  UseManualClock(0, 0.01);
  const std::string name = ::testing::TempDir() + "analysis_gtp.log";
  std::remove(name.c_str());
  {
    const std::unique_ptr<Engine> analysis = MakeAnalysis(name);
    GtpEngine engine;
    StartSession(engine.session, *analysis);
    ASSERT_EQ(AnswerGtp(engine, "time_settings 10 0 0"), "=\n\n");
    ASSERT_EQ(AnswerGtp(engine, "genmove b").substr(0, 2), "= ");
  }
  std::FILE* f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  std::remove(name.c_str());
  EXPECT_EQ(text.rfind("ply 1: ORV-ANALYSIS black ", 0), 0u) << text;
  EXPECT_NE(text.find(", depth "), std::string::npos) << text;
  EXPECT_NE(text.find(" s, pv "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << text;
}

// What every engine does with a GUI's lines: each of ORVEX's, ORVAN's and the
// analysis engine's.
struct EngineCase {
  const char* name;
  std::function<std::unique_ptr<Engine>()> make;
};

// The tests' clock moves 10 ms a reading, and NBoard's depth keeps the
// analysis engine's searches short (ORVEX and ORVAN search by their budgets).
class EveryEngine : public ::testing::TestWithParam<EngineCase> {
 protected:
  void SetUp() override {
    SeedRandom(1);
    UseManualClock(0, 0.01);
  }
  void TearDown() override { UseSystemClock(); }
};

// A move the GUI reports is always played, whatever its evaluation and
// time say; an absurd time is clamped to the longest clock, no reason to
// refuse the move.
TEST_P(EveryEngine, NboardPlaysEveryReportedMove) {
  const std::unique_ptr<Engine> ours = GetParam().make();
  NboardEngine engine;
  StartSession(engine.session, *ours);
  const EngineSession& s = engine.session;
  for (const char* move : {"f5/0/1e308", "d6/x/1e400", "c3//-2", "d3/1.5/nan", "c4/-/0.5"}) {
    const size_t plies = s.history.size();
    EXPECT_EQ(AnswerNboard(engine, std::string("move ") + move), "") << move;
    EXPECT_EQ(s.history.size(), plies + 1) << move;
  }
  EXPECT_EQ(s.usedTime[kBlack], kMaxClockSeconds + 0.5);
  EXPECT_EQ(s.usedTime[kWhite], kMaxClockSeconds);
  // A square that is none is still refused, and changes nothing.
  EXPECT_EQ(AnswerNboard(engine, "move z9/0/1"),
            "status refused move: move SQUARE[/EVAL[/TIME]]\n");
  EXPECT_EQ(s.history.size(), 5u);
}

// After a refused "set game" the engine has no game: it answers no hint, no
// go and no move for the position before it, until a game comes.
TEST_P(EveryEngine, NboardRefusedGameLeavesNoGame) {
  const std::unique_ptr<Engine> ours = GetParam().make();
  NboardEngine engine;
  StartSession(engine.session, *ours);
  ASSERT_EQ(AnswerNboard(engine, "set depth 4"), "");
  ASSERT_EQ(AnswerNboard(engine, KnownGameGgf(20)), "");
  const std::string refused = AnswerNboard(engine, "set game (;GM[Othello]BO[8 bad *];)");
  EXPECT_EQ(refused.rfind("status refused set: ", 0), 0u) << refused;
  for (const char* line : {"go", "hint 2", "move f5"})
    EXPECT_EQ(AnswerNboard(engine, line), std::string("status refused ") +
                                              (line[0] == 'g'   ? "go"
                                               : line[0] == 'h' ? "hint"
                                                                : "move") +
                                              ": no game: the last set game was refused\n")
        << line;
  EXPECT_EQ(AnswerNboard(engine, "ping 3"), "pong 3\n");
  ASSERT_EQ(AnswerNboard(engine, KnownGameGgf(21)), "");
  const std::string go = AnswerNboard(engine, "go");
  EXPECT_NE(go.find("=== "), std::string::npos) << go;
}

// Every engine's go carries its line, led by the move it plays.
TEST_P(EveryEngine, NboardGoLeadsItsLineWithTheMove) {
  const std::unique_ptr<Engine> ours = GetParam().make();
  NboardEngine engine;
  StartSession(engine.session, *ours);
  ASSERT_EQ(AnswerNboard(engine, "set depth 4"), "");
  ASSERT_EQ(AnswerNboard(engine, KnownGameGgf(24)), "");
  const std::string go = AnswerNboard(engine, "go");
  std::istringstream lines(go);
  std::string search, played;
  ASSERT_TRUE(std::getline(lines, search) && std::getline(lines, played)) << go;
  const SearchLine line = ReadSearchLine(search);
  ASSERT_FALSE(line.pv.empty()) << go;
  ExpectPlayableLine(engine.session.board, engine.session.side, line.pv);
  EXPECT_EQ(played.substr(4, 2), TranscriptSquare(line.pv[0])) << go;
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EveryEngine,
    ::testing::Values(
        EngineCase{"orvex", [] { return std::make_unique<ProgramEngine>(kOrvexProgram, ""); }},
        EngineCase{"orvan", [] { return std::make_unique<ProgramEngine>(kOrvanProgram, ""); }},
        EngineCase{"analysis", [] { return MakeAnalysis(); }}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orv::analysis_engine
