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

std::vector<WorkerPool::Worker*> WorkerPool::borrow(PoolJob& job, int wanted) {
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
    lent.push_back(w);
  }
  return lent;
}

void WorkerPool::serve(Worker* w) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    w->wake.wait(lock, [this, w] { return w->job != nullptr || closing_; });
    if (!w->job) break;
    PoolJob* job = w->job;
    Worker* wakes[WAKES];
    for (size_t c = 0; c < WAKES; ++c) {
      wakes[c] = w->wakes[c];
      w->wakes[c] = nullptr;
    }
    lock.unlock();
    for (Worker* next : wakes)
      if (next) next->wake.notify_one();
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
