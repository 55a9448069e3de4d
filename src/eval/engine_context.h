#pragma once
// What an engine gets from the move chooser for one turn: the budgets, the
// search log, the principal variation, and two figures for the analysis tool.

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/search_log.h"

namespace orv {

struct EngineContext {
  SearchLog& searchLog;
  Seconds& moveBudget;     // set by ComputeBudgets before the engine runs
  Seconds& endgameBudget;  // ditto; ORVEX's turn may add moveBudget to it
  std::string& bestLine;   // principal variation of ORVEX's last midgame result
  int depthCap = 15;       // the analysis tool may cap the iterations lower
  uint64_t nodes = 0;      // node count of the engine's last search (tool, bench)
};

}  // namespace orv
