#include "engine_orvex/endgame.h"

#include "engine_orvex/status_line.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"

namespace orv {
namespace {

// ---- Bitboard kernels of the solver ---------------------------------------
// The search only ever asks two things of a position: which squares the side
// to move may play (in ascending bit order, which is the scan order), and
// which discs one of those moves flips. Both are done bit-parallel here.

// Discs of `opp` flipped when `own` plays the empty square `sq`: in each
// direction, the run of opponent discs up to the nearest square that is not
// the opponent's, if that square is the mover's. The rays are those of the
// board core (up the bit order in 0..3, down it in 4..7).
[[gnu::always_inline]] inline Bits FlipsAt(Bits own, Bits opp, int sq) {
  const Bits* ray = kRays.ray[sq];
  const Bits notOpp = ~opp;
  Bits flips = 0;
#pragma GCC unroll 4
  for (int d = 0; d < 4; ++d) {  // nearest = lowest set bit
    const Bits x = ray[d] & notOpp;
    const Bits nearest = x & (0 - x);
    const Bits run = ray[d] & (nearest - 1);
    flips |= (nearest & own) ? run : 0;
  }
#pragma GCC unroll 4
  for (int d = 4; d < 8; ++d) {  // nearest = highest set bit
    const Bits x = ray[d] & notOpp;
    const Bits nearest = Bits{1} << (63 - __builtin_clzll(x | 1));
    const Bits run = ray[d] & (0 - (nearest << 1));
    flips |= (nearest & x & own) ? run : 0;
  }
  return flips;
}

// Legal moves by parallel prefix fills: in each direction, runs of opponent
// discs that start next to an own disc, extended by up to six squares.
// Opponent discs on rows 1 and 8 cannot be inside a run along a row step or a
// diagonal, which also keeps the fills from wrapping into the next column.
template <int s>
[[gnu::always_inline]] inline Bits MovesOneWay(Bits own, Bits oppMasked, Bits empty) {
  auto shift = [](Bits b, int n) { return n > 0 ? b << n : b >> -n; };
  Bits t = oppMasked & shift(own, s);
  t |= oppMasked & shift(t, s);
  const Bits pairs = oppMasked & shift(oppMasked, s);
  t |= pairs & shift(t, 2 * s);
  t |= pairs & shift(t, 2 * s);
  return empty & shift(t, s);
}

[[gnu::always_inline]] inline Bits MovesOf(Bits own, Bits opp) {
  constexpr Bits kInnerRows = kNotRow1 & kNotRow8;
  const Bits empty = ~(own | opp);
  const Bits inner = opp & kInnerRows;
  return MovesOneWay<1>(own, inner, empty) | MovesOneWay<-1>(own, inner, empty) |
         MovesOneWay<8>(own, opp, empty) | MovesOneWay<-8>(own, opp, empty) |
         MovesOneWay<7>(own, inner, empty) | MovesOneWay<-7>(own, inner, empty) |
         MovesOneWay<9>(own, inner, empty) | MovesOneWay<-9>(own, inner, empty);
}

// The last empty square of a full board: the number of discs a side flips
// there, read per line from a table. On such a board every square of a line
// that is not the side's own is the opponent's, so the flips along a line
// depend only on where the side's own discs lie on it. Each line through the
// square is gathered into one byte (bit i = line position i): the column as
// it stands, the row by a multiply that collects one bit per column, and the
// two diagonals, whose squares lie in distinct rows of distinct columns, by
// adding up the columns. Squares off a short diagonal read as the opponent's,
// which closes no run.
struct LastFlipTables {
  uint8_t count[8][256];    // [position of the move][own discs on the line]
  Bits diagonal[64];        // the rising diagonal through each square
  Bits antiDiagonal[64];    // the falling one
};

constexpr LastFlipTables MakeLastFlipTables() {
  LastFlipTables t{};
  for (int pos = 0; pos < 8; ++pos) {
    for (int own = 0; own < 256; ++own) {
      int n = 0;
      for (int step : {-1, 1}) {
        int run = 0, i = pos + step;
        while (i >= 0 && i < 8 && !(own >> i & 1)) {
          ++run;
          i += step;
        }
        if (i >= 0 && i < 8) n += run;
      }
      t.count[pos][own] = static_cast<uint8_t>(n);
    }
  }
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8, r = sq % 8;
    for (int k = 0; k < 64; ++k) {
      if (k / 8 - k % 8 == c - r) t.diagonal[sq] |= Bits{1} << k;
      if (k / 8 + k % 8 == c + r) t.antiDiagonal[sq] |= Bits{1} << k;
    }
  }
  return t;
}
constexpr LastFlipTables kLastFlip = MakeLastFlipTables();

// Discs flipped by the side owning `own` at `sq`, the one empty square.
[[gnu::always_inline]] inline int LastFlipCount(Bits own, int sq) {
  const int c = sq >> 3, r = sq & 7;
  const unsigned column = static_cast<unsigned>(own >> (c * 8)) & 0xFF;
  const unsigned row =
      static_cast<unsigned>((((own >> r) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
  const unsigned diagonal =
      static_cast<unsigned>(((own & kLastFlip.diagonal[sq]) * 0x0101010101010101ull) >> 56);
  const unsigned antiDiagonal =
      static_cast<unsigned>(((own & kLastFlip.antiDiagonal[sq]) * 0x0101010101010101ull) >> 56);
  return kLastFlip.count[r][column] + kLastFlip.count[c][row] + kLastFlip.count[r][diagonal] +
         kLastFlip.count[r][antiDiagonal];
}

// FinalScore for disc counts that are known to be small: the disc difference
// with the empty squares credited to the winner.
inline int FinalScoreOf(int own, int other) {
  if (own > other) return 64 - 2 * other;
  if (own < other) return 2 * own - 64;
  return 0;
}

// The value of a position for the side that has just made a move at the last
// ply: the final score on a full board, otherwise the bare disc difference.
inline double LeafValue(Bits mover, Bits other) {
  const int x = PopCount(mover), y = PopCount(other);
  if (x + y == 64) return 100.0 * FinalScoreOf(x, y);
  return x - y;
}

// The recursive nodes are built twice, for the baseline instruction set and
// for processors with BMI and LZCNT (single-instruction bit scans), and the
// better one is picked once at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORV_SEARCH_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ORV_SEARCH_CLONES
#endif

struct Solver {
  uint64_t nodes;
  Seconds startTime;
  Seconds limit;
};

// The nodes of the last two moves of the game, with as many empty squares as
// moves to go. They see no clock, never give up, and their value does not
// depend on the window where only one move is left, so they return it
// directly. Their trees, node counts and random draws are those of the
// general node below.

// One empty square, one move to go: the move that fills the board, a pass
// and the opponent's move (two nodes), or the end of the game.
[[gnu::always_inline]] inline double LastMoveNode(Solver& s, Bits own, Bits opp) {
  const int sq = LowestSquare(~(own | opp));
  const int ownFlips = LastFlipCount(own, sq);
  const int oppFlips = ownFlips ? 0 : LastFlipCount(opp, sq);
  const int ownDiscs = PopCount(own), oppDiscs = 63 - ownDiscs;
  // The side's move, the opponent's after a pass (one more node), or the end
  // with the square empty, picked without branching on the outcome. The pass's
  // value is the negated value of the opponent's move, so that a
  // zero keeps the sign the search gives it everywhere else.
  const int afterOwn = 2 * (ownDiscs + ownFlips + 1) - 64;
  const int afterOpp = 2 * (oppDiscs + oppFlips + 1) - 64;
  const int ended = ownDiscs > oppDiscs ? 64 - 2 * oppDiscs : 2 * ownDiscs - 64;
  const bool passes = ownFlips == 0 && oppFlips != 0;
  s.nodes += 1 + passes;
  const double v = 100.0 * (ownFlips ? afterOwn : passes ? afterOpp : ended);
  return passes ? -v : v;
}

// Two empty squares, two moves to go.
ORV_SEARCH_CLONES double TwoMovesNode(Solver& s, Bits own, Bits opp, double alpha,
                                       double beta) {
  ++s.nodes;
  const Bits empty = ~(own | opp);
  const int sq1 = LowestSquare(empty);
  const int sq2 = LowestSquare(empty & (empty - 1));
  double a = alpha - kEndgameWindowSlack;
  double bv = -10000.0;
  bool tried = false;
  if (const Bits f = FlipsAt(own, opp, sq1)) {
    tried = true;
    bv = -LastMoveNode(s, opp & ~f, own | f | SquareBit(sq1));
    if (bv > a) a = bv;
    if (bv > beta) return bv;
  }
  if (const Bits f = FlipsAt(own, opp, sq2)) {
    const double v = -LastMoveNode(s, opp & ~f, own | f | SquareBit(sq2));
    if (!tried || v > bv + kEndgameTolerance) return v;
    if (v > bv - kEndgameTolerance && Random(2) == 0) bv = v;
    return bv;
  }
  if (tried) return bv;
  if (FlipsAt(opp, own, sq1) || FlipsAt(opp, own, sq2)) {
    return -TwoMovesNode(s, opp, own, -beta, -a);
  }
  return 100.0 * FinalScoreOf(PopCount(own), PopCount(opp));
}

// A node with fewer than 8 moves to go and as many empty squares: it sees no
// clock and never gives up, and its caller needs no best square from it, so
// it only returns its value. Otherwise the same steps as Node below.
template <int depth>
ORV_SEARCH_CLONES double ShortNode(Solver& s, Bits own, Bits opp, double alpha, double beta) {
  static_assert(depth >= 3 && depth < 8);
  ++s.nodes;
  double a = alpha - kEndgameWindowSlack;
  double bv = -10000.0;
  bool tried = false;
  uint32_t equalCount = 1;
  const Bits empty = ~(own | opp);
  constexpr bool few = depth <= 4;
  for (Bits candidates = few ? empty : MovesOf(own, opp); candidates;
       candidates &= candidates - 1) {
    const int sq = LowestSquare(candidates);
    const Bits f = FlipsAt(own, opp, sq);
    if (few && !f) continue;  // not a legal move
    const Bits mover = own | f | SquareBit(sq), other = opp & ~f;
    double v;
    if constexpr (depth == 3) {
      v = -TwoMovesNode(s, other, mover, -beta, -a);
    } else {
      v = -ShortNode<depth - 1>(s, other, mover, -beta, -a);
    }
    if (!tried) {
      tried = true;
      bv = v;
    } else if (v > bv + kEndgameTolerance) {
      bv = v;
      equalCount = 1;
    } else if (v > bv - kEndgameTolerance) {
      ++equalCount;
      if (Random(equalCount) == 0) bv = v;
    }
    if (v > a) a = v;
    if (bv > beta) return bv;
  }
  if (tried) return bv;
  if (MovesOf(opp, own)) return -ShortNode<depth>(s, opp, own, -beta, -a);
  return 100.0 * FinalScoreOf(PopCount(own), PopCount(opp));
}

// ShortNode for 3..7 moves to go.
inline double ShortChild(Solver& s, Bits own, Bits opp, int depth, double alpha, double beta) {
  switch (depth) {
    case 3: return ShortNode<3>(s, own, opp, alpha, beta);
    case 4: return ShortNode<4>(s, own, opp, alpha, beta);
    case 5: return ShortNode<5>(s, own, opp, alpha, beta);
    case 6: return ShortNode<6>(s, own, opp, alpha, beta);
    default: return ShortNode<7>(s, own, opp, alpha, beta);
  }
}

// With this many empty squares or fewer a node tries each of them for flips
// rather than generating the legal moves first.
constexpr int kFewEmpties = 4;

// One node; returns the completion flag. `hint` is a square offset to try
// first, or -1. See EndgameSearch for the contract.
ORV_SEARCH_CLONES bool Node(Solver& s, Bits own, Bits opp, int depth, double alpha, double beta,
                            int hint, int& best, double& bestValue) {
  ++s.nodes;
  if (depth >= 8 && ReadClock() - s.startTime > s.limit) return false;

  double a = alpha - kEndgameWindowSlack;
  double bv = -10000.0;
  int tried = 0;
  uint32_t equalCount = 1;
  const Bits empty = ~(own | opp);
  const int emptyCount = PopCount(empty);
  const bool few = emptyCount <= kFewEmpties;
  Bits candidates = few ? empty : MovesOf(own, opp);

  // Value of the move that turns the position into (mover, other), from the
  // mover's side; false when the subtree gave up. The children of the last
  // two moves take the short forms when the number of empty squares agrees
  // with the moves to go (always so in SolveEndgame).
  auto valueOf = [&](Bits mover, Bits other, int childEmpties, double& v)
                     __attribute__((always_inline)) {
    if (depth > 1) {
      if (depth == 2 && childEmpties == 1) {
        v = -LastMoveNode(s, other, mover);
      } else if (depth == 3 && childEmpties == 2) {
        v = -TwoMovesNode(s, other, mover, -beta, -a);
      } else if (depth <= 8 && childEmpties == depth - 1) {
        v = -ShortChild(s, other, mover, depth - 1, -beta, -a);
      } else {
        int childBest = -1;
        double childValue = 0;
        if (!Node(s, other, mover, depth - 1, -beta, -a, -1, childBest, childValue)) return false;
        v = -childValue;
      }
    } else {
      v = LeafValue(mover, other);
    }
    return true;
  };

  if (hint >= 0) {
    // The hint is played as given; a square that is not a legal move leaves
    // the position unchanged, as playing it on a copy of the board would.
    tried = 1;
    const Bits bit = SquareBit(hint);
    const Bits f = (empty & bit) ? FlipsAt(own, opp, hint) : 0;
    double v;
    const bool done = f ? valueOf(own | f | bit, opp & ~f, emptyCount - 1, v)
                        : valueOf(own, opp, emptyCount, v);
    candidates &= ~bit;
    if (!done) {
      bestValue = bv;
      return false;
    }
    if (v > bv) bv = v;
    if (v > a) a = v;
    if (bv > beta) {
      bestValue = bv;
      return true;
    }
  }

  for (; candidates; candidates &= candidates - 1) {
    const int sq = LowestSquare(candidates);
    const Bits f = FlipsAt(own, opp, sq);
    if (few && !f) continue;  // not a legal move
    ++tried;
    double v;
    if (!valueOf(own | f | SquareBit(sq), opp & ~f, emptyCount - 1, v)) {
      bestValue = bv;
      return false;
    }
    if (v > bv + kEndgameTolerance) {
      bv = v;
      best = sq;
      equalCount = 1;
    } else if (v > bv - kEndgameTolerance) {
      ++equalCount;
      if (Random(equalCount) == 0) {
        bv = v;
        best = sq;
      }
    }
    if (v > a) a = v;
    if (bv > beta) {
      bestValue = bv;
      return true;
    }
  }

  if (tried == 0) {
    if (MovesOf(opp, own)) {
      // A pass: the opponent moves on the same board with the same depth.
      int childBest = -1;
      double childValue = 0;
      if (!Node(s, opp, own, depth, -beta, -a, -1, childBest, childValue)) {
        bestValue = bv;
        return false;
      }
      bv = -childValue;
    } else {
      bv = 100.0 * FinalScoreOf(PopCount(own), PopCount(opp));
    }
  }
  bestValue = bv;
  return true;
}

}  // namespace

void EndgameSearch(EndgameDriver& driver, Bits own, Bits opp, int depth, double alpha,
                   double beta, Square& best, double& bestValue, uint8_t& complete,
                   Seconds limit) {
  Solver s{driver.nodes, driver.startTime, limit};
  const bool hinted = best.column > 0 && best.row > 0 && best.column <= 8 && best.row <= 8;
  const int hint = hinted ? Offset(best.column, best.row) : -1;
  int bestOffset = hint;
  complete = Node(s, own, opp, depth, alpha, beta, hint, bestOffset, bestValue) ? 1 : 0;
  if (bestOffset != hint) best = SquareOf(bestOffset);
  driver.nodes = s.nodes;
}

void SolveEndgame(const Board& board, Side side, const MoveMap& /*moveMap*/, Square& square,
                  double& value, uint8_t& complete, EngineContext& context) {
  Square hint = square;
  square = kNoMove;
  EndgameDriver driver;
  driver.startTime = ReadClock();
  complete = 1;
  value = 0;
  double passResult = -10000.0;

  const BitPosition p = ToBits(board, side);
  const int depth = 64 - PopCount(p.own | p.opp);
  const Seconds limit = context.endgameBudget;
  SearchLog& log = context.searchLog;

  OpenSearchLog(log);
  LogText(log, "Zavolana procedura koncovka s hloubkou " + FormatInt(depth) + " a casem " +
                   FormatReal(limit, 6, 2));
  LogLineEnd(log);

  auto runPass = [&](double lower, double upper) {
    EndgameSearch(driver, p.own, p.opp, depth, lower, upper, hint, passResult, complete, limit);
  };
  auto accept = [&] {
    square = hint;
    value = passResult;
  };
  auto writeStatus = [&] {
    LogText(log, StatusLinePart(depth, hint, passResult, driver.nodes,
                                ReadClock() - driver.startTime, complete));
  };

  // Does the side win? 100 lies between a draw and the smallest win.
  double lower = 100.0, upper = 100.0;
  runPass(lower, upper);

  if (passResult > -9999 && passResult >= lower) {  // a win: find its size
    accept();
    lower = passResult;
    upper = 10000.0;
    writeStatus();
    runPass(lower, upper);
    if (passResult > -9999 && passResult > lower) {
      LogText(log, " + ");
      LogLineEnd(log);
      accept();
    } else {
      LogLineEnd(log);
    }
  }
  writeStatus();
  if (passResult < lower && complete == 1) {  // a loss or a draw: find its size
    upper = passResult;
    lower = -10000.0;
    LogText(log, " - ");
    LogLineEnd(log);
    runPass(lower, upper);
    if (passResult > -9999) accept();
    writeStatus();
  }
  if (passResult > upper && complete == 1) {  // the exact pass rose above its window
    lower = passResult;
    upper = 10000.0;
    LogText(log, " + ");
    LogLineEnd(log);
    runPass(lower, upper);
    if (passResult > -9999) accept();
    writeStatus();
  }
  LogLineEnd(log);

  value = TagWithDepth(value, depth);
  LogText(log, "Vysledny tah : " + FormatInt(square.column) + " " + FormatInt(square.row) + " " +
                   FormatReal(value, 10, 6));
  LogLineEnd(log);
  LogLineEnd(log);
  CloseSearchLog(log);
  context.nodes = driver.nodes;
}

}  // namespace orv
