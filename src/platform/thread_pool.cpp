#include "platform/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace orv {
namespace {

void WorkerLoop(ThreadPool& pool, int worker) {
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.taskReady.wait(lock, [&] { return pool.closing || !pool.queue.empty(); });
    if (pool.queue.empty()) return;  // closing, and nothing left to run
    PoolTask task = std::move(pool.queue.front());
    pool.queue.pop_front();
    ++pool.running;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task(worker);
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    if (thrown && !pool.failure) pool.failure = thrown;
    --pool.running;
    if (pool.queue.empty() && pool.running == 0) pool.allDone.notify_all();
  }
}

}  // namespace

ThreadPool::ThreadPool(int threads) {
  const int n = std::max(1, threads);
  workers.reserve(static_cast<size_t>(n));
  for (int w = 0; w < n; ++w) workers.emplace_back(WorkerLoop, std::ref(*this), w);
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    closing = true;
  }
  taskReady.notify_all();
  for (std::thread& t : workers) t.join();
}

int PoolThreads(const ThreadPool& pool) { return static_cast<int>(pool.workers.size()); }

void SubmitTask(ThreadPool& pool, PoolTask task) {
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.queue.push_back(std::move(task));
  }
  pool.taskReady.notify_one();
}

void WaitForTasks(ThreadPool& pool) {
  std::unique_lock<std::mutex> lock(pool.mutex);
  pool.allDone.wait(lock, [&] { return pool.queue.empty() && pool.running == 0; });
  if (std::exception_ptr failure = std::exchange(pool.failure, nullptr))
    std::rethrow_exception(failure);
}

void ParallelFor(ThreadPool& pool, size_t count,
                 const std::function<void(size_t index, int worker)>& body) {
  if (count == 0) return;
  // The counter lives until the wait below returns, when no task uses it.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  const size_t tasks = std::min(count, static_cast<size_t>(PoolThreads(pool)));
  for (size_t t = 0; t < tasks; ++t)
    SubmitTask(pool, [&](int worker) {
      for (size_t i; !failed && (i = next++) < count;) {
        try {
          body(i, worker);
        } catch (...) {
          failed = true;
          throw;
        }
      }
    });
  WaitForTasks(pool);
}

}  // namespace orv
