// Batches of curves fitted in memory on a pool of threads: each curve as
// fitting/curve_fit.h fits one, by whichever thread takes its chunk.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "eos/forms.h"
#include "fitting/curve_fit.h"
#include "fitting/worker_pool.h"

// The workers that fit batches of curves, each in a CurveWork of its own.
using CurvePool = WorkerPool<CurveWork>;

// One curve of a batch: n points of the caller's memory.
struct Curve {
  int n;
  const double* volumes;
  const double* energies;
};

// Where a batch's results go, curve by curve, from the thread that fits the
// curve: that thread asks for the place of curve i's result, fits into it,
// and gives it back complete. Nothing else of the batch touches it.
class ResultSink {
 public:
  // The result curve i is fitted into; work is the fitting thread's space
  // (its result is there to be used). Never fails.
  virtual CurveResult* result_for(size_t i, CurveWork& work) = 0;
  // Curve i's result, complete.
  virtual void completed(size_t i, CurveResult& result) = 0;
  // Once, as the batch ends and after its last touch of any result: the
  // curves [0, made) have results, every other curve none (a batch
  // abandoned early fits only some).
  virtual void ended(size_t made) { (void)made; }

 protected:
  ~ResultSink() = default;
};

// A batch of count curves fitted on a pool of threads while they are handed
// over, in chunks of CHUNK curves taken in order. The caller adds every
// curve, then takes the chunks' results (given to the sink) in order with
// wait_chunk, which fits a chunk on the calling thread whenever
// no worker has taken it: with no worker at all (the system gave none) the
// caller fits every curve. The workers sleep on a condition variable while
// there is nothing to fit. A result does not depend on the number of
// threads.
class CurveBatch : private PoolJob<CurveWork> {
 public:
  static constexpr size_t CHUNK = 32;

  // threads: how many threads fit, the calling thread among them; borrows
  // threads - 1 workers of pool, or as many as it can have.
  CurveBatch(const EosForm& form, const CurveOptions& options, size_t count, int threads, CurvePool& pool,
             ResultSink& sink);
  // Abandons the batch: the workers stop after the chunks they are
  // fitting, and it waits until every one has left it.
  ~CurveBatch();
  CurveBatch(const CurveBatch&) = delete;
  CurveBatch& operator=(const CurveBatch&) = delete;

  // The next curve, in order (count of them in all); its points must stay
  // where they are until the batch is destroyed.
  void add(const Curve& curve);
  // The number of chunks, and the curves of chunk k: [first(k), first(k + 1)).
  size_t chunks() const { return chunks_; }
  size_t first(size_t k) const { return k * CHUNK < count_ ? k * CHUNK : count_; }
  // Once chunk k's curves are added: returns true when it is complete (its
  // results no longer touched by the batch), fitting chunks on this thread
  // meanwhile that no worker has taken; false when it is not complete
  // after about patience, for a caller that has something to look at
  // between waits (a signal).
  bool wait_chunk(size_t k, std::chrono::milliseconds patience);
  // Whether chunk k is complete now, its results no longer touched by the
  // batch: neither waiting nor fitting, for a caller that takes the results
  // of the chunks complete while it still adds curves.
  bool chunk_complete(size_t k) const;

 private:
  // Sequentially consistent, as add's publication is (no dearer than an
  // acquiring load on x86-64).
  bool ready(size_t k) const { return added_.load(std::memory_order_seq_cst) >= first(k + 1); }
  // Whether a worker has something to do: a chunk to take, or an end.
  bool takeable() const {
    const size_t k = next_.load(std::memory_order_relaxed);
    return abandoned_.load(std::memory_order_relaxed) || k >= chunks_ || ready(k);
  }
  void fit_chunk(size_t k, CurveWork& work) noexcept;
  std::shared_ptr<DeferralBlock> deferral_block(size_t k) const;
  // A borrowed worker's part: chunks as they are ready, until none is left.
  void run(CurveWork& work) override;
  void leave() override;

  // The fields of each kind on cache lines of their own (64 bytes on
  // x86-64): a line that one thread writes is taken from every other core
  // that reads it, and the workers read the first kind with every curve
  // while the caller adds curves.
  static constexpr size_t LINE = 64;

  // Set when the batch is made (abandoned_ when it ends), read by every
  // thread.
  const EosForm& form_;
  CurveOptions options_;
  ResultSink& sink_;
  size_t count_, chunks_;
  std::vector<Curve> curves_;
  // Each chunk's block of deferred analyses, made as the chunk is added
  // and taken by the thread that fits it.
  std::vector<std::shared_ptr<DeferralBlock>> blocks_;
  std::atomic<bool> abandoned_{false};

  // The caller's alone: curves added, and its space to fit in, made when
  // it first fits.
  alignas(LINE) size_t pending_ = 0;
  std::unique_ptr<CurveWork> caller_work_;

  // The curves the workers may take, published by the caller without a
  // lock; the workers asleep on work_ (changed under mutex_), whom the
  // caller then wakes.
  alignas(LINE) std::atomic<size_t> added_{0};
  std::atomic<int> sleepers_{0};

  // Under mutex_: the next chunk not yet taken (read without it as a
  // hint), the complete ones (each set under it, and read without it by
  // chunk_complete), the workers that have not left, and the chunk the
  // caller waits for.
  alignas(LINE) std::mutex mutex_;
  std::condition_variable work_;  // a chunk is ready to be taken, or the batch ends
  std::condition_variable done_;  // a chunk is complete, or a worker has left
  std::atomic<size_t> next_{0};
  std::vector<std::atomic<char>> complete_;
  int staying_ = 0;
  // The chunk the caller sleeps for in wait_chunk, NONE while it does not.
  static constexpr size_t NONE = static_cast<size_t>(-1);
  size_t awaited_ = NONE;
};
