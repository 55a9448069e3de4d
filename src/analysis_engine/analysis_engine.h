#pragma once
// The analysis engine: a principal-variation search over the learned
// evaluation with a transposition table, iterative deepening and aspiration
// windows, moves ordered by the table move and a shallow search, and a
// hand-over to the analysis solver when few empty squares are left. It is an
// engine for the protocols and the analysis, never for the two programs.
// Values are in 1/learned::kEvalScale of a disc for the side to move; its
// leaves are scored by the learned search's leaf rule (learned::LeafValue: a
// full board is its final score), so a search to the end gives exact values.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis/shared_table.h"
#include "board/bitboard.h"
#include "learned/learned_eval.h"
#include "platform/clock.h"

namespace orv::analysis_engine {

// Bounds every search value: beyond the range of final scores.
constexpr int kInfinity = learned::kEvalLimit + 1;
// The depth that means "to the end of the game" from any position.
constexpr int kFullDepth = 64;
// Never hand the position over to the exact solver.
constexpr int kNoHandover = -1;

constexpr size_t kDefaultEngineTableBytes = size_t{64} << 20;

// Storage for the table: from 2 MB on it is aligned to and backed by huge
// pages where the system grants them, since the search probes it at random
// and would otherwise miss the address translation cache on almost every
// probe. Smaller requests come from the heap as usual.
void* AllocateTable(size_t bytes);  // freed by std::free; throws std::bad_alloc
template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <class U>
  TableAllocator(const TableAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateTable(n * sizeof(T))); }
  void deallocate(T* p, size_t) { std::free(p); }
  bool operator==(const TableAllocator&) const { return true; }
};

// The table's entry: bounds of a position's value at `depth` plies (a depth
// of at least the empty squares is the exact value), its best or cut-off
// move (a board offset or kNoSquareByte) and the search that stored it;
// lower and upper 16 bits each, then a byte each, in the data word. A stored
// entry has a depth of at least 2, so its data is never 0.
struct EngineEntry {
  int lower, upper, depth, move, generation;
};
struct EnginePacking {
  using Entry = EngineEntry;
  static uint64_t Pack(const Entry& e) {
    return uint64_t{static_cast<uint16_t>(e.lower)} |
           uint64_t{static_cast<uint16_t>(e.upper)} << 16 |
           uint64_t{static_cast<uint8_t>(e.depth)} << 32 |
           uint64_t{static_cast<uint8_t>(e.move)} << 40 |
           uint64_t{static_cast<uint8_t>(e.generation)} << 48;
  }
  static Entry Unpack(uint64_t d) {
    return Entry{static_cast<int16_t>(d & 0xFFFF), static_cast<int16_t>((d >> 16) & 0xFFFF),
                 static_cast<int>((d >> 32) & 0xFF), static_cast<int>((d >> 40) & 0xFF),
                 static_cast<int>((d >> 48) & 0xFF)};
  }
};
// The position's own entry is overwritten when the new search is at least as
// deep; a new position takes the slot of an older search or, among entries
// of the same age, of the least depth.
struct EngineReplacement {
  static bool Merge(const EngineEntry& stored, EngineEntry& incoming) {
    return stored.depth <= incoming.depth;
  }
  static int Slot(analysis::TableSlot* bucket, const EngineEntry& incoming) {
    int slot = 0;
    EngineEntry e = EnginePacking::Unpack(analysis::LoadWord(bucket[0].data));
    for (int i = 1; i < analysis::kBucketSlots; ++i) {
      const EngineEntry c = EnginePacking::Unpack(analysis::LoadWord(bucket[i].data));
      const bool older = c.generation != incoming.generation && e.generation == incoming.generation;
      const bool same =
          (c.generation == incoming.generation) == (e.generation == incoming.generation);
      if (older || (same && c.depth < e.depth)) {
        e = c;
        slot = i;
      }
    }
    return slot;
  }
};
using EngineTable =
    analysis::SharedTable<EnginePacking, EngineReplacement, TableAllocator<analysis::TableSlot>>;

// The engine: the learned evaluation it searches over, its table, the exact
// solver it hands the ending to, its helper threads and a stop request.
struct AnalysisEngine {
  const learned::LearnedEval* eval = nullptr;
  EngineTable table;
  uint8_t generation = 0;
  // The solver is built (its table of about `solverTableBytes` allocated) at
  // the first hand-over, so an engine that never hands over has no table.
  analysis::ExactSolver solver;
  size_t solverTableBytes = analysis::kDefaultTableBytes;
  bool solverBuilt = false;
  // With more than one thread: threads - 1 helpers that search the same root
  // over the shared table, each at its own depths, while the caller's search
  // gives the result (a search on one thread is deterministic). A search of
  // every move's value runs on the caller's thread alone, so its values never
  // depend on the threads. The solver splits its tree on the same pool,
  // which is idle while it solves.
  std::shared_ptr<orv::ThreadPool> helpers;
  // Set from any thread to end the running search at its next clock check
  // (every few thousand nodes) with the last finished iteration's result; the
  // first iteration always finishes. The exact solver's hand-over reads it
  // too: a stopped solve gives way to one iteration of the midgame search,
  // which gives the move. The search never clears it: whoever starts a search stores
  // false first (the adapter's ClearStop, which the session calls), so a
  // request made after that, even before the search has begun, ends it.
  std::atomic<bool> stop{false};
};

// Allocates the table (about `tableBytes`) and clears it; the solver's table
// (`solverTableBytes`) comes at the first hand-over. `threads` (at least 1)
// search each position: the caller's and threads - 1 in one pool.
void InitAnalysisEngine(AnalysisEngine& engine, const learned::LearnedEval& eval,
                        size_t tableBytes = kDefaultEngineTableBytes, int threads = 1,
                        size_t solverTableBytes = analysis::kDefaultTableBytes);
int EngineThreads(const AnalysisEngine& engine);
// Forgets every stored position.
void ClearAnalysisEngine(AnalysisEngine& engine);

struct SearchLimits {
  int maxDepth = kFullDepth;  // plies; the last iteration is at most the empty squares
  // Time from the call: no iteration starts after `softSeconds` (0: no
  // limit), and the search stops where it is at `hardSeconds` (0: never),
  // giving the last finished iteration's result.
  Seconds softSeconds = 0;
  Seconds hardSeconds = 0;
  // At most this many empty squares, the exact solver answers (kNoHandover: never).
  int handoverEmpties = kNoHandover;
  // Every root move's value to the depth reached (hints), on one thread
  // before the hand-over: the same values on any number of threads.
  bool allMoves = false;
  // ProbCut: much deeper in the same time, at the price of values that are
  // no longer the exact minimax of the depth (never in a search to the end).
  bool probcut = false;
  // Root moves left out (the book's search for its best move outside the
  // book): the result is the best of the others, which must hold a legal
  // move. A pass at the root ignores it.
  Bits excluded = 0;
};

struct MoveValue {
  int square = kNoSquare;
  int value = 0;
  std::vector<int> pv;  // the move's own line, `square` first (as SearchResult::pv)
};

struct SearchResult {
  int move = kNoSquare;  // a best move; kNoSquare when the side to move must pass
  int value = 0;         // 1/kEvalScale of a disc
  int depth = 0;         // of the last finished iteration (the empty squares when exact)
  bool exact = false;    // the value is the game's exact result
  uint64_t nodes = 0;    // of the search and of the exact solver
  Seconds seconds = 0;
  std::vector<MoveValue> moves;  // allMoves: every legal move, best first
  // The principal variation: the line of best play from the root as board
  // offsets, `move` first, each entry the move of the side to move at that
  // point; a pass inside the line (or at its start, when `move` is one) is
  // kNoSquare. Of the same iteration as `move` and `value`; from the exact
  // values when the solver answered; empty when the game is over.
  std::vector<int> pv;
};

// The best move of the position for the side owning `own`, within `limits`.
// Without a legal move the side passes (the value is then the opponent's
// negated, one ply deeper; the result's move is kNoSquare).
SearchResult SearchPosition(AnalysisEngine& engine, Bits own, Bits opp, const SearchLimits& limits);

// The search's nodes come in a build for the baseline instruction set and one
// for processors with AVX2 and BMI2, picked at each search's start; true
// forces the baseline one (to check it on any machine), false goes back to
// the pick. Both give the same values, moves and node counts.
void UseBaselineSearchNodes(bool baseline);

// The value of playing `square` (legal) to `depth` plies, as the root of a
// `depth` search scores it: the reply searched to depth - 1 with a full window.
int SearchMoveValue(AnalysisEngine& engine, Bits own, Bits opp, int square, int depth,
                    uint64_t& nodes);

}  // namespace orv::analysis_engine
