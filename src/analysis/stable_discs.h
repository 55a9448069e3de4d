#pragma once
// The analysis solver's own stable discs: discs that no sequence of moves can
// flip. A disc is safe along an axis when the line through it on that axis
// is full, or when a neighbour on that axis is the board's edge or a stable
// disc of its colour; safe along all four axes, it is stable. Grown from the
// edges to a fixed point, the set is a lower bound of the truly stable discs,
// which is what a cutoff needs: the opponent keeps at least these.

#include "board/bitboard.h"

namespace orv::analysis {

namespace stable_detail {

constexpr Bits kRow1 = 0x0101010101010101ull;
constexpr Bits kRow8 = 0x8080808080808080ull;
constexpr Bits kColumn1 = 0x00000000000000FFull;
constexpr Bits kColumn8 = 0xFF00000000000000ull;

// The lines of one axis (row step 1, column step 8, diagonals 9 and 7) as
// square sets, at most 15; the unused ones are empty.
struct AxisLines {
  Bits line[15] = {};
  int count = 0;
};

template <int step>
constexpr AxisLines MakeAxisLines() {
  AxisLines lines;
  const int dc = step == 1 ? 0 : 1;
  const int dr = step == 1 ? 1 : step == 8 ? 0 : step == 9 ? 1 : -1;
  for (int start = 0; start < 64; ++start) {
    // A line starts where the square before it is off the board.
    const int column = start / 8, row = start % 8;
    const int pc = column - dc, pr = row - dr;
    if (pc >= 0 && pc < 8 && pr >= 0 && pr < 8) continue;
    Bits line = 0;
    for (int c = column, r = row; c >= 0 && c < 8 && r >= 0 && r < 8; c += dc, r += dr)
      line |= Bits{1} << (c * 8 + r);
    lines.line[lines.count++] = line;
  }
  return lines;
}

// The squares of every full line of one axis.
template <int step>
inline Bits FullLines(Bits occupied) {
  static constexpr AxisLines kLines = MakeAxisLines<step>();
  Bits full = 0;
  for (int i = 0; i < kLines.count; ++i)
    if ((occupied & kLines.line[i]) == kLines.line[i]) full |= kLines.line[i];
  return full;
}

// The squares with a neighbour on the axis of `step` that is off the board
// (`offPlus`, `offMinus`) or in `anchors`.
template <int step>
Bits Anchored(Bits anchors, Bits offPlus, Bits offMinus) {
  return offPlus | offMinus | (anchors >> step) | (anchors << step);
}

}  // namespace stable_detail

// The stable discs of `mine` (the other side's discs are `theirs`).
inline Bits StableDiscs(Bits mine, Bits theirs) {
  using namespace stable_detail;
  const Bits occupied = mine | theirs;
  // Along each axis: (row step 1, column step 8, the diagonals 9 and 7), the
  // squares whose neighbour in the + and - direction is off the board.
  const Bits fullRow = FullLines<1>(occupied), fullColumn = FullLines<8>(occupied);
  const Bits fullDown = FullLines<9>(occupied), fullUp = FullLines<7>(occupied);
  Bits stable = 0;
  for (;;) {
    // A neighbour across a wrap (row 8 to row 1 of the next column) is read
    // only for squares that the edge already protects.
    const Bits rows = fullRow | Anchored<1>(stable, kRow8, kRow1);
    const Bits columns = fullColumn | Anchored<8>(stable, kColumn8, kColumn1);
    const Bits down = fullDown | Anchored<9>(stable, kRow8 | kColumn8, kRow1 | kColumn1);
    const Bits up = fullUp | Anchored<7>(stable, kRow1 | kColumn8, kRow8 | kColumn1);
    const Bits next = mine & rows & columns & down & up;
    if (next == stable) return stable;
    stable = next;
  }
}

}  // namespace orv::analysis
