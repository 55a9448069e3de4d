#include "learned/training.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "learned/learned_eval.h"
#include "learned/patterns.h"
#include "platform/random.h"

namespace orv::learned {
namespace {

struct Design {
  size_t instances = 0;
  std::vector<uint32_t> pattern;  // rows * instances
  std::vector<float> global;      // rows * kGlobalFeatureCount
  std::vector<double> target;     // the label less the prior's estimate
  size_t rows = 0;
};

Design MakeDesign(const std::vector<LabelledPosition>& positions,
                  const std::vector<double>& prior) {
  Design d;
  d.instances = Patterns().instances.size();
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

// out[r] = row r . x
void Multiply(const Design& d, const std::vector<double>& x, std::vector<double>& out) {
  const size_t globalBase = Patterns().patternWeights;
  out.resize(d.rows);
  for (size_t r = 0; r < d.rows; ++r) {
    double s = 0;
    const uint32_t* p = &d.pattern[r * d.instances];
    for (size_t i = 0; i < d.instances; ++i) s += x[p[i]];
    const float* g = &d.global[r * kGlobalFeatureCount];
    for (int k = 0; k < kGlobalFeatureCount; ++k) s += x[globalBase + k] * g[k];
    out[r] = s;
  }
}

// out = sum over rows of v[r] * row r
void MultiplyTransposed(const Design& d, const std::vector<double>& v, std::vector<double>& out) {
  const size_t globalBase = Patterns().patternWeights;
  std::fill(out.begin(), out.end(), 0.0);
  for (size_t r = 0; r < d.rows; ++r) {
    const uint32_t* p = &d.pattern[r * d.instances];
    for (size_t i = 0; i < d.instances; ++i) out[p[i]] += v[r];
    const float* g = &d.global[r * kGlobalFeatureCount];
    for (int k = 0; k < kGlobalFeatureCount; ++k) out[globalBase + k] += v[r] * g[k];
  }
}

double Mae(const Design& d, const std::vector<double>& x) {
  if (d.rows == 0) return 0;
  std::vector<double> p;
  Multiply(d, x, p);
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

FitReport FitPhase(const std::vector<LabelledPosition>& train,
                   const std::vector<LabelledPosition>& holdout, const std::vector<int16_t>& prior,
                   std::vector<int16_t>& weights, const FitOptions& options) {
  const size_t n = static_cast<size_t>(PhaseWeightCount());
  std::vector<double> priorDiscs(n);
  for (size_t i = 0; i < n; ++i) priorDiscs[i] = ToDiscs(prior[i]);
  const Design d = MakeDesign(train, priorDiscs);
  const Design h = MakeDesign(holdout, priorDiscs);

  // Preconditioner: the diagonal of X'X plus the ridge.
  std::vector<double> diag(n, options.ridge);
  {
    const size_t globalBase = Patterns().patternWeights;
    for (size_t r = 0; r < d.rows; ++r) {
      const uint32_t* p = &d.pattern[r * d.instances];
      for (size_t i = 0; i < d.instances; ++i) diag[p[i]] += 1;
      const float* g = &d.global[r * kGlobalFeatureCount];
      for (int k = 0; k < kGlobalFeatureCount; ++k) diag[globalBase + k] += g[k] * g[k];
    }
  }

  // Conjugate gradients on (X'X + ridge I) x = X't, from x = 0 (the prior).
  std::vector<double> x(n, 0.0), r(n), z(n), p(n), ap(n), xp;
  MultiplyTransposed(d, d.target, r);
  for (size_t i = 0; i < n; ++i) z[i] = r[i] / diag[i];
  p = z;
  double rz = 0;
  for (size_t i = 0; i < n; ++i) rz += r[i] * z[i];

  std::vector<double> best = x;
  double bestMae = h.rows ? Mae(h, x) : std::numeric_limits<double>::infinity();
  int bestIteration = 0;
  for (int it = 1; it <= options.maxIterations && rz > 1e-12; ++it) {
    Multiply(d, p, xp);
    MultiplyTransposed(d, xp, ap);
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
    if (h.rows && (it % options.checkEvery == 0 || it == options.maxIterations)) {
      const double mae = Mae(h, x);
      if (mae < bestMae) {
        bestMae = mae;
        best = x;
        bestIteration = it;
      }
    }
  }
  if (!h.rows) best = x;  // nothing to stop on: the last step's weights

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
