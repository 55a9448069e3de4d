#pragma once
// The analysis tool's exact endgame solver. Unlike ORVEX's solver it is free
// to order its moves and to remember positions: fastest-first ordering by the
// opponent's mobility, parity ordering near the end, a transposition table of
// fixed size, null-window searches around the first move, and nodes of their
// own for the last six empty squares. Values are final disc differences with
// the empty squares credited to the winner (FinalScore), for the side to move.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

// One remembered position, as three words: the data (bounds, move, effort,
// generation) and the two halves of the position, each xored with the data.
// Threads read and write the words one at a time without a lock; a slot
// torn between two writers fails the key check and counts as empty.
struct HashEntry {
  uint64_t ownKey = 0;  // own ^ data
  uint64_t oppKey = 0;  // opp ^ data
  uint64_t data = 0;    // see PackEntry in exact_solver.cpp
};

// A solver: its table, allocated once at InitExactSolver, the threads that
// share it, and the node count.
struct ExactSolver {
  std::vector<HashEntry> table;
  // The learned evaluation that orders the moves high in the tree; none: the
  // opponent's mobility alone. The values are exact either way.
  const learned::LearnedEval* eval = nullptr;
  uint8_t generation = 0;
  uint64_t nodes = 0;
  // With more than one thread: the helpers (threads - 1 workers; the caller
  // is the first thread). They split the tree at nodes high in it, after the
  // eldest child (young brothers wait); the values never depend on them. A
  // copy of the solver shares them, so copies must not solve at once; so
  // does a caller that lent its own pool.
  std::shared_ptr<orv::ThreadPool> pool;
};

// Allocates the table (about `tableBytes`, in buckets of two entries, at
// least one bucket) and clears it; `threads` (at least 1) search each solve,
// on a pool of threads - 1 workers the solver makes for itself.
void InitExactSolver(ExactSolver& solver, size_t tableBytes = kDefaultTableBytes, int threads = 1);
// The same on the workers of a caller's pool (none: one thread), which the
// solver shares: the caller runs nothing else on it while a solve runs.
void InitExactSolver(ExactSolver& solver, size_t tableBytes, std::shared_ptr<orv::ThreadPool> pool);
int ExactSolverThreads(const ExactSolver& solver);
// Forgets every stored position (the table stays allocated).
void ClearExactSolver(ExactSolver& solver);

struct ExactResult {
  Square move = kNoMove;  // a best move; (0, 0) when the side to move must pass or the game is over
  int value = 0;          // exact FinalScore for the side to move under best play
  uint64_t nodes = 0;     // nodes of this solve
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

}  // namespace orv::analysis
