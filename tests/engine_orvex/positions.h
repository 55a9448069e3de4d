#pragma once
// Small helpers for the engine tests: positions written as text, and random
// positions reached by random legal play from the standard start.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "board/bitboard.h"
#include "board/board.h"

namespace orv::test {

// 64 characters row by row (A1..H1, A2..H2, ...): 'X' black, 'O' white,
// anything else empty. Blanks between rows are allowed and ignored.
inline Board BoardFromText(std::string_view text) {
  Board b;
  int i = 0;
  for (char ch : text) {
    if (ch == ' ' || ch == '\n') continue;
    const int row = i / 8 + 1, column = i % 8 + 1;
    b.at(column, row) = ch == 'X' ? kBlack : ch == 'O' ? kWhite : kEmpty;
    ++i;
  }
  return b;
}

inline int EmptyCount(const Board& b) {
  int n = 0;
  for (Cell c : b.cells) n += c == kEmpty;
  return n;
}

// Plays random legal moves (passing when needed) from the standard start
// until `empties` squares are empty, and returns the side to move there. If
// the game ends earlier the walk starts again; the side to move at the end
// may still have to pass.
inline void RandomPosition(std::mt19937_64& rng, int empties, Board& board, Side& side) {
  for (;;) {
    StandardPosition(board, side);
    int passes = 0;
    while (EmptyCount(board) > empties && passes < 2) {
      BitPosition p = ToBits(board, side);
      Bits moves = LegalMoves(p.own, p.opp);
      if (!moves) {
        ++passes;
        side = Opponent(side);
        continue;
      }
      passes = 0;
      int k = static_cast<int>(rng() % PopCount(moves));
      while (k--) moves &= moves - 1;
      const int sq = LowestSquare(moves);
      uint8_t legal = 0;
      PlayMove(board, ColumnOf(sq), RowOf(sq), side, board, legal);
      side = Opponent(side);
    }
    if (EmptyCount(board) == empties) return;
  }
}

}  // namespace orv::test
