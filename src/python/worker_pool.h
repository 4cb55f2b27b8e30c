// Fitting threads kept from one batch of curves to the next. Starting a
// thread costs some 50 microseconds here, as much as fitting twenty small
// curves, and a batch of many curves on every core started one for each
// core every time: a batch now borrows workers that sleep in the pool
// between batches, and the pool starts threads only when it has too few.
// Each worker keeps its own space to fit in.
#pragma once
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct CurveWork;

// What a worker does for a batch that borrowed it: run fits curves until
// the batch has none left for it; then leave, the worker's last touch of
// the batch, after which the batch may be gone.
class PoolJob {
 public:
  virtual void run(CurveWork& work) = 0;
  virtual void leave() = 0;

 protected:
  ~PoolJob() = default;
};

class WorkerPool {
 public:
  WorkerPool() = default;
  // Stops the workers, which no batch may be borrowing any more, and waits
  // for them to end; a pool inherited through fork has no workers to wait
  // for.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Lends job up to wanted workers, starting threads for those the pool
  // lacks, as many as the system gives; returns how many run it. Each of
  // them calls job.run, then job.leave.
  int lend(PoolJob& job, int wanted);

  // Whether the pool was made in another process: a child of fork has
  // none of its parent's threads, nor any sound use of the parent's locks.
  bool inherited() const { return owner_ != getpid(); }

 private:
  // How a batch's workers are woken: the lender wakes the first ROOTS, and
  // each woken worker the next WAKES (worker_pool.cpp says why).
  static constexpr size_t ROOTS = 3, WAKES = 4;
  struct Worker {
    std::condition_variable wake;
    // Under the pool's mutex: the job lent, and the workers lent with it
    // that this one wakes as it starts.
    PoolJob* job = nullptr;
    Worker* wakes[WAKES] = {};
    std::unique_ptr<CurveWork> work;
  };
  void serve(Worker* w);
  // Up to wanted workers given job, asleep or started for it; under the
  // mutex.
  std::vector<Worker*> borrow(PoolJob& job, int wanted);

  const pid_t owner_ = getpid();
  // Under mutex_: every worker for the life of the pool, those asleep, the
  // threads that still run, and whether the pool ends.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Worker*> idle_;
  int running_ = 0;
  bool closing_ = false;
  std::condition_variable ended_;
};
