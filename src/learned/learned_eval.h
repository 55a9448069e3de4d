#pragma once
// The learned evaluation: pattern and global-feature weights per phase, fitted
// by least squares to positions this project plays and solves. Values are in
// discs for the side to move, held as integers in 1/kEvalScale of a disc.
//
// The weights file: "ORVLEARN", then little-endian uint32 version, pattern
// signature, phase count, weights per phase and scale, the int16 weights
// phase by phase (each phase: every shape's table, then the global features),
// and a uint64 FNV-1a checksum of everything before it. Reading it gives a
// whole set of weights or one error; nothing is ever half read.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "learned/patterns.h"

namespace orv::learned {

// Weights and values are integers in 1/kEvalScale of a disc.
constexpr int kEvalScale = 128;
// Evaluations are clamped to the range of final scores.
constexpr int kEvalLimit = 64 * kEvalScale;

constexpr uint32_t kWeightsVersion = 1;
constexpr char kWeightsMagic[8] = {'O', 'R', 'V', 'L', 'E', 'A', 'R', 'N'};

// The weights as the file holds them: kPhaseCount vectors of PhaseWeightCount().
struct LearnedWeights {
  std::vector<std::vector<int16_t>> phases;
};

// All-zero weights of the right shape.
LearnedWeights ZeroWeights();

// The weights file's checksum (64-bit FNV-1a) of `n` bytes: the file's last
// eight bytes hold it over all that comes before them.
uint64_t WeightsChecksum(const unsigned char* data, size_t n);

// Writes the file; false with a message naming it when it cannot.
bool WriteWeightsFile(const std::string& path, const LearnedWeights& weights, std::string& error);
// Reads the file; false with a message naming it when it is missing,
// truncated, of another version or pattern set, or fails its checksum.
bool ReadWeightsFile(const std::string& path, LearnedWeights& weights, std::string& error);

// The evaluation ready to run: per phase every shape's table made symmetric
// (each index holds the weight of its canonical index), so that all images
// of a shape read one table, a few hundred kilobytes a phase.
struct LearnedEval {
  // Each instance's PatternInstance::bitsToShape, one after the other.
  std::vector<uint16_t> bitsToShape;
  int patternWeights = 0;      // the entries of one phase's table (Patterns().patternWeights)
  std::vector<int16_t> table;  // kPhaseCount * patternWeights
  std::array<std::array<int, kGlobalFeatureCount>, kPhaseCount> global{};
  // What an evaluation reads of the global features, folded so that it takes
  // no product: per phase the count tables with each count's weight times the
  // count added to its entries, and the bias and the parity's weight by the
  // parity of the empty squares.
  std::array<std::array<int, kCountTables * kCountTableSize>, kPhaseCount> counts{};
  std::array<std::array<int, 2>, kPhaseCount> constant{};
  bool gather = false;  // bit gathers (BMI2) available on this processor
  // PatternSet::squareDigit, beside the tables that the search reads with it:
  // a disc of the side to move adds a square's digit weights once, a disc of
  // the opponent twice.
  alignas(16) SquareDigits squareDigit{};
};

void BuildLearnedEval(const LearnedWeights& weights, LearnedEval& eval);

// The position's value for the side owning `own` to move, in 1/kEvalScale of
// a disc, within +-kEvalLimit. Any number of empty squares from 1.
int Evaluate(const LearnedEval& eval, Bits own, Bits opp);
// The same, square by square (no bit gathers): the form for processors
// without them, and the one the gathering form is tested against.
int EvaluatePortable(const LearnedEval& eval, Bits own, Bits opp);

// A sum of weights clamped to the range of evaluations.
inline int ClampEval(int v) { return std::clamp(v, -kEvalLimit, kEvalLimit); }

// The weighted sum of a position's global features `g` in `phase`: the count
// tables read at the counts, and the constant terms.
static_assert(kOddEmpties == kCountTables && kBias == kCountTables + 1 &&
                  kGlobalFeatureCount == kCountTables + 2,
              "the folded global terms take the counts first, then the parity and the bias");
[[gnu::always_inline]] inline int GlobalSum(const LearnedEval& eval, int phase,
                                            const std::array<int, kGlobalFeatureCount>& g) {
  const int* c = eval.counts[phase].data();
  int sum = eval.constant[phase][g[kOddEmpties]];
  for (int k = 0; k < kCountTables; ++k) sum += c[k * kCountTableSize + g[k]];
  return sum;
}

// ---- The evaluation kept up to date move by move ----------------------------------

// The pattern indices of a position as Evaluate reads them (each instance's
// index in its shape's table order, before the shape's offset), as each side
// reads them: `moverIndices` with the side to move's discs as digit 1 and
// the opponent's as 2 (the indices its evaluation reads), `opponentIndices`
// the other way round (the indices the opponent would read with the same
// discs), so that after a move or a pass the two trade places. A search writes each child's state
// from its parent's (the same pass over the indices as changing them in place) and drops it on the
// way back, where undoing in place would take the move's digits back out in
// a second pass.
//
// A node whose children are all leaves reads only their opponentIndices (each
// leaf's moverIndices are made from its parent's, EvaluateAfterMove), so such
// a node's state may be made half: a HalfPatternState. A whole state serves
// wherever a half one does; a half one nowhere a whole one is read.
struct HalfPatternState {
  alignas(16) IndexLanes opponentIndices;
};
struct PatternState : HalfPatternState {
  alignas(16) IndexLanes moverIndices;
};

// The state of a position, instance by instance, from the squares' digit
// weights (PatternSet::squareDigit or its copy in a LearnedEval).
PatternState MakePatternState(const SquareDigits& squareDigit, Bits own, Bits opp);
inline PatternState MakePatternState(const LearnedEval& eval, Bits own, Bits opp) {
  return MakePatternState(eval.squareDigit, own, opp);
}

// One position's features for training: for each table read (the instances,
// then the count tables) the weight it reads (an index into the phase's
// vector), and the global features' values. The instances' reads are the
// canonical indices of the pattern state's indices, the ones the evaluation
// reads in its symmetric tables.
struct Features {
  std::array<uint32_t, kTableReads> pattern;
  int patternCount = 0;
  std::array<int, kGlobalFeatureCount> global{};
};
Features ExtractFeatures(Bits own, Bits opp);

// Eight indices as one vector (the compilers' vector extension: one SSE2
// register on x86-64), and its loads and stores at any 16-byte boundary.
using IndexVector = uint16_t __attribute__((vector_size(16)));
constexpr int kIndexVectors = kIndexLanes / 8;
[[gnu::always_inline]] inline IndexVector LoadIndices(const uint16_t* p) {
  IndexVector v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreIndices(uint16_t* p, IndexVector v) {
  std::memcpy(p, &v, sizeof v);
}

// The digits that turning `flips` moves from the opponent to the mover, in
// the mover's indices (2 -> 1): the sum of the discs' digit weights.
[[gnu::always_inline]] inline void TurnedDigits(const LearnedEval& eval, Bits flips,
                                                IndexVector (&turned)[kIndexVectors]) {
  for (int k = 0; k < kIndexVectors; ++k) turned[k] = IndexVector{};
  for (; flips; flips &= flips - 1) {
    const uint16_t* d = eval.squareDigit[LowestSquare(flips)].data();
    for (int k = 0; k < kIndexVectors; ++k) turned[k] += LoadIndices(d + 8 * k);
  }
}

// Vector k of the child's halves after a move, from the parent's state, the
// placed square's digits `placed` and the turned discs' `turned`. The child's
// side to move is the mover's opponent: its moverIndices come from the
// parent's opponentIndices with the placed disc as 2 and the turned ones from
// 2 to 1 for it.
[[gnu::always_inline]] inline IndexVector ChildMoverIndices(const HalfPatternState& parent, int k,
                                                            IndexVector placed,
                                                            IndexVector turned) {
  return LoadIndices(parent.opponentIndices.data() + 8 * k) + placed + placed + turned;
}
[[gnu::always_inline]] inline IndexVector ChildOpponentIndices(const PatternState& parent, int k,
                                                               IndexVector placed,
                                                               IndexVector turned) {
  return LoadIndices(parent.moverIndices.data() + 8 * k) + placed - turned;
}

// The child's state after the side to move plays `square` and turns `flips`:
// a whole state, or only a half one (its opponentIndices) for a child whose
// children are all leaves. Indices wrap modulo 2^16 on the way, which leaves
// every final index exact.
template <class State>
requires std::same_as<State, PatternState> || std::same_as<State, HalfPatternState>
[[gnu::always_inline]] inline void PlayPatterns(const LearnedEval& eval, const PatternState& parent,
                                                int square, Bits flips, State& child) {
  constexpr bool kWhole = std::same_as<State, PatternState>;
  IndexVector turned[kIndexVectors];
  TurnedDigits(eval, flips, turned);
  const uint16_t* placed = eval.squareDigit[square].data();
  IndexVector mover[kIndexVectors], opponent[kIndexVectors];
  for (int k = 0; k < kIndexVectors; ++k) {
    const IndexVector p = LoadIndices(placed + 8 * k);
    if constexpr (kWhole) mover[k] = ChildMoverIndices(parent, k, p, turned[k]);
    opponent[k] = ChildOpponentIndices(parent, k, p, turned[k]);
  }
  for (int k = 0; k < kIndexVectors; ++k) {
    if constexpr (kWhole) StoreIndices(child.moverIndices.data() + 8 * k, mover[k]);
    StoreIndices(child.opponentIndices.data() + 8 * k, opponent[k]);
  }
}

// The state after a pass: the same discs for the other side.
inline void PassPatterns(const PatternState& parent, PatternState& child) {
  child.moverIndices = parent.opponentIndices;
  child.opponentIndices = parent.moverIndices;
}

// The sum of the pattern weights of `phase` at the indices `indices` (a
// state's moverIndices: the side to move's).
[[gnu::always_inline]] inline int PatternSum(const LearnedEval& eval, int phase,
                                             const IndexLanes& indices) {
  const int16_t* t = eval.table.data() + phase * kPhaseTableEntries;
  // The phase's table as one register, so that each read takes its
  // instance's offset as a constant displacement (left alone, the compiler
  // adds the offsets to the index, one instruction more a read).
  asm("" : "+r"(t));
  int sum = 0;
#pragma GCC unroll 64
  for (int i = 0; i < kInstanceCount; ++i) sum += (t + kInstances[i].tableOffset)[indices[i]];
  return sum;
}

// Evaluate's value of the position whose state is `state` and whose global
// features are `g` (GlobalFeatures): a sum of table reads and the features.
[[gnu::always_inline]] inline int EvaluatePatterns(const LearnedEval& eval,
                                                   const PatternState& state, Bits own, Bits opp,
                                                   const std::array<int, kGlobalFeatureCount>& g) {
  const int phase = PhaseOf(PopCount(~(own | opp)));
  return ClampEval(PatternSum(eval, phase, state.moverIndices) + GlobalSum(eval, phase, g));
}
// The same, the global features from the bitboards.
[[gnu::always_inline]] inline int EvaluatePatterns(const LearnedEval& eval,
                                                   const PatternState& state, Bits own, Bits opp) {
  return EvaluatePatterns(eval, state, own, opp, GlobalFeatures(own, opp));
}

// Evaluate's value of the child that playing `square` and turning `flips`
// makes of the position with `parent`, for the child's side to move (its
// discs `own`, the mover's `opp`) and with the child's global features `g`.
// A leaf's form: only the half of the child's state that the value reads is
// made, and it is never stored.
[[gnu::always_inline]] inline int EvaluateAfterMove(const LearnedEval& eval,
                                                    const HalfPatternState& parent, int square,
                                                    Bits flips, Bits own, Bits opp,
                                                    const std::array<int, kGlobalFeatureCount>& g) {
  IndexVector turned[kIndexVectors];
  TurnedDigits(eval, flips, turned);
  const uint16_t* placed = eval.squareDigit[square].data();
  alignas(16) IndexLanes child;
  for (int k = 0; k < kIndexVectors; ++k)
    StoreIndices(child.data() + 8 * k,
                 ChildMoverIndices(parent, k, LoadIndices(placed + 8 * k), turned[k]));
  const int phase = PhaseOf(PopCount(~(own | opp)));
  return ClampEval(PatternSum(eval, phase, child) + GlobalSum(eval, phase, g));
}

inline double ToDiscs(int value) { return static_cast<double>(value) / kEvalScale; }

}  // namespace orv::learned
