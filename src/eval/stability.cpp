// The line tables and the stability analysis.
//
// The analysis gives every disc a level: 1 plus one for each of its four line
// directions in which it is held. A disc is held in a direction when its line
// is full, when it is an occupied end of its line, or when it sits on an
// unbroken run of its own colour from an occupied end and its neighbour
// towards that end is stable (level 5). Stability through runs is the least
// fixed point of "all supports stable": a disc whose supports lead round a
// cycle back to itself never becomes stable, in whatever order the squares
// are visited.
//
// The bitboard form needs no runs: a disc next to a stable disc of its own
// colour on a line that is not full is always held in that direction. Either
// the stable neighbour is the line's end or sits on the run from that end, and
// then so does the disc; or the neighbour is held from the other end through
// the disc itself, which is then stable already. So the stable set grows from
// the discs held without support in all four directions, one step along
// same-coloured neighbours per round, until nothing changes.

#include "eval/eval.h"

#include <bit>

namespace orv {

LineTables lineTables;

namespace {

void AddLine(int& line, int length, int column, int row, int dc, int dr) {
  ++line;
  lineTables.LineLength[line] = static_cast<uint8_t>(length);
  for (int j = 1; j <= length; ++j) {
    lineTables.LineSquares[line][j] = static_cast<uint8_t>((column - 1) * 8 + row);
    column += dc;
    row += dr;
  }
}

constexpr Bits kRow1 = ~kNotRow1;
constexpr Bits kRow8 = ~kNotRow8;
constexpr Bits kColumnA = 0x00000000000000FFull;
constexpr Bits kColumnH = 0xFF00000000000000ull;
constexpr Bits kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr Bits kByteOne = 0x0101010101010101ull;
constexpr Bits kByteTop = 0x8080808080808080ull;

// The squares that have at least `k` squares beyond them in direction (dc, dr).
constexpr Bits StepsAtLeast(int dc, int dr, int k) {
  Bits m = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8 + dc * k, r = sq % 8 + dr * k;
    if (c >= 0 && c < 8 && r >= 0 && r < 8) m |= SquareBit(sq);
  }
  return m;
}

// Full columns: the bytes of `occupied` that are 0xFF (added per byte, so no
// carry crosses a column).
constexpr Bits FullColumns(Bits occupied) {
  const Bits top = ((occupied & kLow7) + kByteOne) & occupied & kByteTop;
  return top | (top - (top >> 7));
}

// Full rows: every byte becomes the AND of all eight columns.
constexpr Bits FullRows(Bits occupied) {
  Bits f = occupied & std::rotr(occupied, 8);
  f &= std::rotr(f, 16);
  return f & std::rotr(f, 32);
}

// Full diagonals along `step` (9: column and row rise; 7: the column rises as
// the row falls): a square stays while the squares within 1, then 3, then 7
// steps on both sides of it are occupied.
template <int step>
constexpr Bits FullDiagonals(Bits occupied) {
  constexpr int dr = step == 9 ? 1 : -1;
  Bits f = occupied;
  f &= ((f >> step) | ~StepsAtLeast(1, dr, 1)) & ((f << step) | ~StepsAtLeast(-1, -dr, 1));
  f &= ((f >> (2 * step)) | ~StepsAtLeast(1, dr, 2)) &
       ((f << (2 * step)) | ~StepsAtLeast(-1, -dr, 2));
  f &= ((f >> (4 * step)) | ~StepsAtLeast(1, dr, 4)) &
       ((f << (4 * step)) | ~StepsAtLeast(-1, -dr, 4));
  return f;
}

// One line direction along `step`: the holds that need no support (full line
// or occupied end), and the discs whose neighbour on either side along the
// line is a disc of the same colour.
struct Direction {
  Bits base;
  Bits belowSame;  // the neighbour at -step
  Bits aboveSame;  // the neighbour at +step
};

// `hasBelow` are the squares with a neighbour at -step, `hasAbove` those with
// one at +step.
template <int step>
inline Direction Analyse(Bits black, Bits white, Bits base, Bits hasBelow, Bits hasAbove) {
  Direction d;
  d.base = base;
  d.belowSame = ((black & (black << step)) | (white & (white << step))) & hasBelow;
  d.aboveSame = ((black & (black >> step)) | (white & (white >> step))) & hasAbove;
  return d;
}

// Discs held along `d` when `s` are the stable discs.
template <int step>
inline Bits Held(const Direction& d, Bits s) {
  return d.base | (d.belowSame & (s << step)) | (d.aboveSame & (s >> step));
}

inline void CountSide(Bits discs, Bits l1, Bits l2, Bits l3, Bits l4, Bits l5, SideFeatures& f) {
  f.Level1 = static_cast<int16_t>(PopCount(discs & l1));
  f.Level2 = static_cast<int16_t>(PopCount(discs & l2));
  f.Level3 = static_cast<int16_t>(PopCount(discs & l3));
  f.Level4 = static_cast<int16_t>(PopCount(discs & l4));
  f.Level5 = static_cast<int16_t>(PopCount(discs & l5));
  f.Discs = static_cast<int16_t>(PopCount(discs));
}

}  // namespace

void InitLineTables() {
  lineTables = LineTables{};
  int line = 0;
  for (int i = 1; i <= 8; ++i) AddLine(line, 8, i, 1, 0, 1);       // columns A..H
  for (int i = 1; i <= 8; ++i) AddLine(line, 8, 1, i, 1, 0);       // rows 1..8
  for (int m = 1; m <= 8; ++m) AddLine(line, 9 - m, 1, m, 1, 1);   // rising, from column A
  for (int m = 1; m <= 7; ++m) AddLine(line, m, 9 - m, 1, 1, 1);   // rising, from row 1
  for (int m = 1; m <= 8; ++m) AddLine(line, m, m, 1, -1, 1);      // falling, from row 1
  for (int m = 2; m <= 8; ++m) AddLine(line, 9 - m, 8, m, -1, 1);  // falling, from column H
}

void StabilityLevelMasks(Bits black, Bits white, Bits levels[6]) {
  const Bits occupied = black | white;
  // Columns (row step 1), rows (column step 8), rising diagonals (9) and
  // falling diagonals (7: column up, row down).
  const Bits colBase = FullColumns(occupied) | (occupied & (kRow1 | kRow8));
  const Bits rowBase = FullRows(occupied) | (occupied & (kColumnA | kColumnH));
  // A diagonal of either direction ends on the board's border.
  const Bits border = occupied & (kColumnA | kColumnH | kRow1 | kRow8);
  const Bits diaBase = FullDiagonals<9>(occupied) | border;
  const Bits antBase = FullDiagonals<7>(occupied) | border;

  // Without a disc held in all four directions nothing is stable, and every
  // hold is a base hold.
  Bits a = colBase, b = rowBase, c = diaBase, d = antBase;
  Bits stable = occupied & a & b & c & d;
  if (stable) {
    const Direction col = Analyse<1>(black, white, colBase, kNotRow1, kNotRow8);
    const Direction row = Analyse<8>(black, white, rowBase, ~kColumnA, ~kColumnH);
    const Direction dia =
        Analyse<9>(black, white, diaBase, kNotRow1 & ~kColumnA, kNotRow8 & ~kColumnH);
    const Direction ant =
        Analyse<7>(black, white, antBase, kNotRow8 & ~kColumnA, kNotRow1 & ~kColumnH);
    for (;;) {
      a = Held<1>(col, stable);
      b = Held<8>(row, stable);
      c = Held<9>(dia, stable);
      d = Held<7>(ant, stable);
      const Bits next = occupied & a & b & c & d;
      if (next == stable) break;
      stable = next;
    }
  }

  // Count the held directions per disc with a bit-sliced adder.
  const Bits s1 = a ^ b, c1 = a & b, s2 = c ^ d, c2 = c & d;
  const Bits ones = s1 ^ s2, k = s1 & s2;
  const Bits twos = c1 ^ c2 ^ k;
  const Bits fours = (c1 & c2) | (k & (c1 ^ c2));
  levels[0] = 0;
  levels[1] = occupied & ~(ones | twos | fours);
  levels[2] = occupied & ones & ~twos;
  levels[3] = occupied & twos & ~ones;
  levels[4] = occupied & twos & ones;
  levels[5] = occupied & fours;
}

StabilityFeatures ComputeStability(Bits black, Bits white) {
  Bits l[6];
  StabilityLevelMasks(black, white, l);
  StabilityFeatures f;
  CountSide(black, l[1], l[2], l[3], l[4], l[5], f.black);
  CountSide(white, l[1], l[2], l[3], l[4], l[5], f.white);
  return f;
}

StabilityFeatures ComputeStability(const Board& board) {
  Bits black, white;
  ToColourBits(board, black, white);
  return ComputeStability(black, white);
}

}  // namespace orv
