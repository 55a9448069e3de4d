#pragma once
// The analysis engine as an engine turn for the protocols and matches: its
// time plan from the clock, the one engine object the turns share, and the
// hints (several moves with their values).

#include <vector>

#include "analysis_engine/analysis_engine.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "learned/learned_eval.h"
#include "platform/clock.h"

namespace orv::analysis_engine {

// The time of one move from the side's time left and the empty squares:
// a share of the time left spread over the moves to come before the ending,
// more in the middle of the game; the ending goes to the exact solver as soon
// as its longest expected solve fits into the move's hard limit.
struct MovePlan {
  Seconds softSeconds = 0;  // no new iteration after this
  Seconds hardSeconds = 0;  // the search stops here
  int handoverEmpties = kNoHandover;
};
MovePlan PlanMove(Seconds timeLeft, int empties);

// The longest the exact solver is expected to take from `empties` empty
// squares on this machine class (measured on game positions, with margin).
Seconds ExpectedSolveSeconds(int empties);

// The engine the turns share, set up once by the tool with the evaluation.
AnalysisEngine& SharedAnalysisEngine();
void SetUpSharedAnalysisEngine(const learned::LearnedEval& eval);

// One move of the shared engine for `side` with `timeLeft` on its clock,
// searched with ProbCut.
SearchResult ThinkMove(const Board& board, Side side, Seconds timeLeft, bool allMoves);

// The engine turn (EngineTurn): the move, and its value in discs for the
// side to move, tagged with the depth reached.
void AnalysisEngineTurn(const Board& board, Side side, const MoveMap& moveMap, int emptyCount,
                        Square& move, double& value, EngineContext& context);

inline double ValueInDiscs(int value) { return learned::ToDiscs(value); }

}  // namespace orv::analysis_engine
