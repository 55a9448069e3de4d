#include "analysis_engine/analysis_engine.h"

#include <algorithm>

#include "eval/eval.h"
#include "learned/learned_search.h"

namespace orv::analysis_engine {
namespace {

using learned::Evaluate;
using learned::kEvalScale;

constexpr int kBucketEntries = 2;
// Nodes between two readings of the clock.
constexpr uint64_t kClockInterval = 4096;
// The aspiration window's half-width around the last iteration's value.
constexpr int kAspirationWindow = 2 * kEvalScale;
// Ordering: nodes of at least this depth order their moves by a shallow
// search of kShallowOrderPlies (more from kDeepOrderDepth); below it by the
// evaluation alone. Each move the opponent gets counts against the move.
// Measured at depth 11 and 12 from 40 empty squares: four discs a reply
// gave the fewest nodes (a fifth fewer than half a disc), and the shallow
// searches pay for themselves from depth 8 on, not below.
constexpr int kShallowOrderDepth = 8;
constexpr int kDeepOrderDepth = 12;
constexpr int kShallowOrderPlies = 1;
constexpr int kDeepOrderPlies = 2;
constexpr int kMobilityOrderWeight = 4 * kEvalScale;
// ProbCut: from this depth a null-window node first asks a search of about
// half the depth whether the value lies a margin outside the window, and
// takes its word. The margin is the spread measured between the shallow and
// the deep values (a standard deviation of about 4.5 discs from 30 to 50
// empty squares), times 1.3: 6 discs.
constexpr int kProbcutDepth = 5;
constexpr int kProbcutMargin = 6 * kEvalScale;
// The shallow depth: about half, of the same parity (the values of odd and
// even depths differ by a tempo).
constexpr int ProbcutShallowDepth(int depth) { return ((depth / 2) & ~1) | (depth & 1); }
// The table move before every other.
constexpr int kTableMoveOrder = 1 << 30;
constexpr uint8_t kNoMoveOffset = 64;
// At most this many legal moves in any position.
constexpr int kMaxMoves = 32;

inline int FinalValue(Bits own, Bits opp) { return FinalScoreOfDiscs(own, opp) * kEvalScale; }
inline int EmptyCount(Bits own, Bits opp) { return 64 - PopCount(own | opp); }

// The value of a leaf: the final score of a full board, else the evaluation.
inline int LeafValue(const learned::LearnedEval& eval, Bits own, Bits opp) {
  return (own | opp) == ~Bits{0} ? FinalValue(own, opp) : Evaluate(eval, own, opp);
}

inline uint64_t HashOf(Bits own, Bits opp) {
  uint64_t h = own * 0x9E3779B97F4A7C15ull ^ (opp + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

struct Search {
  const learned::LearnedEval& eval;
  EngineEntry* table;
  size_t buckets;
  uint8_t generation;
  uint64_t nodes = 0;
  uint64_t nextCheck = kClockInterval;
  Seconds start = 0;
  Seconds hard = 0;  // 0: no limit
  bool stop = false;
  int probcutMargin = 0;  // 0: no ProbCut
};

Search MakeSearch(AnalysisEngine& engine, Seconds hard) {
  Search s{*engine.eval, engine.table.data(), engine.table.size() / kBucketEntries,
           engine.generation};
  s.start = ReadClock();
  s.hard = hard;
  return s;
}

// Sets the stop flag once the hard limit has passed (the clock read every
// kClockInterval nodes).
inline bool TimeUp(Search& s) {
  if (s.nodes >= s.nextCheck) {
    s.nextCheck = s.nodes + kClockInterval;
    if (s.hard > 0 && ReadClock() - s.start >= s.hard) s.stop = true;
  }
  return s.stop;
}

inline EngineEntry* BucketOf(const Search& s, Bits own, Bits opp) {
  const unsigned __int128 wide = static_cast<unsigned __int128>(HashOf(own, opp)) * s.buckets;
  return s.table + kBucketEntries * static_cast<size_t>(wide >> 64);
}

inline EngineEntry* Find(EngineEntry* bucket, Bits own, Bits opp) {
  for (int i = 0; i < kBucketEntries; ++i)
    if (bucket[i].own == own && bucket[i].opp == opp) return &bucket[i];
  return nullptr;
}

// Records the bounds of a `depth` search and its move. The position's own
// entry is overwritten when the new search is at least as deep; otherwise the
// entry of an older search or of less depth gives way.
void Store(Search& s, EngineEntry* bucket, Bits own, Bits opp, int depth, int lower, int upper,
           int move) {
  EngineEntry* e = Find(bucket, own, opp);
  if (e) {
    if (e->depth > depth) return;
  } else {
    e = &bucket[0];
    for (int i = 1; i < kBucketEntries; ++i) {
      const EngineEntry& c = bucket[i];
      const bool older = c.generation != s.generation && e->generation == s.generation;
      const bool same = (c.generation == s.generation) == (e->generation == s.generation);
      if (older || (same && c.depth < e->depth)) e = &bucket[i];
    }
    e->own = own;
    e->opp = opp;
  }
  e->lower = static_cast<int16_t>(lower);
  e->upper = static_cast<int16_t>(upper);
  e->depth = static_cast<uint8_t>(depth);
  e->move = static_cast<uint8_t>(move);
  e->generation = s.generation;
}

struct Child {
  Bits own, opp;  // the child for its side to move
  int square;
  int order;  // higher first
};

inline void PlayChild(Bits own, Bits opp, int x, Child& c) {
  const Bits f = Flips(own, opp, x);
  c.own = opp ^ f;
  c.opp = own | f | SquareBit(x);
  c.square = x;
}

// The children of the position, the table move first, then by how little
// the shallow search or the evaluation gives the opponent and how few moves.
int OrderedChildren(Search& s, Bits own, Bits opp, Bits legal, int depth, int tableMove,
                    Child* out) {
  int n = 0;
  for (; legal; legal &= legal - 1) {
    Child& c = out[n++];
    PlayChild(own, opp, LowestSquare(legal), c);
    if (c.square == tableMove) {
      c.order = kTableMoveOrder;
      continue;
    }
    int value;
    if (depth >= kShallowOrderDepth) {
      const int plies = depth >= kDeepOrderDepth ? kDeepOrderPlies : kShallowOrderPlies;
      value = learned::SearchValue(s.eval, c.own, c.opp, plies, -kInfinity, kInfinity, s.nodes);
    } else {
      value = LeafValue(s.eval, c.own, c.opp);
    }
    c.order = -value - kMobilityOrderWeight * PopCount(LegalMoves(c.own, c.opp));
  }
  for (int i = 1; i < n; ++i) {  // insertion sort, stable
    const Child c = out[i];
    int j = i;
    for (; j > 0 && out[j - 1].order < c.order; --j) out[j] = out[j - 1];
    out[j] = c;
  }
  return n;
}

// One ply to the leaves: the best child's leaf value, fail-soft.
int DepthOne(Search& s, Bits own, Bits opp, int beta) {
  ++s.nodes;
  Bits legal = LegalMoves(own, opp);
  if (!legal) {
    if (!LegalMoves(opp, own)) return FinalValue(own, opp);
    return -DepthOne(s, opp, own, kInfinity);
  }
  int best = -kInfinity;
  for (; legal; legal &= legal - 1) {
    Child c;
    PlayChild(own, opp, LowestSquare(legal), c);
    ++s.nodes;
    const int v = -LeafValue(s.eval, c.own, c.opp);
    if (v > best) {
      best = v;
      if (best >= beta) break;
    }
  }
  return best;
}

// The principal-variation search: the value of the position to `depth`
// plies, fail-soft within (alpha, beta). A pass costs no depth; a depth of
// the empty squares or more searches to the end of the game.
int Pvs(Search& s, Bits own, Bits opp, int depth, int alpha, int beta) {
  const int empties = EmptyCount(own, opp);
  depth = std::min(depth, empties);
  if (depth == 0) {
    ++s.nodes;
    return LeafValue(s.eval, own, opp);
  }
  if (depth == 1) {
    // After a pass the opponent's reply still needs its one ply.
    return DepthOne(s, own, opp, beta);
  }
  ++s.nodes;
  if (TimeUp(s)) return 0;
  const Bits legal = LegalMoves(own, opp);
  if (!legal) {
    if (!LegalMoves(opp, own)) return FinalValue(own, opp);
    return -Pvs(s, opp, own, depth, -beta, -alpha);
  }
  EngineEntry* bucket = BucketOf(s, own, opp);
  int tableMove = kNoMoveOffset;
  if (const EngineEntry* e = Find(bucket, own, opp)) {
    tableMove = e->move;
    if (e->depth >= depth) {
      if (e->lower >= beta) return e->lower;
      if (e->upper <= alpha) return e->upper;
      if (e->lower == e->upper) return e->lower;
    }
  }
  if (s.probcutMargin > 0 && beta - alpha == 1 && depth >= kProbcutDepth && depth < empties) {
    const int shallow = ProbcutShallowDepth(depth);
    const int up = beta + s.probcutMargin, down = alpha - s.probcutMargin;
    if (up < learned::kEvalLimit && Pvs(s, own, opp, shallow, up - 1, up) >= up) return beta;
    if (down > -learned::kEvalLimit && Pvs(s, own, opp, shallow, down, down + 1) <= down)
      return alpha;
    if (s.stop) return 0;
  }
  Child children[kMaxMoves];
  const int n = OrderedChildren(s, own, opp, legal, depth, tableMove, children);
  int best = -kInfinity, bestMove = kNoMoveOffset, a = alpha;
  for (int i = 0; i < n; ++i) {
    const Child& c = children[i];
    int v;
    if (i == 0) {
      v = -Pvs(s, c.own, c.opp, depth - 1, -beta, -a);
    } else {
      v = -Pvs(s, c.own, c.opp, depth - 1, -a - 1, -a);
      if (v > a && v < beta && !s.stop) v = -Pvs(s, c.own, c.opp, depth - 1, -beta, -a);
    }
    if (s.stop) return 0;
    if (v > best) {
      best = v;
      bestMove = c.square;
      if (v > a) {
        a = v;
        if (a >= beta) break;
      }
    }
  }
  const int lower = best > alpha ? best : -kInfinity;
  const int upper = best < beta ? best : kInfinity;
  Store(s, bucket, own, opp, depth, lower, upper, bestMove);
  return best;
}

struct RootMove {
  Child child;
  int value = -kInfinity;
};

// One root iteration within (alpha, beta); every move with a full window when
// `allMoves`. Leaves the moves' values (bounds for the null-window ones) in
// `moves`; `best` is the index of the best, or -1 when the search stopped
// before the first move was done.
int RootIteration(Search& s, std::vector<RootMove>& moves, int depth, int alpha, int beta,
                  bool allMoves, int& bestIndex) {
  int best = -kInfinity, a = alpha;
  bestIndex = -1;
  for (size_t i = 0; i < moves.size(); ++i) {
    const Child& c = moves[i].child;
    int v;
    if (allMoves) {
      v = -Pvs(s, c.own, c.opp, depth - 1, -kInfinity, kInfinity);
    } else if (i == 0) {
      v = -Pvs(s, c.own, c.opp, depth - 1, -beta, -a);
    } else {
      v = -Pvs(s, c.own, c.opp, depth - 1, -a - 1, -a);
      if (v > a && v < beta && !s.stop) v = -Pvs(s, c.own, c.opp, depth - 1, -beta, -a);
    }
    if (s.stop) break;
    moves[i].value = v;
    if (v > best) {
      best = v;
      bestIndex = static_cast<int>(i);
      if (v > a) {
        a = v;
        if (a >= beta && !allMoves) break;
      }
    }
  }
  return best;
}

SearchResult Solve(AnalysisEngine& engine, Bits own, Bits opp, bool allMoves) {
  SearchResult r;
  r.exact = true;
  r.depth = EmptyCount(own, opp);
  engine.solver.eval = engine.eval;
  const analysis::ExactResult best = analysis::SolveExact(engine.solver, own, opp);
  r.nodes += best.nodes;
  r.value = best.value * kEvalScale;
  r.move = best.move == kNoMove ? kNoSquare : Offset(best.move.column, best.move.row);
  if (allMoves) {
    for (Bits legal = LegalMoves(own, opp); legal; legal &= legal - 1) {
      Child c;
      PlayChild(own, opp, LowestSquare(legal), c);
      const analysis::ExactResult reply = analysis::SolveExact(engine.solver, c.own, c.opp);
      r.nodes += reply.nodes;
      r.moves.push_back(MoveValue{c.square, -reply.value * kEvalScale});
    }
  }
  return r;
}

}  // namespace

void InitAnalysisEngine(AnalysisEngine& engine, const learned::LearnedEval& eval,
                        size_t tableBytes) {
  engine.eval = &eval;
  const size_t buckets = std::max<size_t>(1, tableBytes / (sizeof(EngineEntry) * kBucketEntries));
  engine.table.assign(buckets * kBucketEntries, EngineEntry{});
  engine.generation = 0;
  analysis::InitExactSolver(engine.solver);
  engine.solver.eval = &eval;
}

void ClearAnalysisEngine(AnalysisEngine& engine) {
  std::fill(engine.table.begin(), engine.table.end(), EngineEntry{});
  engine.generation = 0;
  analysis::ClearExactSolver(engine.solver);
}

SearchResult SearchPosition(AnalysisEngine& engine, Bits own, Bits opp,
                            const SearchLimits& limits) {
  const Seconds start = ReadClock();
  const int empties = EmptyCount(own, opp);
  const Bits legal = LegalMoves(own, opp);
  SearchResult r;
  if (!legal) {
    if (!LegalMoves(opp, own)) {
      r.value = FinalValue(own, opp);
      r.exact = true;
      r.depth = empties;
    } else {
      r = SearchPosition(engine, opp, own, limits);
      r.value = -r.value;
      r.move = kNoSquare;
      r.moves.clear();
    }
    r.seconds = ReadClock() - start;
    return r;
  }
  if (empties <= limits.handoverEmpties) {
    r = Solve(engine, own, opp, limits.allMoves);
  } else {
    ++engine.generation;
    Search s = MakeSearch(engine, limits.hardSeconds);
    s.probcutMargin = limits.probcut ? kProbcutMargin : 0;
    std::vector<RootMove> moves;
    {
      Child children[kMaxMoves];
      const int n = OrderedChildren(s, own, opp, legal, 0, kNoMoveOffset, children);
      for (int i = 0; i < n; ++i) moves.push_back(RootMove{children[i], -kInfinity});
    }
    const int last = std::min(limits.maxDepth, empties);
    for (int depth = 1; depth <= last; ++depth) {
      // The first iteration always finishes: a move to play however short the time.
      s.hard = depth == 1 ? 0 : limits.hardSeconds;
      int delta = kAspirationWindow;
      int alpha = -kInfinity, beta = kInfinity;
      if (depth >= 3 && !limits.allMoves) {
        alpha = std::max(-kInfinity, r.value - delta);
        beta = std::min(kInfinity, r.value + delta);
      }
      int bestIndex = -1, value = 0;
      for (;;) {
        value = RootIteration(s, moves, depth, alpha, beta, limits.allMoves, bestIndex);
        if (s.stop) break;
        if (value <= alpha && alpha > -kInfinity) {
          alpha = std::max(-kInfinity, value - delta);
        } else if (value >= beta && beta < kInfinity) {
          beta = std::min(kInfinity, value + delta);
        } else {
          break;
        }
        delta *= 2;
      }
      if (s.stop) {
        // A move of the unfinished iteration whose value is known inside the
        // window is as good as the last iteration's (and better if it differs).
        if (bestIndex >= 0 && value > alpha && value < beta && !limits.allMoves) {
          r.move = moves[bestIndex].child.square;
          r.value = value;
        }
        break;
      }
      r.move = moves[bestIndex].child.square;
      r.value = value;
      r.depth = depth;
      r.exact = depth == empties;
      if (limits.allMoves) {
        r.moves.clear();
        for (const RootMove& m : moves) r.moves.push_back(MoveValue{m.child.square, m.value});
      }
      // The best first, the rest by their (bound) values.
      std::rotate(moves.begin(), moves.begin() + bestIndex, moves.begin() + bestIndex + 1);
      std::stable_sort(moves.begin() + 1, moves.end(),
                       [](const RootMove& x, const RootMove& y) { return x.value > y.value; });
      if (limits.softSeconds > 0 && ReadClock() - start >= limits.softSeconds) break;
    }
    r.nodes = s.nodes;
  }
  if (limits.allMoves)
    std::stable_sort(r.moves.begin(), r.moves.end(),
                     [](const MoveValue& x, const MoveValue& y) { return x.value > y.value; });
  r.seconds = ReadClock() - start;
  return r;
}

int SearchMoveValue(AnalysisEngine& engine, Bits own, Bits opp, int square, int depth,
                    uint64_t& nodes) {
  Search s = MakeSearch(engine, 0);
  Child c;
  PlayChild(own, opp, square, c);
  const int v = -Pvs(s, c.own, c.opp, depth - 1, -kInfinity, kInfinity);
  nodes += s.nodes;
  return v;
}

namespace {

int Minimax(const learned::LearnedEval& eval, Bits own, Bits opp, int depth) {
  if ((own | opp) == ~Bits{0}) return FinalValue(own, opp);
  if (depth == 0) return Evaluate(eval, own, opp);
  Bits legal = LegalMoves(own, opp);
  if (!legal) {
    if (!LegalMoves(opp, own)) return FinalValue(own, opp);
    return -Minimax(eval, opp, own, depth);
  }
  int best = -kInfinity;
  for (; legal; legal &= legal - 1) {
    Child c;
    PlayChild(own, opp, LowestSquare(legal), c);
    best = std::max(best, -Minimax(eval, c.own, c.opp, depth - 1));
  }
  return best;
}

}  // namespace

int MinimaxValue(const learned::LearnedEval& eval, Bits own, Bits opp, int depth) {
  return Minimax(eval, own, opp, depth);
}

}  // namespace orv::analysis_engine
