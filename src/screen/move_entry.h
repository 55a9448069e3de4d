#pragma once
// The human's move entry: a blue cursor moved with the arrow keys, Enter plays
// the square under it; Backspace asks to take moves back, Escape to end the
// program; "o" shows the last move's value, "h" the principal variation.

#include <string>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

// Pushes `board` into the history, then waits for keys. Returns with the move
// played on `board` and `move` set to it, or with `move` = (9, 9) (take-back
// requested) and `board` unchanged. The cursor starts on startSquare, or on A1
// when its column is 0.
void EnterMove(Board& board, Side side, Square startSquare, Square& move);

// A tone of `hz` (440 unless told) for `milliseconds`: timed on the clock or
// by a delay, as screenState.beepByClock says. Returns once the tone stopped.
void Beep(int milliseconds, int hz = 440);

// Shows the screen, then waits for one key.
int WaitKey();
// Beeps for 200 ms and reads keys again and again until the answer is "a" or "n".
int AskYesNo();

// Draws the running clock of `side` over its "Cas" line of the panel: the
// used time plus the turn so far, in whole seconds.
void DrawRunningClock(Side side, Seconds now);

}  // namespace orv
