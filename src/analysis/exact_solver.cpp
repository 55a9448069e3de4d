#include "analysis/exact_solver.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "analysis/shared_table.h"
#include "analysis/stable_discs.h"
#include "learned/learned_search.h"
#include "platform/thread_pool.h"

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

// One thread's search: the table it shares and its own node count.
struct Search {
  static constexpr bool kShared = false;
  SolverTable* table;
  uint8_t generation;
  uint64_t nodes;
  const learned::LearnedEval* eval;
  const std::atomic<bool>* stop;  // the caller's stop request, or none
};

struct SplitPoint;
struct SharedState;

// A thread's search in a solve of several threads: the nodes high in the tree
// may hand their younger children to idle threads, and every thread gives up
// a subtree whose split point above it was cut off.
struct SharedSearch : Search {
  static constexpr bool kShared = true;
  SharedState* shared = nullptr;
  SplitPoint* split = nullptr;  // the innermost split point this thread works under
};

// The opponent's value after the move `x` turning `flips` in the position
// whose pattern state is `state`, from a shallow search over the learned
// evaluation, in 1/kEvalScale of a disc: lower is better for the mover.
inline int LearnedOrder(const Search& s, const learned::PatternState& state, Bits own, Bits opp,
                        int x, Bits flips, int depth) {
  learned::PatternState child;
  learned::PlayPatterns(*s.eval, state, x, flips, child);
  uint64_t nodes = 0;
  return learned::SearchValue(*s.eval, child, opp ^ flips, own | flips | SquareBit(x), depth,
                              -learned::kEvalLimit - 1, learned::kEvalLimit + 1, nodes);
}

// Records that the value lies in [lower, upper] with `move` best so far (the
// table's replacement policy: SolverReplacement). Between threads a narrowing
// may be lost, never a wrong bound stored.
inline void Store(Search& s, Bits own, Bits opp, int empties, int lower, int upper, int move) {
  StoreEntry(*s.table, own, opp, SolverEntry{lower, upper, move, empties, s.generation});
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

// ---- Threads -----------------------------------------------------------------

// Nodes with at least this many empty squares may split; below, a subtree is
// too small to be worth handing over.
constexpr int kSplitEmpties = 12;
// Nodes with at least this many empty squares look for a stop request or a
// cut-off above them on entry, before a re-search and after each child, and
// give up at once; below, the subtree ends soon anyway.
constexpr int kAbortEmpties = 9;

// A node's younger children, shared among the threads once the eldest is
// searched: each thread takes the next move, searches it with the alpha of
// the moment and records what it finds; a cut-off tells every thread below
// to give up.
struct SplitPoint {
  SplitPoint* parent = nullptr;  // the split point the owner works under
  Bits own = 0, opp = 0;
  const Move* moves = nullptr;
  int count = 0;
  int beta = 0;
  std::atomic<int> next{0};     // the next move to take
  std::atomic<int> helpers{0};  // threads other than the owner working here
  std::atomic<bool> cutoff{false};
  // The owner has no move left here and waits for the helpers: it joins any
  // split point below this one meanwhile.
  std::atomic<bool> ownerWaiting{false};
  std::atomic<int> alpha{0};  // written under `mutex`, read at any time
  std::mutex mutex;           // guards alpha, best and bestMove
  int best = 0, bestMove = kNoSquareByte;
};

// A solve's split points with moves left, and the helpers waiting for one.
struct SharedState {
  std::mutex mutex;
  std::condition_variable workReady;  // a split point opened, or the solve ended
  std::vector<SplitPoint*> open;      // under `mutex`
  bool done = false;                  // under `mutex`
  std::atomic<int> idle{0};           // helpers asleep waiting for work
};

inline bool Aborted(const SplitPoint* sp) {
  for (; sp; sp = sp->parent)
    if (sp->cutoff.load(std::memory_order_relaxed)) return true;
  return false;
}

// Whether the thread's search must give up: the caller asked for a stop, or
// (on several threads) a split point above it has cut off. Either is a cut
// at the root or above the thread: its values from here on mean nothing.
template <class S>
inline bool GivingUp(const S& s) {
  if (s.stop && s.stop->load(std::memory_order_relaxed)) return true;
  if constexpr (S::kShared) return Aborted(s.split);
  return false;
}

// Whether `sp` lies in the subtree of `under` (`under` null: anywhere).
inline bool Below(const SplitPoint* sp, const SplitPoint* under) {
  if (!under) return true;
  for (sp = sp->parent; sp; sp = sp->parent)
    if (sp == under) return true;
  return false;
}

// Whether a split point opened by the thread now could be joined at once: a
// helper sleeps, or the owner of a split point above waits for its helpers
// (it joins only below its own). Else the split would cost its mutex and a
// wake-up for the thread alone.
inline bool JoinerIdle(const SharedSearch& s) {
  if (s.shared->idle.load() > 0) return true;
  for (const SplitPoint* sp = s.split; sp; sp = sp->parent)
    if (sp->ownerWaiting.load(std::memory_order_relaxed)) return true;
  return false;
}

// An open split point with a move left below `under`, with the thread
// counted among its helpers; or none. Under the state's mutex.
SplitPoint* TakeWork(SharedState& shared, const SplitPoint* under) {
  for (SplitPoint* sp : shared.open) {
    if (sp->next.load() < sp->count && !sp->cutoff.load() && Below(sp, under)) {
      sp->helpers.fetch_add(1);
      return sp;
    }
  }
  return nullptr;
}

template <class S>
int SearchNode(S& s, Bits own, Bits opp, int alpha, int beta, bool passed);

// Searches the split point's moves one by one as long as any are left and
// the thread need not give up: a null window at the shared alpha, then, if
// the move beats it, the window up to beta. A result found while giving up
// is dropped: the subtree gave up and its value means nothing.
void WorkAt(SharedSearch& s, SplitPoint& sp) {
  SplitPoint* const outer = s.split;
  s.split = &sp;
  for (int i; !GivingUp(s) && (i = sp.next.fetch_add(1)) < sp.count;) {
    const Move& m = sp.moves[i];
    const Bits nextOwn = sp.opp ^ m.flips, nextOpp = sp.own | m.flips | SquareBit(m.square);
    const int alpha = sp.alpha.load();
    int v = -SearchNode(s, nextOwn, nextOpp, -alpha - 1, -alpha, false);
    if (v > alpha && v < sp.beta && !GivingUp(s))
      v = -SearchNode(s, nextOwn, nextOpp, -sp.beta, -alpha, false);
    if (GivingUp(s)) break;
    std::lock_guard<std::mutex> lock(sp.mutex);
    if (v > sp.best) {
      sp.best = v;
      sp.bestMove = m.square;
      if (v > sp.alpha.load()) sp.alpha.store(v);
      if (v >= sp.beta) sp.cutoff.store(true);
    }
  }
  s.split = outer;
}

// Helps at one split point below `under` if one has work; false if none has.
bool HelpBelow(SharedSearch& s, const SplitPoint* under) {
  SplitPoint* sp;
  {
    std::lock_guard<std::mutex> lock(s.shared->mutex);
    sp = TakeWork(*s.shared, under);
  }
  if (!sp) return false;
  WorkAt(s, *sp);
  sp->helpers.fetch_sub(1);  // the owner may end the split point from here on
  return true;
}

// A helper thread for the length of a solve: works wherever a split point
// opens, sleeps while none has work.
void HelperLoop(SharedSearch& s) {
  SharedState& shared = *s.shared;
  std::unique_lock<std::mutex> lock(shared.mutex);
  for (;;) {
    if (SplitPoint* sp = TakeWork(shared, nullptr)) {
      lock.unlock();
      WorkAt(s, *sp);
      sp->helpers.fetch_sub(1);
      lock.lock();
      continue;
    }
    if (shared.done) return;
    shared.idle.fetch_add(1);
    shared.workReady.wait(lock);
    shared.idle.fetch_sub(1);
  }
}

// The younger children moves[0..count) of a node, searched by this thread and
// whichever threads are idle, in the order the node would search them alone.
// On return no helper works on them any more; alpha, best and bestMove hold
// the node's result (as after its own loop), unless the thread gives up.
void SplitNode(SharedSearch& s, Bits own, Bits opp, Move* moves, int count, int& alpha, int beta,
               int& best, int& bestMove) {
  for (int i = 0; i < count; ++i) PickNext(moves, i, count);
  SplitPoint sp;
  sp.parent = s.split;
  sp.own = own;
  sp.opp = opp;
  sp.moves = moves;
  sp.count = count;
  sp.beta = beta;
  sp.alpha.store(alpha);
  sp.best = best;
  sp.bestMove = bestMove;
  SharedState& shared = *s.shared;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.open.push_back(&sp);
  }
  // As many sleeping helpers as there are moves for besides this thread's
  // first; a waiting owner above finds the split point without a wake-up.
  const int wake = std::min(count - 1, shared.idle.load());
  for (int k = 0; k < wake; ++k) shared.workReady.notify_one();
  WorkAt(s, sp);
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.open.erase(std::find(shared.open.begin(), shared.open.end(), &sp));
  }
  // The helpers still searching: meanwhile this thread works in their
  // subtrees, and says so, so that their nodes split for it.
  if (sp.helpers.load() > 0) {
    sp.ownerWaiting.store(true, std::memory_order_relaxed);
    while (sp.helpers.load() > 0)
      if (!HelpBelow(s, &sp)) std::this_thread::yield();
    sp.ownerWaiting.store(false, std::memory_order_relaxed);
  }
  alpha = sp.alpha.load();
  best = sp.best;
  bestMove = sp.bestMove;
}

// ---- The general node, in parts ----------------------------------------------

// The table's word on a node: true with `value` when a stored bound settles
// it; otherwise the window narrowed to the stored bounds and the stored move
// in `hashMove` (kNoSquareByte when the table has none).
inline bool TableCutoff(Search& s, Bits own, Bits opp, int& alpha, int& beta, int& hashMove,
                        int& value) {
  SolverEntry e;
  if (!FindEntry(*s.table, own, opp, e)) return false;
  if (e.lower >= beta) {
    value = e.lower;
    return true;
  }
  if (e.upper <= alpha || e.lower == e.upper) {
    value = e.upper;
    return true;
  }
  alpha = std::max(alpha, e.lower);
  beta = std::min(beta, e.upper);
  hashMove = e.move;
  return false;
}

// The moves `legal` of a node of `empties` empty squares, with their order
// (lower first): the table's move first; high in the tree, with a learned
// evaluation, by a shallow search over it and the replies left; otherwise
// fastest first.
int OrderMoves(Search& s, Bits own, Bits opp, Bits legal, int empties, int hashMove, Move* moves) {
  int count = 0;
  const Bits odd = OddQuadrantSquares(~(own | opp));
  const bool learnedOrder = s.eval && empties >= kLearnedOrderEmpties;
  learned::PatternState state;
  if (learnedOrder) state = learned::MakePatternState(*s.eval, own, opp);
  for (; legal; legal &= legal - 1) {
    const int x = LowestSquare(legal);
    Move& m = moves[count++];
    m.square = x;
    m.flips = Flips(own, opp, x);
    // The child's bucket is fetched into the cache while the others are ordered.
    if (empties > kHashEmpties)
      PrefetchBucket(*s.table, opp ^ m.flips, own | m.flips | SquareBit(x));
    if (x == hashMove) {
      m.order = INT32_MIN;
    } else if (learnedOrder) {
      m.order =
          LearnedOrder(s, state, own, opp, x, m.flips, LearnedOrderDepth(empties)) +
          kLearnedReplyWeight * PopCount(LegalMoves(opp ^ m.flips, own | m.flips | SquareBit(x)));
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
  return count;
}

// Enhanced transposition cutoff: a child the table already knows to be bad
// enough for the opponent ends the node without a search. True with the
// node's `value` then, which is stored as its lower bound.
inline bool ChildCutoff(Search& s, Bits own, Bits opp, const Move* moves, int count, int empties,
                        int beta, int& value) {
  for (int i = 0; i < count; ++i) {
    const Move& m = moves[i];
    const Bits childOwn = opp ^ m.flips, childOpp = own | m.flips | SquareBit(m.square);
    SolverEntry child;
    if (FindEntry(*s.table, childOwn, childOpp, child) && -child.upper >= beta) {
      value = -child.upper;
      Store(s, own, opp, empties, value, kMaxScore, m.square);
      return true;
    }
  }
  return false;
}

// The move loop of a node of `empties` empty squares within (alpha, beta),
// the moves taken in their order: the eldest with the window, each younger
// one with a null window first and only if it beats the best so far with
// the rest of the window. On several threads, once the eldest is searched,
// the younger ones are shared with whichever thread is idle. Leaves the
// fail-soft value in `best` and its move in `bestMove`; false when the
// thread gives up (they then mean nothing).
template <class S>
bool SearchMoves(S& s, Bits own, Bits opp, Move* moves, int count, int empties, int alpha, int beta,
                 int& best, int& bestMove) {
  const bool checks = empties >= kAbortEmpties;
  best = kMinScore - 1;
  bestMove = kNoSquareByte;
  for (int i = 0; i < count; ++i) {
    if constexpr (S::kShared) {
      // Young brothers wait: once the eldest is searched, idle threads share the rest.
      if (i > 0 && count - i >= 2 && empties >= kSplitEmpties && JoinerIdle(s)) {
        SplitNode(s, own, opp, moves + i, count - i, alpha, beta, best, bestMove);
        return !GivingUp(s);
      }
    }
    PickNext(moves, i, count);
    const Move& m = moves[i];
    const Bits nextOwn = opp ^ m.flips, nextOpp = own | m.flips | SquareBit(m.square);
    int v;
    if (i == 0) {
      v = -SearchNode(s, nextOwn, nextOpp, -beta, -alpha, false);
    } else {
      // Null window: does this move beat the best so far? Only if so, how much.
      v = -SearchNode(s, nextOwn, nextOpp, -alpha - 1, -alpha, false);
      if (v > alpha && v < beta && !(checks && GivingUp(s)))
        v = -SearchNode(s, nextOwn, nextOpp, -beta, -alpha, false);
    }
    if (checks && GivingUp(s)) return false;
    if (v > best) {
      best = v;
      bestMove = m.square;
      if (v > alpha) alpha = v;
      if (alpha >= beta) break;
    }
  }
  return true;
}

// A node of more than kSmallEmpties empty squares: the side passes or the
// game ends, the stability cutoff, the table and the children's entries,
// then the move loop, whose bounds the table keeps.
template <class S>
int SearchNode(S& s, Bits own, Bits opp, int alpha, int beta, bool passed) {
  const int empties = PopCount(~(own | opp));
  if (empties <= kSmallEmpties) return SolveFew(s, own, opp, alpha, beta, passed);
  if (empties >= kAbortEmpties && GivingUp(s)) return 0;
  ++s.nodes;

  const Bits legal = LegalMoves(own, opp);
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

  int hashMove = kNoSquareByte, value;
  if (empties >= kHashEmpties && TableCutoff(s, own, opp, alpha, beta, hashMove, value))
    return value;
  Move moves[32];
  const int count = OrderMoves(s, own, opp, legal, empties, hashMove, moves);
  if (empties > kEtcEmpties && ChildCutoff(s, own, opp, moves, count, empties, beta, value))
    return value;

  int best, bestMove;
  if (!SearchMoves(s, own, opp, moves, count, empties, alpha, beta, best, bestMove)) return 0;
  if (empties >= kHashEmpties) {
    const int lower = best > alpha ? best : kMinScore;
    const int upper = best < beta ? best : kMaxScore;
    Store(s, own, opp, empties, lower, upper, bestMove);
  }
  return best;
}

// The root: its moves ordered once like an inner node's, then null-window
// tests that close in on the exact value; when the value is `known`, one
// test at it finds a move that reaches it. A stop request ends it after the
// child it stops.
template <class S>
ExactResult SolveRoot(S& s, Bits own, Bits opp, const int* known) {
  ExactResult result;
  Bits legal = LegalMoves(own, opp);
  if (!legal && known) {
    result.value = *known;
    return result;
  }
  if (!legal) {
    result.value = LegalMoves(opp, own) ? -SearchNode(s, opp, own, kMinScore, kMaxScore, true)
                                        : FinalScoreOfDiscs(own, opp);
    result.stopped = GivingUp(s);
    return result;
  }
  // Each test asks "is the value at least t?" and moves a bound to the
  // fail-soft answer; the table carries what one test learnt into the next.
  ++s.nodes;
  Move moves[32];
  int count = 0;
  learned::PatternState state;
  if (s.eval) state = learned::MakePatternState(*s.eval, own, opp);
  for (; legal; legal &= legal - 1) {
    const int x = LowestSquare(legal);
    Move& m = moves[count++];
    m.square = x;
    m.flips = Flips(own, opp, x);
    if (s.eval) {
      m.order = LearnedOrder(s, state, own, opp, x, m.flips, kLearnedRootDepth);
    } else {
      const Bits replies = LegalMoves(opp ^ m.flips, own | m.flips | SquareBit(x));
      m.order = PopCount(replies) + PopCount(replies & kCornerBits);
    }
  }
  for (int i = 0; i < count; ++i) PickNext(moves, i, count);
  int lower = kMinScore, upper = kMaxScore, guess = 0;
  if (s.eval) guess = static_cast<int>(std::lround(learned::ToDiscs(-moves[0].order)));
  if (known) {
    lower = *known - 1;
    upper = guess = *known;
  }
  // With no test failing high every move scores kMinScore, so any is best.
  int bestMove = moves[0].square;
  while (lower < upper) {
    const int t = std::clamp(guess, lower + 1, upper);
    int best = kMinScore - 1, at = 0;
    for (int i = 0; i < count && best < t; ++i) {
      const Move& m = moves[i];
      const int v =
          -SearchNode(s, opp ^ m.flips, own | m.flips | SquareBit(m.square), -t, 1 - t, false);
      if (GivingUp(s)) {
        result.stopped = true;
        return result;
      }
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
  result.value = lower;
  result.move = SquareOf(bestMove);
  return result;
}

}  // namespace

void InitExactSolver(ExactSolver& solver, size_t tableBytes, std::shared_ptr<ThreadPool> pool) {
  InitTable(solver.table, tableBytes);
  solver.generation = 0;
  solver.nodes = 0;
  solver.pool = std::move(pool);
}

void InitExactSolver(ExactSolver& solver, size_t tableBytes, int threads) {
  InitExactSolver(solver, tableBytes,
                  threads > 1 ? std::make_shared<ThreadPool>(threads - 1) : nullptr);
}

void ReleaseExactSolver(ExactSolver& solver) {
  decltype(solver.table.slots)().swap(solver.table.slots);
  solver.pool.reset();
  solver.generation = 0;
  solver.nodes = 0;
}

int ExactSolverThreads(const ExactSolver& solver) {
  return solver.pool ? PoolThreads(*solver.pool) + 1 : 1;
}

void ClearExactSolver(ExactSolver& solver) {
  ClearTable(solver.table);
  solver.generation = 0;
}

namespace {

ExactResult Solve(ExactSolver& solver, Bits own, Bits opp, const int* known) {
  ExactResult result;
  if (solver.stop && solver.stop->load(std::memory_order_relaxed)) {
    result.stopped = true;
    return result;
  }
  if (solver.table.slots.empty()) InitExactSolver(solver);
  // Entries of earlier solves stay true and are used; the generation only
  // lets this solve's entries push them out of their slots.
  ++solver.generation;
  const Search base{&solver.table, solver.generation, 0, solver.eval, solver.stop};
  if (!solver.pool) {
    Search s = base;
    result = SolveRoot(s, own, opp, known);
    result.nodes = s.nodes;
  } else {
    // The caller searches the root; every helper works where a node splits
    // until the solve ends.
    SharedState shared;
    std::vector<SharedSearch> searches(static_cast<size_t>(PoolThreads(*solver.pool)) + 1);
    for (SharedSearch& t : searches) {
      static_cast<Search&>(t) = base;
      t.shared = &shared;
    }
    for (size_t w = 1; w < searches.size(); ++w)
      SubmitTask(*solver.pool, [&searches](int worker) {
        HelperLoop(searches[static_cast<size_t>(worker) + 1]);
      });
    result = SolveRoot(searches[0], own, opp, known);
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.done = true;
    }
    shared.workReady.notify_all();
    WaitForTasks(*solver.pool);
    for (const SharedSearch& t : searches) result.nodes += t.nodes;
  }
  solver.nodes += result.nodes;
  return result;
}

}  // namespace

ExactResult SolveExact(ExactSolver& solver, Bits own, Bits opp) {
  return Solve(solver, own, opp, nullptr);
}

ExactResult BestExactMove(ExactSolver& solver, Bits own, Bits opp, int value) {
  return Solve(solver, own, opp, &value);
}

ExactResult SolveExact(ExactSolver& solver, const Board& board, Side side) {
  const BitPosition p = ToBits(board, side);
  return SolveExact(solver, p.own, p.opp);
}

int ExactMoveValue(ExactSolver& solver, const Board& board, Side side, Square move) {
  BitPosition p = ToBits(board, side);
  const int x = Offset(move.column, move.row);
  const BitPosition next = AfterMove(p.own, p.opp, x);
  return -SolveExact(solver, next.own, next.opp).value;
}

std::vector<int> ExactLine(ExactSolver& solver, Bits own, Bits opp, int value, int first,
                           size_t maxLength, uint64_t& nodes) {
  std::vector<int> line;
  for (int x = first; line.size() < maxLength;) {
    line.push_back(x);
    if (x == kNoSquare) {
      std::swap(own, opp);
    } else {
      PlayOnBits(own, opp, x);
    }
    value = -value;
    if (LegalMoves(own, opp)) {
      const ExactResult r = BestExactMove(solver, own, opp, value);
      nodes += r.nodes;
      if (r.stopped) break;
      x = Offset(r.move.column, r.move.row);
    } else if (LegalMoves(opp, own)) {
      x = kNoSquare;
    } else {
      break;
    }
  }
  // A pass that ends a line cut short says nothing.
  while (!line.empty() && line.back() == kNoSquare) line.pop_back();
  return line;
}

}  // namespace orv::analysis
