#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "board/bitboard.h"
#include "board/board.h"
#include "choice/budget.h"
#include "choice/chooser.h"
#include "engine_orvex/endgame.h"
#include "engine_orvex/positions.h"
#include "eval/eval.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/framebuffer.h"
#include "platform/random.h"
#include "screen/screen_compare.h"

namespace orv {
namespace {

using test::BoardFromText;
using test::EmptyCount;

// A board with exactly n empty squares (the first 64 - n cells filled).
Board BoardWithEmpties(int n) {
  Board b;
  for (int i = 0; i < 64 - n; ++i) b.cells[i] = static_cast<Cell>(1 + i % 2);
  return b;
}

MoveMap MapOf(const Board& board, Side side) {
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(board, side, map, count);
  return map;
}

// ---- Budgets ----------------------------------------------------------------

// The shares of the time left, as the budget table gives them (6 decimals).
TEST(Budget, SharesOfTheTimeLeft) {
  struct Row {
    int n;
    double move, endgame;
  };
  const Row rows[] = {{60, 0.011111, 0},        {40, 0.015278, 0},        {30, 0.020833, 0},
                      {20, 0.033333, 0},        {17, 0.038032, 0},        {16, 0.043194, 0.172222},
                      {15, 0.043620, 0.173611}, {12, 0.060000, 0.177778}, {8, 0.094167, 0.183333},
                      {1, 0.411181, 0.193056}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    ChoiceState state;
    state.timeLimit = 70;  // R = 50: small enough that no cap applies
    ComputeBudgets(state, BoardWithEmpties(r.n), 20);
    EXPECT_NEAR(state.moveBudget / 50, r.move, 5e-7);
    EXPECT_NEAR(state.endgameBudget / 50, r.endgame, 5e-7);
  }
}

// One second at most with 57 to 60 empty squares, not at 56; negative time
// left gives negative budgets.
TEST(Budget, CapAndOverrun) {
  ChoiceState state;
  state.timeLimit = 600;
  ComputeBudgets(state, BoardWithEmpties(60), 0);
  EXPECT_EQ(state.moveBudget, 1.0);
  ComputeBudgets(state, BoardWithEmpties(57), 0);
  EXPECT_EQ(state.moveBudget, 1.0);
  ComputeBudgets(state, BoardWithEmpties(56), 0);
  EXPECT_NEAR(state.moveBudget, 600 * 0.323333333 / 28, 1e-6);  // 6.93 s, uncapped
  ComputeBudgets(state, BoardWithEmpties(30), 0);
  EXPECT_DOUBLE_EQ(state.moveBudget, 12.5);
  EXPECT_EQ(state.endgameBudget, 0);
  ComputeBudgets(state, BoardWithEmpties(12), 610);
  EXPECT_LT(state.moveBudget, 0);
  EXPECT_LT(state.endgameBudget, 0);
}

// The two red lines, with the sum of both budgets in a field of six, against
// checked images: a usual budget, the one-second floor, a budget overrun
// (negative), and one wider than its field.
TEST(Budget, ShownOnTheScreen) {
  struct Case {
    Seconds limit, used;
    int n;
    const char* image;  // its line: "cas na tah : " + the sum + " s"
  };
  const Case cases[] = {{300, 0, 12, "budget_71_33"},       // " 71.33"
                        {600, 0, 60, "budget_1_00"},        // "  1.00"
                        {600, 601, 30, "budget_overrun"},   // " -0.02"
                        {90000, 0, 20, "budget_3000_00"}};  // "3000.00"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    ChoiceState state;
    state.timeLimit = c.limit;
    ComputeBudgets(state, BoardWithEmpties(c.n), c.used);
    screen = Screen{};
    ClearScreen();
    ShowBudget(state);
    test::ExpectScreenMatches(c.image);
  }
}

// ---- The chooser with a scripted engine and move entry -----------------------

struct Script {
  int engineCalls = 0;
  int emptyCount = -1;
  double valueOnEntry = -1;
  Square answer;
  double answerValue = 0;
  int entryCalls = 0;
  Square entryStart;
  Square entryAnswer;
};
Script script;

void ScriptedEngine(const Board&, Side, const MoveMap&, int emptyCount, Square& move, double& value,
                    EngineContext& context) {
  ++script.engineCalls;
  script.emptyCount = emptyCount;
  script.valueOnEntry = value;
  move = script.answer;
  value = script.answerValue;
  context.nodes = 42;
}

void ScriptedEntry(Board& board, Side side, Square start, Square& move) {
  ++script.entryCalls;
  script.entryStart = start;
  move = script.entryAnswer;
  if (move.column < 9) {
    uint8_t legal;
    PlayMove(board, move.column, move.row, side, board, legal);
  }
}

class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script = Script{};
    state.engineTurn = ScriptedEngine;
    state.timeLimit = 600;
    state.enterMove = ScriptedEntry;
    screen = Screen{};
    ClearScreen();
  }
  ChoiceState state;
};

// Black to move from the standard start after white's reply at C5 and black's
// C4: the position reached by black C4, white C5 (black to move).
const char* kTwoMoves = "-------- -------- -------- --XXX--- --OOX--- -------- -------- --------";

// The program's one legal move: logged, played at once, nothing drawn, the
// value left as it was, no engine.
TEST_F(ChooserTest, ForcedMoveOfTheProgram) {
  Board board =
      BoardFromText("XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX OOOOOOOO OOOOOOOO XOOOOOO-");
  const Screen before = screen;
  Square move;
  double value = 7.5;
  const Seconds used = 12;
  ChooseMove(state, 16, board, kBlack, MapOf(board, kBlack), Square{1, 1}, used, move, value);
  EXPECT_EQ(move, (Square{8, 8}));
  EXPECT_EQ(value, 7.5);
  EXPECT_EQ(board.at(8, 8), kBlack);
  EXPECT_EQ(state.searchLog.captured, "Vynuceny tah : 8 8\r\n\r\n");
  EXPECT_EQ(script.engineCalls, 0);
  EXPECT_TRUE(screen.pixels == before.pixels);
}

// The human enters even a single legal move, after the prompts.
TEST_F(ChooserTest, HumanGetsThePromptsEvenWithOneMove) {
  Board board =
      BoardFromText("XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX OOOOOOOO OOOOOOOO XOOOOOO-");
  script.entryAnswer = Square{8, 8};
  Square move;
  double value = 3;
  ChooseMove(state, 0, board, kBlack, MapOf(board, kBlack), Square{2, 5}, 0, move, value);
  EXPECT_EQ(script.entryCalls, 1);
  EXPECT_EQ(script.entryStart, (Square{2, 5}));
  EXPECT_EQ(move, (Square{8, 8}));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(board.at(8, 8), kBlack);
  EXPECT_EQ(state.searchLog.captured, "");
  // The scripted entry draws nothing, so the prompts are all there is.
  Board again = BoardFromText(kTwoMoves);
  script = Script{};
  script.entryAnswer = Square{2, 6};
  screen = Screen{};
  ClearScreen();
  ChooseMove(state, 0, again, kBlack, MapOf(again, kBlack), Square{}, 0, move, value);
  test::ExpectScreenMatches("human_prompts");
}

// Take-back: (9, 9), value 0, the board as it was.
TEST_F(ChooserTest, HumanTakeBack) {
  Board board = BoardFromText(kTwoMoves);
  const Board before = board;
  script.entryAnswer = kTakeBack;
  Square move;
  double value = 5;
  ChooseMove(state, 0, board, kBlack, MapOf(board, kBlack), Square{}, 0, move, value);
  EXPECT_EQ(move, kTakeBack);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(board, before);
}

// The engine gets the number of empty squares, fresh budgets and value 0,
// and its square is played.
TEST_F(ChooserTest, EngineTurn) {
  Board board = BoardFromText(kTwoMoves);
  const MoveMap map = MapOf(board, kBlack);
  int legal = 0;
  for (uint8_t c : map.cells) legal += c;
  ASSERT_GE(legal, 2);  // Legal moves found at more than one square: no forced move.
  script.answer = Square{2, 6};
  script.answerValue = 1.25;
  Square move;
  double value = 9;
  ChooseMove(state, 16, board, kBlack, map, Square{}, 100, move, value);
  EXPECT_EQ(script.engineCalls, 1);
  EXPECT_EQ(script.emptyCount, 58);
  EXPECT_EQ(script.valueOnEntry, 0);
  EXPECT_EQ(move, (Square{2, 6}));
  EXPECT_EQ(value, 1.25);
  EXPECT_EQ(state.lastNodes, 42u);
  EXPECT_EQ(board.at(2, 6), kBlack);
  EXPECT_EQ(board.at(3, 5), kBlack);  // the disc between flipped
  ChoiceState expected;
  expected.timeLimit = 600;
  ComputeBudgets(expected, BoardFromText(kTwoMoves), 100);
  EXPECT_EQ(state.moveBudget, expected.moveBudget);
  EXPECT_EQ(state.searchLog.captured, "");  // the chooser adds no line of its own
}

// An engine square that is no move is never played: the last legal square of
// the scan is played instead.
TEST_F(ChooserTest, EngineWithoutALegalSquare) {
  for (Square answer : {kNoMove, Square{1, 1}, Square{4, 4}}) {
    Board board = BoardFromText(kTwoMoves);
    const MoveMap map = MapOf(board, kBlack);
    Square last;
    for (int c = 1; c <= 8; ++c)
      for (int r = 1; r <= 8; ++r)
        if (map.at(c, r)) last = Square{static_cast<uint8_t>(c), static_cast<uint8_t>(r)};
    script.answer = answer;
    Square move;
    double value = 0;
    ChooseMove(state, 16, board, kBlack, map, Square{}, 0, move, value);
    EXPECT_EQ(move, last);
    EXPECT_EQ(board.at(last.column, last.row), kBlack);
    EXPECT_EQ(EmptyCount(board), 57);
  }
}

// ---- The chooser with ORVEX's engine ---------------------------------------

class OrvexChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedRandom(11);
    UseManualClock(5000, 0);
    state.engineTurn = kOrvexProgram.engineTurn;
    state.timeLimit = 600;
  }
  void TearDown() override { UseSystemClock(); }
  ChoiceState state;
};

// ORVEX answers black's first move from the book: played, and the search log
// gets nothing for the turn.
TEST_F(OrvexChooserTest, BookMoveWritesNothing) {
  Board board;
  Side side;
  StandardPosition(board, side);
  uint8_t legal;
  PlayMove(board, 4, 3, kBlack, board, legal);  // D3
  Square move;
  double value = 4;
  ChooseMove(state, 16, board, kWhite, MapOf(board, kWhite), Square{4, 3}, 0, move, value);
  EXPECT_TRUE(move == (Square{3, 3}) || move == (Square{3, 5}));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(board.at(move.column, move.row), kWhite);
  EXPECT_EQ(state.searchLog.captured, "");
}

// A typed-in position with four discs where the book's C4 is not legal: the
// midgame search decides instead, and a legal move is played.
TEST_F(OrvexChooserTest, IllegalBookMoveIsNotPlayed) {
  Board board =
      BoardFromText("-------- -------- -------- -----X-- -----O-- -----O-- ------X- --------");
  const MoveMap map = MapOf(board, kBlack);
  ASSERT_EQ(map.at(3, 4), 0);
  UseManualClock(5000, 0.01);  // the midgame's one second runs out after a few iterations
  Square move;
  double value = 0;
  ChooseMove(state, 16, board, kBlack, map, Square{}, 0, move, value);
  EXPECT_EQ(map.at(move.column, move.row), 1);
  EXPECT_EQ(board.at(move.column, move.row), kBlack);
  EXPECT_EQ(board.at(3, 4), kEmpty);
  const std::string& log = state.searchLog.captured;
  EXPECT_NE(
      log.find("Vysledny tah : " + std::to_string(move.column) + " " + std::to_string(move.row)),
      std::string::npos);
  EXPECT_TRUE(log.ends_with(std::string(60, '-') + "\r\n"));
}

// The value on a "Vysledny tah : c r value ..." line of the log from `from` on.
double ResultValue(const std::string& log, size_t from) {
  const size_t at = log.find("Vysledny tah : ", from);
  size_t pos = at + 15;
  for (int field = 0; field < 2; ++field) pos = log.find(' ', pos) + 1;
  while (log[pos] == ' ') ++pos;
  return std::stod(log.substr(pos));
}

// With 9 to 16 empty squares the solver runs after the midgame search and,
// having completed, its move and value replace the midgame's even when lower.
// The midgame search is cut short by its budget (the clock advancing at each
// reading) so that it ends on an evaluation above the solver's exact loss.
TEST_F(OrvexChooserTest, CompleteSolverReplacesTheMidgameMove) {
  std::mt19937_64 rng(31);
  for (int attempt = 0; attempt < 50; ++attempt) {
    Board board;
    Side side;
    test::RandomPosition(rng, 10, board, side);
    const BitPosition p = ToBits(board, side);
    if (PopCount(LegalMoves(p.own, p.opp)) < 2) continue;
    ChoiceState fresh;
    fresh.engineTurn = kOrvexProgram.engineTurn;
    fresh.timeLimit = 60;  // budgets of 4.4 s and 10.8 s: 440 and 1083 readings
    UseManualClock(5000, 0.01);
    SeedRandom(11);
    Square move;
    double value = 0;
    ChooseMove(fresh, 16, board, side, MapOf(board, side), Square{}, 0, move, value);
    const std::string& log = fresh.searchLog.captured;
    const size_t solver = log.find("Zavolana procedura koncovka s hloubkou 10 a casem ");
    ASSERT_NE(solver, std::string::npos);
    ASSERT_LT(log.find("Vysledny tah : "), solver);  // the midgame search ran first
    const double midgameValue = ResultValue(log, 0);
    const double solverValue = ResultValue(log, solver);
    if (!(midgameValue > solverValue)) continue;

    const std::string solverLine =
        "Vysledny tah : " + std::to_string(move.column) + " " + std::to_string(move.row) + " ";
    EXPECT_EQ(log.compare(log.find("Vysledny tah : ", solver), solverLine.size(), solverLine), 0);
    EXPECT_EQ(value, solverValue);
    EXPECT_NEAR(value - std::round(value), value < 0 ? -0.000010 : 0.000010, 1e-9);
    EXPECT_TRUE(log.ends_with(std::string(60, '-') + "\r\n"));
    return;
  }
  FAIL() << "no position where the midgame's value is above the solver's";
}

// Eight empty squares and no time left: no midgame search, the solver gets
// both (negative) budgets and gives up at once; the last legal square of the
// scan is played rather than a pass.
TEST_F(OrvexChooserTest, NoTimeAtEightEmptySquares) {
  std::mt19937_64 rng(8);
  Board board;
  Side side;
  MoveMap map;
  int legal = 0;
  do {
    test::RandomPosition(rng, 8, board, side);
    map = MapOf(board, side);
    legal = 0;
    for (uint8_t c : map.cells) legal += c;
  } while (legal < 2);
  Square last;
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r)
      if (map.at(c, r)) last = Square{static_cast<uint8_t>(c), static_cast<uint8_t>(r)};
  state.timeLimit = 600;
  const Seconds used = 620;  // R = -20
  Square move;
  double value = 0;
  ChooseMove(state, 16, board, side, map, Square{}, used, move, value);
  // moveBudget -20 * 0.376667 / 4 and endgameBudget -20 * 0.183333, added up.
  EXPECT_NEAR(state.endgameBudget, -20 * (0.3766667 / 4 + 0.1833333), 1e-5);
  const std::string status = "8.uroven 0 0 -10000.000      1       0.00 0";
  EXPECT_EQ(state.searchLog.captured,
            "Zavolana procedura koncovka s hloubkou 8 a casem  -5.55\r\n" + status +
                "\r\nVysledny tah : 0 0   0.000008\r\n\r\n" + std::string(60, '-') + "\r\n");
  EXPECT_EQ(move, last);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(board.at(last.column, last.row), side);
}

}  // namespace
}  // namespace orv
