#pragma once
// Plain, literal forms of the move rules on 64-byte boards, written straight
// from the algorithms for differential tests and the benchmark. Obviously
// right rather than fast: do not optimise.

#include <cstdint>

#include "board/board.h"

namespace orv::ref {

// Copies the board, then walks the nine (dc, dr) pairs and flips every run of
// opponent discs closed by an own disc. `newBoard` may be `board`.
void RefPlayMove(const Board& board, int column, int row, Side side, Board& newBoard,
                 uint8_t& legal);

// Tests all 64 squares with a full RefPlayMove into a scratch board.
void RefGenerateMoveMap(const Board& board, Side side, MoveMap& moveMap, uint8_t& moveCount);

// The 76 line scans with the five-state automaton.
void RefScanMoveMaps(const Board& board, Side side, MoveMap& ownMap, uint8_t& ownCount,
                     MoveMap& oppMap, uint8_t& oppCount);

// Cell by cell count of both sides' discs into the Discs fields.
void RefCountDiscs(const Board& board, StabilityFeatures& features);

}  // namespace orv::ref

// The evaluation's reference comes with the rules' one: one header serves all.
#include "reference/eval_reference.h"
