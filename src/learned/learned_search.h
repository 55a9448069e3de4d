#pragma once
// A fixed-depth alpha-beta search over the learned evaluation: the "shallow
// search" that labels early positions from fitted later phases, orders the
// exact solver's moves high in its tree, and answers `estimate`. Values are in
// 1/kEvalScale of a disc for the side to move; a finished game is worth its
// final score. A pass costs no depth.

#include <cstdint>

#include "board/bitboard.h"
#include "learned/learned_eval.h"

namespace orv::learned {

// The board offset of no move (the side to move must pass, or the game is over).
constexpr int kNoSquare = -1;

struct LearnedSearchResult {
  int move = kNoSquare;  // a best move for the side to move
  int value = 0;         // 1/kEvalScale of a disc
  uint64_t nodes = 0;
};

// The value of the position to `depth` plies, fail-soft within (alpha, beta).
int SearchValue(const LearnedEval& eval, Bits own, Bits opp, int depth, int alpha, int beta,
                uint64_t& nodes);

// The best move and its value to `depth` plies (depth 0: the evaluation, no
// move); a finished game is worth its final score at any depth.
LearnedSearchResult SearchLearned(const LearnedEval& eval, Bits own, Bits opp, int depth);

}  // namespace orv::learned
