#pragma once
// The analysis engine: a principal-variation search over the learned
// evaluation with a transposition table, iterative deepening and aspiration
// windows, moves ordered by the table move and a shallow search, and a
// hand-over to the analysis solver when few empty squares are left. It is an
// engine for the protocols and the analysis, never for the two programs.
// Values are in 1/learned::kEvalScale of a disc for the side to move; a
// finished game is worth its final score (FinalScore, empty squares to the
// winner), so a search to the end of the game gives exact values.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "learned/learned_eval.h"
#include "platform/clock.h"

namespace orv::analysis_engine {

// Bounds every search value: beyond the range of final scores.
constexpr int kInfinity = learned::kEvalLimit + 1;
// The depth that means "to the end of the game" from any position.
constexpr int kFullDepth = 64;
// The board offset of no move.
constexpr int kNoSquare = -1;
// Never hand the position over to the exact solver.
constexpr int kNoHandover = -1;

constexpr size_t kDefaultEngineTableBytes = size_t{64} << 20;

// One remembered position: bounds of its value at `depth` plies (a depth of
// at least the empty squares is the exact value) and its best or cut-off move.
struct EngineEntry {
  Bits own = 0;
  Bits opp = 0;
  int16_t lower = -kInfinity;
  int16_t upper = kInfinity;
  uint8_t depth = 0;
  uint8_t move = 64;  // board offset, 64 none
  uint8_t generation = 0;
};

// The engine: the learned evaluation it searches over, its table, the exact
// solver it hands the ending to, and a stop flag the time check sets.
struct AnalysisEngine {
  const learned::LearnedEval* eval = nullptr;
  std::vector<EngineEntry> table;  // buckets of kBucketEntries
  uint8_t generation = 0;
  analysis::ExactSolver solver;
};

// Allocates the table (about `tableBytes`) and the solver's, and clears both.
void InitAnalysisEngine(AnalysisEngine& engine, const learned::LearnedEval& eval,
                        size_t tableBytes = kDefaultEngineTableBytes);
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
  bool allMoves = false;  // every root move's value to the depth reached (hints)
  // ProbCut: much deeper in the same time, at the price of values that are
  // no longer the exact minimax of the depth (never in a search to the end).
  bool probcut = false;
};

struct MoveValue {
  int square = kNoSquare;
  int value = 0;
};

struct SearchResult {
  int move = kNoSquare;  // a best move; kNoSquare when the side to move must pass
  int value = 0;         // 1/kEvalScale of a disc
  int depth = 0;         // of the last finished iteration (the empty squares when exact)
  bool exact = false;    // the value is the game's exact result
  uint64_t nodes = 0;    // of the search and of the exact solver
  Seconds seconds = 0;
  std::vector<MoveValue> moves;  // allMoves: every legal move, best first
};

// The best move of the position for the side owning `own`, within `limits`.
// Without a legal move the side passes (the value is then the opponent's
// negated, one ply deeper; the result's move is kNoSquare).
SearchResult SearchPosition(AnalysisEngine& engine, Bits own, Bits opp, const SearchLimits& limits);

// The value of playing `square` (legal) to `depth` plies, as the root of a
// `depth` search scores it: the reply searched to depth - 1 with a full window.
int SearchMoveValue(AnalysisEngine& engine, Bits own, Bits opp, int square, int depth,
                    uint64_t& nodes);

// The learned search's value of the position to `depth` plies without the
// table (a slow literal form for tests): plain minimax over the same leaves.
int MinimaxValue(const learned::LearnedEval& eval, Bits own, Bits opp, int depth);

}  // namespace orv::analysis_engine
