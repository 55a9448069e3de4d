#pragma once
// The analysis tool's exact endgame solver. Unlike ORVEX's solver it is free
// to order its moves and to remember positions: fastest-first ordering by the
// opponent's mobility, parity ordering near the end, a transposition table of
// fixed size, null-window searches around the first move, and nodes of their
// own for the last six empty squares. Values are final disc differences with
// the empty squares credited to the winner (FinalScore), for the side to move.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/shared_table.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "learned/learned_eval.h"

namespace orv {
struct ThreadPool;  // platform/thread_pool.h
}  // namespace orv

namespace orv::analysis {

// The table's size when none is given.
constexpr size_t kDefaultTableBytes = size_t{64} << 20;

// Scores lie in [-64, 64]; these bound every window.
constexpr int kMinScore = -64;
constexpr int kMaxScore = 64;

// The table's entry: bounds of the exact value, the best move so far (a
// board offset or kNoSquareByte), the position's empty squares and the
// solve that stored it; a byte each in the data word. A stored entry has at
// least 7 empty squares, so its data is never 0.
struct SolverEntry {
  int lower, upper, move, empties, generation;
};
struct SolverPacking {
  using Entry = SolverEntry;
  static uint64_t Pack(const Entry& e) {
    return uint64_t{static_cast<uint8_t>(e.lower)} | uint64_t{static_cast<uint8_t>(e.upper)} << 8 |
           uint64_t{static_cast<uint8_t>(e.move)} << 16 |
           uint64_t{static_cast<uint8_t>(e.empties)} << 24 |
           uint64_t{static_cast<uint8_t>(e.generation)} << 32;
  }
  static Entry Unpack(uint64_t d) {
    return Entry{static_cast<int8_t>(d & 0xFF), static_cast<int8_t>((d >> 8) & 0xFF),
                 static_cast<int>((d >> 16) & 0xFF), static_cast<int>((d >> 24) & 0xFF),
                 static_cast<int>((d >> 32) & 0xFF)};
  }
};
// The bounds of a position hold whichever search found them, so a second
// store of the same position narrows the first. A new position: the first
// slot keeps the position of more empty squares of this solve, the second
// takes whatever the first turns away or gives up, so a deep entry is not
// pushed out by a shallow one and a shallow one still finds a place.
struct SolverReplacement {
  static bool Merge(const SolverEntry& stored, SolverEntry& incoming) {
    incoming.lower = std::max(incoming.lower, stored.lower);
    incoming.upper = std::min(incoming.upper, stored.upper);
    return true;
  }
  static int Slot(TableSlot* bucket, const SolverEntry& incoming) {
    const SolverEntry first = SolverPacking::Unpack(LoadWord(bucket[0].data));
    if (first.generation == incoming.generation && first.empties > incoming.empties) return 1;
    CopySlot(bucket[0], bucket[1]);  // the first's old position moves to the second
    return 0;
  }
};
using SolverTable = SharedTable<SolverPacking, SolverReplacement>;

// A solver: its table, allocated once at InitExactSolver, the threads that
// share it, the node count and a stop request.
struct ExactSolver {
  ExactSolver() = default;
  // The table is large and the helpers are the solver's own.
  ExactSolver(const ExactSolver&) = delete;
  ExactSolver& operator=(const ExactSolver&) = delete;

  SolverTable table;
  // The learned evaluation that orders the moves high in the tree; none: the
  // opponent's mobility alone. The values are exact either way.
  const learned::LearnedEval* eval = nullptr;
  uint8_t generation = 0;
  uint64_t nodes = 0;
  // With more than one thread: the helpers (threads - 1 workers; the caller
  // is the first thread). They split the tree at nodes high in it, after the
  // eldest child (young brothers wait); the values never depend on them.
  std::shared_ptr<orv::ThreadPool> pool;
  // The caller's flag: once it reads true, every thread of a solve gives up
  // as soon as it can and the solve returns `stopped` (read at nodes of 9
  // empty squares or more; below, a subtree ends soon anyway). It must stay
  // true until the solve has returned. What the table holds stays exact.
  const std::atomic<bool>* stop = nullptr;
};

// Allocates the table (about `tableBytes`, in buckets of two entries, at
// least one bucket) and clears it; `threads` (at least 1) search each solve.
void InitExactSolver(ExactSolver& solver, size_t tableBytes = kDefaultTableBytes, int threads = 1);
int ExactSolverThreads(const ExactSolver& solver);
// Forgets every stored position (the table stays allocated).
void ClearExactSolver(ExactSolver& solver);

struct ExactResult {
  Square move = kNoMove;  // a best move; (0, 0) when the side to move must pass or the game is over
  int value = 0;          // exact FinalScore for the side to move under best play
  uint64_t nodes = 0;     // nodes of this solve
  bool stopped = false;   // the stop request ended the solve: move and value mean nothing
};

// Solves the position for the side owning `own` to move. A side without a
// move passes; when neither side can move the value is the final score.
ExactResult SolveExact(ExactSolver& solver, Bits own, Bits opp);
ExactResult SolveExact(ExactSolver& solver, const Board& board, Side side);

// A best move of a position whose exact value is `value` (as SolveExact
// found it), for less than a solve: a single test at that value, with no
// second one to show that nothing does better. The result is SolveExact's
// for that position, its move possibly another of equal value. A wrong
// `value` gives a wrong result.
ExactResult BestExactMove(ExactSolver& solver, Bits own, Bits opp, int value);

// The exact value for `side` of playing `move` (which must be legal).
int ExactMoveValue(ExactSolver& solver, const Board& board, Side side, Square move);

// A line of best play, as board offsets, from the position (`own` to move)
// whose exact value is `value`: `first`, a best move (kNoSquare when the side
// must pass), then for each side in turn a BestExactMove, and kNoSquare for
// a pass; to the end of the game or `maxLength` entries, never ending in a
// pass, and cut short where a stop request ends a solve. After the solve
// that found the value its table answers most of each test. The nodes of its
// solves are added to `nodes`.
std::vector<int> ExactLine(ExactSolver& solver, Bits own, Bits opp, int value, int first,
                           size_t maxLength, uint64_t& nodes);

}  // namespace orv::analysis
