#pragma once
// The analysis engine's time plan: from the caller's limits (the side's time
// left, the moves to go when known, or a fixed time or depth a move) the
// time of one move, its soft and hard limits, and the empty squares from
// which the exact solver takes over.

#include "analysis_engine/analysis_engine.h"
#include "engine/engine_interface.h"
#include "platform/clock.h"

namespace orv::analysis_engine {

struct MovePlan {
  Seconds softSeconds = 0;  // no new iteration after this (0: no limit)
  Seconds hardSeconds = 0;  // the search stops here (0: never)
  int handoverEmpties = kNoHandover;
  int maxDepth = kFullDepth;
};

// One move from the side's time left and the empty squares: a share of the
// time left spread over the moves to come before the ending (or over
// `movesToGo` when the clock says how many), more in the middle of the game;
// the ending goes to the exact solver as soon as its longest expected solve
// fits into the move's hard limit.
MovePlan PlanMove(Seconds timeLeft, int empties, int movesToGo = 0);

// A fixed time a move: iterations start until half of it has passed, and
// none runs past it; the solver takes over as in PlanMove.
MovePlan PlanFixedTime(Seconds seconds);

// The plan for a turn of `side` within `limits`: a fixed time when given,
// else the clock's share; a fixed depth caps the iterations (the clock still
// bounds them).
MovePlan PlanTurn(const TurnLimits& limits, Side side, int empties);

// The longest the exact solver is expected to take from `empties` empty
// squares on this machine class (measured on game positions, with margin).
Seconds ExpectedSolveSeconds(int empties);

}  // namespace orv::analysis_engine
