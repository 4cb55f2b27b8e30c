// One energy-volume curve fitted in memory, with the numbers the program's
// results file and the summary's row would give for the same data: the
// program's estimate, fit and report lines, read back by the summary's
// reader and made into its row. Nothing here keeps global state: any
// number of threads may fit curves at once.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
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

// A batch of count curves fitted on threads while they are handed over,
// and whose results may be taken while the rest are still being fitted:
// the threads start at once, and each fits the next curve that has come.
// Every result goes to the index of its curve in out, and does not depend
// on the number of threads.
class CurveBatch {
 public:
  // With threads >= 2, starts that many threads, which fit every curve,
  // leaving this thread free to add curves and take results. With 1, starts
  // none: finish fits every curve on this thread.
  CurveBatch(const EosForm& form, bool atomic, size_t count, int threads, CurveResult* out);
  // Abandons the batch when it was not finished.
  ~CurveBatch();
  CurveBatch(const CurveBatch&) = delete;
  CurveBatch& operator=(const CurveBatch&) = delete;

  // The next curve, in order (count of them in all); its points must stay
  // where they are until finish returns.
  void add(const Curve& curve);
  // Whether the result of curve i is complete; wait(i) returns once it is.
  // A complete result is no longer touched by the batch.
  bool done(size_t i) const;
  void wait(size_t i) const;
  // Once every curve has been added: fits them on this thread when no
  // thread was started, and returns when every curve is fitted.
  void finish();
  // Stops the threads after the curves they are fitting; their results
  // are then incomplete. For a caller that cannot add every curve.
  void abandon();

 private:
  void work();
  void join();

  const EosForm& form_;
  bool atomic_;
  size_t count_;
  std::vector<Curve> curves_;
  CurveResult* out_;
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::atomic<size_t> added_{0};
  std::atomic<size_t> next_{0};
  std::atomic<bool> abandoned_{false};
  std::vector<std::thread> pool_;
};
