#pragma once
// ORVEX's midgame search: iterative deepening over a negamax alpha-beta search
// with aspiration windows, scored by the stability evaluation at the leaves.
// The nodes run on bitboards; the driver writes its trace to the search log.

#include <cstdint>
#include <string>

#include "board/bitboard.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "platform/clock.h"

namespace orv {

// Tokens of a line of play: a board offset 0..63, or kPassToken for a pass.
constexpr uint8_t kPassToken = 64;
// A node's line holds at most two tokens per ply (a move, and a pass before
// it), and the iterations stop at depth 15, so 40 tokens always suffice.
constexpr int kMaxLineTokens = 40;

// The principal variation of a node, the node's own move first.
struct PrincipalLine {
  uint8_t length = 0;
  uint8_t tokens[kMaxLineTokens];
};

// The line as the search log writes it: letter and digit per move, "--" per
// pass, cut at 255 characters.
std::string LineText(const PrincipalLine& line);

// What the nodes of one search share with its driver.
struct MidgameNodeState {
  uint64_t nodes = 0;  // SearchNode calls since the driver started, aborted ones included
  Seconds startTime = 0;
  Seconds limit = 0;     // the move budget
  uint8_t complete = 1;  // 0 once a node found the budget spent
};

// One node: `own` are the discs of `side` (to move), `opp` those of 3 - side.
// `best` is in: the hint (a board offset, or -1 for none), out: the node's
// best move. The value is fail-soft. When the budget runs out the node sets
// state.complete to 0 and every caller returns at once.
void SearchNode(MidgameNodeState& state, Bits own, Bits opp, Side side, int depth, double alpha,
                double beta, int& best, double& bestValue, PrincipalLine& line);

// The driver: iterations up to min(15, empty squares, context.depthCap)
// within context.moveBudget; sets `move`, the depth-tagged `value`,
// context.bestLine and context.nodes, and writes its lines to the search log.
void MidgameSearch(const Board& board, Side side, Square& move, double& value,
                   EngineContext& context);

}  // namespace orv
