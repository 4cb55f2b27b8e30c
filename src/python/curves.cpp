// Many curves on a pool of threads. Chunks of curves are taken in order,
// by a worker or by the caller, and each result is written at its curve's
// index: which thread fits a curve changes nothing in its result, since a
// fit depends only on its points. The curves may still be arriving while
// the first chunks are fitted; a worker with nothing to take sleeps until
// a chunk is ready or the batch ends.
#include <memory>
#include <new>
#include <system_error>

#include "python/curve.h"

CurveBatch::CurveBatch(const EosForm& form, const CurveOptions& options, size_t count, int threads,
                       CurveResult* out)
    : form_(form),
      options_(options),
      count_(count),
      chunks_((count + CHUNK - 1) / CHUNK),
      curves_(count),
      out_(out),
      complete_(chunks_, 0) {
  // A thread that the system refuses leaves its share to those that
  // started, and to the caller.
  try {
    for (int t = 1; t < threads; ++t) pool_.emplace_back(&CurveBatch::work, this);
  } catch (const std::system_error&) {
  }
}

CurveBatch::~CurveBatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_.store(true, std::memory_order_relaxed);
  }
  work_.notify_all();
  for (std::thread& t : pool_) t.join();
}

void CurveBatch::add(const Curve& curve) {
  curves_[pending_++] = curve;
  if (pending_ % CHUNK != 0 && pending_ != count_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    added_ = pending_;
  }
  work_.notify_one();
}

void CurveBatch::fit_chunk(size_t k, CurveWork& work) {
  for (size_t i = first(k); i < first(k + 1); ++i) {
    if (abandoned_.load(std::memory_order_relaxed)) return;
    const Curve& c = curves_[i];
    try {
      fit_curve(form_, c.n, c.volumes, c.energies, options_, work, &out_[i]);
    } catch (const std::bad_alloc&) {
      // Only a failure's message allocates; without memory for it the
      // curve still gets a result (a text short enough to need no memory),
      // and the others go on.
      out_[i].status = CurveResult::refused;
      out_[i].error = "out of memory";
    }
  }
}

void CurveBatch::work() {
  std::unique_ptr<CurveWork> space;
  try {
    space = std::make_unique<CurveWork>();
  } catch (const std::bad_alloc&) {
    return;  // the others, and the caller, fit its share
  }
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return abandoned_.load(std::memory_order_relaxed) || next_ >= chunks_ || ready(next_); });
    if (abandoned_.load(std::memory_order_relaxed) || next_ >= chunks_) return;
    size_t k = next_++;
    lock.unlock();
    fit_chunk(k, *space);
    lock.lock();
    complete_[k] = 1;
    done_.notify_one();
  }
}

bool CurveBatch::wait_chunk(size_t k, std::chrono::milliseconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!complete_[k]) {
    if (next_ < chunks_ && ready(next_)) {
      // A chunk no worker has taken, this one's or a later one: fitted
      // here rather than waited for.
      size_t taken = next_++;
      lock.unlock();
      if (!caller_work_) caller_work_ = std::make_unique<CurveWork>();
      fit_chunk(taken, *caller_work_);
      lock.lock();
      complete_[taken] = 1;
    } else if (done_.wait_until(lock, deadline) == std::cv_status::timeout) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return complete_[k] != 0;
}
