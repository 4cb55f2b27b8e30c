// Worker threads kept from one job to the next. Starting a thread costs
// some 50 microseconds here, as much as fitting twenty small curves, and a
// job of many fits on every core started one for each core every time: a
// job now borrows workers that sleep in the pool between jobs, and the pool
// starts threads only when it has too few. Each worker keeps a Space of its
// own to work in (a fit's outcome and work space, some 50 kB for a curve),
// made once with the worker rather than once for each job.
//
// A worker with no job for a while (IDLE_LIFE) ends, its thread and its
// space freed: a process that fitted once on every core keeps no thread
// for it once it has stopped fitting, and the next job starts the workers
// it lacks again.
//
// The pool is generic over the job: a PoolJob<Space> is anything that
// borrowed workers run. One pool serves the jobs of one kind of Space; a
// caller keeps one pool for each kind (WorkerPool<CurveWork> for the
// curves fitted in memory).
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// What a worker does for a job that borrowed it: run works (fits curves)
// until the job has nothing left for it, in the worker's own space; then
// leave, the worker's last touch of the job, after which the job may be
// gone. A worker whose thread finds no memory to start in leaves without
// running the job.
template <class Space>
class PoolJob {
 public:
  virtual void run(Space& space) = 0;
  virtual void leave() = 0;

 protected:
  ~PoolJob() = default;
};

template <class Space>
class WorkerPool {
 public:
  // How long a worker waits for a job before it ends. Back-to-back jobs
  // (a loop of fits) come within milliseconds and find their workers
  // asleep; starting them again costs some 50 microseconds each, under a
  // millisecond for every core, which a pause of seconds dwarfs.
  static constexpr std::chrono::milliseconds IDLE_LIFE{5000};

  explicit WorkerPool(std::chrono::milliseconds idle_life = IDLE_LIFE) : idle_life_(idle_life) {}
  // Stops the workers, which no job may be borrowing any more, and waits
  // for them to end; a pool inherited through fork has no workers to wait
  // for.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Lends job up to wanted workers, starting threads for those the pool
  // lacks, as many as the system gives; returns how many run it. Each of
  // them calls job.run (unless its thread had no memory to start in), then
  // job.leave.
  int lend(PoolJob<Space>& job, int wanted);

  // The threads that run now, serving a job or asleep.
  int threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }

  // Whether the pool was made in another process: a child of fork has
  // none of its parent's threads, nor any sound use of the parent's locks.
  bool inherited() const { return owner_ != getpid(); }

 private:
  // How a job's workers are woken: the lender wakes the first ROOTS, and
  // each woken worker the next WAKES (lend says why).
  static constexpr size_t ROOTS = 3, WAKES = 4;
  struct Worker {
    std::condition_variable wake;
    // Under the pool's mutex: the job lent, and the workers lent with it
    // that this one wakes as it starts.
    PoolJob<Space>* job = nullptr;
    Worker* wakes[WAKES] = {};
    std::unique_ptr<Space> space;
  };
  void serve(Worker* w);
  static bool can_start() noexcept;
  // Up to wanted workers given job, asleep or started for it; under the
  // mutex.
  std::vector<Worker*> borrow(PoolJob<Space>& job, int wanted);

  const pid_t owner_ = getpid();
  const std::chrono::milliseconds idle_life_;
  // Under mutex_: every worker for the life of the pool, those asleep and
  // those ended, with no thread nor space (each with room for every worker,
  // so that going to sleep or ending takes no memory), the threads that
  // still run, and whether the pool ends. An ended worker is kept, as a
  // lender or a worker may still be waking it, and a later thread takes it.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Worker*> idle_, ended_workers_;
  int running_ = 0;
  bool closing_ = false;
  std::condition_variable ended_;
};

// The pool's workers: each sleeps on a condition variable of its own until
// a job borrows it, runs the job, and goes back to sleep; or, left asleep
// for the pool's idle life, ends.

template <class Space>
WorkerPool<Space>::~WorkerPool() {
  if (inherited()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  closing_ = true;
  for (Worker* w : idle_) w->wake.notify_one();
  ended_.wait(lock, [this] { return running_ == 0; });
}

template <class Space>
int WorkerPool<Space>::lend(PoolJob<Space>& job, int wanted) {
  // The workers lent, woken as a shallow tree: this thread wakes the first
  // ROOTS, and each of those the next WAKES as it starts. On a virtual
  // machine a wake costs the waker some 15 microseconds (an interrupt of
  // another processor), and the woken thread runs some 100 microseconds
  // later. Waking fourteen took this thread a quarter of a millisecond, a
  // tenth of a batch of 10,000 small curves, before it could hand over the
  // first curve; a binary tree, four wakes deep, had the workers running
  // 0.23 ms after the lending on average; two roots of four each, three
  // deep for the last four of fourteen, 0.16 ms; three roots, two deep for
  // up to fifteen workers, 0.15 ms, the last of them 0.21 ms after the
  // lending rather than 0.24.
  std::vector<Worker*> lent_to;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lent_to = borrow(job, wanted);
    for (size_t i = 0; i < lent_to.size(); ++i)
      for (size_t c = 0; c < WAKES; ++c) {
        const size_t child = ROOTS + WAKES * i + c;
        lent_to[i]->wakes[c] = child < lent_to.size() ? lent_to[child] : nullptr;
      }
  }
  // Outside the lock, or the woken worker would wake only to wait for it;
  // its job was set under the lock, so the wake cannot be missed.
  for (size_t i = 0; i < ROOTS && i < lent_to.size(); ++i) lent_to[i]->wake.notify_one();
  return static_cast<int>(lent_to.size());
}

template <class Space>
std::vector<typename WorkerPool<Space>::Worker*> WorkerPool<Space>::borrow(PoolJob<Space>& job, int wanted) {
  std::vector<Worker*> lent;
  try {
    lent.reserve(static_cast<size_t>(wanted > 0 ? wanted : 0));
  } catch (const std::bad_alloc&) {
    return lent;
  }
  while (static_cast<int>(lent.size()) < wanted) {
    Worker* w;
    if (!idle_.empty()) {
      w = idle_.back();
      idle_.pop_back();
    } else {
      // A worker the pool lacks, an ended one or a new one, with its
      // space; memory or a thread that the system refuses leaves its share
      // to those that run, and to the caller.
      try {
        if (ended_workers_.empty()) {
          auto made = std::make_unique<Worker>();
          idle_.reserve(workers_.size() + 1);
          ended_workers_.reserve(workers_.size() + 1);
          workers_.push_back(std::move(made));
          ended_workers_.push_back(workers_.back().get());
        }
        ended_workers_.back()->space = std::make_unique<Space>();
      } catch (const std::bad_alloc&) {
        break;
      }
      w = ended_workers_.back();
      try {
        std::thread(&WorkerPool::serve, this, w).detach();
      } catch (const std::system_error&) {
        w->space.reset();
        break;
      }
      ended_workers_.pop_back();
      ++running_;
    }
    w->job = &job;
    lent.push_back(w);
  }
  return lent;
}

// Whether this new thread has memory to work in. Its first exception (a
// fit short of memory throws one) takes the C++ runtime's block for the
// thread, which the system's loader makes on first use and, when it cannot,
// ends the process: taken here, after a probe of the thread's own memory,
// or not at all.
template <class Space>
bool WorkerPool<Space>::can_start() noexcept {
  constexpr size_t PROBE = 16 * 1024;
  void* room = std::malloc(PROBE);
  if (!room) return false;
  std::free(room);
  (void)std::uncaught_exceptions();
  return true;
}

template <class Space>
void WorkerPool<Space>::serve(Worker* w) {
  const bool able = can_start();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const bool woken = w->wake.wait_for(lock, idle_life_, [this, w] { return w->job != nullptr || closing_; });
    if (!w->job) {
      // Idle too long: out of the idle, where no job can find it now.
      if (!woken) idle_.erase(std::find(idle_.begin(), idle_.end(), w));
      break;
    }
    PoolJob<Space>* job = w->job;
    Worker* wakes[WAKES];
    for (size_t c = 0; c < WAKES; ++c) {
      wakes[c] = w->wakes[c];
      w->wakes[c] = nullptr;
    }
    lock.unlock();
    for (Worker* next : wakes)
      if (next) next->wake.notify_one();
    if (able) job->run(*w->space);
    lock.lock();
    w->job = nullptr;
    // Among the idle before the job can end: the next job finds this
    // worker asleep rather than starting a thread.
    if (able) idle_.push_back(w);
    lock.unlock();
    job->leave();
    lock.lock();
    if (!able) break;
  }
  // The space freed once the lock is let go, after which the pool may be
  // gone.
  std::unique_ptr<Space> space = std::move(w->space);
  ended_workers_.push_back(w);
  --running_;
  ended_.notify_all();
  lock.unlock();
}
