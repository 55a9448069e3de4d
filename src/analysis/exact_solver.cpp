#include "analysis/exact_solver.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "analysis/stable_discs.h"
#include "learned/learned_search.h"

namespace orv::analysis {
namespace {

// Nodes with at least this many empty squares read and write the table; below
// it a lookup costs more than the subtree it saves.
constexpr int kHashEmpties = 7;
// The stability cutoff is tried from this window and number of empty squares.
constexpr int kStabilityAlpha = 8;
constexpr int kStabilityEmpties = 8;
// Nodes with more empty squares than this look their children up first.
constexpr int kEtcEmpties = 8;
// Nodes with this many empty squares or fewer are the specialised ones: no
// table, no move list, parity order. Up to here that costs less per subtree
// than the general node's mobility ordering saves.
constexpr int kSmallEmpties = 6;

constexpr Bits kCornerBits = SquareBit(Offset(1, 1)) | SquareBit(Offset(1, 8)) |
                             SquareBit(Offset(8, 1)) | SquareBit(Offset(8, 8));

// The squares next to any square of `b`.
constexpr Bits Neighbours(Bits b) {
  return Step<1, 0>(b) | Step<-1, 0>(b) | Step<0, 1>(b) | Step<0, -1>(b) | Step<1, 1>(b) |
         Step<1, -1>(b) | Step<-1, 1>(b) | Step<-1, -1>(b);
}

// The eight neighbours of every square: a move can flip only where an
// opponent disc is next to it.
struct NeighbourTable {
  Bits of[64];
};
constexpr NeighbourTable MakeNeighbours() {
  NeighbourTable t{};
  for (int sq = 0; sq < 64; ++sq) t.of[sq] = Neighbours(SquareBit(sq));
  return t;
}
constexpr NeighbourTable kNeighbours = MakeNeighbours();

// The four 4 x 4 quadrants. Near the end a quadrant with an odd number of
// empty squares is played into first: its last square tends to fall to the
// side that moves there first.
constexpr Bits kQuadrants[4] = {0x000000000F0F0F0Full, 0x00000000F0F0F0F0ull, 0x0F0F0F0F00000000ull,
                                0xF0F0F0F000000000ull};

// The empty squares in quadrants holding an odd number of them.
inline Bits OddQuadrantSquares(Bits empty) {
  Bits odd = 0;
  for (Bits q : kQuadrants)
    if (PopCount(empty & q) & 1) odd |= q;
  return empty & odd;
}

// With a learned evaluation, nodes with at least this many empty squares
// order their moves by a shallow search over it; below, its cost is more than
// the subtrees it saves.
constexpr int kLearnedOrderEmpties = 14;
// In that order each reply left to the opponent counts as this many
// 1/kEvalScale of a disc: fewer replies, smaller subtrees.
constexpr int kLearnedReplyWeight = 4 * learned::kEvalScale;
// That search's depth by the node's number of empty squares.
constexpr int LearnedOrderDepth(int empties) { return empties >= 20 ? 3 : (empties >= 17 ? 2 : 1); }
// The root's moves are ordered by a search this deep, and its first test is
// at the value the best of them promises.
constexpr int kLearnedRootDepth = 4;

struct Search {
  HashEntry* table;
  size_t size;
  uint8_t generation;
  uint64_t nodes;
  const learned::LearnedEval* eval;
};

// The opponent's value after a move, from a shallow search over the learned
// evaluation, in 1/kEvalScale of a disc: lower is better for the mover.
inline int LearnedOrder(const Search& s, Bits childOwn, Bits childOpp, int depth) {
  uint64_t nodes = 0;
  return learned::SearchValue(*s.eval, childOwn, childOpp, depth, -learned::kEvalLimit - 1,
                              learned::kEvalLimit + 1, nodes);
}

// A position's bucket: two entries side by side. The first keeps the
// position of more empty squares (of this solve), the second takes whatever
// the first turns away or gives up, so a deep entry is not pushed out by a
// shallow one and a shallow one still finds a place.
inline HashEntry* BucketOf(Search& s, Bits own, Bits opp) {
  return s.table + 2 * BucketIndex(own, opp, s.size / 2);
}

// The bucket's entry of the position, or none.
inline const HashEntry* Find(const HashEntry* bucket, Bits own, Bits opp) {
  if (bucket[0].own == own && bucket[0].opp == opp) return &bucket[0];
  if (bucket[1].own == own && bucket[1].opp == opp) return &bucket[1];
  return nullptr;
}

// Records that the value lies in [lower, upper] with `move` best so far. The
// bounds of a position hold whichever search found them, so a second entry of
// the same position narrows the first. Otherwise the first entry gives way
// unless it came from this solve and stood for more empty squares, and moves
// to the second when it does; otherwise the second is replaced.
void Store(Search& s, HashEntry* bucket, Bits own, Bits opp, int empties, int lower, int upper,
           int move) {
  HashEntry* e = const_cast<HashEntry*>(Find(bucket, own, opp));
  if (e) {
    e->lower = static_cast<int8_t>(std::max<int>(e->lower, lower));
    e->upper = static_cast<int8_t>(std::min<int>(e->upper, upper));
  } else {
    if (bucket[0].generation == s.generation && bucket[0].empties > empties) {
      e = &bucket[1];
    } else {
      bucket[1] = bucket[0];  // the first's old position moves to the second
      e = &bucket[0];
    }
    e->own = own;
    e->opp = opp;
    e->lower = static_cast<int8_t>(lower);
    e->upper = static_cast<int8_t>(upper);
  }
  e->generation = s.generation;
  e->empties = static_cast<uint8_t>(empties);
  e->move = static_cast<uint8_t>(move);
}

// ---- The last six empty squares --------------------------------------------

// One empty square `x` left: whoever can flip there moves; the other side's
// move only when the side to move has none. The board is full but for `x`, so
// a flip count decides and the result is the disc difference of a full board.
int LastOne(Search& s, Bits own, Bits opp, int x) {
  ++s.nodes;
  const int ownDiscs = PopCount(own);
  const Bits around = kNeighbours.of[x];
  int n = (around & opp) ? LastFlipCount(own, x) : 0;
  if (n) return 2 * (ownDiscs + n) + 2 - 64;
  n = (around & own) ? LastFlipCount(opp, x) : 0;
  if (n) return 2 * (ownDiscs - n) - 64;
  return FinalScore(static_cast<int16_t>(ownDiscs), static_cast<int16_t>(63 - ownDiscs));
}

// N (2..6) empty squares: every one of them is tried for flips, the squares
// of odd quadrants first (N >= 3). `passed`: the opponent has just passed,
// so a side without a move here ends the game.
template <int N>
int SolveSmall(Search& s, Bits own, Bits opp, int alpha, int beta, bool passed) {
  ++s.nodes;
  const Bits empty = ~(own | opp);
  int squares[N];
  int k = 0;
  if constexpr (N >= 3) {
    const Bits odd = OddQuadrantSquares(empty);
    for (Bits b = odd; b; b &= b - 1) squares[k++] = LowestSquare(b);
    for (Bits b = empty & ~odd; b; b &= b - 1) squares[k++] = LowestSquare(b);
  } else {
    for (Bits b = empty; b; b &= b - 1) squares[k++] = LowestSquare(b);
  }

  int best = kMinScore - 1;
  for (int i = 0; i < N; ++i) {
    const int x = squares[i];
    if (!(kNeighbours.of[x] & opp)) continue;
    const Bits f = Flips(own, opp, x);
    if (!f) continue;
    const Bits nextOwn = opp ^ f, nextOpp = own | f | SquareBit(x);
    int v;
    if constexpr (N == 2) {
      v = -LastOne(s, nextOwn, nextOpp, squares[1 - i]);
    } else {
      v = -SolveSmall<N - 1>(s, nextOwn, nextOpp, -beta, -std::max(alpha, best), false);
    }
    if (v > best) {
      best = v;
      if (best >= beta) return best;
    }
  }
  if (best > kMinScore - 1) return best;
  if (passed) return FinalScoreOfDiscs(own, opp);
  return -SolveSmall<N>(s, opp, own, -beta, -alpha, true);
}

int SolveFew(Search& s, Bits own, Bits opp, int alpha, int beta, bool passed) {
  const Bits empty = ~(own | opp);
  switch (PopCount(empty)) {
    case 6: return SolveSmall<6>(s, own, opp, alpha, beta, passed);
    case 5: return SolveSmall<5>(s, own, opp, alpha, beta, passed);
    case 4: return SolveSmall<4>(s, own, opp, alpha, beta, passed);
    case 3: return SolveSmall<3>(s, own, opp, alpha, beta, passed);
    case 2: return SolveSmall<2>(s, own, opp, alpha, beta, passed);
    case 1: return LastOne(s, own, opp, LowestSquare(empty));
    default: return FinalScoreOfDiscs(own, opp);
  }
}

// ---- The general node --------------------------------------------------------

struct Move {
  int square;
  Bits flips;
  int order;  // lower first
};

// Picks the move of lowest order among moves[from..count) and swaps it to `from`.
inline void PickNext(Move* moves, int from, int count) {
  int best = from;
  for (int i = from + 1; i < count; ++i)
    if (moves[i].order < moves[best].order) best = i;
  if (best != from) std::swap(moves[from], moves[best]);
}

int SearchNode(Search& s, Bits own, Bits opp, int alpha, int beta, bool passed) {
  const Bits empty = ~(own | opp);
  const int empties = PopCount(empty);
  if (empties <= kSmallEmpties) return SolveFew(s, own, opp, alpha, beta, passed);
  ++s.nodes;

  Bits legal = LegalMoves(own, opp);
  if (!legal) {
    if (passed) return FinalScoreOfDiscs(own, opp);
    return -SearchNode(s, opp, own, -beta, -alpha, true);
  }

  // Stability cutoff: the opponent's stable discs stay his, so the side can
  // score at most 64 - 2 x their number. Worth its cost only when the window
  // asks for a clear win.
  if (alpha >= kStabilityAlpha && empties >= kStabilityEmpties) {
    const int ceiling = kMaxScore - 2 * PopCount(StableDiscs(opp, own));
    if (ceiling <= alpha) return ceiling;
  }

  HashEntry* bucket = nullptr;
  int hashMove = kNoSquareByte;
  if (empties >= kHashEmpties) {
    bucket = BucketOf(s, own, opp);
    if (const HashEntry* entry = Find(bucket, own, opp)) {
      if (entry->lower >= beta) return entry->lower;
      if (entry->upper <= alpha) return entry->upper;
      if (entry->lower == entry->upper) return entry->lower;
      alpha = std::max<int>(alpha, entry->lower);
      beta = std::min<int>(beta, entry->upper);
      hashMove = entry->move;
    }
  }

  Move moves[32];
  int count = 0;
  const Bits odd = OddQuadrantSquares(empty);
  for (; legal; legal &= legal - 1) {
    const int x = LowestSquare(legal);
    Move& m = moves[count++];
    m.square = x;
    m.flips = Flips(own, opp, x);
    // The child's slot is fetched into the cache while the others are ordered.
    if (empties > kHashEmpties) {
      const HashEntry* child = BucketOf(s, opp ^ m.flips, own | m.flips | SquareBit(x));
      __builtin_prefetch(child);
      __builtin_prefetch(reinterpret_cast<const char*>(child + 2) - 1);  // may span two lines
    }
    if (x == hashMove) {
      m.order = INT32_MIN;
    } else if (s.eval && empties >= kLearnedOrderEmpties) {
      const Bits childOwn = opp ^ m.flips, childOpp = own | m.flips | SquareBit(x);
      m.order = LearnedOrder(s, childOwn, childOpp, LearnedOrderDepth(empties)) +
                kLearnedReplyWeight * PopCount(LegalMoves(childOwn, childOpp));
    } else {
      // Fastest first: the fewer replies the opponent has, the smaller the
      // subtree; a corner handed to the opponent counts twice.
      const Bits replies = LegalMoves(opp ^ m.flips, own | m.flips | SquareBit(x));
      const Bits mover = own | m.flips | SquareBit(x);
      const Bits frontier = Neighbours(mover) & ~(mover | opp);
      m.order = 4 * PopCount(replies) + 4 * PopCount(replies & kCornerBits) -
                ((SquareBit(x) & kCornerBits) ? 8 : 0) + ((SquareBit(x) & odd) ? 0 : 2) +
                3 * PopCount(frontier);
    }
  }

  // Enhanced transposition cutoff: a child the table already knows to be bad
  // enough for the opponent ends this node without a search.
  if (empties > kEtcEmpties) {
    for (int i = 0; i < count; ++i) {
      const Move& m = moves[i];
      const Bits childOwn = opp ^ m.flips, childOpp = own | m.flips | SquareBit(m.square);
      const HashEntry* child = Find(BucketOf(s, childOwn, childOpp), childOwn, childOpp);
      if (child && -child->upper >= beta) {
        if (bucket) Store(s, bucket, own, opp, empties, -child->upper, kMaxScore, m.square);
        return -child->upper;
      }
    }
  }

  const int alphaIn = alpha;
  int best = kMinScore - 1, bestMove = kNoSquareByte;
  for (int i = 0; i < count; ++i) {
    PickNext(moves, i, count);
    const Move& m = moves[i];
    const Bits nextOwn = opp ^ m.flips, nextOpp = own | m.flips | SquareBit(m.square);
    int v;
    if (i == 0) {
      v = -SearchNode(s, nextOwn, nextOpp, -beta, -alpha, false);
    } else {
      // Null window: does this move beat the best so far? Only if so, how much.
      v = -SearchNode(s, nextOwn, nextOpp, -alpha - 1, -alpha, false);
      if (v > alpha && v < beta) v = -SearchNode(s, nextOwn, nextOpp, -beta, -alpha, false);
    }
    if (v > best) {
      best = v;
      bestMove = m.square;
      if (v > alpha) alpha = v;
      if (alpha >= beta) break;
    }
  }

  if (bucket) {
    const int lower = best > alphaIn ? best : kMinScore;
    const int upper = best < beta ? best : kMaxScore;
    Store(s, bucket, own, opp, empties, lower, upper, bestMove);
  }
  return best;
}

}  // namespace

void InitExactSolver(ExactSolver& solver, size_t tableBytes) {
  const size_t entries = std::max<size_t>(2, tableBytes / sizeof(HashEntry)) & ~size_t{1};
  solver.table.assign(entries, HashEntry{});
  solver.generation = 0;
  solver.nodes = 0;
}

void ClearExactSolver(ExactSolver& solver) {
  std::fill(solver.table.begin(), solver.table.end(), HashEntry{});
  solver.generation = 0;
}

ExactResult SolveExact(ExactSolver& solver, Bits own, Bits opp) {
  if (solver.table.empty()) InitExactSolver(solver);
  // Entries of earlier solves stay true and are used; the generation only
  // lets this solve's entries push them out of their slots.
  ++solver.generation;
  Search s{solver.table.data(), solver.table.size(), solver.generation, 0, solver.eval};
  ExactResult result;

  Bits legal = LegalMoves(own, opp);
  if (!legal) {
    result.value = LegalMoves(opp, own) ? -SearchNode(s, opp, own, kMinScore, kMaxScore, true)
                                        : FinalScoreOfDiscs(own, opp);
  } else {
    // The root orders its moves once like an inner node. Then null-window
    // tests close in on the exact value: each asks "is the value at least t?"
    // and moves a bound to the fail-soft answer; the table carries what one
    // test learnt into the next.
    ++s.nodes;
    Move moves[32];
    int count = 0;
    for (; legal; legal &= legal - 1) {
      const int x = LowestSquare(legal);
      Move& m = moves[count++];
      m.square = x;
      m.flips = Flips(own, opp, x);
      if (s.eval) {
        m.order = LearnedOrder(s, opp ^ m.flips, own | m.flips | SquareBit(x), kLearnedRootDepth);
      } else {
        const Bits replies = LegalMoves(opp ^ m.flips, own | m.flips | SquareBit(x));
        m.order = PopCount(replies) + PopCount(replies & kCornerBits);
      }
    }
    for (int i = 0; i < count; ++i) PickNext(moves, i, count);
    int lower = kMinScore, upper = kMaxScore, guess = 0;
    if (s.eval) guess = static_cast<int>(std::lround(learned::ToDiscs(-moves[0].order)));
    // With no test failing high every move scores kMinScore, so any is best.
    int bestMove = moves[0].square;
    while (lower < upper) {
      const int t = std::clamp(guess, lower + 1, upper);
      int best = kMinScore - 1, at = 0;
      for (int i = 0; i < count && best < t; ++i) {
        const Move& m = moves[i];
        const int v =
            -SearchNode(s, opp ^ m.flips, own | m.flips | SquareBit(m.square), -t, 1 - t, false);
        if (v > best) {
          best = v;
          at = i;
        }
      }
      if (best >= t) {
        lower = best;
        bestMove = moves[at].square;
        std::rotate(moves, moves + at, moves + at + 1);  // the move that held first next time
      } else {
        upper = best;
      }
      guess = best;
    }
    const int best = lower;
    result.value = best;
    result.move = SquareOf(bestMove);
  }
  result.nodes = s.nodes;
  solver.nodes += s.nodes;
  return result;
}

ExactResult SolveExact(ExactSolver& solver, const Board& board, Side side) {
  const BitPosition p = ToBits(board, side);
  return SolveExact(solver, p.own, p.opp);
}

int ExactMoveValue(ExactSolver& solver, const Board& board, Side side, Square move) {
  BitPosition p = ToBits(board, side);
  const int x = Offset(move.column, move.row);
  const Bits f = Flips(p.own, p.opp, x);
  return -SolveExact(solver, p.opp ^ f, p.own | f | SquareBit(x)).value;
}

}  // namespace orv::analysis
