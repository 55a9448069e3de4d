// The clock (manual for tests, hundredths, the window's poll hook), the
// program's pseudo-random generator and the tools' random streams.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/clock.h"
#include "platform/random.h"

namespace orv {
namespace {

TEST(ClockTest, ManualClockStepsAndDelaysAdvanceIt) {
  UseManualClock(100.0, 0.01);
  EXPECT_TRUE(ManualClockActive());
  EXPECT_DOUBLE_EQ(ReadClock(), 100.0);
  EXPECT_DOUBLE_EQ(ReadClock(), 100.01);
  AdvanceManualClock(2.0);
  DelayMilliseconds(200);
  EXPECT_DOUBLE_EQ(ReadClock(), 102.22);
  UseSystemClock();
  EXPECT_FALSE(ManualClockActive());
}

TEST(ClockTest, SystemReadingsAreWholeHundredthsAndNeverGoBack) {
  Seconds last = ReadClock();
  for (int i = 0; i < 1000; ++i) {
    const Seconds now = ReadClock();
    EXPECT_GE(now, last);
    EXPECT_NEAR(now * 100, std::round(now * 100), 1e-6);
    last = now;
  }
  const Seconds before = ReadClock();
  DelayMilliseconds(120);
  EXPECT_GE(ReadClock() - before, 0.11);
}

int polls = 0;

TEST(ClockTest, PollHookRunsAtMostEvery50Milliseconds) {
  polls = 0;
  SetClockPollHook([] { ++polls; });
  // A burst of reads polls at its first read and then once per 50 ms it
  // lasts, however fast the machine reads the clock.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) ReadClock();
  const double burstMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const int early = polls;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ReadClock();
  SetClockPollHook(nullptr);
  EXPECT_GE(early, 1);
  EXPECT_LE(early, 2 + static_cast<int>(burstMs / 50)) << "burst of " << burstMs << " ms";
  EXPECT_EQ(polls, early + 1);
}

TEST(ClockTest, TestDateReplacesTheSystemDate) {
  const CalendarDate d{29, 2, 2024};
  SetTestDate(&d);
  EXPECT_EQ(TodayDate().day, 29);
  EXPECT_EQ(TodayDate().month, 2);
  EXPECT_EQ(TodayDate().year, 2024);
  SetTestDate(nullptr);
  EXPECT_GE(TodayDate().year, 2024);
}

TEST(RandomTest, SeededSequencesRepeatAndDrawsAreCounted) {
  SeedRandom(42);
  std::array<uint32_t, 50> first{};
  for (auto& v : first) v = Random(1000);
  EXPECT_EQ(RandomDrawCount(), 50u);
  SeedRandom(42);
  for (uint32_t v : first) EXPECT_EQ(Random(1000), v);
  EXPECT_EQ(Random(1), 0u);  // a draw like any other
  EXPECT_EQ(RandomDrawCount(), 51u);
}

TEST(RandomTest, EveryValueOfTheRangeIsEquallyLikely) {
  SeedRandom(3);
  for (uint32_t k : {2u, 3u, 7u}) {
    std::array<int, 7> counts{};
    const int n = 70000;
    for (int i = 0; i < n; ++i) {
      const uint32_t v = Random(k);
      ASSERT_LT(v, k);
      ++counts[v];
    }
    // Chi-square with k - 1 degrees of freedom, far beyond any plausible value.
    double chi = 0;
    const double expected = static_cast<double>(n) / k;
    for (uint32_t v = 0; v < k; ++v)
      chi += (counts[v] - expected) * (counts[v] - expected) / expected;
    EXPECT_LT(chi, 40.0) << "k = " << k;
  }
}

// A stream is splitmix64 with its own state: the published first output for
// seed 0, and the program's generator's draws for the same seed (a power of
// two range, where the generator never rejects a draw), which it leaves alone.
TEST(RandomStreamTest, IsSplitMixAndLeavesTheProgramsGeneratorAlone) {
  RandomStream zero{0};
  EXPECT_EQ(zero.Next(), 0xE220A8397B1DCDAFull);

  SeedRandom(99);
  std::array<uint32_t, 100> program{};
  for (auto& v : program) v = Random(1u << 20);
  SeedRandom(5);
  RandomStream stream{99};
  for (uint32_t v : program) EXPECT_EQ(stream.Below(1u << 20), v);
  EXPECT_EQ(RandomDrawCount(), 0u);
  EXPECT_EQ(stream.Below(1), 0u);
  for (int i = 0; i < 1000; ++i) {
    const double u = stream.Unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

// A scoped source draws the seeded generator's sequence on its own thread
// only; the program's generator serves other threads and goes on after the
// scope as if nothing had been drawn; a nested scope hands back to the outer.
TEST(ScopedRandomSourceTest, ServesItsThreadAndLeavesTheProgramsGeneratorAlone) {
  SeedRandom(7);
  std::array<uint32_t, 30> seven{};
  for (auto& v : seven) v = Random(1000);
  SeedRandom(3);
  const uint32_t first = Random(1000), second = Random(1000), third = Random(1000);

  SeedRandom(3);
  EXPECT_EQ(Random(1000), first);
  {
    ScopedRandomSource outer(7);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(Random(1000), seven[i]);
    {
      ScopedRandomSource inner(3);
      EXPECT_EQ(Random(1000), first);
      EXPECT_EQ(RandomDrawCount(), 1u);
    }
    for (size_t i = 20; i < 30; ++i) EXPECT_EQ(Random(1000), seven[i]);
    EXPECT_EQ(RandomDrawCount(), 30u);
    uint32_t other = 0;
    std::thread t([&] { other = Random(1000); });
    t.join();
    EXPECT_EQ(other, second);
  }
  EXPECT_EQ(RandomDrawCount(), 2u);
  EXPECT_EQ(Random(1000), third);
}

}  // namespace
}  // namespace orv
