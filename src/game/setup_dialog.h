#pragma once
// The setup dialog on the text console: round, opponent, time limit, the
// program's colour, then the standard or a typed-in start position.

#include "board/board.h"
#include "game/program.h"
#include "game/settings.h"

namespace orv {

// Fills `settings`, sets up `board` and `side` (row-first when typed in) and
// creates the round's search log with its version line. "k" ends the program.
// A round or time limit that is not a number is run-time error 106.
void SetupDialog(const Program& program, GameSettings& settings, Board& board, Side& side);

}  // namespace orv
