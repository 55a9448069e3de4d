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

#include <array>
#include <cstdint>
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

// Writes the file; false with a message naming it when it cannot.
bool WriteWeightsFile(const std::string& path, const LearnedWeights& weights, std::string& error);
// Reads the file; false with a message naming it when it is missing,
// truncated, of another version or pattern set, or fails its checksum.
bool ReadWeightsFile(const std::string& path, LearnedWeights& weights, std::string& error);

// The evaluation ready to run: per phase every shape's table made symmetric
// (each index holds the weight of its canonical index), so that all images
// of a shape read one table, a few hundred kilobytes a phase.
struct LearnedEval {
  std::array<Bits, kInstanceCount> masks{};  // each instance's squares
  std::array<int, kInstanceCount> offset{};  // its shape's first entry in a phase's table
  // Each instance's PatternInstance::bitsToShape, one after the other.
  std::vector<uint16_t> bitsToShape;
  int patternWeights = 0;      // the entries of one phase's table (Patterns().patternWeights)
  std::vector<int16_t> table;  // kPhaseCount * patternWeights
  std::array<std::array<int, kGlobalFeatureCount>, kPhaseCount> global{};
  bool gather = false;  // bit gathers (BMI2) available on this processor
};

void BuildLearnedEval(const LearnedWeights& weights, LearnedEval& eval);

// The position's value for the side owning `own` to move, in 1/kEvalScale of
// a disc, within +-kEvalLimit. Any number of empty squares from 1.
int Evaluate(const LearnedEval& eval, Bits own, Bits opp);
// The same, square by square (no bit gathers): the form for processors
// without them, and the one the gathering form is tested against.
int EvaluatePortable(const LearnedEval& eval, Bits own, Bits opp);

inline double ToDiscs(int value) { return static_cast<double>(value) / kEvalScale; }

}  // namespace orv::learned
