#pragma once
// What the setup dialog settles for the game: round, file names, players,
// time limit and how the game starts. Filled once, read by the rest.

#include <string>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

struct GameSettings {
  int round = 0;  // as the program holds it (ORVAN: 0..255)
  std::string moveRecordName, gameRecordName, searchLogName;  // "p"+round+".txt"/".par"/".log"
  std::string opponentName, matchTitle;                       // up to 255 chars
  Seconds timeLimit = 0;
  PlayerKind playerKind[3] = {0, 0, 0};  // [1] black, [2] white
  int startChoice = 1;                   // 1 standard, 2 typed-in
};

}  // namespace orv
