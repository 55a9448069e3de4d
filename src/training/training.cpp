#include "training/training.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "learned/learned_eval.h"
#include "learned/patterns.h"
#include "platform/random.h"
#include "platform/thread_pool.h"

namespace orv::learned {
namespace {

struct Design {
  size_t instances = 0;
  size_t blocks = 1;              // of rows, for the products
  std::vector<uint32_t> pattern;  // rows * instances
  std::vector<float> global;      // rows * kGlobalFeatureCount
  std::vector<double> target;     // the label less the prior's estimate
  size_t rows = 0;
};

Design MakeDesign(const std::vector<LabelledPosition>& positions,
                  const std::vector<double>& prior) {
  Design d;
  d.instances = kTableReads;
  d.rows = positions.size();
  d.pattern.resize(d.rows * d.instances);
  d.global.resize(d.rows * kGlobalFeatureCount);
  d.target.resize(d.rows);
  const size_t globalBase = Patterns().patternWeights;
  for (size_t r = 0; r < d.rows; ++r) {
    const Features f = ExtractFeatures(positions[r].own, positions[r].opp);
    double estimate = 0;
    for (size_t i = 0; i < d.instances; ++i) {
      d.pattern[r * d.instances + i] = f.pattern[i];
      estimate += prior[f.pattern[i]];
    }
    for (int k = 0; k < kGlobalFeatureCount; ++k) {
      d.global[r * kGlobalFeatureCount + k] = static_cast<float>(f.global[k]);
      estimate += prior[globalBase + k] * f.global[k];
    }
    d.target[r] = positions[r].value - estimate;
  }
  return d;
}

// The rows in blocks of at least FitOptions::blockRows, at most kMaxBlocks of
// them, a number that depends on the rows alone: each block's sums are made in row
// order and the blocks are added in order, so the products (and so the fit)
// do not depend on the number of workers.
constexpr size_t kMaxBlocks = 48;

// body(block, first, last) over `blocks` blocks of [0, count), on the pool if
// there is one.
void ForBlocks(ThreadPool* pool, size_t count, size_t blocks,
               const std::function<void(size_t, size_t, size_t)>& body) {
  const auto block = [&](size_t b) { body(b, count * b / blocks, count * (b + 1) / blocks); };
  if (pool && blocks > 1) {
    ParallelFor(*pool, blocks, [&](size_t b, int) { block(b); });
  } else {
    for (size_t b = 0; b < blocks; ++b) block(b);
  }
}

// out[r] = row r . x
void Multiply(const Design& d, const std::vector<double>& x, std::vector<double>& out,
              ThreadPool* pool) {
  const size_t globalBase = Patterns().patternWeights;
  out.resize(d.rows);
  ForBlocks(pool, d.rows, d.blocks, [&](size_t, size_t first, size_t last) {
    for (size_t r = first; r < last; ++r) {
      double s = 0;
      const uint32_t* p = &d.pattern[r * d.instances];
      for (size_t i = 0; i < d.instances; ++i) s += x[p[i]];
      const float* g = &d.global[r * kGlobalFeatureCount];
      for (int k = 0; k < kGlobalFeatureCount; ++k) s += x[globalBase + k] * g[k];
      out[r] = s;
    }
  });
}

// out = sum over rows of v[r] * row r: each block of rows sums into its own
// vector (`partial`, one of out's size a block), and the vectors are added in
// block order.
void MultiplyTransposed(const Design& d, const std::vector<double>& v, std::vector<double>& out,
                        ThreadPool* pool, std::vector<double>& partial) {
  const size_t globalBase = Patterns().patternWeights;
  const size_t n = out.size();
  const auto accumulate = [&](double* sum, size_t first, size_t last) {
    for (size_t r = first; r < last; ++r) {
      const uint32_t* p = &d.pattern[r * d.instances];
      for (size_t i = 0; i < d.instances; ++i) sum[p[i]] += v[r];
      const float* g = &d.global[r * kGlobalFeatureCount];
      for (int k = 0; k < kGlobalFeatureCount; ++k) sum[globalBase + k] += v[r] * g[k];
    }
  };
  const size_t blocks = d.blocks;
  if (blocks == 1) {
    std::fill(out.begin(), out.end(), 0.0);
    accumulate(out.data(), 0, d.rows);
    return;
  }
  partial.resize(blocks * n);
  ForBlocks(pool, d.rows, blocks, [&](size_t b, size_t first, size_t last) {
    std::fill_n(partial.data() + b * n, n, 0.0);
    accumulate(partial.data() + b * n, first, last);
  });
  // The blocks added in order, the weights cut into ranges among the workers.
  ForBlocks(pool, n, kMaxBlocks, [&](size_t, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      double s = 0;
      for (size_t b = 0; b < blocks; ++b) s += partial[b * n + i];
      out[i] = s;
    }
  });
}

double Mae(const Design& d, const std::vector<double>& x, ThreadPool* pool) {
  if (d.rows == 0) return 0;
  std::vector<double> p;
  Multiply(d, x, p, pool);
  double s = 0;
  for (size_t r = 0; r < d.rows; ++r) s += std::fabs(p[r] - d.target[r]);
  return s / static_cast<double>(d.rows);
}

int16_t ToWeight(double discs) {
  const double v = std::round(discs * kEvalScale);
  return static_cast<int16_t>(std::clamp<double>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

double MeanAbsoluteError(const std::vector<LabelledPosition>& positions,
                         const std::vector<int16_t>& weights) {
  if (positions.empty()) return 0;
  const size_t globalBase = Patterns().patternWeights;
  double s = 0;
  for (const LabelledPosition& p : positions) {
    const Features f = ExtractFeatures(p.own, p.opp);
    int v = 0;
    for (int i = 0; i < f.patternCount; ++i) v += weights[f.pattern[i]];
    for (int k = 0; k < kGlobalFeatureCount; ++k) v += weights[globalBase + k] * f.global[k];
    v = std::clamp(v, -kEvalLimit, kEvalLimit);
    s += std::fabs(ToDiscs(v) - p.value);
  }
  return s / static_cast<double>(positions.size());
}

DataByEmpties SplitByEmpties(const std::vector<LabelledPosition>& all, int holdoutEvery) {
  DataByEmpties data;
  for (const LabelledPosition& p : all)
    (IsHeldOut(p.own, p.opp, holdoutEvery) ? data.holdout : data.train)[PopCount(~(p.own | p.opp))]
        .push_back(p);
  return data;
}

PhaseData SelectPhase(const DataByEmpties& data, int phase, int spread, size_t limit) {
  const int lo = PhaseFirstEmpties(phase), hi = PhaseLastEmpties(phase);
  PhaseData d;
  for (int e = std::max(1, lo - spread); e <= std::min(60, hi + spread); ++e)
    d.train.insert(d.train.end(), data.train[e].begin(), data.train[e].end());
  for (int e = lo; e <= hi; ++e)
    d.holdout.insert(d.holdout.end(), data.holdout[e].begin(), data.holdout[e].end());
  if (limit > 0 && d.train.size() > limit) {
    // The first `limit` places of a random permutation (Fisher-Yates, stopped early).
    RandomStream rng{static_cast<uint64_t>(phase)};
    for (size_t i = 0; i < limit; ++i) {
      const size_t j = i + rng.Below(static_cast<uint32_t>(d.train.size() - i));
      std::swap(d.train[i], d.train[j]);
    }
    d.train.resize(limit);
  }
  return d;
}

bool PhaseFitted(const LearnedEval& eval, int phase) {
  const auto table = eval.table.begin() + static_cast<long>(phase) * eval.patternWeights;
  const auto isZero = [](int w) { return w == 0; };
  return !std::all_of(table, table + eval.patternWeights, isZero) ||
         !std::all_of(eval.global[phase].begin(), eval.global[phase].end(), isZero);
}

namespace {

// The diagonal of X'WX plus the ridge: the preconditioner. `w` holds the
// rows' weights, all 1 when it is empty.
std::vector<double> Diagonal(const Design& d, const std::vector<double>& w, double ridge) {
  const size_t n = static_cast<size_t>(PhaseWeightCount());
  std::vector<double> diag(n, ridge);
  const size_t globalBase = Patterns().patternWeights;
  for (size_t r = 0; r < d.rows; ++r) {
    const double wr = w.empty() ? 1.0 : w[r];
    const uint32_t* p = &d.pattern[r * d.instances];
    for (size_t i = 0; i < d.instances; ++i) diag[p[i]] += wr;
    const float* g = &d.global[r * kGlobalFeatureCount];
    for (int k = 0; k < kGlobalFeatureCount; ++k) diag[globalBase + k] += wr * g[k] * g[k];
  }
  return diag;
}

// The search for the weights: where the held-out error was lowest so far,
// the step that got there, and the steps taken.
struct Descent {
  std::vector<double> best;
  double bestMae = std::numeric_limits<double>::infinity();
  int bestIteration = 0;
  int steps = 0;
};

// Conjugate gradients on (X'WX + ridge I) x = X'Wt from `x`, W the rows'
// weights `w` (empty: all 1), for at most options.maxIterations steps. Every
// checked step whose held-out error is below the lowest so far is kept in
// `descent`.
void ConjugateGradients(const Design& d, const Design& h, const std::vector<double>& w,
                        const FitOptions& options, std::vector<double> x, Descent& descent) {
  const size_t n = x.size();
  ThreadPool* pool = options.pool;
  const std::vector<double> diag = Diagonal(d, w, options.ridge);
  std::vector<double> r(n), z(n), p(n), ap(n), xp, partial;
  // The residual of the normal equations at x: X'W(t - Xx) - ridge x.
  Multiply(d, x, xp, pool);
  for (size_t k = 0; k < d.rows; ++k) xp[k] = (d.target[k] - xp[k]) * (w.empty() ? 1.0 : w[k]);
  MultiplyTransposed(d, xp, r, pool, partial);
  for (size_t i = 0; i < n; ++i) {
    r[i] -= options.ridge * x[i];
    z[i] = r[i] / diag[i];
  }
  p = z;
  double rz = 0;
  for (size_t i = 0; i < n; ++i) rz += r[i] * z[i];

  for (int it = 1; it <= options.maxIterations && rz > 1e-12; ++it) {
    Multiply(d, p, xp, pool);
    if (!w.empty())
      for (size_t k = 0; k < d.rows; ++k) xp[k] *= w[k];
    MultiplyTransposed(d, xp, ap, pool, partial);
    double pap = 0;
    for (size_t i = 0; i < n; ++i) {
      ap[i] += options.ridge * p[i];
      pap += p[i] * ap[i];
    }
    if (pap <= 0) break;
    const double alpha = rz / pap;
    for (size_t i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * ap[i];
      z[i] = r[i] / diag[i];
    }
    double rzNext = 0;
    for (size_t i = 0; i < n; ++i) rzNext += r[i] * z[i];
    const double beta = rzNext / rz;
    rz = rzNext;
    for (size_t i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    ++descent.steps;
    if (h.rows && (it % options.checkEvery == 0 || it == options.maxIterations)) {
      const double mae = Mae(h, x, pool);
      if (mae < descent.bestMae) {
        descent.bestMae = mae;
        descent.best = x;
        descent.bestIteration = descent.steps;
      }
    }
  }
  if (!h.rows) descent.best = x;  // nothing to stop on: the last step's weights
}

}  // namespace

FitReport FitPhase(const std::vector<LabelledPosition>& train,
                   const std::vector<LabelledPosition>& holdout, const std::vector<int16_t>& prior,
                   std::vector<int16_t>& weights, const FitOptions& options) {
  const size_t n = static_cast<size_t>(PhaseWeightCount());
  std::vector<double> priorDiscs(n);
  for (size_t i = 0; i < n; ++i) priorDiscs[i] = ToDiscs(prior[i]);
  Design d = MakeDesign(train, priorDiscs);
  Design h = MakeDesign(holdout, priorDiscs);
  for (Design* x : {&d, &h})
    x->blocks = std::clamp<size_t>(x->rows / std::max<size_t>(options.blockRows, 1), 1, kMaxBlocks);

  // Least squares from x = 0 (the prior).
  Descent descent;
  descent.best.assign(n, 0.0);
  if (h.rows) descent.bestMae = Mae(h, descent.best, options.pool);
  ConjugateGradients(d, h, {}, options, descent.best, descent);

  // Huber's loss by reweighted least squares: each round weighs a row 1
  // within `huber` discs of its label and huber / |residual| beyond, by the
  // residuals of the best weights so far, and goes on from those weights.
  std::vector<double> rowWeight, fitted;
  for (int round = 0; options.huber > 0 && round < options.robustRounds; ++round) {
    Multiply(d, descent.best, fitted, options.pool);
    rowWeight.resize(d.rows);
    for (size_t k = 0; k < d.rows; ++k) {
      const double miss = std::fabs(d.target[k] - fitted[k]);
      rowWeight[k] = miss <= options.huber ? 1.0 : options.huber / miss;
    }
    const int before = descent.bestIteration;
    ConjugateGradients(d, h, rowWeight, options, descent.best, descent);
    // Nothing kept: the same weights would give the same round again.
    if (h.rows && descent.bestIteration == before) break;
  }
  const std::vector<double>& best = descent.best;
  const int bestIteration = descent.bestIteration;

  weights.assign(n, 0);
  for (size_t i = 0; i < n; ++i) weights[i] = ToWeight(priorDiscs[i] + best[i]);

  FitReport report;
  report.trainCount = train.size();
  report.holdoutCount = holdout.size();
  report.iterations = bestIteration;
  report.trainMae = MeanAbsoluteError(train, weights);
  report.holdoutMae = MeanAbsoluteError(holdout, weights);
  double base = 0;
  for (const LabelledPosition& q : holdout)
    base += std::fabs(PopCount(q.own) - PopCount(q.opp) - q.value);
  report.baselineMae = holdout.empty() ? 0 : base / static_cast<double>(holdout.size());
  return report;
}

}  // namespace orv::learned
