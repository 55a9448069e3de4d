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

// For every square, the squares beyond it in each of the eight directions.
// Directions 0..3 go towards higher bit numbers (+1 row, +7, +8, +9), 4..7
// towards lower ones (-1 row, -7, -8, -9).
struct RayTable {
  Bits ray[64][8];
};

constexpr RayTable MakeRayTable() {
  RayTable t{};
  constexpr int dc[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  constexpr int dr[8] = {1, -1, 0, 1, -1, 1, 0, -1};
  for (int sq = 0; sq < 64; ++sq) {
    for (int d = 0; d < 8; ++d) {
      Bits r = 0;
      int c = sq / 8 + dc[d], w = sq % 8 + dr[d];
      while (c >= 0 && c < 8 && w >= 0 && w < 8) {
        r |= Bits{1} << (c * 8 + w);
        c += dc[d];
        w += dr[d];
      }
      t.ray[sq][d] = r;
    }
  }
  return t;
}
constexpr RayTable kRays = MakeRayTable();

// Discs of `opp` flipped when `own` plays the empty square `sq`: in each
// direction, the run of opponent discs up to the nearest square that is not
// the opponent's, if that square is the mover's.
inline Bits FlipsAt(Bits own, Bits opp, int sq) {
  const Bits* ray = kRays.ray[sq];
  const Bits notOpp = ~opp;
  Bits flips = 0;
  for (int d = 0; d < 4; ++d) {  // nearest = lowest set bit
    const Bits x = ray[d] & notOpp;
    const Bits nearest = x & (0 - x);
    const Bits run = ray[d] & (nearest - 1);
    flips |= (nearest & own) ? run : 0;
  }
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
inline Bits MovesOneWay(Bits own, Bits oppMasked, Bits empty) {
  auto shift = [](Bits b, int n) { return n > 0 ? b << n : b >> -n; };
  Bits t = oppMasked & shift(own, s);
  t |= oppMasked & shift(t, s);
  const Bits pairs = oppMasked & shift(oppMasked, s);
  t |= pairs & shift(t, 2 * s);
  t |= pairs & shift(t, 2 * s);
  return empty & shift(t, s);
}

inline Bits MovesOf(Bits own, Bits opp) {
  constexpr Bits kInnerRows = kNotRow1 & kNotRow8;
  const Bits empty = ~(own | opp);
  const Bits inner = opp & kInnerRows;
  return MovesOneWay<1>(own, inner, empty) | MovesOneWay<-1>(own, inner, empty) |
         MovesOneWay<8>(own, opp, empty) | MovesOneWay<-8>(own, opp, empty) |
         MovesOneWay<7>(own, inner, empty) | MovesOneWay<-7>(own, inner, empty) |
         MovesOneWay<9>(own, inner, empty) | MovesOneWay<-9>(own, inner, empty);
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
inline double LastMoveNode(Solver& s, Bits own, Bits opp) {
  ++s.nodes;
  const int sq = LowestSquare(~(own | opp));
  if (const Bits f = FlipsAt(own, opp, sq)) {
    return 100.0 * (2 * (PopCount(own) + PopCount(f) + 1) - 64);
  }
  if (const Bits f = FlipsAt(opp, own, sq)) {
    ++s.nodes;
    return -100.0 * (2 * (PopCount(opp) + PopCount(f) + 1) - 64);
  }
  return 100.0 * FinalScoreOf(PopCount(own), PopCount(opp));
}

// Two empty squares, two moves to go.
double TwoMovesNode(Solver& s, Bits own, Bits opp, double alpha, double beta) {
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

// One node; returns the completion flag. `hint` is a square offset to try
// first, or -1. See EndgameSearch for the contract.
bool Node(Solver& s, Bits own, Bits opp, int depth, double alpha, double beta, int hint,
          int& best, double& bestValue) {
  ++s.nodes;
  if (depth >= 8 && ReadClock() - s.startTime > s.limit) return false;

  double a = alpha - kEndgameWindowSlack;
  double bv = -10000.0;
  int tried = 0;
  uint32_t equalCount = 1;
  Bits moves = MovesOf(own, opp);

  // Value of the move that turns the position into (mover, other), from the
  // mover's side; false when the subtree gave up.
  // The children of the last two moves take the short forms when the number
  // of empty squares agrees with the moves to go (always so in SolveEndgame).
  auto valueOf = [&](Bits mover, Bits other, double& v) {
    if (depth > 1) {
      const int childEmpties = PopCount(~(mover | other));
      if (depth == 2 && childEmpties == 1) {
        v = -LastMoveNode(s, other, mover);
      } else if (depth == 3 && childEmpties == 2) {
        v = -TwoMovesNode(s, other, mover, -beta, -a);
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
    Bits mover = own, other = opp;
    if (moves & bit) {
      const Bits f = FlipsAt(own, opp, hint);
      mover = own | f | bit;
      other = opp & ~f;
    }
    moves &= ~bit;
    double v;
    if (!valueOf(mover, other, v)) {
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

  for (; moves; moves &= moves - 1) {
    const int sq = LowestSquare(moves);
    const Bits f = FlipsAt(own, opp, sq);
    ++tried;
    double v;
    if (!valueOf(own | f | SquareBit(sq), opp & ~f, v)) {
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
