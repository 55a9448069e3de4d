#pragma once
// What the setup dialog settles for the game: round, file names, players,
// time limit and how the game starts. Filled once, read by the rest.

#include <string>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

// The time limits whose seconds still fit the move record's time field of 8
// characters with two decimals: up to 99999.99 (about 27 hours), and down to
// -9999.99, since a zero or negative limit is accepted and handed unchanged to
// the time budget.
constexpr Seconds kMaxTimeLimit = 99999.99;
constexpr Seconds kMinTimeLimit = -9999.99;

struct GameSettings {
  int round = 0;  // as the program holds it (ORVAN: 0..255)
  std::string moveRecordName, gameRecordName, searchLogName;  // "p"+round+".txt"/".par"/".log"
  std::string opponentName, matchTitle;                       // up to 255 chars
  Seconds timeLimit = 0;
  PlayerKind playerKind[3] = {0, 0, 0};  // [1] black, [2] white
  int startChoice = 1;                   // 1 standard, 2 typed-in
};

}  // namespace orv
