#pragma once
// ORVEX's midgame search step by step on 64-byte boards: every node works on
// its own board copy, scans the move maps, plays each square with PlayMove and
// builds its line by string concatenation; every leaf runs the literal
// stability analysis and evaluation. The yardstick for the bitboard search.

#include <cstdint>
#include <string>

#include "board/board.h"
#include "platform/clock.h"
#include "platform/search_log.h"

namespace orv::ref {

struct RefMidgameDriver {
  uint64_t nodes = 0;
  Seconds startTime = 0;
  MoveMap scratch;  // the opponent's moves, left by the evaluation
};

void RefSearchNode(RefMidgameDriver& driver, Board board, Side side, int depth, double alpha,
                   double beta, Square& best, double& bestValue, uint8_t& complete, Seconds limit,
                   std::string& line);

// The driver with iterations up to min(15, empty squares, depthCap); writes
// its lines to `log` and the principal variation to `bestLine`.
void RefMidgameSearch(const Board& board, Side side, const MoveMap& moveMap, Square& move,
                      double& value, Seconds moveBudget, int depthCap, SearchLog& log,
                      std::string& bestLine, uint64_t& nodes);

}  // namespace orv::ref
