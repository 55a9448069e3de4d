// The thread pool: every index of a parallel loop done exactly once on any
// number of workers, the workers really running together, one pool reused
// job after job, a task's exception reaching the caller; the progress
// bar's text.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/progress.h"
#include "platform/thread_pool.h"

namespace orv {
namespace {

TEST(ThreadPoolTest, EveryIndexOnceOnAWorkerOfThePool) {
  for (int threads : {1, 3, 16}) {
    ThreadPool pool(threads);
    ASSERT_EQ(PoolThreads(pool), threads);
    for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{1000}}) {
      std::vector<std::atomic<int>> done(count);
      std::atomic<bool> badWorker{false};
      ParallelFor(pool, count, [&](size_t i, int worker) {
        ++done[i];
        if (worker < 0 || worker >= threads) badWorker = true;
      });
      for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(done[i], 1) << "index " << i << " of " << count << ", " << threads << " threads";
      EXPECT_FALSE(badWorker);
    }
  }
}

// N tasks that each wait for all N to have started finish only if N workers
// run at once; a one-minute limit turns a pool that serialises them into a
// failure instead of a hang.
TEST(ThreadPoolTest, AllWorkersRunAtOnce) {
  constexpr int kThreads = 4;
  ThreadPool pool(kThreads);
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  std::atomic<int> met{0};
  ParallelFor(pool, kThreads, [&](size_t, int) {
    std::unique_lock<std::mutex> lock(m);
    ++started;
    cv.notify_all();
    if (cv.wait_for(lock, std::chrono::minutes(1), [&] { return started == kThreads; })) ++met;
  });
  EXPECT_EQ(met, kThreads);
}

TEST(ThreadPoolTest, SubmittedTasksAndAThrowReachTheWaiter) {
  ThreadPool pool(3);
  std::atomic<int> sum{0};
  for (int k = 1; k <= 100; ++k) SubmitTask(pool, [&sum, k](int) { sum += k; });
  WaitForTasks(pool);
  EXPECT_EQ(sum, 5050);

  // The first exception of a job reaches the caller; the indices not yet
  // begun are skipped, and the pool serves the next job as before.
  std::atomic<int> calls{0};
  EXPECT_THROW(ParallelFor(pool, 100000,
                           [&](size_t i, int) {
                             ++calls;
                             if (i == 10) throw std::runtime_error("index 10");
                           }),
               std::runtime_error);
  EXPECT_LT(calls, 100000);
  SubmitTask(pool, [](int) { throw std::logic_error("a task"); });
  EXPECT_THROW(WaitForTasks(pool), std::logic_error);
  WaitForTasks(pool);  // the failure was reported once

  std::atomic<int> after{0};
  ParallelFor(pool, 50, [&](size_t, int) { ++after; });
  EXPECT_EQ(after, 50);
}

TEST(ThreadPoolTest, TheDestructorFinishesQueuedTasks) {
  std::atomic<int> done{0};
  {
    ThreadPool pool(2);
    for (int k = 0; k < 20; ++k) SubmitTask(pool, [&](int) { ++done; });
  }
  EXPECT_EQ(done, 20);
}

TEST(ProgressTest, BarRateAndTimeLeft) {
  EXPECT_EQ(FormatProgress(15, 30, "positions", 3),
            "[###############...............] 15/30 positions  5.0/s  left 0m03s");
  EXPECT_EQ(FormatProgress(1, 4000, "games", 10),
            "[..............................] 1/4000 games  0.1/s  left 11h06m");
  EXPECT_EQ(FormatProgress(0, 0, "positions", 0),
            "[##############################] 0/0 positions  0.0/s  left 0m00s");
}

}  // namespace
}  // namespace orv
