// The table the solver and the analysis engine share among their threads,
// in each one's packing and replacement policy: threads storing and finding
// positions in one bucket at once tear slots between writers all the time,
// and a torn slot must read as empty, never as another position's entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis/shared_table.h"
#include "analysis_engine/analysis_engine.h"

namespace orv {
namespace {

bool Sanitized() { return std::getenv("ORV_SANITIZED") != nullptr; }

// Position k of the test and its entry, which is the same at every store, so
// that a sound table returns exactly it (the merges of both policies keep an
// entry stored twice as it is).
constexpr uint64_t Mix(uint64_t x) {
  x = (x ^ (x >> 31)) * 0x9E3779B97F4A7C15ull;
  return x ^ (x >> 29);
}
constexpr Bits OwnOf(uint64_t k) { return Mix(2 * k + 1) & 0x5555555555555555ull; }
constexpr Bits OppOf(uint64_t k) { return Mix(2 * k + 2) & 0xAAAAAAAAAAAAAAAAull; }

struct SolverCase {
  using Table = analysis::SolverTable;
  using Packing = analysis::SolverPacking;
  static analysis::SolverEntry EntryOf(uint64_t k) {
    const uint64_t h = Mix(k + 77);
    const int lower = static_cast<int>(h % 129) - 64;
    return {lower, std::min(64, lower + static_cast<int>((h >> 8) % 8)),
            static_cast<int>((h >> 16) % 65), 7 + static_cast<int>((h >> 24) % 50),
            1 + static_cast<int>((h >> 32) % 3)};
  }
};

struct EngineCase {
  using Table = analysis_engine::EngineTable;
  using Packing = analysis_engine::EnginePacking;
  static analysis_engine::EngineEntry EntryOf(uint64_t k) {
    const uint64_t h = Mix(k + 99);
    const int lower = static_cast<int>(h % 20001) - 10000;
    return {lower, lower + static_cast<int>((h >> 16) % 500), 2 + static_cast<int>((h >> 28) % 60),
            static_cast<int>((h >> 36) % 65), 1 + static_cast<int>((h >> 44) % 3)};
  }
};

template <class C>
class SharedTableTorn : public ::testing::Test {};
using Packings = ::testing::Types<SolverCase, EngineCase>;
class PackingNames {
 public:
  template <class C>
  static std::string GetName(int) {
    return std::is_same_v<C, SolverCase> ? "Solver" : "Engine";
  }
};
TYPED_TEST_SUITE(SharedTableTorn, Packings, PackingNames);

// Four threads over one bucket, each storing and looking up positions of a
// set of 16: every hit must give the position's own entry.
TYPED_TEST(SharedTableTorn, TornSlotsReadAsEmpty) {
  using Table = typename TypeParam::Table;
  using Packing = typename TypeParam::Packing;
  Table table;
  analysis::InitTable(table, 1);
  ASSERT_EQ(table.slots.size(), static_cast<size_t>(analysis::kBucketSlots));
  constexpr int kThreads = 4;
  constexpr uint64_t kPositions = 16;
  const int rounds = Sanitized() ? 20000 : 400000;
  std::atomic<int64_t> hits{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      int64_t ownHits = 0, ownWrong = 0;
      uint64_t r = Mix(static_cast<uint64_t>(t) + 1);
      for (int i = 0; i < rounds; ++i) {
        r = Mix(r);
        const uint64_t k = r % kPositions, q = (r >> 8) % kPositions;
        analysis::StoreEntry(table, OwnOf(k), OppOf(k), TypeParam::EntryOf(k));
        typename Table::Entry e;
        if (analysis::FindEntry(table, OwnOf(q), OppOf(q), e)) {
          ++ownHits;
          if (Packing::Pack(e) != Packing::Pack(TypeParam::EntryOf(q))) ++ownWrong;
        }
      }
      hits += ownHits;
      wrong += ownWrong;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_GT(hits.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orv
