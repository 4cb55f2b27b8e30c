// One energy-volume curve fitted in memory, with the numbers the program's
// results file and the summary's row would give for the same data: the
// program's estimate, fit and report lines, read back by the summary's
// reader and made into its row. Nothing here keeps global state: any
// number of threads may fit curves at once.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eos/forms.h"
#include "summary/results_text.h"
#include "summary/summary_row.h"

struct CurveResult {
  // fitted: the row holds the fit. failed: the row holds the fit, but the
  // fit failed as the program fails it (a fitted parameter not finite);
  // error holds the program's message. refused: the points were refused
  // before any fit (too few or too many, a value not finite); error says
  // why, in the program's words where it has them.
  enum Status { fitted, failed, refused } status = refused;
  std::string error;
  const EosForm* form = nullptr;  // the form fitted (or read)
  int n = 0;
  SummaryRow row;  // in eV, A^3 and GPa, or with atomic in Ry, bohr^3 and GPa
  // The fitted parameters as the results file prints them, read back, in
  // the units of the fit: E0 (Ry), V0 (bohr^3), B0 (Ry/bohr^3), BP, and a
  // form's fifth; NaN for a field of asterisks.
  double x[MAX_FORM_PARAMS] = {};
  // The value of the form's own line (EosForm::extra_label), as printed,
  // read back; NaN when the form has none.
  double extra = 0.0;
};

// fit_curve: checks and fits one curve with one form.
//   form       in   the equation of state; its fit is the one a data file
//                   gets with --eos (the default form's is the whole
//                   default fit).
//   n          in   the number of points.
//   volumes    in   n volumes (A^3), in the order given.
//   energies   in   n energies (eV).
//   atomic     in   the row's units: false eV and A^3, true Ry and bohr^3.
//   out        out  the result.
// The points are converted and fitted as a data file's are, in the fit's
// floating-point environment; the row is made as the summary makes it, in
// the summary's. The calling thread's environment is left as it was.
void fit_curve(const EosForm& form, int n, const double* volumes, const double* energies, bool atomic,
               CurveResult* out);

// Why fit_curve refuses n points before any fit, in its words; empty when
// it takes them.
std::string points_refusal(int n, const double* volumes, const double* energies);

// fit_points: the fit of fit_curve on points already converted as a data
// file's are, vol in bohr^3 and ene in Ry (5 <= n <= 401, each volume
// positive).
void fit_points(const EosForm& form, int n, const double* vol, const double* ene, bool atomic, CurveResult* out);

// The result of a results file as read: its form, row and printed
// parameters; status fitted.
void curve_result_of(const ResultsText& text, bool atomic, CurveResult* out);

// The fitted curve at one volume V in the result's units (A^3, or bohr^3
// with atomic): energy (eV, or Ry) and pressure (GPa), from the result's
// parameters, as the results file's curve rows are made.
void curve_energy_pressure(const CurveResult& r, bool atomic, double V, double* E, double* P);

// One curve of a batch: n points of the caller's memory.
struct Curve {
  int n;
  const double* volumes;
  const double* energies;
};

// A batch of count curves fitted on a pool of threads while they are handed
// over, in chunks of CHUNK curves taken in order. The caller adds every
// curve, then takes the chunks' results in order with wait_chunk, which
// fits a chunk on the calling thread whenever no worker has taken it: with
// no worker at all (the system gave none) the caller fits every curve. The
// workers sleep on a condition variable while there is nothing to fit.
// Every result goes to the index of its curve in out, and does not depend
// on the number of threads.
class CurveBatch {
 public:
  static constexpr size_t CHUNK = 32;

  // threads: how many threads fit, the calling thread among them; starts
  // threads - 1 workers, or as many of them as the system gives.
  CurveBatch(const EosForm& form, bool atomic, size_t count, int threads, CurveResult* out);
  // Abandons the batch: the workers stop after the curves they are
  // fitting, and are joined.
  ~CurveBatch();
  CurveBatch(const CurveBatch&) = delete;
  CurveBatch& operator=(const CurveBatch&) = delete;

  // The next curve, in order (count of them in all); its points must stay
  // where they are until the batch is destroyed.
  void add(const Curve& curve);
  // The number of chunks, and the curves of chunk k: [first(k), first(k + 1)).
  size_t chunks() const { return chunks_; }
  size_t first(size_t k) const { return k * CHUNK < count_ ? k * CHUNK : count_; }
  // Once every curve is added: returns true when chunk k is complete (its
  // results no longer touched by the batch), fitting chunks on this thread
  // meanwhile that no worker has taken; false when it is not complete
  // after about patience, for a caller that has something to look at
  // between waits (a signal).
  bool wait_chunk(size_t k, std::chrono::milliseconds patience);
  // The workers started.
  int workers() const { return static_cast<int>(pool_.size()); }

 private:
  bool ready(size_t k) const { return added_ >= first(k + 1); }
  void fit_chunk(size_t k);
  void work();

  const EosForm& form_;
  bool atomic_;
  size_t count_, chunks_;
  std::vector<Curve> curves_;
  CurveResult* out_;
  size_t pending_ = 0;  // curves added, known to the caller alone
  // Under mutex_: the curves the workers may take, the next chunk not yet
  // taken, and the complete ones.
  std::mutex mutex_;
  std::condition_variable work_;  // a chunk is ready to be taken, or the batch ends
  std::condition_variable done_;  // a chunk is complete
  size_t added_ = 0;
  size_t next_ = 0;
  std::vector<char> complete_;
  std::atomic<bool> abandoned_{false};
  std::vector<std::thread> pool_;
};
