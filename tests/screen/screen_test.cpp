// The playing screen and the human's move entry, driven with scripted keys
// and a manual clock, checked on the framebuffer.

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/framebuffer.h"
#include "platform/runtime_error.h"
#include "platform/window.h"
#include "screen/board_display.h"
#include "screen/move_entry.h"
#include "screen/screen_state.h"
#include "screen_compare.h"

namespace orv {
namespace {

using test::CountColour;
using test::ExpectScreenMatches;
using test::PixelAt;

struct EndRequested {};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screenState = ScreenState{};
    screenState.programName = "ORVEX";
    screenState.opponentName = "Novak";
    screenState.playerKind[1] = 0;
    screenState.playerKind[2] = 16;
    screenState.history = &history;
    screenState.usedTime = usedTime;
    screenState.turnStart = &turnStart;
    screenState.moveValue = &moveValue;
    screenState.bestLine = &bestLine;
    SetEndProgramHook([] { throw EndRequested{}; });
    UseManualClock(1000, 0.01);
    RecordedTones().clear();
    StandardPosition(board, side);
    GenerateMoveMap(board, side, moveMap, moveCount);
    CountDiscs(board, discs);
  }
  void TearDown() override {
    UseSystemClock();
    UseRealKeys();
    screenState = ScreenState{};
    SetEndProgramHook(nullptr);
  }

  void Draw(PlayerKind kindToMove, Square lastMove = {4, 4}) {
    DrawScreen(board, moveMap, discs, side, lastMove, usedTime[1], usedTime[2], kindToMove);
  }
  // Runs the entry on the drawn start position with `keys`; false when the
  // script ran out before the entry returned.
  bool Enter(std::vector<int> keys, Square start = {4, 4}) {
    UseScriptedKeys(std::move(keys));
    try {
      EnterMove(board, side, start, move);
    } catch (const ScriptEnded&) {
      return false;
    }
    return true;
  }

  Board board;
  Side side = 0;
  MoveMap moveMap;
  uint8_t moveCount = 0;
  StabilityFeatures discs;
  BoardHistory history;
  Seconds usedTime[3] = {0, 0, 0};
  Seconds turnStart = 0;
  double moveValue = 0;
  std::string bestLine;
  Square move;
};

int CentreX(int column) { return 42 * column + 21; }
int CentreY(int row) { return 42 * row + 21; }

TEST_F(ScreenTest, StartPositionOnTheHumansTurn) {
  usedTime[2] = 7;
  Draw(0);
  ExpectScreenMatches("start_human_to_move");
  // Discs: black D5 and E4, white D4 and E5; yellow marks on C4, D3, E6, F5 only.
  EXPECT_EQ(PixelAt(CentreX(4), CentreY(5)), 0);
  EXPECT_EQ(PixelAt(CentreX(5), CentreY(4)), 0);
  EXPECT_EQ(PixelAt(CentreX(4), CentreY(4)), 15);
  EXPECT_EQ(PixelAt(CentreX(5), CentreY(5)), 15);
  for (Square s : {Square{3, 4}, Square{4, 3}, Square{5, 6}, Square{6, 5}}) {
    EXPECT_EQ(PixelAt(CentreX(s.column), CentreY(s.row)), 14) << int(s.column) << int(s.row);
  }
  const int markPixels =
      CountColour(CentreX(3) - 3, CentreY(4) - 3, CentreX(3) + 3, CentreY(4) + 3, 14);
  EXPECT_GT(markPixels, 0);
  EXPECT_EQ(CountColour(42, 42, 378, 378, 14), 4 * markPixels);
  // Grid lines white, squares green.
  EXPECT_EQ(PixelAt(42, 60), 15);
  EXPECT_EQ(PixelAt(378, 60), 15);
  EXPECT_EQ(PixelAt(60, 50), 2);
}

TEST_F(ScreenTest, NoMarksOnTheProgramsTurnAndPanelTexts) {
  Draw(16, {0, 0});
  EXPECT_EQ(CountColour(42, 42, 378, 378, 14), 0);
  ExpectScreenMatches("start_program_to_move_after_pass");
}

TEST(SquareTextTest, LettersDigitsAndPass) {
  EXPECT_EQ(SquareText({4, 4}), "D4");
  EXPECT_EQ(SquareText({1, 1}), "A1");
  EXPECT_EQ(SquareText({8, 3}), "H3");
  EXPECT_EQ(SquareText({0, 0}), "pass");
}

TEST_F(ScreenTest, ArrowsAndEnterPlayTheSquareAndPushTheBoard) {
  Draw(0);
  const Board before = board;
  ASSERT_TRUE(Enter({0, 75, 13}));
  EXPECT_EQ(move, (Square{3, 4}));
  EXPECT_EQ(board.at(3, 4), kBlack);
  EXPECT_EQ(board.at(4, 4), kBlack);  // flipped
  EXPECT_EQ(history.top, 1);
  EXPECT_EQ(history.boards[1], before);
  EXPECT_TRUE(RecordedTones().empty());
  // The cursor left D4 (white frame again) and stands blue on C4.
  EXPECT_EQ(PixelAt(CentreX(4), 168), 15);
  EXPECT_EQ(PixelAt(CentreX(3), 168), 1);
  EXPECT_EQ(PixelAt(CentreX(3), 210), 1);
}

TEST_F(ScreenTest, EdgesBeepAndAPassStartsOnA1) {
  Draw(0);
  // From A1: up and left are refused; three steps down, two right reach C4.
  ASSERT_TRUE(Enter({0, 72, 0, 75, 0, 80, 0, 80, 0, 80, 0, 77, 0, 77, 0, 99, 13}, {0, 0}));
  EXPECT_EQ(move, (Square{3, 4}));
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 440}));
}

TEST_F(ScreenTest, CursorNeverLeavesTheBoard) {
  Draw(0);
  std::vector<int> keys;
  for (int i = 0; i < 9; ++i) keys.insert(keys.end(), {0, 77, 0, 80});
  keys.push_back('x');  // ignored
  ASSERT_FALSE(Enter(keys, {7, 7}));
  EXPECT_EQ(RecordedTones().size(), 16u);  // one step each way, then 8 beeps each
  EXPECT_EQ(PixelAt(CentreX(8), 378), 1);  // the cursor frame on H8
}

TEST_F(ScreenTest, EnterOnAnIllegalSquareBeepsAndWaits) {
  Draw(0);
  const Board before = board;
  // D4 is occupied, D5 too, C3 encloses nothing; then C4.
  ASSERT_TRUE(Enter({13, 0, 80, 13, 0, 72, 0, 72, 0, 75, 13, 0, 80, 13}));
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 440, 440}));
  EXPECT_EQ(move, (Square{3, 4}));
  Board expected = before;
  uint8_t legal = 0;
  PlayMove(before, 3, 4, kBlack, expected, legal);
  EXPECT_EQ(board, expected);
}

TEST_F(ScreenTest, BackspaceIsIgnoredOnTheFirstEntry) {
  Draw(0);
  ASSERT_TRUE(Enter({8, 0, 75, 13}));
  EXPECT_EQ(move, (Square{3, 4}));
  EXPECT_TRUE(RecordedTones().empty());
  EXPECT_EQ(CountColour(0, 420, 639, 436, 14), 0);
}

TEST_F(ScreenTest, BackspaceAsksAndReturnsTheTakeBackRequest) {
  history.top = 1;
  Draw(0);
  const Board before = board;
  // Wrong answers and capitals are refused; "n" keeps waiting; then "a".
  ASSERT_TRUE(Enter({8, 'x', 'A', 'n', 8, 'a'}));
  EXPECT_EQ(move, kTakeBack);
  EXPECT_EQ(board, before);
  EXPECT_EQ(history.top, 2);
  EXPECT_EQ(history.boards[2], before);
  EXPECT_EQ(RecordedTones().size(), 4u);  // one 200 ms beep before each answer read
  // The white "n" of the first answer stands four places after the question.
  EXPECT_GT(CountColour(1 + 34 * 16, 420, 1 + 35 * 16 - 1, 435, 15), 0);
  EXPECT_GT(CountColour(1, 420, 1 + 31 * 16 - 1, 435, 14), 0);
}

TEST_F(ScreenTest, EscapeAnsweredNoTurnsTheLastLetterWhite) {
  Draw(0);
  ASSERT_FALSE(Enter({27, 'n'}));
  const int nX = 1 + 27 * 16;
  EXPECT_GT(CountColour(nX, 420, nX + 15, 435, 15), 0);
  EXPECT_EQ(CountColour(nX, 420, nX + 15, 435, 14), 0);
  EXPECT_GT(CountColour(1, 420, nX - 1, 435, 14), 0);
  ExpectScreenMatches("escape_answered_no");
}

TEST_F(ScreenTest, EscapeAnsweredYesEndsTheProgram) {
  Draw(0);
  UseScriptedKeys({27, 'q', 'a'});
  EXPECT_THROW(EnterMove(board, side, {4, 4}, move), EndRequested);
  EXPECT_EQ(RecordedTones().size(), 2u);
}

// ORVEX: value, principal variation and the running clock of black's panel line.
TEST_F(ScreenTest, RunningClockValueAndBestLine) {
  screenState.runningClock = true;
  usedTime[1] = 100;
  moveValue = -12.5;
  bestLine = "C4E3F6--";
  UseManualClock(1000, 0.3);
  turnStart = 999.4;
  Draw(0);
  ASSERT_TRUE(Enter({'o', 'h', 0, 75, 13}));
  EXPECT_EQ(move, (Square{3, 4}));
  ExpectScreenMatches("entry_running_clock");
}

// ORVAN: the same keys leave the panel's time line as DrawScreen drew it.
TEST_F(ScreenTest, NoRunningClockWithoutIt) {
  usedTime[1] = 100;
  moveValue = -12.5;
  UseManualClock(1000, 0.3);
  Draw(0);
  std::vector<uint8_t> panel(screen.pixels.begin() + 105 * kScreenWidth,
                             screen.pixels.begin() + 127 * kScreenWidth);
  ASSERT_TRUE(Enter({'o', 'h', 0, 75, 13}));
  EXPECT_TRUE(std::equal(panel.begin(), panel.end(), screen.pixels.begin() + 105 * kScreenWidth));
  EXPECT_GT(CountColour(420, 336, 420 + 80, 343, 15), 0);  // "o" drew the value
  EXPECT_EQ(CountColour(420, 346, 639, 353, 15), 0);       // "h": empty line
}

TEST_F(ScreenTest, BeepByClockAndByDelay) {
  screenState.beepByClock = true;
  UseManualClock(0, 0.01);
  Beep(200);
  const Seconds afterClockBeep = ReadClock();
  EXPECT_GT(afterClockBeep, 0.2);
  EXPECT_LT(afterClockBeep, 0.25);

  screenState.beepByClock = false;
  UseManualClock(10, 0);
  Beep(200, 660);
  EXPECT_DOUBLE_EQ(ReadClock(), 10.2);
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 660}));
}

}  // namespace
}  // namespace orv
