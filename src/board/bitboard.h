#pragma once
// The engines' core: a position as two 64-bit sets whose bit index is the
// board offset (column - 1) * 8 + (row - 1). Ascending bit order is the scan
// order "column by column, rows 1..8". A row step is +-1 (masked at rows 1 and
// 8), a column step is +-8 (falls off the ends by itself).

#include <cstdint>

#include "board/board.h"

namespace orv {

using Bits = uint64_t;

constexpr Bits kNotRow1 = 0xFEFEFEFEFEFEFEFEull;  // clears bit (row 1) of every column
constexpr Bits kNotRow8 = 0x7F7F7F7F7F7F7F7Full;  // clears bit (row 8) of every column

inline int PopCount(Bits b) { return __builtin_popcountll(b); }
inline int LowestSquare(Bits b) { return __builtin_ctzll(b); }
constexpr Bits SquareBit(int offset) { return Bits{1} << offset; }
constexpr int ColumnOf(int offset) { return offset / 8 + 1; }
constexpr int RowOf(int offset) { return offset % 8 + 1; }
inline Square SquareOf(int offset) {
  return Square{static_cast<uint8_t>(ColumnOf(offset)), static_cast<uint8_t>(RowOf(offset))};
}

// Shifts one step in each of the eight directions (dc, dr), masking the row wrap.
template <int dc, int dr>
constexpr Bits Step(Bits b) {
  constexpr int shift = dc * 8 + dr;
  if constexpr (dr == 1) b &= kNotRow8;
  if constexpr (dr == -1) b &= kNotRow1;
  if constexpr (shift > 0) return b << shift;
  else return b >> (-shift);
}

// The squares where the side owning `own` can move.
inline Bits LegalMoves(Bits own, Bits opp) {
  const Bits empty = ~(own | opp);
  Bits moves = 0;
  // Each direction: walk runs of opponent discs from own discs, up to six long.
#define ORV_DIR(dc, dr)                          \
  {                                              \
    Bits x = Step<dc, dr>(own) & opp;            \
    x |= Step<dc, dr>(x) & opp;                  \
    x |= Step<dc, dr>(x) & opp;                  \
    x |= Step<dc, dr>(x) & opp;                  \
    x |= Step<dc, dr>(x) & opp;                  \
    x |= Step<dc, dr>(x) & opp;                  \
    moves |= Step<dc, dr>(x) & empty;            \
  }
  ORV_DIR(1, 0) ORV_DIR(-1, 0) ORV_DIR(0, 1) ORV_DIR(0, -1)
  ORV_DIR(1, 1) ORV_DIR(-1, -1) ORV_DIR(1, -1) ORV_DIR(-1, 1)
#undef ORV_DIR
  return moves;
}

// The opponent discs flipped when the own side plays `offset` (0 if none;
// the caller makes sure the square is empty).
inline Bits Flips(Bits own, Bits opp, int offset) {
  const Bits start = SquareBit(offset);
  Bits flips = 0;
#define ORV_DIR(dc, dr)                              \
  {                                                  \
    Bits run = 0;                                    \
    Bits x = Step<dc, dr>(start);                    \
    while (x & opp) {                                \
      run |= x;                                      \
      x = Step<dc, dr>(x);                           \
    }                                                \
    if (x & own) flips |= run;                       \
  }
  ORV_DIR(1, 0) ORV_DIR(-1, 0) ORV_DIR(0, 1) ORV_DIR(0, -1)
  ORV_DIR(1, 1) ORV_DIR(-1, -1) ORV_DIR(1, -1) ORV_DIR(-1, 1)
#undef ORV_DIR
  return flips;
}

// A position for one side to move: its discs and the opponent's.
struct BitPosition {
  Bits own = 0;
  Bits opp = 0;
};

inline BitPosition ToBits(const Board& board, Side side) {
  BitPosition p;
  for (int i = 0; i < 64; ++i) {
    if (board.cells[i] == side) p.own |= SquareBit(i);
    else if (board.cells[i] != kEmpty) p.opp |= SquareBit(i);
  }
  return p;
}

// Black's and white's discs of a byte board.
inline void ToColourBits(const Board& board, Bits& black, Bits& white) {
  black = white = 0;
  for (int i = 0; i < 64; ++i) {
    if (board.cells[i] == kBlack) black |= SquareBit(i);
    else if (board.cells[i] == kWhite) white |= SquareBit(i);
  }
}

inline Board FromColourBits(Bits black, Bits white) {
  Board b;
  for (int i = 0; i < 64; ++i) {
    b.cells[i] = (black >> i & 1) ? kBlack : (white >> i & 1) ? kWhite : kEmpty;
  }
  return b;
}

inline void MapFromBits(Bits moves, MoveMap& map) {
  for (int i = 0; i < 64; ++i) map.cells[i] = static_cast<uint8_t>(moves >> i & 1);
}

}  // namespace orv
