#pragma once
// ORVEX's endgame solver: an exact alpha-beta search to the end of the game,
// run by the move chooser with 16 or fewer empty squares. A null-window pass
// around 100 asks whether the side wins; one more pass finds the exact value.

#include <cstdint>

#include "board/board.h"
#include "engine/engine_contract.h"

namespace orv {

// The search nodes come in a build for the baseline instruction set and one
// for processors with AVX2 and BMI2, picked at start; tests select the
// baseline one to check it on any machine (false: back to the pick).
void UseBaselineEndgameNodes(bool baseline);

// The solver for `side` to move on `board` within context.endgameBudget.
// `square` in: the first move to try (the midgame's move, or (0, 0)); out: the
// solver's move, or (0, 0) without a result. `value` is tagged with the number
// of empty squares; `complete` is 1 when the last pass ran to the end. Writes
// its header, status and result lines into context.searchLog and sets
// context.nodes (every node visited, those of an abandoned pass included). A
// node with 8 or more moves to go gives up when more than the budget has gone
// since the call's start; the pass then stops and keeps the best it had.
void SolveEndgame(const Board& board, Side side, Square& square, double& value, uint8_t& complete,
                  EngineContext& context);

// The solver run to the end without a budget, as the analysis and the tests
// compare against it: the exact final disc difference for `side` (empty
// squares to the winner), the solver's move in `square` ((0, 0) when the side
// has none), and the nodes it visited added to `nodes`. The log is discarded.
int SolveEndgameExactly(const Board& board, Side side, Square& square, uint64_t& nodes);

}  // namespace orv
