#include "analysis_engine/analysis_engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "learned/learned_search.h"
#include "platform/cpu.h"
#include "platform/thread_pool.h"

namespace orv::analysis_engine {
namespace {

using learned::FinalValue;
using learned::HalfPatternState;
using learned::kEvalScale;
using learned::LeafValue;
using learned::PatternState;

// Nodes between two readings of the clock.
constexpr uint64_t kClockInterval = 4096;
// The aspiration window's half-width around the last iteration's value.
constexpr int kAspirationWindow = 2 * kEvalScale;
// Ordering: nodes of at least this depth order their moves by a shallow
// search of kShallowOrderPlies (more from kDeepOrderDepth); below it by the
// leaf value alone. Each move the opponent gets counts against the move.
// Both were chosen by the nodes of `othello-tool think` at depth 11 and 12
// from 40 empty squares: a few discs a reply beat half a disc clearly, and
// the shallow searches pay for themselves only in deeper nodes.
constexpr int kShallowOrderDepth = 8;
constexpr int kDeepOrderDepth = 12;
constexpr int kShallowOrderPlies = 1;
constexpr int kDeepOrderPlies = 2;
constexpr int kMobilityOrderWeight = 4 * kEvalScale;
// Nodes of at most this depth, whose subtrees are too small to pay for an
// evaluation of each child, order their moves by the opponent's moves and
// the kind of square alone (tried against the leaf value at depths 2 to 4:
// a slightly bigger tree in much less time).
constexpr int kMobilityOrderDepth = 3;
constexpr int kSquareOrderWeight = kEvalScale / 2;
// The kinds of square for that ordering, the same in every symmetry: corners
// first, the squares next to the corners last.
constexpr int8_t kSquareOrder[64] = {
    8,  -4, 2, 2, 2, 2, -4, 8,   //
    -4, -8, 0, 0, 0, 0, -8, -4,  //
    2,  0,  1, 1, 1, 1, 0,  2,   //
    2,  0,  1, 0, 0, 1, 0,  2,   //
    2,  0,  1, 0, 0, 1, 0,  2,   //
    2,  0,  1, 1, 1, 1, 0,  2,   //
    -4, -8, 0, 0, 0, 0, -8, -4,  //
    8,  -4, 2, 2, 2, 2, -4, 8,
};
// ProbCut: from this depth a null-window node first asks a search of about
// half the depth whether the value lies a margin outside the window, and
// takes its word. The margin is a little more than the standard deviation
// between the shallow and the deep values in the midgame.
constexpr int kProbcutDepth = 5;
constexpr int kProbcutMargin = 6 * kEvalScale;
// The shallow depth: about half, of the same parity (the values of odd and
// even depths differ by a tempo).
constexpr int ProbcutShallowDepth(int depth) { return ((depth / 2) & ~1) | (depth & 1); }
// At most this many legal moves in any position.
constexpr int kMaxMoves = 32;
// The longest line from a root: a move for each empty square, a pass before each.
constexpr int kMaxLine = 128;

inline int EmptyCount(Bits own, Bits opp) { return 64 - PopCount(own | opp); }

// The principal variations of the nodes on the search's path, by ply from the
// root (a triangular array): a node of the open window leaves its best line
// in its row, its move in front of its best child's row.
struct PvLines {
  int length[kMaxLine + 2];
  int move[kMaxLine + 2][kMaxLine + 1];
};

// The line at `ply`: `move`, then the line left at ply + 1.
inline void SetLine(PvLines& l, int ply, int move) {
  const int n = l.length[ply + 1];
  l.move[ply][0] = move;
  std::copy(l.move[ply + 1], l.move[ply + 1] + n, l.move[ply] + 1);
  l.length[ply] = n + 1;
}

struct Search;
// A build of the principal-variation search (Pvs in search_nodes.inc).
using PvsFn = int (*)(Search& s, const PatternState& state, Bits own, Bits opp, Bits legal,
                      int depth, int ply, int alpha, int beta);
PvsFn PickPvs();

struct Search {
  const learned::LearnedEval& eval;
  EngineTable* table;
  uint8_t generation;
  const std::atomic<bool>& stopRequest;
  // On several threads: another thread finished the last iteration, and the
  // deepest iteration any thread finished; this one gives up an iteration
  // (`overtaken`) as soon as another finishes it.
  const std::atomic<bool>* searchOver = nullptr;
  const std::atomic<int>* completed = nullptr;
  int depth = 0;  // of the iteration under way
  bool overtaken = false;
  std::unique_ptr<PvLines> lines = std::make_unique<PvLines>();
  uint64_t nodes = 0;
  uint64_t nextCheck = kClockInterval;
  Seconds start = 0;
  Seconds hard = 0;            // 0: no limit
  bool interruptible = false;  // the hard limit and the stop request apply
  bool stop = false;
  int probcutMargin = 0;  // 0: no ProbCut
  PvsFn pvs = PickPvs();  // the build of the nodes this search runs on
};

Search MakeSearch(AnalysisEngine& engine, Seconds hard) {
  Search s{*engine.eval, &engine.table, engine.generation, engine.stop};
  s.start = ReadClock();
  s.hard = hard;
  return s;
}

// Sets the stop flag once the hard limit has passed or a stop is requested
// (both read every kClockInterval nodes), unless the search is uninterruptible.
inline bool TimeUp(Search& s) {
  if (s.nodes >= s.nextCheck) {
    s.nextCheck = s.nodes + kClockInterval;
    if (s.interruptible && (s.stopRequest.load(std::memory_order_relaxed) ||
                            (s.searchOver && s.searchOver->load(std::memory_order_relaxed)) ||
                            (s.hard > 0 && ReadClock() - s.start >= s.hard))) {
      s.stop = true;
    } else if (s.interruptible && s.completed &&
               s.completed->load(std::memory_order_relaxed) >= s.depth) {
      s.stop = true;
      s.overtaken = true;
    }
  }
  return s.stop;
}

// Records the bounds of a `depth` search and its move (the table's
// replacement policy: EngineReplacement).
inline void Store(Search& s, Bits own, Bits opp, int depth, int lower, int upper, int move) {
  StoreEntry(*s.table, own, opp, EngineEntry{lower, upper, depth, move, s.generation});
}

// A set of moves no position has (every move is to an empty square): the
// child's moves are not known yet.
constexpr Bits kMovesUnknown = ~Bits{0};

struct Child {
  Bits own, opp;  // the child for its side to move
  int square;
  Bits moves;  // the legal moves of the child's side to move, or kMovesUnknown
  // Higher first: the ordering's value above the child's place among the
  // moves in reverse (so that earlier goes first among equals, and no two
  // keys are the same).
  uint64_t key;
};

[[gnu::always_inline]] inline uint64_t OrderKey(int order, int index) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(order) ^ 0x80000000u) << 8) |
         static_cast<uint64_t>(kMaxMoves - 1 - index);
}

[[gnu::always_inline]] inline void PlayChild(Bits own, Bits opp, int x, Child& c) {
  const BitPosition next = AfterMove(own, opp, x);
  c.own = next.own;
  c.opp = next.opp;
  c.square = x;
  c.moves = kMovesUnknown;
}

// The legal moves of the child's side to move.
[[gnu::always_inline]] inline Bits MovesOf(const Child& c) {
  return c.moves != kMovesUnknown ? c.moves : LegalMoves(c.own, c.opp);
}

// The pattern state of the child `c` of the position with `state` (the
// child's flips are the discs the opponent, `opp`, lost): a whole one, or
// the half one that DepthOne reads.
template <class State>
[[gnu::always_inline]] inline void ChildState(const Search& s, const PatternState& state, Bits opp,
                                              const Child& c, State& child) {
  learned::PlayPatterns(s.eval, state, c.square, c.own ^ opp, child);
}

// The leaf value of the child `c` of the position with `state`, and with
// `moves` the number of moves of the child's side to move. learned::LeafValue's
// rule, but the child's state is made only as far as its value reads it.
[[gnu::always_inline]] inline int ChildLeafValue(const Search& s, const HalfPatternState& state,
                                                 Bits opp, const Child& c, int* moves = nullptr) {
  if ((c.own | c.opp) == ~Bits{0}) {
    if (moves) *moves = 0;
    return FinalValue(c.own, c.opp);
  }
  const std::array<int, learned::kGlobalFeatureCount> g = learned::GlobalFeatures(c.own, c.opp);
  if (moves) *moves = g[learned::kOwnMobility];
  return learned::EvaluateAfterMove(s.eval, state, c.square, c.own ^ opp, c.own, c.opp, g);
}

// Brings the best of children[i..n) to place i: a selection as the search
// goes, since a cut-off after the first few spares ordering the rest.
[[gnu::always_inline]] inline void NextChild(Child* children, int i, int n) {
  int best = i;
  for (int j = i + 1; j < n; ++j)
    if (children[j].key > children[best].key) best = j;
  std::swap(children[i], children[best]);
}

// The nodes are built twice: for the baseline instruction set, and for
// processors with AVX2, BMI2 and LZCNT, whose wider instructions make the
// pattern updates and the move generation a few per cent faster. The
// values and node counts are the same; the better build is picked once.
namespace portable {
#include "analysis_engine/search_nodes.inc"
}  // namespace portable

#if ORV_V3_BUILD
ORV_V3_BEGIN
namespace v3 {
#include "analysis_engine/search_nodes.inc"
}  // namespace v3
ORV_V3_END
#endif

// Set by UseBaselineSearchNodes: the baseline build whatever the processor.
std::atomic<bool> baselineNodes{false};

PvsFn PickPvs() {
#if ORV_V3_BUILD
  static const bool v3Cpu = CpuHasX86_64V3();
  if (v3Cpu && !baselineNodes.load(std::memory_order_relaxed)) return v3::Pvs;
#endif
  return portable::Pvs;
}

struct RootMove {
  Child child;
  PatternState state;  // the child's
  int value = -kInfinity;
  std::vector<int> line;  // allMoves: the move's own line of its last search
};

// One root iteration within (alpha, beta); every move with a full window when
// `allMoves`. Leaves the moves' values (bounds for the null-window ones) in
// `moves`; `bestIndex` is the index of the best, or -1 when the search
// stopped before the first move was done, and `line` its principal
// variation (the move alone when its value is a bound).
int RootIteration(Search& s, std::vector<RootMove>& moves, int depth, int alpha, int beta,
                  bool allMoves, int& bestIndex, std::vector<int>& line) {
  int best = -kInfinity, a = alpha;
  bestIndex = -1;
  for (size_t i = 0; i < moves.size(); ++i) {
    const Child& c = moves[i].child;
    int v, low, high;  // the window of the move's last search
    if (allMoves) {
      low = -kInfinity;
      high = kInfinity;
      v = -s.pvs(s, moves[i].state, c.own, c.opp, c.moves, depth - 1, 1, -high, -low);
    } else if (i == 0) {
      low = a;
      high = beta;
      v = -s.pvs(s, moves[i].state, c.own, c.opp, c.moves, depth - 1, 1, -high, -low);
    } else {
      low = a;
      high = a + 1;
      v = -s.pvs(s, moves[i].state, c.own, c.opp, c.moves, depth - 1, 1, -high, -low);
      if (v > a && v < beta && !s.stop) {
        high = beta;
        v = -s.pvs(s, moves[i].state, c.own, c.opp, c.moves, depth - 1, 1, -high, -low);
      }
    }
    if (s.stop) break;
    moves[i].value = v;
    if (allMoves) {
      moves[i].line.assign(1, c.square);
      moves[i].line.insert(moves[i].line.end(), s.lines->move[1],
                           s.lines->move[1] + s.lines->length[1]);
    }
    if (v > best) {
      best = v;
      bestIndex = static_cast<int>(i);
      line.assign(1, c.square);
      if (high - low > 1 && v > low && v < high)
        line.insert(line.end(), s.lines->move[1], s.lines->move[1] + s.lines->length[1]);
      if (v > a) {
        a = v;
        if (a >= beta && !allMoves) break;
      }
    }
  }
  return best;
}

// The hand-over: the exact value, move and line, and with `allMoves` every
// move's exact value; with `excluded`, of the other moves only (each of them
// solved, the best the first of the highest in scan order). False when a
// stop came first (r then holds only the nodes spent).
bool Solve(AnalysisEngine& engine, Bits own, Bits opp, Bits excluded, bool allMoves,
           SearchResult& r) {
  r.exact = true;
  r.depth = EmptyCount(own, opp);
  engine.solver.eval = engine.eval;
  if (!excluded) {
    const analysis::ExactResult best = analysis::SolveExact(engine.solver, own, opp);
    r.nodes += best.nodes;
    if (best.stopped) return false;
    r.value = best.value * kEvalScale;
    r.move = Offset(best.move.column, best.move.row);  // the root has a legal move
    r.pv = analysis::ExactLine(engine.solver, own, opp, best.value, r.move, kMaxLine, r.nodes);
    if (!allMoves) return true;
  }
  int bestIndex = -1;
  for (Bits legal = LegalMoves(own, opp) & ~excluded; legal; legal &= legal - 1) {
    Child c;
    PlayChild(own, opp, LowestSquare(legal), c);
    const analysis::ExactResult reply = analysis::SolveExact(engine.solver, c.own, c.opp);
    r.nodes += reply.nodes;
    if (reply.stopped) return false;
    r.moves.push_back(MoveValue{
        c.square, -reply.value * kEvalScale,
        analysis::ExactLine(engine.solver, own, opp, -reply.value, c.square, kMaxLine, r.nodes)});
    if (bestIndex < 0 || r.moves.back().value > r.moves[bestIndex].value)
      bestIndex = static_cast<int>(r.moves.size()) - 1;
  }
  if (excluded && bestIndex >= 0) {
    r.move = r.moves[bestIndex].square;
    r.value = r.moves[bestIndex].value;
    r.pv = r.moves[bestIndex].pv;
  }
  if (!allMoves) r.moves.clear();
  return true;
}

// The root's moves but those of `excluded`, in the order of an inner node's
// (before any table move).
std::vector<RootMove> RootMoves(Search& s, Bits own, Bits opp, Bits excluded) {
  const PatternState state = learned::MakePatternState(s.eval, own, opp);
  Child children[kMaxMoves + 1];
  // Ordered once a search, by the leaf values: either build gives the same order.
  const int n =
      portable::OrderedChildren(s, state, own, opp, LegalMoves(own, opp) & ~excluded, 0, children);
  std::vector<RootMove> moves(n);
  for (int i = 0; i < n; ++i) {
    NextChild(children, i, n);
    moves[i].child = children[i];
    moves[i].child.moves = MovesOf(children[i]);
    ChildState(s, state, opp, children[i], moves[i].state);
  }
  return moves;
}

// After an iteration: its best move first, the rest by their (bound) values.
void ReorderRootMoves(std::vector<RootMove>& moves, int bestIndex) {
  std::rotate(moves.begin(), moves.begin() + bestIndex, moves.begin() + bestIndex + 1);
  std::stable_sort(moves.begin() + 1, moves.end(),
                   [](const RootMove& x, const RootMove& y) { return x.value > y.value; });
}

// The iterations finished by any thread of a search on several threads: the
// deepest one gives the result, and every thread goes on past it.
struct SharedIterations {
  std::atomic<int> completed{0};  // the deepest finished iteration
  std::atomic<bool> over{false};  // the last iteration is finished, or the caller ended
  std::mutex mutex;               // guards the fields below
  int move = kNoSquare, value = 0;
  std::vector<int> pv;
};

// Records an iteration finished by a thread, if it is the deepest so far.
void Publish(SharedIterations& shared, int depth, int last, int move, int value,
             const std::vector<int>& pv) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (depth <= shared.completed.load()) return;
  shared.move = move;
  shared.value = value;
  shared.pv = pv;
  shared.completed.store(depth);
  if (depth >= last) shared.over.store(true);
}

// Helper `helper`'s (1, 2, ...) search of the root: iterations with full
// windows over the shared table, each one deeper than any thread has
// finished, to depth `last` or until the search is over (read every few
// thousand nodes). Half the helpers start an iteration ahead, and each takes
// the moves from another one on: the threads drift apart and fill the table
// for each other.
void HelperSearch(AnalysisEngine& engine, Bits own, Bits opp, Bits excluded, int helper, int last,
                  bool probcut, SharedIterations& shared, uint64_t& nodes) {
  Search s{*engine.eval, &engine.table, engine.generation, shared.over};
  s.start = ReadClock();
  s.interruptible = true;
  s.probcutMargin = probcut ? kProbcutMargin : 0;
  s.completed = &shared.completed;
  std::vector<RootMove> moves = RootMoves(s, own, opp, excluded);
  std::vector<int> line;
  for (int depth = 1 + helper % 2; depth <= last; ++depth) {
    depth = std::max(depth, shared.completed.load() + 1);
    if (depth > last) break;
    const int shift = helper % static_cast<int>(moves.size());
    std::rotate(moves.begin(), moves.begin() + shift, moves.end());
    int bestIndex = -1;
    s.depth = depth;
    const int value = RootIteration(s, moves, depth, -kInfinity, kInfinity, false, bestIndex, line);
    if (s.overtaken) {
      s.stop = s.overtaken = false;
      continue;
    }
    if (s.stop || bestIndex < 0) break;
    Publish(shared, depth, last, moves[bestIndex].child.square, value, line);
    ReorderRootMoves(moves, bestIndex);
  }
  nodes = s.nodes;
}

// The solver at the engine's first hand-over: its table, on the engine's
// pool, ordering by the engine's evaluation.
void BuildSolver(AnalysisEngine& engine) {
  if (engine.solverBuilt) return;
  analysis::InitExactSolver(engine.solver, engine.solverTableBytes, engine.helpers);
  engine.solver.eval = engine.eval;
  engine.solver.stop = &engine.stop;
  engine.solverBuilt = true;
}

// Takes the deepest iteration any thread finished into `r` if it is deeper
// than r's; true when it did.
bool AdoptDeepest(SharedIterations& shared, SearchResult& r, int empties) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  const int depth = shared.completed.load();
  if (depth <= r.depth) return false;
  r.move = shared.move;
  r.value = shared.value;
  r.pv = shared.pv;
  r.depth = depth;
  r.exact = depth == empties;
  return true;
}

// The helpers of one search on several threads: they start with it, share its
// iterations, and end when it ends.
struct HelperTeam {
  SharedIterations shared;
  std::vector<uint64_t> nodes;  // each helper's
};

void StartHelpers(AnalysisEngine& engine, Bits own, Bits opp, Bits excluded, int last, bool probcut,
                  HelperTeam& team) {
  team.nodes.assign(static_cast<size_t>(PoolThreads(*engine.helpers)), 0);
  for (size_t h = 0; h < team.nodes.size(); ++h)
    SubmitTask(*engine.helpers, [&engine, own, opp, excluded, h, last, probcut, &team](int) {
      HelperSearch(engine, own, opp, excluded, static_cast<int>(h) + 1, last, probcut, team.shared,
                   team.nodes[h]);
    });
}

// Ends the helpers and waits for them; their nodes.
uint64_t EndHelpers(AnalysisEngine& engine, HelperTeam& team) {
  team.shared.over.store(true);
  WaitForTasks(*engine.helpers);
  uint64_t nodes = 0;
  for (uint64_t n : team.nodes) nodes += n;
  return nodes;
}

// One root iteration at `depth` and the window its value was found in.
struct Iteration {
  int value = 0;
  int bestIndex = -1;  // -1: stopped before the first move was done
  int alpha = -kInfinity, beta = kInfinity;
};

// The iteration in an aspiration window around the last value `guess` (from
// depth 3, and never for every move's value), widened on the side it fails,
// twice as far each time, until the value lies inside; or until the search
// stops.
Iteration AspirationIteration(Search& s, std::vector<RootMove>& moves, int depth, int guess,
                              bool allMoves, std::vector<int>& line) {
  Iteration it;
  int delta = kAspirationWindow;
  if (depth >= 3 && !allMoves) {
    it.alpha = std::max(-kInfinity, guess - delta);
    it.beta = std::min(kInfinity, guess + delta);
  }
  for (;;) {
    it.value = RootIteration(s, moves, depth, it.alpha, it.beta, allMoves, it.bestIndex, line);
    if (s.stop) break;
    if (it.value <= it.alpha && it.alpha > -kInfinity) {
      it.alpha = std::max(-kInfinity, it.value - delta);
    } else if (it.value >= it.beta && it.beta < kInfinity) {
      it.beta = std::min(kInfinity, it.value + delta);
    } else {
      break;
    }
    delta *= 2;
  }
  return it;
}

// A finished iteration's result into `r`: its best move, value and line, and
// with `allMoves` every move's value.
void KeepIteration(SearchResult& r, const std::vector<RootMove>& moves, const Iteration& it,
                   const std::vector<int>& line, int depth, int empties, bool allMoves) {
  r.move = moves[it.bestIndex].child.square;
  r.value = it.value;
  r.pv = line;
  r.depth = depth;
  r.exact = depth == empties;
  if (allMoves) {
    r.moves.clear();
    for (const RootMove& m : moves) r.moves.push_back(MoveValue{m.child.square, m.value, m.line});
  }
}

// Iterative deepening from depth 1 to the limit, on the engine's helpers too
// when it has them: the result of the deepest iteration any thread finished.
// Every move's values are searched on this thread alone.
SearchResult Deepen(AnalysisEngine& engine, Bits own, Bits opp, const SearchLimits& limits,
                    Seconds start) {
  const int empties = EmptyCount(own, opp);
  const int last = std::min(limits.maxDepth, empties);
  ++engine.generation;
  Search s = MakeSearch(engine, limits.hardSeconds);
  s.probcutMargin = limits.probcut ? kProbcutMargin : 0;
  std::vector<RootMove> moves = RootMoves(s, own, opp, limits.excluded);
  // Every move's values are this thread's alone: helpers filling the shared
  // table would make them depend on the threads' timing.
  HelperTeam team;
  const bool sharing = engine.helpers && !limits.allMoves;
  if (sharing) {
    s.searchOver = &team.shared.over;
    s.completed = &team.shared.completed;
    StartHelpers(engine, own, opp, limits.excluded, last, limits.probcut, team);
  }
  auto softTimeUp = [&] {
    return limits.softSeconds > 0 && ReadClock() - start >= limits.softSeconds;
  };
  SearchResult r;
  std::vector<int> line;
  for (int depth = 1; depth <= last; ++depth) {
    if (sharing && AdoptDeepest(team.shared, r, empties)) {
      // A helper is ahead: go on from its deepest iteration.
      depth = r.depth;
      if (depth >= last || softTimeUp()) break;
      ++depth;
    }
    s.depth = depth;
    // The first iteration always finishes: a move to play however short the time.
    s.interruptible = depth > 1;
    const Iteration it = AspirationIteration(s, moves, depth, r.value, limits.allMoves, line);
    if (s.overtaken) {
      // Another thread finished this iteration: go on from its result.
      s.stop = s.overtaken = false;
      --depth;
      continue;
    }
    if (s.stop) {
      // A move of the unfinished iteration whose value is known inside the
      // window is as good as the last iteration's (and better if it differs).
      if (it.bestIndex >= 0 && it.value > it.alpha && it.value < it.beta && !limits.allMoves) {
        r.move = moves[it.bestIndex].child.square;
        r.value = it.value;
        r.pv = line;
      }
      break;
    }
    KeepIteration(r, moves, it, line, depth, empties, limits.allMoves);
    if (sharing) Publish(team.shared, depth, last, r.move, r.value, r.pv);
    ReorderRootMoves(moves, it.bestIndex);
    if (softTimeUp() || engine.stop.load(std::memory_order_relaxed)) break;
  }
  r.nodes = s.nodes;
  if (sharing) {
    r.nodes += EndHelpers(engine, team);
    AdoptDeepest(team.shared, r, empties);
  }
  return r;
}

}  // namespace

void* AllocateTable(size_t bytes) {
  constexpr size_t kHugePage = size_t{2} << 20;
  if (bytes < kHugePage) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  madvise(p, rounded, MADV_HUGEPAGE);  // advice only: without huge pages the table still works
#endif
  return p;
}

int EngineThreads(const AnalysisEngine& engine) {
  return engine.helpers ? PoolThreads(*engine.helpers) + 1 : 1;
}

void InitAnalysisEngine(AnalysisEngine& engine, const learned::LearnedEval& eval, size_t tableBytes,
                        int threads, size_t solverTableBytes) {
  engine.eval = &eval;
  analysis::InitTable(engine.table, tableBytes);
  engine.generation = 0;
  // The solver of an earlier start gives its table back; the next is built
  // at the first hand-over.
  analysis::ReleaseExactSolver(engine.solver);
  engine.solverTableBytes = solverTableBytes;
  engine.solverBuilt = false;
  engine.helpers = threads > 1 ? std::make_shared<ThreadPool>(threads - 1) : nullptr;
}

void ClearAnalysisEngine(AnalysisEngine& engine) {
  analysis::ClearTable(engine.table);
  engine.generation = 0;
  if (engine.solverBuilt) analysis::ClearExactSolver(engine.solver);
}

SearchResult SearchPosition(AnalysisEngine& engine, Bits own, Bits opp,
                            const SearchLimits& limits) {
  const Seconds start = ReadClock();
  SearchResult r;
  if (!LegalMoves(own, opp)) {
    if (!LegalMoves(opp, own)) {
      r.value = FinalValue(own, opp);
      r.exact = true;
      r.depth = EmptyCount(own, opp);
    } else {
      SearchLimits reply = limits;
      reply.excluded = 0;
      r = SearchPosition(engine, opp, own, reply);
      r.value = -r.value;
      r.move = kNoSquare;
      r.moves.clear();
      r.pv.insert(r.pv.begin(), kNoSquare);
    }
  } else if (EmptyCount(own, opp) <= limits.handoverEmpties) {
    BuildSolver(engine);
    SearchResult exact;
    if (Solve(engine, own, opp, limits.excluded, limits.allMoves, exact)) {
      r = exact;
    } else {
      // Stopped before the exact answer: the first iteration of the
      // midgame search gives the move (the stop ends it there).
      r = Deepen(engine, own, opp, limits, start);
      r.nodes += exact.nodes;
    }
  } else {
    r = Deepen(engine, own, opp, limits, start);
  }
  if (limits.allMoves)
    std::stable_sort(r.moves.begin(), r.moves.end(),
                     [](const MoveValue& x, const MoveValue& y) { return x.value > y.value; });
  r.seconds = ReadClock() - start;
  return r;
}

void UseBaselineSearchNodes(bool baseline) { baselineNodes.store(baseline); }

int SearchMoveValue(AnalysisEngine& engine, Bits own, Bits opp, int square, int depth,
                    uint64_t& nodes) {
  Search s = MakeSearch(engine, 0);
  Child c;
  PlayChild(own, opp, square, c);
  PatternState child;
  ChildState(s, learned::MakePatternState(s.eval, own, opp), opp, c, child);
  const int v = -s.pvs(s, child, c.own, c.opp, MovesOf(c), depth - 1, 1, -kInfinity, kInfinity);
  nodes += s.nodes;
  return v;
}

}  // namespace orv::analysis_engine
