#pragma once
// Fitting one phase's weights by least squares: minimise the squared error
// (or Huber's loss) over the training positions plus a ridge term that pulls
// every weight towards a prior (the neighbouring phase already fitted, or
// zero), by conjugate gradients on the normal equations with the diagonal as
// preconditioner. The held-out positions stop the iteration where their
// error is lowest. Also here: which positions are held out, and which positions
// each phase's fit takes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/bitboard.h"
#include "learned/learned_eval.h"

namespace orv {
struct ThreadPool;
}  // namespace orv

namespace orv::learned {

// A position with its label: the value in discs for the side to move.
struct LabelledPosition {
  Bits own = 0, opp = 0;
  float value = 0;
};

struct FitOptions {
  double ridge = 4;         // per weight, in the units of a squared disc error
  int maxIterations = 300;  // conjugate-gradient steps
  int checkEvery = 1;       // held-out error measured every so many steps
  // Huber's loss in place of the squares beyond `huber` discs of a label (0:
  // least squares alone), by so many rounds of reweighted least squares after
  // the first fit, each from the best weights before it.
  double huber = 0;
  int robustRounds = 3;
  // Workers for the products over the positions (null: this thread). The
  // rows are cut into blocks of at least blockRows (at most 48 blocks),
  // whatever the workers, and the blocks' sums are added in order, so the
  // weights are the same on any number of workers.
  ThreadPool* pool = nullptr;
  size_t blockRows = 16384;
};

struct FitReport {
  size_t trainCount = 0, holdoutCount = 0;
  double trainMae = 0;     // mean absolute error on the training positions, discs
  double holdoutMae = 0;   // on the held-out ones, with the weights kept
  double baselineMae = 0;  // the disc difference as the estimate, on the held-out ones
  int iterations = 0;      // the step whose weights were kept
};

// Fits the weights of one phase (PhaseWeightCount() of them, in 1/kEvalScale
// of a disc) to `train`, starting from `prior`, into `weights`.
FitReport FitPhase(const std::vector<LabelledPosition>& train,
                   const std::vector<LabelledPosition>& holdout, const std::vector<int16_t>& prior,
                   std::vector<int16_t>& weights, const FitOptions& options = {});

// The mean absolute error, in discs, of one phase's `weights` on `positions`.
double MeanAbsoluteError(const std::vector<LabelledPosition>& positions,
                         const std::vector<int16_t>& weights);

// The held-out share: the positions whose hash falls in one of `every` slots
// (every >= 1). The hash decides, not the order of the data, so a position is
// held out in every fit and every measurement that uses the same `every`.
inline bool IsHeldOut(Bits own, Bits opp, int every) {
  return PositionHash(own, opp) % static_cast<uint64_t>(every) == 0;
}

// Labelled positions by number of empty squares (0..64), each list in the
// order of the data, split into those fitted and those held out.
struct DataByEmpties {
  std::array<std::vector<LabelledPosition>, 65> train, holdout;
};
DataByEmpties SplitByEmpties(const std::vector<LabelledPosition>& all, int holdoutEvery);

// One phase's fit: training positions within `spread` empty squares of the
// phase, held-out positions of the phase itself. With `limit` > 0, at most
// that many training positions, drawn at random (seeded by the phase) from
// all of them (learning curves).
struct PhaseData {
  std::vector<LabelledPosition> train, holdout;
};
PhaseData SelectPhase(const DataByEmpties& data, int phase, int spread, size_t limit = 0);

// False when every weight of the phase is zero: a phase no fit has reached,
// whose value is 0 for any position.
bool PhaseFitted(const LearnedEval& eval, int phase);

}  // namespace orv::learned
