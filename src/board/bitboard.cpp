/*
 * Builds at compile time the lookup tables from which FlipsByGather reads a move's flips, and
 * computes the board's symmetric images. The tables have two layers: one set for each position on
 * a line, then four masks per square with pointers into that set. CanonicalPosition picks the
 * least of the images that SymmetricImage makes.
 */
#include "board/bitboard.h"

namespace orv {
namespace {

// The three tables of a move at position `pos` on a line (see LineAt).
constexpr LineAt MakeLineAt(int pos) {
  LineAt t{};
  for (int opp = 0; opp < 256; ++opp) {
    // The scan starts beside the move, so a bit at `pos` itself is ignored; a run reaching the
    // byte's end sets no bit.
    int i = pos + 1;
    while (i < 8 && (opp >> i & 1)) ++i;
    if (i < 8) t.outflank[opp] |= static_cast<uint8_t>(1 << i);
    i = pos - 1;
    while (i >= 0 && (opp >> i & 1)) --i;
    if (i >= 0) t.outflank[opp] |= static_cast<uint8_t>(1 << i);
  }
  for (int close = 0; close < 256; ++close) {
    int f = 0;
    for (int i = 0; i < 8; ++i) {
      if (!(close >> i & 1)) continue;
      // With the move at 2, a closing disc at 5 gives bits 3 and 4 (0x18).
      for (int j = (i > pos ? pos + 1 : i + 1); j < (i > pos ? i : pos); ++j) f |= 1 << j;
    }
    t.flipped[close] = static_cast<uint8_t>(f);
  }
  for (int own = 0; own < 256; ++own) {
    int n = 0;
    for (int step : {-1, 1}) {
      int run = 0, i = pos + step;
      while (i >= 0 && i < 8 && !(own >> i & 1)) {
        ++run;
        i += step;
      }
      // A run that left the byte met no own disc and flips nothing.
      if (i >= 0 && i < 8) n += run;
    }
    t.lastCount[own] = static_cast<uint8_t>(n);
  }
  return t;
}

constexpr LinesAt MakeLinesAt() {
  LinesAt t{};
  for (int pos = 0; pos < 8; ++pos) t.at[pos] = MakeLineAt(pos);
  return t;
}

}  // namespace

constexpr LinesAt kLinesAt = MakeLinesAt();

namespace {

constexpr SquareLinesTable MakeSquareLines() {
  SquareLinesTable t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8, r = sq % 8;
    SquareLines& q = t.square[sq];
    q.mask[0] = Bits{0xFF} << (8 * c);
    q.at[0] = &kLinesAt.at[r];
    q.mask[1] = Bits{0x0101010101010101ull} << r;
    q.at[1] = &kLinesAt.at[c];
    // Counting the line's lower squares gives the bit index a gather puts this square at, which on
    // short diagonals can differ from its row or column.
    int diagonalAt = 0, antiDiagonalAt = 0;
    for (int k = 0; k < 64; ++k) {
      if (k / 8 - k % 8 == c - r) {
        q.mask[2] |= SquareBit(k);
        if (k < sq) ++diagonalAt;
      }
      if (k / 8 + k % 8 == c + r) {
        q.mask[3] |= SquareBit(k);
        if (k < sq) ++antiDiagonalAt;
      }
    }
    q.at[2] = &kLinesAt.at[diagonalAt];
    q.at[3] = &kLinesAt.at[antiDiagonalAt];
  }
  return t;
}

}  // namespace

constexpr SquareLinesTable kSquareLines = MakeSquareLines();

Bits SymmetricImage(int s, Bits b) {
  if (s & 4) {  // (column, row) to (row, column): a transpose in three block swaps
    // `t` marks bits differing from their partner 28 (4 * 8 - 4) places lower; XOR at both ends
    // swaps them.
    Bits t = 0x0F0F0F0F00000000ull & (b ^ (b << 28));
    b ^= t ^ (t >> 28);
    t = 0x3333000033330000ull & (b ^ (b << 14));
    b ^= t ^ (t >> 14);
    t = 0x5500550055005500ull & (b ^ (b << 7));
    b ^= t ^ (t >> 7);
  }
  if (s & 1) b = __builtin_bswap64(b);  // a column is a byte
  if (s & 2) {                          // a row is a bit of every byte
    // Swapping neighbours, then pairs, then halves reverses each byte.
    b = (b >> 1 & 0x5555555555555555ull) | (b & 0x5555555555555555ull) << 1;
    b = (b >> 2 & 0x3333333333333333ull) | (b & 0x3333333333333333ull) << 2;
    b = (b >> 4 & 0x0F0F0F0F0F0F0F0Full) | (b & 0x0F0F0F0F0F0F0F0Full) << 4;
  }
  return b;
}

BitPosition CanonicalPosition(Bits own, Bits opp) {
  BitPosition best{own, opp};
  for (int s = 1; s < 8; ++s) {
    // Both sets take the same symmetry, or the discs would no longer form one position.
    const BitPosition image{SymmetricImage(s, own), SymmetricImage(s, opp)};
    if (image.own < best.own || (image.own == best.own && image.opp < best.opp)) best = image;
  }
  return best;
}

}  // namespace orv
