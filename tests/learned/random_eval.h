#pragma once
// Learned weights drawn at random, for tests: the values are arbitrary, so a
// search shortcut that is not exact, or an ordering that matters to a value,
// shows.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "learned/learned_eval.h"

namespace orv::test {

// Every weight uniform in -spread..spread.
inline learned::LearnedWeights RandomWeights(std::mt19937_64& rng, int spread = 200) {
  learned::LearnedWeights w = learned::ZeroWeights();
  for (auto& phase : w.phases)
    for (int16_t& v : phase)
      v = static_cast<int16_t>(static_cast<int>(rng() % (2 * spread + 1)) - spread);
  return w;
}

// The evaluation of RandomWeights from `seed`, built once and kept for the run.
inline const learned::LearnedEval& RandomEval(uint64_t seed = 17, int spread = 200) {
  static std::map<std::pair<uint64_t, int>, std::unique_ptr<learned::LearnedEval>> built;
  std::unique_ptr<learned::LearnedEval>& eval = built[{seed, spread}];
  if (!eval) {
    std::mt19937_64 rng(seed);
    eval = std::make_unique<learned::LearnedEval>();
    learned::BuildLearnedEval(RandomWeights(rng, spread), *eval);
  }
  return *eval;
}

}  // namespace orv::test
