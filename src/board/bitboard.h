#pragma once
// The engines' core: a position as two 64-bit sets whose bit index is the
// board offset (column - 1) * 8 + (row - 1). Ascending bit order is the scan
// order "column by column, rows 1..8". A row step is +-1 (masked at rows 1 and
// 8), a column step is +-8 (falls off the ends by itself).
//
// One legal-move generator (LegalMoves, for one position or two side by side)
// and one flip routine per technique:
// Flips by rays on any processor, FlipsByGather by BMI2's bit gathers for code
// built for processors that have them. The byte-board conversions have vector
// forms for SSSE3 (x86-64-v2, the default build) and portable ones below that;
// a build at the baseline level (ORV_ISA_LEVEL=x86-64) uses and tests those.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "board/board.h"

namespace orv {

using Bits = uint64_t;

// The byte-board conversions below move eight cells at a time as one word.
static_assert(std::endian::native == std::endian::little);

constexpr Bits kNotRow1 = 0xFEFEFEFEFEFEFEFEull;  // clears bit (row 1) of every column
constexpr Bits kNotRow8 = 0x7F7F7F7F7F7F7F7Full;  // clears bit (row 8) of every column

inline int PopCount(Bits b) { return __builtin_popcountll(b); }
inline int LowestSquare(Bits b) { return __builtin_ctzll(b); }
// The square of the k-th lowest bit of `b` (0 <= k < PopCount(b)): a random
// pick among a set of moves.
inline int NthSquare(Bits b, int k) {
  while (k--) b &= b - 1;
  return LowestSquare(b);
}
constexpr Bits SquareBit(int offset) { return Bits{1} << offset; }
constexpr int ColumnOf(int offset) { return offset / 8 + 1; }
constexpr int RowOf(int offset) { return offset % 8 + 1; }
inline Square SquareOf(int offset) {
  return Square{static_cast<uint8_t>(ColumnOf(offset)), static_cast<uint8_t>(RowOf(offset))};
}

// The final score of the discs of two bit sets.
inline int16_t FinalScoreOfDiscs(Bits own, Bits other) {
  return FinalScore(static_cast<int16_t>(PopCount(own)), static_cast<int16_t>(PopCount(other)));
}

// The position's hash: the key of every transposition table and of the
// learned pipeline's held-out share, so it must not change lightly (the
// held-out positions of the shipped weights are chosen by it).
constexpr uint64_t PositionHash(Bits own, Bits opp) {
  const uint64_t h =
      own * 0x9E3779B97F4A7C15ull ^ (opp + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// A table of `buckets` buckets: the position's bucket, its hash scaled into
// [0, buckets) by a 128-bit multiply (no division, any number of buckets).
inline size_t BucketIndex(Bits own, Bits opp, size_t buckets) {
  return static_cast<size_t>((static_cast<unsigned __int128>(PositionHash(own, opp)) * buckets) >>
                             64);
}

// The board offset of no move: the side to move passes, or the game is over.
constexpr int kNoSquare = -1;
// No move where a table keeps the board offset in a byte.
constexpr uint8_t kNoSquareByte = 64;

// Shifts one step in each of the eight directions (dc, dr), masking the row wrap.
template <int dc, int dr>
constexpr Bits Step(Bits b) {
  constexpr int shift = dc * 8 + dr;
  if constexpr (dr == 1) b &= kNotRow8;
  if constexpr (dr == -1) b &= kNotRow1;
  if constexpr (shift > 0)
    return b << shift;
  else
    return b >> (-shift);
}

// Two sets side by side, one in each lane of a vector (one SSE2 register on
// x86-64): the routines below that are written over the word type take it as
// well as Bits, and do the same to both lanes at once.
using BitsPair = uint64_t __attribute__((vector_size(16)));

// A raw shift by `shift` bits, up (positive) or down the bit order, of a set
// or of each lane of a pair.
template <int shift, class W>
[[gnu::always_inline]] constexpr W Shift(W b) {
  if constexpr (shift > 0)
    return b << shift;
  else
    return b >> (-shift);
}

// Empty squares reached along direction `shift` by a run of `opp` discs that
// starts next to an `own` disc (runs of up to six, two steps at a time).
// `opp` must exclude the squares a shift could wrap into.
template <int shift, class W>
[[gnu::always_inline]] inline W MovesAlong(W own, W opp, W empty) {
  W run = opp & Shift<shift>(own);
  run |= opp & Shift<shift>(run);
  const W pairs = opp & Shift<shift>(opp);
  run |= pairs & Shift<2 * shift>(run);
  run |= pairs & Shift<2 * shift>(run);
  return Shift<shift>(run) & empty;
}

// The squares where the side owning `own` can move (W = Bits), or where each
// lane's `own` side can move against its `opp` (W = BitsPair: two positions'
// moves in one pass). Along a direction with a row component a run cannot
// pass through rows 1 and 8, so the opponent's discs there are left out,
// which also stops the wraps between columns.
template <class W>
[[gnu::always_inline]] inline W LegalMoves(W own, W opp) {
  const W empty = ~(own | opp);
  const W inner = opp & (kNotRow1 & kNotRow8);
  return MovesAlong<8>(own, opp, empty) | MovesAlong<-8>(own, opp, empty) |
         MovesAlong<1>(own, inner, empty) | MovesAlong<-1>(own, inner, empty) |
         MovesAlong<9>(own, inner, empty) | MovesAlong<-9>(own, inner, empty) |
         MovesAlong<7>(own, inner, empty) | MovesAlong<-7>(own, inner, empty);
}

// The squares from each square to the edge in each of the eight directions:
// [offset][0..3] up the bit order (+1, +7, +8, +9), [4..7] down it.
struct RayTable {
  Bits ray[64][8];
};
constexpr RayTable MakeRays() {
  RayTable t{};
  constexpr int dc[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  constexpr int dr[8] = {1, -1, 0, 1, -1, 1, 0, -1};
  for (int sq = 0; sq < 64; ++sq) {
    for (int d = 0; d < 8; ++d) {
      int c = sq / 8 + dc[d], r = sq % 8 + dr[d];
      Bits ray = 0;
      while (c >= 0 && c < 8 && r >= 0 && r < 8) {
        ray |= SquareBit(c * 8 + r);
        c += dc[d];
        r += dr[d];
      }
      t.ray[sq][d] = ray;
    }
  }
  return t;
}
inline constexpr RayTable kRays = MakeRays();

// The discs flipped along one ray that runs up the bit order: the nearest
// square that is not the opponent's (the lowest bit of the stops) must be own.
[[gnu::always_inline]] inline Bits FlipsUpRay(Bits ray, Bits own, Bits notOpp) {
  const Bits stops = ray & notOpp;
  const Bits first = stops & (0 - stops);
  return (first & own) ? ray & (first - 1) : 0;
}

// The opponent discs flipped when the own side plays `offset` (0 if none;
// the caller makes sure the square is empty). The rays towards lower columns
// are taken up the bit order on the board with its columns in reverse order
// (a byte swap), so that only the ray down the column needs its nearest stop
// as a highest bit.
[[gnu::always_inline]] inline Bits Flips(Bits own, Bits opp, int offset) {
  const Bits* rays = kRays.ray[offset];
  const Bits notOpp = ~opp;
  Bits flips = FlipsUpRay(rays[0], own, notOpp) | FlipsUpRay(rays[1], own, notOpp) |
               FlipsUpRay(rays[2], own, notOpp) | FlipsUpRay(rays[3], own, notOpp);
  // Column c becomes column 9 - c: the rays -7, -8, -9 become +9, +8, +7.
  const Bits* mirrored = kRays.ray[offset ^ 56];
  const Bits ownM = __builtin_bswap64(own), notOppM = __builtin_bswap64(notOpp);
  flips |= __builtin_bswap64(FlipsUpRay(mirrored[1], ownM, notOppM) |
                             FlipsUpRay(mirrored[2], ownM, notOppM) |
                             FlipsUpRay(mirrored[3], ownM, notOppM));
  const Bits stops = rays[4] & notOpp;  // down the column: the nearest stop is the highest bit
  const Bits first = stops ? SquareBit(63 - __builtin_clzll(stops)) : 0;
  flips |= (first & own) ? rays[4] & ~((first << 1) - 1) : 0;
  return flips;
}

// The lines of the board for techniques that gather a line's squares into one
// byte (bit i = the line's i-th square in ascending bit order). For each
// position of a move on a line, three tables side by side: from the
// opponent's discs on the line, `outflank` gives the nearest square on each
// side of the move that is not the opponent's; of those, the ones that are the
// mover's close a run, and `flipped` gives the discs between them and the move.
// `lastCount` is for a line whose only empty square is the move's: from the
// mover's discs on it (every other square is the opponent's), the number of
// discs flipped. Positions past the end of a short line read as neither side's
// for `outflank`/`flipped` and as the opponent's for `lastCount`, which closes
// no run either way.
struct LineAt {
  uint8_t outflank[256];   // [opponent's discs on the line]
  uint8_t flipped[256];    // [the mover's closing discs]
  uint8_t lastCount[256];  // [the mover's discs on a full line]
};
struct LinesAt {
  LineAt at[8];  // [position of the move on its line]
};
extern const LinesAt kLinesAt;

// Each square's four lines (column, row, rising and falling diagonal): the
// line's squares as a mask and the tables of the square's position on it.
struct alignas(64) SquareLines {
  Bits mask[4];
  const LineAt* at[4];
};
struct SquareLinesTable {
  SquareLines square[64];
};
extern const SquareLinesTable kSquareLines;

#if defined(__x86_64__)
// Flips as Flips computes them, line by line: gathered into a byte, looked
// up, scattered back (BMI2's pext and pdep). Only for code built for BMI2
// processors. The column's squares are one byte of the board, shifted rather
// than gathered.
[[gnu::always_inline, gnu::target("bmi2")]] inline Bits FlipsByGather(Bits own, Bits opp,
                                                                      int offset) {
  const SquareLines& q = kSquareLines.square[offset];
  const int c8 = offset & ~7;
  const unsigned ownColumn = static_cast<unsigned>(own >> c8) & 0xFF;
  const unsigned oppColumn = static_cast<unsigned>(opp >> c8) & 0xFF;
  Bits flips = Bits{q.at[0]->flipped[q.at[0]->outflank[oppColumn] & ownColumn]} << c8;
#pragma GCC unroll 3
  for (int i = 1; i < 4; ++i) {
    const unsigned o = static_cast<unsigned>(_pext_u64(own, q.mask[i]));
    const unsigned p = static_cast<unsigned>(_pext_u64(opp, q.mask[i]));
    flips |= _pdep_u64(q.at[i]->flipped[q.at[i]->outflank[p] & o], q.mask[i]);
  }
  return flips;
}
#endif

// The number of discs the side owning `own` flips at `offset`, the one empty
// square of an otherwise full board (every other square not `own` is the
// opponent's). Only the count is formed: along each ray the run ends at the
// nearest own disc, and a ray without one flips nothing. ORVEX's solver has
// its own form in its engine, line gathers into the `lastCount` tables above,
// built into its fixed node code; this ray form needs no gather and serves
// the analysis solver.
inline int LastFlipCount(Bits own, int offset) {
  const Bits* rays = kRays.ray[offset];
  Bits flips = 0;
  for (int d = 0; d < 4; ++d) {  // up the bit order: the nearest own disc is the lowest bit
    const Bits stops = rays[d] & own;
    flips |= rays[d] & ((stops & (0 - stops)) - 1) & (0 - Bits{stops != 0});
  }
  for (int d = 4; d < 8; ++d) {  // down it: the highest bit, and the squares above it
    const Bits stops = rays[d] & own;
    const Bits above = ~((Bits{2} << (63 - __builtin_clzll(stops | 1))) - 1);
    flips |= rays[d] & above & (0 - Bits{stops != 0});
  }
  return PopCount(flips);
}

// A position for one side to move: its discs and the opponent's.
struct BitPosition {
  Bits own = 0;
  Bits opp = 0;
};

// The position after the side to move plays its legal move at `offset`,
// for the opponent to move: the opponent's discs less the flipped ones, and
// the mover's with them and the new disc.
[[gnu::always_inline]] inline BitPosition AfterMove(Bits own, Bits opp, int offset) {
  const Bits flips = Flips(own, opp, offset);
  return BitPosition{opp ^ flips, own | flips | SquareBit(offset)};
}

// AfterMove in place: own and opp become the opponent's position.
[[gnu::always_inline]] inline void PlayOnBits(Bits& own, Bits& opp, int offset) {
  const BitPosition next = AfterMove(own, opp, offset);
  own = next.own;
  opp = next.opp;
}

// The board's eight symmetries as operations on a set: symmetry `s` (0..7)
// first swaps columns and rows (s & 4), then mirrors the columns (s & 1,
// column c to 9 - c) and the rows (s & 2, row r to 9 - r). Symmetry 0 is the
// identity.
Bits SymmetricImage(int s, Bits b);
// The position's canonical form: of its eight images, the least (own discs
// first, then the opponent's). Positions that are images of one another share it.
BitPosition CanonicalPosition(Bits own, Bits opp);

// Black's and white's discs of a byte board, 16 cells at a time.
inline void ToColourBits(const Board& board, Bits& black, Bits& white) {
#if defined(__SSSE3__)
  const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2);
  Bits b = 0, w = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(board.cells.data() + 16 * k));
    b |= Bits{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, one)))} << (16 * k);
    w |= Bits{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, two)))} << (16 * k);
  }
  black = b;
  white = w;
#else
  black = white = 0;
  for (int i = 0; i < 64; ++i) {
    black |= Bits{board.cells[i] == kBlack} << i;
    white |= Bits{board.cells[i] == kWhite} << i;
  }
#endif
}

inline BitPosition ToBits(const Board& board, Side side) {
  Bits black, white;
  ToColourBits(board, black, white);
  return side == kBlack ? BitPosition{black, white} : BitPosition{white, black};
}

#if defined(__SSSE3__)
// Sixteen bits of `b` (from bit 16 * k) as sixteen bytes of 0xFF or 0.
inline __m128i SpreadMask16(Bits b, int k) {
  const __m128i bits = _mm_cvtsi32_si128(static_cast<int>((b >> (16 * k)) & 0xFFFF));
  const __m128i bytes =
      _mm_shuffle_epi8(bits, _mm_set_epi8(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0));
  const __m128i select = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  return _mm_cmpeq_epi8(_mm_and_si128(bytes, select), select);
}
#endif
// Eight bits of `b` (from bit 8 * k) spread to eight bytes of 0 or 1 (the
// portable form).
inline uint64_t SpreadByte(Bits b, int k) {
  const uint64_t x = ((b >> (8 * k)) & 0xFF) * 0x0101010101010101ull & 0x8040201008040201ull;
  return ((x + 0x7F7F7F7F7F7F7F7Full) >> 7) & 0x0101010101010101ull;
}

inline Board FromColourBits(Bits black, Bits white) {
  Board b;
#if defined(__SSSE3__)
  for (int k = 0; k < 4; ++k) {
    const __m128i cells = _mm_or_si128(_mm_and_si128(SpreadMask16(black, k), _mm_set1_epi8(1)),
                                       _mm_and_si128(SpreadMask16(white, k), _mm_set1_epi8(2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b.cells.data() + 16 * k), cells);
  }
#else
  for (int k = 0; k < 8; ++k) {
    const uint64_t cells = SpreadByte(black, k) | SpreadByte(white, k) << 1;
    std::memcpy(b.cells.data() + 8 * k, &cells, 8);
  }
#endif
  return b;
}

inline void MapFromBits(Bits moves, MoveMap& map) {
#if defined(__SSSE3__)
  for (int k = 0; k < 4; ++k)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(map.cells.data() + 16 * k),
                     _mm_and_si128(SpreadMask16(moves, k), _mm_set1_epi8(1)));
#else
  for (int k = 0; k < 8; ++k) {
    const uint64_t cells = SpreadByte(moves, k);
    std::memcpy(map.cells.data() + 8 * k, &cells, 8);
  }
#endif
}

// `board` with the discs on `flips` turned over (1 <-> 2), into `out` (may
// be `board`).
inline void TurnDiscs(const Board& board, Bits flips, Board& out) {
#if defined(__SSSE3__)
  for (int k = 0; k < 4; ++k) {
    auto* from = reinterpret_cast<const __m128i*>(board.cells.data() + 16 * k);
    auto* to = reinterpret_cast<__m128i*>(out.cells.data() + 16 * k);
    const __m128i turn = _mm_and_si128(SpreadMask16(flips, k), _mm_set1_epi8(3));
    _mm_storeu_si128(to, _mm_xor_si128(_mm_loadu_si128(from), turn));
  }
#else
  for (int k = 0; k < 8; ++k) {
    uint64_t cells;
    std::memcpy(&cells, board.cells.data() + 8 * k, 8);
    cells ^= SpreadByte(flips, k) * 3;
    std::memcpy(out.cells.data() + 8 * k, &cells, 8);
  }
#endif
}

}  // namespace orv
