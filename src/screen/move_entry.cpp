/*
 * Runs the human's turn at the keyboard and holds the tone, key-wait and clock-drawing helpers it
 * uses. EnterMove saves the position, then loops: it frames the cursor square, waits for a key and
 * acts on it, until a legal move or a confirmed take-back ends the turn. History, times and values
 * come through the pointers in screenState, and a null one is tolerated. Drawing is shown only by
 * PresentScreen, which the wait functions call before they read a key.
 */
#include "screen/move_entry.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "platform/framebuffer.h"
#include "platform/key_codes.h"
#include "platform/layout.h"
#include "platform/palette.h"
#include "platform/runtime_error.h"
#include "platform/window.h"
#include "screen/board_display.h"
#include "screen/screen_state.h"

namespace orv {
namespace {

// ORVEX's wait: polls the clock and the keyboard, redrawing the running clock
// at most twice a second, until a key is waiting.
int WaitKeyWithClock(Side side, Seconds& lastShown) {
  PresentScreen();
  for (;;) {
    const Seconds now = ReadClock();
    // lastShown belongs to the caller, so the half-second pace carries on across key presses
    // instead of restarting with each one.
    if (now - lastShown > 0.5) {
      lastShown = now;
      DrawRunningClock(side, now);
      PresentScreen();
    }
    if (KeyWaiting()) return ReadKey();
  }
}

// Moves the cursor one step along one coordinate, or beeps at the edge.
void StepCursor(Square& cursor, uint8_t Square::*coordinate, int limit, int delta) {
  if (cursor.*coordinate == limit) {
    Beep(100);
    return;
  }
  // Turns the old square's outline back to the grid colour; EnterMove draws the blue one at the
  // new square on its next pass.
  DrawFrame(cursor.column, cursor.row, 15);
  cursor.*coordinate = static_cast<uint8_t>(cursor.*coordinate + delta);
}

}  // namespace

int WaitKey() {
  PresentScreen();
  return ReadKey();
}

// Beeps and reads keys until the answer is "a" or "n".
int AskYesNo() {
  for (;;) {
    Beep(200);
    const int key = WaitKey();
    if (key == 'a' || key == 'n') return key;
  }
}

void Beep(int milliseconds, int hz) {
  ToneOn(hz);
  if (screenState.beepByClock) {
    const Seconds start = ReadClock();
    while (ReadClock() - start <= milliseconds / 1000.0) {
    }
  } else {
    DelayMilliseconds(milliseconds);
  }
  ToneOff();
}

void DrawRunningClock(Side side, Seconds now) {
  const Seconds used = screenState.usedTime ? screenState.usedTime[side] : 0;
  // Without a turn start the turn counts as zero seconds, leaving just the used time.
  const Seconds turnStart = screenState.turnStart ? *screenState.turnStart : now;
  // With 61.2 s used and 3.4 s into the turn, t is 64.6 and the panel shows 65.
  const Seconds t = used + (now - turnStart);
  const std::string text = "Cas " + FormatInt(std::llround(t), 5) + ".  " + " s";
  const int y = side == kBlack ? static_cast<int>(2.5 * u) : 5 * u;
  const int yEnd = side == kBlack ? 3 * u : static_cast<int>(5.5 * u);
  SetFillStyle(FillStyle::Empty);
  FillBar(static_cast<int>(11.2 * u), y, kScreenWidth - 1, yEnd);
  Text(10 * u, y, kColourRed, 2, text);
  SetTextSize(1);
}

void EnterMove(Board& board, Side side, Square startSquare, Square& move) {
  BoardHistory* history = screenState.history;
  // With 75 slots the last push goes from top 73 to 74; at 74 the position is not saved and top
  // stays.
  if (history && history->top + 1 < static_cast<int>(history->boards.size())) {
    ++history->top;
    history->boards[history->top] = board;
  }
  // Taken after the push, so on the first turn it is 1 and Backspace does nothing: a take-back
  // needs an earlier saved position.
  const int historyTop = history ? history->top : 0;

  Square cursor = startSquare.column == 0 ? Square{1, 1} : startSquare;
  Seconds lastShown = screenState.runningClock ? ReadClock() : 0;

  for (;;) {
    DrawFrame(cursor.column, cursor.row, 1);
    const int key = screenState.runningClock ? WaitKeyWithClock(side, lastShown) : WaitKey();

    if (key == kKeyEscape) {
      Text(1, 10 * u, kColourYellow, 2, "Chcete opravdu skoncit ? a/n");
      if (AskYesNo() == 'a') EndProgram();
      Text(1, 10 * u, kColourWhite, 2, std::string(27, ' ') + "n");
    } else if (key == kKeyBackspace) {
      if (historyTop > 1) {
        Text(1, 10 * u, kColourYellow, 2, "Chcete opravdu vratit tah ? a/n");
        if (AskYesNo() == 'a') {
          move = kTakeBack;
          return;
        }
        Text(1, 10 * u, kColourWhite, 2, std::string(34, ' ') + "n");
      }
    } else if (key == kKeyExtended) {
      // An extended key arrives as two reads, the prefix and then the code that tells which arrow
      // it was.
      switch (ReadKey()) {
        case kKeyRight: StepCursor(cursor, &Square::column, 8, +1); break;
        case kKeyDown: StepCursor(cursor, &Square::row, 8, +1); break;
        case kKeyUp: StepCursor(cursor, &Square::row, 1, -1); break;
        case kKeyLeft: StepCursor(cursor, &Square::column, 1, -1); break;
        default: break;
      }
    } else if (key == kKeyEnter) {
      // The move is tried on a scratch board, so an illegal square leaves the caller's board as it
      // was and the loop goes on after a beep.
      Board scratch;
      uint8_t legal = 0;
      PlayMove(board, cursor.column, cursor.row, side, scratch, legal);
      if (legal) {
        board = scratch;
        move = cursor;
        return;
      }
      Beep(100);
    } else if (key == 'o') {
      const double value = screenState.moveValue ? *screenState.moveValue : 0;
      Text(10 * u, 8 * u, kColourWhite, 1, FormatReal(value, 10, 6));
    } else if (key == 'h') {
      Text(10 * u, static_cast<int>(8.25 * u), 15, 1,
           screenState.bestLine ? *screenState.bestLine : std::string());
    }
  }
}

}  // namespace orv
