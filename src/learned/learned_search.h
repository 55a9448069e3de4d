#pragma once
// The search family over the learned evaluation and its one leaf rule. The
// fixed-depth alpha-beta search here labels early positions from fitted later
// phases, orders the exact solver's moves high in its tree, and answers
// `estimate`; the analysis engine's deep search scores its leaves by the same
// rule. Values are in 1/kEvalScale of a disc for the side to move; a finished
// game is worth its final score. A pass costs no depth.

#include <cstdint>

#include "board/bitboard.h"
#include "learned/learned_eval.h"

namespace orv::learned {

// The final score of the discs in 1/kEvalScale of a disc: the value of a
// finished game.
inline int FinalValue(Bits own, Bits opp) { return FinalScoreOfDiscs(own, opp) * kEvalScale; }

// The value of a search's leaf: a full board is worth its final score, any
// other position its evaluation. With every empty square searched the leaves
// are full boards, so a search to the end of the game gives exact values.
inline int LeafValue(const LearnedEval& eval, Bits own, Bits opp) {
  return (own | opp) == ~Bits{0} ? FinalValue(own, opp) : Evaluate(eval, own, opp);
}
// The same from the position's pattern state (the searches' form); with
// `moves`, also the number of legal moves of the side to move, which the
// evaluation counts anyway (none on a full board).
[[gnu::always_inline]] inline int LeafValue(const LearnedEval& eval, const PatternState& state,
                                            Bits own, Bits opp, int* moves = nullptr) {
  if ((own | opp) == ~Bits{0}) {
    if (moves) *moves = 0;
    return FinalValue(own, opp);
  }
  const std::array<int, kGlobalFeatureCount> g = GlobalFeatures(own, opp);
  if (moves) *moves = g[kOwnMobility];
  return EvaluatePatterns(eval, state, own, opp, g);
}

struct LearnedSearchResult {
  int move = kNoSquare;  // a best move for the side to move
  int value = 0;         // 1/kEvalScale of a disc
  uint64_t nodes = 0;
};

// The value of the position to `depth` plies, fail-soft within (alpha, beta).
int SearchValue(const LearnedEval& eval, Bits own, Bits opp, int depth, int alpha, int beta,
                uint64_t& nodes);
// The same for a position whose pattern state the caller has.
int SearchValue(const LearnedEval& eval, const PatternState& state, Bits own, Bits opp, int depth,
                int alpha, int beta, uint64_t& nodes);

// The best move and its value to `depth` plies (depth 0: the leaf value, no
// move); a finished game is worth its final score at any depth.
LearnedSearchResult SearchLearned(const LearnedEval& eval, Bits own, Bits opp, int depth);

}  // namespace orv::learned
