// The rules and the evaluation from the command line: perft, moves,
// stability, eval.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/eval.h"
#include "platform/format.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

#if defined(__SSE2__)
// LegalMoves of two positions at once, one in each 64-bit lane (the same
// shifts and masks as LegalMoves).
template <int shift>
inline __m128i ShiftPair(__m128i b) {
  if constexpr (shift > 0) return _mm_slli_epi64(b, shift);
  else return _mm_srli_epi64(b, -shift);
}
template <int shift>
inline __m128i MovesAlongPair(__m128i own, __m128i opp, __m128i empty) {
  __m128i run = _mm_and_si128(opp, ShiftPair<shift>(own));
  run = _mm_or_si128(run, _mm_and_si128(opp, ShiftPair<shift>(run)));
  const __m128i pairs = _mm_and_si128(opp, ShiftPair<shift>(opp));
  run = _mm_or_si128(run, _mm_and_si128(pairs, ShiftPair<2 * shift>(run)));
  run = _mm_or_si128(run, _mm_and_si128(pairs, ShiftPair<2 * shift>(run)));
  return _mm_and_si128(ShiftPair<shift>(run), empty);
}
inline __m128i LegalMovesPair(__m128i own, __m128i opp) {
  const __m128i empty = _mm_xor_si128(_mm_or_si128(own, opp), _mm_set1_epi32(-1));
  const __m128i inner =
      _mm_and_si128(opp, _mm_set1_epi64x(static_cast<long long>(kNotRow1 & kNotRow8)));
  __m128i m = _mm_or_si128(MovesAlongPair<8>(own, opp, empty), MovesAlongPair<-8>(own, opp, empty));
  m = _mm_or_si128(m, MovesAlongPair<1>(own, inner, empty));
  m = _mm_or_si128(m, MovesAlongPair<-1>(own, inner, empty));
  m = _mm_or_si128(m, MovesAlongPair<9>(own, inner, empty));
  m = _mm_or_si128(m, MovesAlongPair<-9>(own, inner, empty));
  m = _mm_or_si128(m, MovesAlongPair<7>(own, inner, empty));
  m = _mm_or_si128(m, MovesAlongPair<-7>(own, inner, empty));
  return m;
}
#endif

// Leaves of the move tree `depth` plies deep. A pass is a ply when only the
// opponent can move; a finished game is one leaf wherever it ends. The last
// ply is counted, not played.
uint64_t Perft(Bits own, Bits opp, int depth) {
  if (depth == 0) return 1;
  Bits moves = LegalMoves(own, opp);
  if (!moves) {
    if (!LegalMoves(opp, own)) return 1;
    return Perft(opp, own, depth - 1);
  }
  if (depth == 1) return static_cast<uint64_t>(PopCount(moves));
  uint64_t leaves = 0;
  if (depth == 2) {  // the children's moves are counted, not played
#if defined(__SSE2__)
    while (moves & (moves - 1)) {  // two children at a time
      const int a = LowestSquare(moves);
      moves &= moves - 1;
      const int b = LowestSquare(moves);
      moves &= moves - 1;
      const Bits fa = Flips(own, opp, a), fb = Flips(own, opp, b);
      const __m128i childOwn = _mm_set_epi64x(static_cast<long long>(opp ^ fb),
                                              static_cast<long long>(opp ^ fa));
      const __m128i childOpp = _mm_set_epi64x(static_cast<long long>(own | fb | SquareBit(b)),
                                              static_cast<long long>(own | fa | SquareBit(a)));
      Bits replies[2];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(replies), LegalMovesPair(childOwn, childOpp));
      for (Bits r : replies) leaves += r ? static_cast<uint64_t>(PopCount(r)) : 1;
    }
#endif
    for (; moves; moves &= moves - 1) {
      const int sq = LowestSquare(moves);
      const Bits flips = Flips(own, opp, sq);
      const Bits replies = LegalMoves(opp ^ flips, own | flips | SquareBit(sq));
      leaves += replies ? static_cast<uint64_t>(PopCount(replies)) : 1;  // a pass or the end: one leaf
    }
    return leaves;
  }
  for (; moves; moves &= moves - 1) {
    const int sq = LowestSquare(moves);
    const Bits flips = Flips(own, opp, sq);
    leaves += Perft(opp ^ flips, own | flips | SquareBit(sq), depth - 1);
  }
  return leaves;
}

void StartPosition(Board& board, Side& side) { StandardPosition(board, side); }

int RunPerft(int argc, char** argv) {
  const bool timed = TakeFlag(argc, argv, "time");
  if (argc < 2) BadArguments("perft: missing DEPTH");
  const int depth = static_cast<int>(ParseInteger(argv[1], 0, 60, "DEPTH"));
  Board board;
  Side side;
  StartPosition(board, side);
  int i = 2;
  if (i < argc) TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  const BitPosition p = ToBits(board, side);
  const auto start = std::chrono::steady_clock::now();
  const uint64_t leaves = Perft(p.own, p.opp, depth);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (timed) std::printf("time %.3f s\n", seconds);
  std::printf("%llu\n", static_cast<unsigned long long>(leaves));
  return 0;
}

int RunMoves(int argc, char** argv) {
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  std::string line;
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row)
      if (map.at(column, row)) {
        if (!line.empty()) line += ' ';
        line += SquareName(Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)});
      }
  std::printf("%s\n", line.c_str());
  return 0;
}

int RunStability(int argc, char** argv) {
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  const StabilityFeatures f = ComputeStability(board);
  for (Side s : {kBlack, kWhite}) {
    const SideFeatures& h = f.of(s);
    std::printf("%s %d %d %d %d %d %d\n", s == kBlack ? "black" : "white", h.Discs, h.Level1,
                h.Level2, h.Level3, h.Level4, h.Level5);
  }
  return 0;
}

int RunEval(int argc, char** argv) {
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  // As at a search leaf: the value for the side that has just moved.
  const double v = Evaluate(board, ComputeStability(board), Opponent(side));
  std::printf("%s\n", FormatReal(v, 0, 6).c_str());
  return 0;
}

const ToolRegistrar perftCommand({"perft", "perft DEPTH [POSITION] [--time]",
                                  "leaves of the move tree DEPTH plies deep (default: the standard "
                                  "start); passes are plies, a finished game is one leaf",
                                  RunPerft});
const ToolRegistrar movesCommand({"moves", "moves POSITION",
                                  "the legal squares of the side to move, in scan order", RunMoves});
const ToolRegistrar stabilityCommand(
    {"stability", "stability POSITION",
     "per side: discs and the discs held in 0, 1, 2, 3, 4 directions", RunStability});
const ToolRegistrar evalCommand({"eval", "eval POSITION",
                                 "ORVEX's evaluation for the side that has just moved (the "
                                 "opponent of the side to move)",
                                 RunEval});

}  // namespace
}  // namespace orv::tool
