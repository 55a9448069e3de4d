#pragma once
// The move chooser's program-wide state: the program's engine and time, the
// budgets of the current engine move, the principal variation and the search
// log. Set up once at program start; the budgets are overwritten each engine
// turn and keep their values in between.

#include <cstdint>
#include <string>

#include "board/board.h"
#include "engine/engine_contract.h"
#include "platform/clock.h"
#include "platform/search_log.h"

namespace orv {

struct ChoiceState {
  EngineTurn engineTurn = nullptr;  // engine of the program's side
  Seconds timeLimit = 0;            // the program's time for the game
  Seconds moveBudget = 0, endgameBudget = 0;
  std::string bestLine;
  SearchLog searchLog;  // fileName = the round's ".log"
  // The human's move entry (screen layer): plays the move into board or returns (9, 9).
  void (*enterMove)(Board& board, Side side, Square startSquare, Square& move) = nullptr;
  uint64_t lastNodes = 0;  // node count of the last engine turn (tool)
};

}  // namespace orv
