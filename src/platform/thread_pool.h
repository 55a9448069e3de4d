#pragma once
// A fixed set of worker threads that run queued tasks, made once and used for
// job after job. A task is told which worker runs it (0..threads-1), so a job
// can keep one piece of state per worker (a solver and its table) instead of
// one per task. Waiting blocks on a condition variable; nothing spins.
//
// A task that throws does not stop the pool: the first exception of a job is
// kept and rethrown by WaitForTasks (and so by ParallelFor) once every task
// has finished; later ones are dropped.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

using PoolTask = std::function<void(int worker)>;

struct ThreadPool {
  explicit ThreadPool(int threads);  // at least one worker
  ~ThreadPool();                     // finishes the queued tasks, then joins
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The workers' shared state, under `mutex`.
  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable taskReady;  // a task was queued, or the pool is closing
  std::condition_variable allDone;    // the queue is empty and no task runs
  std::deque<PoolTask> queue;
  size_t running = 0;
  std::exception_ptr failure;  // the first exception since the last wait
  bool closing = false;
};

int PoolThreads(const ThreadPool& pool);

// Queues `task` to run on one of the workers.
void SubmitTask(ThreadPool& pool, PoolTask task);

// Blocks until every task queued so far has finished; then rethrows the first
// exception one of them threw, if any.
void WaitForTasks(ThreadPool& pool);

// Calls body(index, worker) once for every index in [0, count): each worker
// takes the next index from a shared counter as it becomes free, so uneven
// work spreads by itself. Returns when all are done (or, after a throw, when
// the running calls have finished; the indices not yet begun are skipped),
// rethrowing the first exception. Called from outside the pool's workers.
void ParallelFor(ThreadPool& pool, size_t count,
                 const std::function<void(size_t index, int worker)>& body);

}  // namespace orv
