#pragma once
// The program's one pseudo-random generator: ties between equal moves and the
// opening book's choices draw from it. Seeded once at start from the clock;
// tests and the analysis tool give a fixed seed.
//
// Beside it, RandomStream: a generator the caller holds, for the tools' jobs
// that need many independent, reproducible streams (one per game of the
// learned pipeline). It never touches the program's generator.

#include <cstdint>

namespace orv {

void SeedRandom(uint64_t seed);
void SeedRandomFromClock();

// A uniform integer in 0..k-1 (k >= 1).
uint32_t Random(uint32_t k);

// Number of draws made since the last seeding (for tests and the tool).
uint64_t RandomDrawCount();

// While one lives, Random() and RandomDrawCount() on its thread use its own
// generator, seeded with `seed`, instead of the program's, which stays as it
// was: the tools run the programs' searches on many threads at once, each
// game with its own reproducible draws. They nest; the innermost serves.
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(uint64_t seed);
  ~ScopedRandomSource();
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

  uint64_t state;      // its generator's, advanced by each draw
  uint64_t draws = 0;  // what RandomDrawCount() gives while it serves

 private:
  ScopedRandomSource* outer_;
};

// splitmix64 as a value: `state` is the seed, each draw advances it.
struct RandomStream {
  uint64_t state = 0;

  uint64_t Next();
  // Next() % k (k >= 1): the slight bias of the remainder is accepted, so
  // that a stream's draws stay what they were when its data was made.
  uint32_t Below(uint32_t k);
  // A uniform real in [0, 1) with 53 random bits.
  double Unit();
};

}  // namespace orv
