#pragma once
// The program's one pseudo-random generator: ties between equal moves and the
// opening book's choices draw from it. Seeded once at start from the clock;
// tests and the analysis tool give a fixed seed.

#include <cstdint>

namespace orv {

void SeedRandom(uint64_t seed);
void SeedRandomFromClock();

// A uniform integer in 0..k-1 (k >= 1).
uint32_t Random(uint32_t k);

// Number of draws made since the last seeding (for tests and the tool).
uint64_t RandomDrawCount();

}  // namespace orv
