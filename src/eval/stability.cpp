// The line tables and the stability analysis.
//
// The analysis gives every disc a level: 1 plus one for each of its four line
// directions in which it is held. A disc is held in a direction when its line
// is full, when it is an occupied end of its line, or when it sits on an
// unbroken run of its own colour from an occupied end and its neighbour
// towards that end is stable (level 5). Stability through runs is the least
// fixed point of "all supports stable": a disc whose supports lead round a
// cycle back to itself never becomes stable, in whatever order the squares
// are visited. So the bitboard form below computes the base holds with
// shift-and-fill passes per direction and then grows the stable set from the
// discs that need no support until nothing changes.

#include "eval/eval.h"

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

constexpr Bits kAll = ~Bits{0};
constexpr Bits kRow1 = ~kNotRow1;
constexpr Bits kRow8 = ~kNotRow8;
constexpr Bits kColumnA = 0x00000000000000FFull;
constexpr Bits kColumnH = 0xFF00000000000000ull;

// A shift by `n` steps of `step` bits (positive: up the bit order); wraps
// are the caller's business (the propagators below exclude them).
template <int step>
constexpr Bits Shift(Bits b, int n) {
  if constexpr (step > 0) return b << (step * n);
  else return b >> (-step * n);
}

// Occluded fill: grows `g` along direction `step` through the squares of `p`,
// where p holds only squares whose predecessor in that direction is a real
// neighbour (so the raw shifts never carry a wrapped bit into the result).
template <int step>
constexpr Bits Fill(Bits g, Bits p) {
  g |= p & Shift<step>(g, 1);
  p &= Shift<step>(p, 1);
  g |= p & Shift<step>(g, 2);
  p &= Shift<step>(p, 2);
  g |= p & Shift<step>(g, 4);
  return g;
}

// One line direction: `step` goes from an end (`lowEdge`) towards the other
// end (`highEdge`); `upValid` are the squares that have a predecessor along
// +step, `downValid` those that have one along -step.
template <int step>
struct Direction {
  // Outputs: holds that need no support, and the discs whose hold depends on
  // the neighbour at -step (`fromLow`) or at +step (`fromHigh`).
  Bits base, fromLow, fromHigh;
};

template <int step>
inline Direction<step> Analyse(Bits black, Bits white, Bits lowEdge, Bits highEdge, Bits upValid,
                               Bits downValid) {
  const Bits occupied = black | white;
  const Bits empty = ~occupied;
  // Squares whose line holds an empty square.
  const Bits broken = Fill<step>(empty, upValid) | Fill<-step>(empty, downValid);
  const Bits full = occupied & ~broken;
  Direction<step> d;
  d.base = full | (occupied & (lowEdge | highEdge));
  // Discs of the same colour as their predecessor along +step (or -step).
  const Bits sameUp = ((black & Shift<step>(black, 1)) | (white & Shift<step>(white, 1))) & upValid;
  const Bits sameDown =
      ((black & Shift<-step>(black, 1)) | (white & Shift<-step>(white, 1))) & downValid;
  d.fromLow = Fill<step>(occupied & lowEdge & broken, sameUp) & ~lowEdge;
  d.fromHigh = Fill<-step>(occupied & highEdge & broken, sameDown) & ~highEdge;
  return d;
}

// Discs held along `d` given the stable set `s`.
template <int step>
inline Bits Held(const Direction<step>& d, Bits s) {
  return d.base | (d.fromLow & Shift<step>(s, 1)) | (d.fromHigh & Shift<-step>(s, 1));
}

// Discs whose supports along `d` are all in `s`.
template <int step>
inline Bits Supported(const Direction<step>& d, Bits s) {
  return (~d.fromLow | Shift<step>(s, 1)) & (~d.fromHigh | Shift<-step>(s, 1));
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
  for (int i = 1; i <= 8; ++i) AddLine(line, 8, i, 1, 0, 1);          // columns A..H
  for (int i = 1; i <= 8; ++i) AddLine(line, 8, 1, i, 1, 0);          // rows 1..8
  for (int m = 1; m <= 8; ++m) AddLine(line, 9 - m, 1, m, 1, 1);      // rising, from column A
  for (int m = 1; m <= 7; ++m) AddLine(line, m, 9 - m, 1, 1, 1);      // rising, from row 1
  for (int m = 1; m <= 8; ++m) AddLine(line, m, m, 1, -1, 1);         // falling, from row 1
  for (int m = 2; m <= 8; ++m) AddLine(line, 9 - m, 8, m, -1, 1);     // falling, from column H
}

void StabilityLevelMasks(Bits black, Bits white, Bits levels[6]) {
  const Bits occupied = black | white;
  // Columns (row step 1), rows (column step 8), rising diagonals (9) and
  // falling diagonals (7: column up, row down).
  const auto col = Analyse<1>(black, white, kRow1, kRow8, kNotRow1, kNotRow8);
  const auto row = Analyse<8>(black, white, kColumnA, kColumnH, kAll, kAll);
  const auto dia = Analyse<9>(black, white, kColumnA | kRow1, kColumnH | kRow8, kNotRow1 & ~kColumnA,
                              kNotRow8 & ~kColumnH);
  const auto ant = Analyse<7>(black, white, kColumnA | kRow8, kColumnH | kRow1, kNotRow8 & ~kColumnA,
                              kNotRow1 & ~kColumnH);

  const Bits candidates = occupied & (col.base | col.fromLow | col.fromHigh) &
                          (row.base | row.fromLow | row.fromHigh) &
                          (dia.base | dia.fromLow | dia.fromHigh) &
                          (ant.base | ant.fromLow | ant.fromHigh);
  Bits stable = occupied & col.base & row.base & dia.base & ant.base;
  if (candidates != stable) {
    for (;;) {
      const Bits next = candidates & Supported(col, stable) & Supported(row, stable) &
                        Supported(dia, stable) & Supported(ant, stable);
      if (next == stable) break;
      stable = next;
    }
  }

  // Count the held directions per disc with a bit-sliced adder.
  const Bits a = Held(col, stable), b = Held(row, stable), c = Held(dia, stable),
             d = Held(ant, stable);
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
