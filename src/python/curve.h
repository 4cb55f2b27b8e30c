// One energy-volume curve fitted in memory: the fit a data file of the
// same points gets, its record and analysis at full precision (the fit's
// own doubles), or on request the printed numbers, those of the summary's
// row of its results file. Nothing here keeps global state: any number of
// threads may fit curves at once.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eos/fit_analysis.h"
#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/forms.h"
#include "eos/held_fit.h"
#include "fitting/worker_pool.h"
#include "run_limits.h"
#include "units.h"

// How a curve is fitted and given.
struct CurveOptions {
  bool atomic = false;   // Ry and bohr^3 instead of eV and A^3 (GPa either way)
  bool printed = false;  // the results file's printed numbers, as the summary's row has them
  bool refine = false;   // the default fit polished to the least-squares optimum
  // Parameters held at given values (fix={"BP": 4}): the fit and the
  // standard errors are then those of eos/held_fit.h, over the free ones.
  HeldParameters held;
  // The analysis of a full-precision fit (standard errors, covariance,
  // rms, flags) made only when one of its numbers is first asked for
  // (complete_analysis), not with the fit: for fit_many's results, of
  // which a caller may read only the parameters.
  bool defer_analysis = false;
  bool holds() const { return held.any(); }
};

// The numbers of a result, in the order of the summary's fields.
enum Quantity { QTY_E0, QTY_V0, QTY_B0, QTY_BP, QTY_E0_ERR, QTY_V0_ERR, QTY_B0_ERR, QTY_BP_ERR, QTY_RMS, QTY_COUNT };

// What the record of a full-precision fit is made of, kept for an
// analysis deferred: the fit's outcome (eos/fit_form.h) but its residuals,
// the n volumes and residuals packed as volumes then residuals (in the
// block of deferred analyses that holds it), and the result's units; the
// record itself is made with the analysis. Every field is set when an
// analysis is deferred; none is cleared before.
struct DeferredAnalysis {
  const EosForm* form;
  int n;
  const double* points;
  double x[MAX_FORM_PARAMS];
  double start[MAX_FORM_PARAMS];
  int info, nfev;
  bool held[MAX_FORM_PARAMS];
  FitStart start_kind;
  bool shifted, refined;
  bool atomic;
};

// The deferred analyses of a run of curves, one block for them all rather
// than an allocation for each: the results share it, and it is let go with
// the last of them whose analysis is not made.
struct DeferralBlock {
  DeferralBlock(size_t curves, size_t points)
      : curves(curves), points(points), analysis(new DeferredAnalysis[curves]), point(new double[points]) {}
  size_t curves, points;                      // room for
  std::unique_ptr<DeferredAnalysis[]> analysis;
  std::unique_ptr<double[]> point;            // 2 n for each curve
};

// Where fit_curve keeps the next deferred analysis: the block and how much
// of it is taken. A curve that finds no room in it gets a block of its own.
struct Deferral {
  std::shared_ptr<DeferralBlock> block;
  size_t analyses = 0, points = 0;  // taken
};

struct CurveResult {
  // fitted: the fit stands. failed: the fit failed as the program fails it
  // (a fitted parameter not finite); error holds the program's message.
  // refused: the points were refused before any fit (too few or too many,
  // a value not finite, a volume not positive); error says why, in the
  // program's words where it has them.
  enum Status { fitted, failed, refused } status = refused;
  std::string error;
  const EosForm* form = nullptr;  // the form fitted (or read)
  int n = 0;
  CurveOptions options;
  // E0, V0, B0, BP, their standard errors and the rms in the result's
  // units (eV or Ry, A^3 or bohr^3, GPa); NaN where not known (a field of
  // asterisks, a covariance that does not exist, a refused curve).
  double q[QTY_COUNT] = {};
  // The covariance of E0, V0, B0, BP in the result's units; NaN where it
  // is not known (and for printed numbers, of which the summary has none).
  double cov[NPARAM][NPARAM] = {};
  unsigned flags = 0;  // bit (1 << flag) for each FitFlag
  int info = 0;        // the fit's result code
  int nfev = 0;        // its evaluations of the residuals (0 when read from a file)
  bool refined = false;
  // The fitted parameters in the fit's units, E0 (Ry), V0 (bohr^3), B0
  // (Ry/bohr^3), BP and a form's fifth: the fit's own, or as printed and
  // read back; NaN for a field of asterisks.
  double x[MAX_FORM_PARAMS] = {};
  // The value of the form's own parameter (EosForm::extra_name) in the
  // result's units: the fifth parameter (B'' in 1/GPa) or what the line
  // shows (anton-schmidt's n); NaN when the form has none.
  double extra = 0.0;
  // Set while the analysis is deferred (CurveOptions::defer_analysis):
  // the errors, the rms, cov and flags are not made yet. Shared by copies,
  // each of which completes its own.
  std::shared_ptr<const DeferredAnalysis> deferred;
};

// complete_analysis: makes a deferred analysis, in the summary's
// floating-point environment, as the fit would have made it: the same
// numbers to the bit. Nothing to do for a result whose analysis is made.
void complete_analysis(CurveResult* result);

// The factors from the fit's units (Ry, bohr^3, Ry/bohr^3) to a
// full-precision result's: eV and A^3 by the program's own factors (those
// its data file reader divides by), or 1 with atomic; GPa by CODATA 2018's.
struct UnitFactors {
  double energy, volume, pressure;
};
UnitFactors unit_factors(bool atomic);

// The space one curve is fitted in: the fit's outcome and work space and
// its record, some 50 kB, kept by a caller that fits many curves (one for
// each thread) rather than made again for each curve. Nothing of one curve
// is read for the next. On cache lines of its own, so that the spaces of
// two threads made one after the other share none.
struct alignas(64) CurveWork {
  FormOutcome outcome;
  FormWork fit;
  FitRecord record;
  Deferral deferral;
  CurveResult result;  // a result that is copied out of it once complete
};

// fit_curve: checks and fits one curve with one form.
//   form       in   the equation of state; its fit is the one a data file
//                   gets with --eos (the default form's is the whole
//                   default fit).
//   n          in   the number of points.
//   volumes    in   n volumes (A^3), in the order given.
//   energies   in   n energies (eV).
//   options    in   the units, and printed or full-precision numbers.
//   work       -    the space it is fitted in.
//   out        out  the result.
// The points are converted and fitted as a data file's are, in the fit's
// floating-point environment; the analysis is made in the summary's. The
// calling thread's environment is left as it was.
void fit_curve(const EosForm& form, int n, const double* volumes, const double* energies,
               const CurveOptions& options, CurveWork& work, CurveResult* out);

// Why fit_curve refuses n points before any fit, in its words; empty when
// it takes them.
std::string points_refusal(int n, const double* volumes, const double* energies);

// result_of_outcome: the result that fit_curve makes of its own fit, made
// of a fit already made: outcome, fit_form's of n points already converted
// as a data file's are, vol in bohr^3 and ene in Ry (5 <= n <= 401), with
// the options that the result's were (options.refine and options.held).
// The result is made in the summary's floating-point environment, the
// calling thread's back after.
void result_of_outcome(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                       const CurveOptions& options, CurveWork& work, CurveResult* out);

// The fitted curve at one volume V in the result's units (A^3, or bohr^3
// with atomic): energy (eV, or Ry) and pressure (GPa by CODATA 2018's factor)
// from the result's parameters.
void curve_energy_pressure(const CurveResult& r, double V, double* E, double* P);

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
  // hint), the complete ones, the workers that have not left, and the
  // chunk the caller waits for.
  alignas(LINE) std::mutex mutex_;
  std::condition_variable work_;  // a chunk is ready to be taken, or the batch ends
  std::condition_variable done_;  // a chunk is complete, or a worker has left
  std::atomic<size_t> next_{0};
  std::vector<char> complete_;
  int staying_ = 0;
  // The chunk the caller sleeps for in wait_chunk, NONE while it does not.
  static constexpr size_t NONE = static_cast<size_t>(-1);
  size_t awaited_ = NONE;
};
