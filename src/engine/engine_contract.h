#pragma once
// The contract between the move chooser and the engines: what an engine gets
// for one turn, the form of its final value, and the special values every
// search shares.

#include <cmath>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "platform/clock.h"
#include "platform/search_log.h"

namespace orv {

// A search's best value before any move was scored, below every real value.
constexpr double kNoValue = -10000;
// A value above this is a result; kNoValue (and only it) is not.
constexpr double kResultFloor = -9999;
// The open end of a search window.
constexpr double kOpenBound = 10000;
// Values within this distance count as equal.
constexpr double kValueTolerance = 0.00001;
// A window's lower end is lowered by this on entry, so that a line exactly at
// it is searched exactly; also the step of the value's rounding.
constexpr double kWindowStep = 0.0001;

// What an engine gets from the move chooser for one turn: the budgets, the
// search log, the principal variation, and two figures for the analysis tool.
struct EngineContext {
  SearchLog& searchLog;
  Seconds& moveBudget;     // set by ComputeBudgets before the engine runs
  Seconds& endgameBudget;  // ditto; ORVEX's turn may add moveBudget to it
  std::string& bestLine;   // principal variation of ORVEX's last midgame result
  int depthCap = 15;       // the analysis tool may cap the iterations lower
  uint64_t nodes = 0;      // node count of the engine's last search (tool, bench)
};

// The program's engine for one turn with at least two legal moves: sets `move`
// and `value` (value is 0 on entry). `moveMap` holds the legal squares (ORVEX
// checks a book move against it); `emptyCount` is the number of empty cells.
using EngineTurn = void (*)(const Board& board, Side side, const MoveMap& moveMap, int emptyCount,
                            Square& move, double& value, EngineContext& context);

// An engine's final value: rounded to a multiple of 0.0001 (halves away from
// zero), then carrying the depth reached in the fifth and sixth decimals.
inline double TagWithDepth(double value, int depth) {
  double v = std::round(value * 10000.0) / 10000.0;
  return v >= 0 ? v + depth / 1000000.0 : v - depth / 1000000.0;
}

// The depth a final value carries (the inverse of TagWithDepth's tag).
inline int TaggedDepth(double value) {
  return static_cast<int>(std::llround(std::fabs(value) * 1000000.0) % 100);
}

}  // namespace orv
