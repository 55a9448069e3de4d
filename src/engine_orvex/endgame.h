#pragma once
// ORVEX's endgame solver: an exact alpha-beta search to the end of the game,
// run by the move chooser with 16 or fewer empty squares. A null-window pass
// around 100 asks whether the side wins; one more pass finds the exact value.

#include <cstdint>

#include "board/bitboard.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "platform/clock.h"

namespace orv {

// What one SolveEndgame call shares with its nodes.
struct EndgameDriver {
  uint64_t nodes = 0;      // EndgameSearch calls since the driver started, aborted ones included
  Seconds startTime = 0;   // ReadClock at the driver's start
};

// Values within this distance are equal; a window's lower end is lowered by
// kEndgameWindowSlack on entry so that a line exactly at it is searched exactly.
constexpr double kEndgameTolerance = 0.00001;
constexpr double kEndgameWindowSlack = 0.0001;

// One node of the solver on bitboards: `own` are the discs of the side to move,
// `opp` the opponent's; `depth` moves still to be made. `best` in: a square to
// try first when both coordinates are > 0; out: the best square. `bestValue`
// is the fail-soft value for the side to move. `complete` is set to 0 when a
// node with depth >= 8 finds more than `limit` seconds gone since the driver's
// start; the node then returns at once and its callers up the recursion too.
// A node that gives up at its own time check leaves `bestValue` and `best` as
// they were; one that gives up later leaves the best it had completed.
void EndgameSearch(EndgameDriver& driver, Bits own, Bits opp, int depth, double alpha,
                   double beta, Square& best, double& bestValue, uint8_t& complete,
                   Seconds limit);

// The search nodes come in a build for the baseline instruction set and one
// for processors with AVX2 and BMI2, picked at start; tests select the
// baseline one to check it on any machine (false: back to the pick).
void UseBaselineEndgameNodes(bool baseline);

// The solver for `side` to move on `board` within context.endgameBudget.
// `square` in: the first move to try (the midgame's move, or (0, 0)); out: the
// solver's move, or (0, 0) without a result. `value` is tagged with the number
// of empty squares; `complete` is 1 when the last pass ran to the end. Writes
// its header, status and result lines into context.searchLog and sets
// context.nodes. `moveMap` is not used.
void SolveEndgame(const Board& board, Side side, const MoveMap& moveMap, Square& square,
                  double& value, uint8_t& complete, EngineContext& context);

}  // namespace orv
