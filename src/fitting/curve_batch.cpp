// Many curves on workers borrowed from a pool. Chunks of curves are taken
// in order, by a worker or by the caller, and each result goes where the
// sink gives it room: which thread fits a curve changes nothing in its
// result, since a fit depends only on its points. The curves may still be
// arriving while the first chunks are fitted; a worker with nothing to take
// sleeps until a chunk is ready or the batch ends.
#include <memory>
#include <new>

#include "fitting/curve_batch.h"
#include "run_limits.h"

CurveBatch::CurveBatch(const EosForm& form, const CurveOptions& options, size_t count, int threads,
                       CurvePool& pool, ResultSink& sink)
    : form_(form), options_(options), sink_(sink), count_(count), chunks_((count + CHUNK - 1) / CHUNK), curves_(count),
      blocks_(options.defer_analysis ? chunks_ : 0), complete_(chunks_) {
  // Counted as staying before any of them runs, so that none can leave
  // first; those the pool could not lend are taken back after. The batch's
  // lock is not held while the pool wakes them, or each would wake to wait
  // for it; and the pool lends them all under one hold of its own lock,
  // since each woken worker takes that lock (borrowed one by one, each
  // woke to wait for the next borrowing: four times the time on every core).
  const int wanted = threads > 1 ? threads - 1 : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    staying_ = wanted;
  }
  const int lent = pool.lend(*this, wanted);
  std::lock_guard<std::mutex> lock(mutex_);
  staying_ -= wanted - lent;
}

CurveBatch::~CurveBatch() {
  std::unique_lock<std::mutex> lock(mutex_);
  abandoned_.store(true, std::memory_order_relaxed);
  work_.notify_all();
  done_.wait(lock, [this] { return staying_ == 0; });
  // Every chunk taken is fitted whole, and they are taken in order.
  sink_.ended(first(next_));
}

void CurveBatch::add(const Curve& curve) {
  curves_[pending_++] = curve;
  if (pending_ % CHUNK != 0 && pending_ != count_) return;
  if (options_.defer_analysis) blocks_[(pending_ - 1) / CHUNK] = deferral_block((pending_ - 1) / CHUNK);
  // Published without a lock, and a worker woken only when one sleeps: a
  // wake is a system call and, on a virtual machine, an interrupt of
  // another processor, some microseconds of this thread's, which feeds
  // every worker alone. Sequentially consistent, as the sleeper's count
  // is: either this thread sees a worker that went to sleep, or that
  // worker sees the chunk before it sleeps.
  added_.store(pending_, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) {
    // After the lock is taken and let go: a worker holds it from its last
    // look at the chunks until it sleeps, so that one which looked before
    // the chunk came is asleep by then and the wake reaches it. Not under
    // the lock: the woken worker would wake only to wait for it, and
    // handing the lock over would cost this thread a second system call
    // for every chunk.
    { std::lock_guard<std::mutex> lock(mutex_); }
    work_.notify_one();
  }
}

std::shared_ptr<DeferralBlock> CurveBatch::deferral_block(size_t k) const {
  // Room for each curve of chunk k that the fit takes (one refused takes
  // none of it). Made here, by the thread that adds the curves, rather than
  // by the one that fits them: memory taken by many threads at once grows
  // the C library's arenas of each thread, a change of the process's
  // mappings each time, which stops every thread for a moment.
  size_t curves = 0, points = 0;
  for (size_t i = first(k); i < first(k + 1); ++i) {
    const int n = curves_[i].n;
    if (n < 5 || n > MAXPTS) continue;
    ++curves;
    points += 2 * static_cast<size_t>(n);
  }
  try {
    return std::make_shared<DeferralBlock>(curves, points);
  } catch (const std::bad_alloc&) {
    return nullptr;  // each curve then tries for a block of its own
  }
}

// Whole, even in a batch abandoned meanwhile (a few curves' time), so that
// the curves with results are those of the chunks taken. Nothing in it
// throws.
void CurveBatch::fit_chunk(size_t k, CurveWork& work) noexcept {
  if (options_.defer_analysis) {
    work.deferral.block = std::move(blocks_[k]);
    work.deferral.analyses = work.deferral.points = 0;
  }
  for (size_t i = first(k); i < first(k + 1); ++i) {
    const Curve& c = curves_[i];
    CurveResult* out = sink_.result_for(i, work);
    try {
      fit_curve(form_, c.n, c.volumes, c.energies, options_, work, out);
    } catch (const std::bad_alloc&) {
      // Only a failure's message and a deferred analysis's block allocate;
      // without memory for them the curve still gets a result (a text short
      // enough to need no memory), and the others go on.
      out->status = CurveResult::refused;
      out->error = "out of memory";
      out->deferred.reset();
    }
    sink_.completed(i, *out);
  }
  // The block belongs to the chunk's results now.
  work.deferral.block.reset();
}

void CurveBatch::run(CurveWork& work) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!takeable()) {
      // Asleep until the caller adds a chunk, rather than spinning: a
      // spinning worker takes a processor that the caller, or another
      // program, could use, and on a machine whose cores share their
      // clock or their host it slows the others.
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      work_.wait(lock, [this] { return takeable(); });
      sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (abandoned_.load(std::memory_order_relaxed) || next_ >= chunks_) return;
    size_t k = next_++;
    lock.unlock();
    fit_chunk(k, work);
    lock.lock();
    complete_[k].store(1, std::memory_order_release);
    // Only the caller's own chunk wakes it: chunks end in about the order
    // they are taken, so the caller, woken, finds the next ones complete
    // too, and a wake for each would cost this thread a system call and the
    // caller a turn of waking for nothing, every chunk. Woken with the lock
    // let go, as add wakes a worker: the caller, which sleeps with the lock
    // let go since it set awaited_, would wake only to wait for it.
    if (k == awaited_) {
      lock.unlock();
      done_.notify_one();
      lock.lock();
    }
  }
}

void CurveBatch::leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  --staying_;
  done_.notify_all();
}

bool CurveBatch::wait_chunk(size_t k, std::chrono::milliseconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!complete_[k].load(std::memory_order_relaxed)) {
    if (next_ < chunks_ && ready(next_)) {
      // A chunk no worker has taken, this one's or a later one: fitted
      // here rather than waited for.
      size_t taken = next_++;
      lock.unlock();
      if (!caller_work_) caller_work_ = std::make_unique<CurveWork>();
      fit_chunk(taken, *caller_work_);
      lock.lock();
      complete_[taken].store(1, std::memory_order_release);
    } else {
      awaited_ = k;
      const bool late = done_.wait_until(lock, deadline) == std::cv_status::timeout;
      awaited_ = NONE;
      if (late) break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return complete_[k].load(std::memory_order_relaxed) != 0;
}

bool CurveBatch::chunk_complete(size_t k) const { return complete_[k].load(std::memory_order_acquire) != 0; }
