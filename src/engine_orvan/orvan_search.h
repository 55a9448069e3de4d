#pragma once
// ORVAN's engine: one iterative-deepening negamax with a one-sided bound over
// bitboards, its leaves weighed from the stability analysis. Used for every
// move of the game, opening to end.

#include <cstdint>

#include "board/bitboard.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "platform/clock.h"

namespace orv {

// The deepening never goes beyond this level.
constexpr int kOrvanMaxLevel = 15;

// The leaf score of a position for `side` (the side that has just moved):
// weighted level differences; a side without discs is worth minus the other's
// discs, a wiped-out opponent is worth the own discs.
double OrvanLeafValue(const StabilityFeatures& features, Side side);

// What one OrvanSearch call shares with its nodes.
struct OrvanDriver {
  Seconds startTime = 0;   // ReadClock at the start of the search
  Seconds moveBudget = 0;  // the chooser's budget for this move
  uint64_t nodes = 0;      // OrvanNegamax calls so far
};

// One node: `own` are the discs of `side` (to move), `opp` the opponent's.
// `best` in: a square to try first when both coordinates are > 0; out: the
// best square. `complete` is 0 when the node gave up for lack of time, and
// then `bestValue` means nothing. Nodes with depth > 2 read the clock.
void OrvanNegamax(OrvanDriver& driver, Bits own, Bits opp, Side side, int depth, double bound,
                  Square& best, double& bestValue, uint8_t& complete);

// Deepens OrvanNegamax from level 1 to min(15, context.depthCap), stopping after
// an abandoned level or a value of 100 or more in magnitude. `move` and `value`
// (tagged with the number of levels started) are the result; context.nodes
// gets the number of OrvanNegamax calls.
void OrvanSearch(const Board& board, Side side, Square& move, double& value,
                 EngineContext& context);

// ORVAN's engine turn for the move chooser: nothing but OrvanSearch.
void OrvanEngineTurn(const Board& board, Side side, const MoveMap& moveMap, int emptyCount,
                     Square& move, double& value, EngineContext& context);

}  // namespace orv
