#pragma once
// What differs between ORVEX and ORVAN: one constant record per program,
// defined beside each program's main() and handed to the game loop at start;
// the move chooser gets only its engine.

#include <cstdint>
#include <string>

#include "board/board.h"
#include "engine/engine_contract.h"

namespace orv {

struct Program {
  const char* name;           // "ORVEX" / "ORVAN"
  const char* versionDate;    // "19.1.2001" / "15.9.2000"
  PlayerKind kind;            // the program's side: 16 / 13
  EngineTurn engineTurn;      // the only engine the program links
  bool refusesExistingRound;  // ask again when the round's files exist
  bool eightBitRound;         // round number held in 8 bits (300 -> 44)
  bool runningClock;          // the human's clock runs while a move is entered
  bool beepByClock;           // Beep timed by reading the clock (else a delay)
  int programPassBeepHz;      // tone when the program has to pass: 440 / 660
};

}  // namespace orv
