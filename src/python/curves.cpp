// Many curves on several threads. Each thread takes the next curve not yet
// taken and writes its result at the curve's index: which thread fits a
// curve changes nothing in its result, since a fit depends only on its
// points.
#include <atomic>
#include <system_error>
#include <new>
#include <thread>
#include <vector>

#include "python/curve.h"

namespace {

void work(const EosForm* form, const Curve* curves, size_t count, bool atomic, CurveResult* out,
          std::atomic<size_t>* next) {
  for (size_t i = next->fetch_add(1); i < count; i = next->fetch_add(1)) {
    try {
      fit_curve(*form, curves[i].n, curves[i].volumes, curves[i].energies, atomic, &out[i]);
    } catch (const std::bad_alloc&) {
      // Only a failure's message allocates; without memory for it the
      // curve still gets a result (a text short enough to need no memory),
      // and the others go on.
      out[i].status = CurveResult::refused;
      out[i].error = "out of memory";
    }
  }
}

}  // namespace

void fit_curves(const EosForm& form, const Curve* curves, size_t count, int threads, bool atomic, CurveResult* out) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  // This thread is one of them; the others are started first. A thread
  // that the system refuses leaves the work to those that started.
  try {
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, &form, curves, count, atomic, out, &next);
  } catch (const std::system_error&) {
  }
  work(&form, curves, count, atomic, out, &next);
  for (std::thread& t : pool) t.join();
}
