#pragma once
// What the playing screen and the human's move entry read from the game: the
// names for the side panel, and the game loop's history, times and values.
// The game loop fills it once at start; tests set it up directly.

#include <array>
#include <string>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

// Saved boards, slots 1..74; `top` is the last slot filled (0: none).
struct BoardHistory {
  std::array<Board, 75> boards{};
  int top = 0;
};

struct ScreenState {
  // Side panel: the program's own name on its side, the opponent's on the other.
  const char* programName = "";
  std::string opponentName;
  PlayerKind playerKind[3] = {0, 0, 0};  // [1] black, [2] white

  // Owned by the game loop; the move entry pushes into the history and reads
  // the rest. Null pointers read as zero / empty.
  BoardHistory* history = nullptr;
  const Seconds* usedTime = nullptr;  // [1] black, [2] white
  const Seconds* turnStart = nullptr;
  const double* moveValue = nullptr;
  const std::string* bestLine = nullptr;

  bool runningClock = false;  // the human's clock runs while a move is entered
  bool beepByClock = true;    // Beep times its tone on the clock, else by a delay
};
extern ScreenState screenState;

}  // namespace orv
