#pragma once
// What an engine gets from the move chooser for one turn: the budgets, the
// search log, the principal variation, and two figures for the analysis tool.

#include <cmath>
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

// An engine's final value: rounded to a multiple of 0.0001 (halves away from
// zero), then carrying the depth reached in the fifth and sixth decimals.
inline double TagWithDepth(double value, int depth) {
  double v = std::round(value * 10000.0) / 10000.0;
  return v >= 0 ? v + depth / 1000000.0 : v - depth / 1000000.0;
}

}  // namespace orv
