// The pool's workers: each sleeps on a condition variable of its own until
// a batch borrows it, runs the batch, and goes back to sleep.
#include "python/worker_pool.h"

#include <new>
#include <system_error>
#include <thread>

#include "python/curve.h"

WorkerPool::~WorkerPool() {
  if (inherited()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  closing_ = true;
  for (Worker* w : idle_) w->wake.notify_one();
  ended_.wait(lock, [this] { return running_ == 0; });
}

int WorkerPool::lend(PoolJob& job, int wanted) {
  int lent = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  while (lent < wanted) {
    Worker* w;
    if (!idle_.empty()) {
      w = idle_.back();
      idle_.pop_back();
    } else {
      // A worker the pool lacks, with its space; a thread that the
      // system refuses leaves its share to those that run, and to the
      // caller.
      try {
        auto made = std::make_unique<Worker>();
        made->work = std::make_unique<CurveWork>();
        workers_.push_back(std::move(made));
      } catch (const std::bad_alloc&) {
        break;
      }
      w = workers_.back().get();
      try {
        std::thread(&WorkerPool::serve, this, w).detach();
      } catch (const std::system_error&) {
        workers_.pop_back();
        break;
      }
      ++running_;
    }
    w->job = &job;
    w->wake.notify_one();
    ++lent;
  }
  return lent;
}

void WorkerPool::serve(Worker* w) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    w->wake.wait(lock, [this, w] { return w->job != nullptr || closing_; });
    if (!w->job) break;
    PoolJob* job = w->job;
    lock.unlock();
    job->run(*w->work);
    lock.lock();
    w->job = nullptr;
    // Among the idle before the batch can end: the next batch finds this
    // worker asleep rather than starting a thread.
    idle_.push_back(w);
    lock.unlock();
    job->leave();
    lock.lock();
  }
  --running_;
  ended_.notify_all();
}
