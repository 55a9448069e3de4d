#pragma once
// Fitting one phase's weights by least squares: minimise the squared error
// over the training positions plus a ridge term that pulls every weight
// towards a prior (the neighbouring phase already fitted, or zero), by
// conjugate gradients on the normal equations with the diagonal as
// preconditioner. The held-out positions stop the iteration where their error
// is lowest.

#include <cstdint>
#include <vector>

#include "board/bitboard.h"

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

// The mean absolute error, in discs, of weights `phase` on `positions`.
double MeanAbsoluteError(const std::vector<LabelledPosition>& positions,
                         const std::vector<int16_t>& weights);

}  // namespace orv::learned
