// Many curves on several threads. Each thread takes the next curve not yet
// taken and writes its result at the curve's index: which thread fits a
// curve changes nothing in its result, since a fit depends only on its
// points. The curves may still be arriving while the first are fitted (a
// thread waits for the curve it took), and each result is marked complete
// as soon as it is, for a caller that takes results while others are fitted.
#include <new>
#include <system_error>

#include "python/curve.h"

CurveBatch::CurveBatch(const EosForm& form, bool atomic, size_t count, int threads, CurveResult* out)
    : form_(form), atomic_(atomic), count_(count), curves_(count), out_(out), done_(new std::atomic<bool>[count]) {
  for (size_t i = 0; i < count; ++i) done_[i].store(false, std::memory_order_relaxed);
  // A thread that the system refuses leaves the work to those that started
  // (and to finish, when none did).
  if (threads < 2) return;
  try {
    for (int t = 0; t < threads; ++t) pool_.emplace_back(&CurveBatch::work, this);
  } catch (const std::system_error&) {
  }
}

CurveBatch::~CurveBatch() {
  if (!pool_.empty()) {
    abandon();
    join();
  }
}

void CurveBatch::add(const Curve& curve) {
  size_t k = added_.load(std::memory_order_relaxed);
  curves_[k] = curve;
  added_.store(k + 1, std::memory_order_release);
}

bool CurveBatch::done(size_t i) const { return done_[i].load(std::memory_order_acquire); }

void CurveBatch::wait(size_t i) const {
  while (!done(i)) std::this_thread::yield();
}

void CurveBatch::finish() {
  if (pool_.empty()) work();
  join();
}

void CurveBatch::abandon() { abandoned_.store(true, std::memory_order_release); }

void CurveBatch::join() {
  for (std::thread& t : pool_) t.join();
  pool_.clear();
}

void CurveBatch::work() {
  for (size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
    while (i >= added_.load(std::memory_order_acquire)) {
      if (abandoned_.load(std::memory_order_acquire)) return;
      std::this_thread::yield();
    }
    const Curve& c = curves_[i];
    try {
      fit_curve(form_, c.n, c.volumes, c.energies, atomic_, &out_[i]);
    } catch (const std::bad_alloc&) {
      // Only a failure's message allocates; without memory for it the
      // curve still gets a result (a text short enough to need no memory),
      // and the others go on.
      out_[i].status = CurveResult::refused;
      out_[i].error = "out of memory";
    }
    done_[i].store(true, std::memory_order_release);
  }
}
