#pragma once
// The oracle of the searches over the learned evaluation: plain minimax on
// byte boards by the reference move rules (every square tried with a full
// move), discs counted cell by cell. A full board is worth its final score,
// any other position at depth 0 its evaluation; a side without a move passes
// at no cost in depth, and a game neither side can go on with is worth its
// final score.

#include <algorithm>
#include <random>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "learned/learned_eval.h"
#include "reference/board_reference.h"

namespace orv::test {

// The final score for `side`, in 1/kEvalScale of a disc.
inline int PlainFinalValue(const Board& board, Side side) {
  int own = 0, other = 0;
  for (Cell c : board.cells) {
    if (c == side) ++own;
    if (c == Opponent(side)) ++other;
  }
  return FinalScore(static_cast<int16_t>(own), static_cast<int16_t>(other)) * learned::kEvalScale;
}

inline bool PlainFull(const Board& board) {
  return std::none_of(board.cells.begin(), board.cells.end(), [](Cell c) { return c == kEmpty; });
}

// The position after each legal move of `side`, in square order.
inline std::vector<Board> PlainChildren(const Board& board, Side side) {
  std::vector<Board> children;
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row) {
      Board next;
      uint8_t legal = 0;
      ref::RefPlayMove(board, column, row, side, next, legal);
      if (legal) children.push_back(next);
    }
  return children;
}

// The value of the position for `side` to `depth` plies.
inline int PlainMinimax(const learned::LearnedEval& eval, const Board& board, Side side, int depth,
                        bool passed = false) {
  if (PlainFull(board)) return PlainFinalValue(board, side);
  if (depth == 0) {
    const BitPosition p = ToBits(board, side);
    return learned::Evaluate(eval, p.own, p.opp);
  }
  const std::vector<Board> children = PlainChildren(board, side);
  if (children.empty()) {
    if (passed) return PlainFinalValue(board, side);
    return -PlainMinimax(eval, board, Opponent(side), depth, true);
  }
  int best = -learned::kEvalLimit - 1;
  for (const Board& next : children)
    best = std::max(best, -PlainMinimax(eval, next, Opponent(side), depth - 1));
  return best;
}

// True when neither side has a move.
inline bool PlainGameOver(const Board& board) {
  return PlainChildren(board, kBlack).empty() && PlainChildren(board, kWhite).empty();
}

// A test position: the board after random moves of a game from any stage,
// or a random dense board with 0..6 empty squares (where passes and early
// ends abound), and either side to move.
inline void PlainTestPosition(std::mt19937_64& rng, Board& board, Side& side) {
  if (rng() % 3 == 0)
    board = ref::RandomFilledBoard(rng, static_cast<int>(rng() % 7));
  else
    board = ref::RandomPlayoutBoard(rng, static_cast<int>(rng() % 61));
  side = rng() % 2 ? kBlack : kWhite;
}

}  // namespace orv::test
