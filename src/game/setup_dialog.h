#pragma once
// The setup dialog on the text console: round, opponent, time limit, the
// program's colour, then the standard or a typed-in start position.

#include "board/board.h"
#include "game/program.h"
#include "game/settings.h"

namespace orv {

// Fills `settings`, sets up `board` and `side` (row-first when typed in) and
// creates the round's search log with its version line. "k" ends the program.
// A round or time limit that is not a number in its range is run-time error
// 106 (ORVEX: round -32768..32767; ORVAN: any 32-bit number, its low 8 bits
// count; time: plain decimal minutes, signed, from kMinTimeLimit to
// kMaxTimeLimit seconds; zero and negative limits are accepted). A name
// with a control character is asked for again.
void SetupDialog(const Program& program, GameSettings& settings, Board& board, Side& side);

}  // namespace orv
