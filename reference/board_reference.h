#pragma once
// Plain, literal forms of the move rules on 64-byte boards, written straight
// from the algorithms for differential tests and the benchmark. Obviously
// right rather than fast: do not optimise.

#include <cstdint>
#include <random>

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

// Random positions for differential tests and benchmarks, from a generator of
// their own so that the program's random stream stays untouched.
// Random legal moves from the standard start for `plies` plies (a pass counts
// as a ply; stops early when the game is over).
Board RandomPlayoutBoard(std::mt19937_64& rng, int plies);
// Exactly `empties` empty squares at random places, random colours elsewhere.
// Dense boards of this kind are rich in support cycles.
Board RandomFilledBoard(std::mt19937_64& rng, int empties);
// A dense random board holding a pinwheel: four same-coloured runs from four
// line ends that meet round a 2 x 2 block, so the block's supports form a
// cycle; turned by a random symmetry of the board.
Board RandomPinwheelBoard(std::mt19937_64& rng);
// Only discs of `side`, `discs` of them.
Board RandomOneColourBoard(std::mt19937_64& rng, Side side, int discs);
// A mix of all the above at every stage: playouts, full boards, one empty
// square, a few empties, one colour missing, support cycles.
Board RandomTestBoard(std::mt19937_64& rng);

}  // namespace orv::ref

// The evaluation's reference comes with the rules' one: one header serves all.
#include "reference/eval_reference.h"
