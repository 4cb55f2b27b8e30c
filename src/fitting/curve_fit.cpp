// One curve in memory: the program's steps for a data file (the same
// conversion and fit, in the fit's floating-point environment), then the
// record of the fit's own doubles and its analysis, in the summary's. A
// caller that asks for the printed numbers gets them from printed.h.
#include "fitting/curve_fit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/fp_environment.h"
#include "fitting/printed.h"
#include "run_limits.h"
#include "units.h"

namespace {

constexpr double NOT_KNOWN = std::numeric_limits<double>::quiet_NaN();

void no_form_covariance(CurveResult* out) {
  for (auto& row : out->form_cov)
    for (double& c : row) c = NOT_KNOWN;
  out->covariance_exists = out->cov_bounds = false;
}

void refuse(CurveResult* out, std::string why) {
  out->status = CurveResult::refused;
  out->error = std::move(why);
  for (double& q : out->q) q = NOT_KNOWN;
  for (auto& row : out->cov)
    for (double& c : row) c = NOT_KNOWN;
  no_form_covariance(out);
  for (double& x : out->x) x = NOT_KNOWN;
  out->extra = NOT_KNOWN;
  out->flags = 0;
  out->info = out->nfev = 0;
  out->deferred.reset();
  out->points.reset();
}

// The program's limits on the number of points, in its words; then a value
// that is not finite, which a data file may hold (its fit then fails) but
// which is refused here before any fit, as no sound fit can come of it.
bool points_accepted(int n, const double* volumes, const double* energies, CurveResult* out) {
  if (n < 5 || n > MAXPTS) {
    const DataReadResult r = data_read_stop(n < 5 ? DataReadResult::too_few : DataReadResult::too_many, n);
    char text[128];
    data_failure_text(r, text, sizeof text);
    refuse(out, text);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const char* what = !std::isfinite(volumes[i]) ? "volume" : !std::isfinite(energies[i]) ? "energy" : nullptr;
    if (!what) continue;
    double value = what[0] == 'v' ? volumes[i] : energies[i];
    refuse(out, std::string(what) + " " + std::to_string(i + 1) + " is not a finite number (" +
                    (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") + ")");
    return false;
  }
  // A volume that the fit takes as zero or less: 0, -0.0, a sign typo, or
  // one so small that it is flushed to zero in bohr^3.
  int bad = -1;
  {
    FitEnvironment environment;
    for (int i = 0; i < n && bad < 0; ++i)
      if (!(angs3_to_bohr3(volumes[i]) > 0)) bad = i;
  }
  if (bad < 0) return true;
  char value[32];
  *std::to_chars(value, value + sizeof value - 1, volumes[bad]).ptr = '\0';
  refuse(out, "volume " + std::to_string(bad + 1) + " is not positive (" + value + ")");
  return false;
}

}  // namespace

std::string points_refusal(int n, const double* volumes, const double* energies) {
  CurveResult r;
  r.form = &default_form();
  return points_accepted(n, volumes, energies, &r) ? std::string() : r.error;
}

UnitFactors unit_factors(bool atomic) {
  UnitFactors f;
  f.energy = atomic ? 1.0 : RY_IN_EV;
  f.volume = atomic ? 1.0 : BOHR3_IN_ANGS3;
  f.pressure = RY_BOHR3_TO_CODATA_GPA;
  return f;
}

namespace {

// The numbers of an analysis in the result's units, and the form's
// covariance as the analysis has it.
void analysis_numbers(const FitAnalysis& a, bool atomic, CurveResult* out) {
  const UnitFactors u = unit_factors(atomic);
  const double f[NPARAM] = {u.energy, u.volume, u.pressure, 1.0};
  for (int k = 0; k < NPARAM; ++k) {
    out->q[Q_E0_ERR + k] = a.errors_known ? a.err[k] * f[k] : NOT_KNOWN;
    for (int j = 0; j < NPARAM; ++j) out->cov[k][j] = a.errors_known ? a.cov[k][j] * f[k] * f[j] : NOT_KNOWN;
  }
  out->q[Q_RMS] = a.rms_known ? a.rms * u.energy : NOT_KNOWN;
  out->flags = a.flags;
  keep_form_covariance(a, out);
}

// The numbers of an outcome that its record is made of, from an outcome
// to what a deferred analysis keeps and back (but the residuals).
template <class To, class From>
void copy_outcome_numbers(To& to, const From& from) {
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) {
    to.x[k] = from.x[k];
    to.start[k] = from.start[k];
    to.held[k] = from.held[k];
  }
  to.info = from.info;
  to.nfev = from.nfev;
  to.start_kind = from.start_kind;
  to.shifted = from.shifted;
  to.refined = from.refined;
}

std::shared_ptr<const DeferredAnalysis> deferred_of(const EosForm& form, int n, const double* vol,
                                                    const FormOutcome& outcome, bool atomic, Deferral& room) {
  const size_t count = static_cast<size_t>(n);
  if (!room.block || room.analyses == room.block->curves || room.points + 2 * count > room.block->points) {
    room.block = std::make_shared<DeferralBlock>(1, 2 * count);
    room.analyses = room.points = 0;
  }
  DeferredAnalysis& d = room.block->analysis[room.analyses++];
  double* points = room.block->point.get() + room.points;
  room.points += 2 * count;
  d.form = &form;
  d.n = n;
  copy_outcome_numbers(d, outcome);
  std::copy(vol, vol + count, points);
  std::copy(outcome.y, outcome.y + count, points + count);
  d.points = points;
  d.atomic = atomic;
  // Shares the block's ownership.
  return std::shared_ptr<const DeferredAnalysis>(room.block, &d);
}

// The result of a fit from its own doubles: the outcome's parameters, the
// analysis of its record (or what it needs, deferred), in the result's units.
void full_result(const EosForm& form, int n, const double* vol, const FormOutcome& outcome, const CurveOptions& options,
                 CurveWork& work, CurveResult* out) {
  const bool atomic = options.atomic;
  out->deferred.reset();
  if (options.defer_analysis) {
    // Not even the record yet: the parameters below are the outcome's,
    // which the record holds as they are.
    out->deferred = deferred_of(form, n, vol, outcome, atomic, work.deferral);
    out->flags = 0;
    // The deferred analysis's points, which stay with its block.
    if (options.keep_points) out->points = std::shared_ptr<const double>(out->deferred, out->deferred->points);
  } else if (options.optimum) {
    // The parameters are all a stand-in gives.
    for (int k = NPARAM; k < Q_COUNT; ++k) out->q[k] = NOT_KNOWN;
    for (auto& row : out->cov)
      for (double& c : row) c = NOT_KNOWN;
    no_form_covariance(out);
    out->flags = 0;
  } else {
    record_of_outcome(form, n, vol, outcome, &work.record);
    FitAnalysis a;
    analyse_fit(work.record, &a);
    analysis_numbers(a, atomic, out);
  }
  if (!options.defer_analysis) {
    if (options.keep_points) out->points = points_copy(n, vol, outcome.y);
    else out->points.reset();
  }
  const UnitFactors u = unit_factors(atomic);
  const double f[NPARAM] = {u.energy, u.volume, u.pressure, 1.0};
  record_parameters(form, outcome, out->x);
  for (int k = 0; k < NPARAM; ++k) out->q[Q_E0 + k] = out->x[k] * f[k];
  out->info = outcome.info;
  out->nfev = outcome.nfev;
  // A fifth parameter (B'', 1/pressure) in 1/GPa; what a form's own line
  // shows of the first four (anton-schmidt's n) as it is.
  out->extra = !form.extra_name ? NOT_KNOWN : form.nparams == 5 ? out->x[4] / u.pressure : form.extra_value(out->x);
}

// The result of a fit's outcome (fit_form's of the n points vol, ene), made
// as a summary makes its own: in the summary's environment, which the
// caller has set.
void outcome_result(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                    const CurveOptions& options, CurveWork& work, CurveResult* out) {
  out->n = n;
  out->form = &form;
  out->options = options;
  out->status = CurveResult::fitted;
  out->error.clear();
  out->refined = outcome.refined;
  if (options.printed) {
    std::string why;
    if (!printed_result(form, n, vol, ene, outcome, options.atomic, options.keep_points, out, &why)) {
      // The report's own lines always read back; this would be a fault of
      // the program, named as such rather than hidden.
      refuse(out, "the fit's results do not read back: " + why);
      return;
    }
  } else {
    full_result(form, n, vol, outcome, options, work, out);
  }
  if (outcome.failure) {
    out->status = CurveResult::failed;
    out->error = outcome.failure;
  }
}

// The fit of n points converted as a data file's are, in the fit's
// environment, which it leaves as the summary's for the result (the
// caller's scope brings the caller's back).
void fit_in_environment(const EosForm& form, int n, const double* vol, const double* ene,
                        const CurveOptions& options, CurveWork& work, CurveResult* out) {
  FitOptions fitting;
  fitting.refine = options.refine || options.optimum;
  fitting.held = options.held;
  if (options.optimum && distinct_volumes(n, vol, form.nparams) < form.nparams) {
    // Refused before any fit, as optimum_verdict fails it: fit_form's own
    // verdict is the rest of it.
    set_default_fp_environment();
    out->n = n;
    out->form = &form;
    out->options = options;
    refuse(out, FIT_VOLUMES_FAILURE_TEXT[form.nparams]);
    return;
  }
  fit_form(form, n, vol, ene, work.outcome, work.fit, fitting);
  set_default_fp_environment();
  outcome_result(form, n, vol, ene, work.outcome, options, work, out);
}

}  // namespace

void fit_curve(const EosForm& form, int n, const double* volumes, const double* energies,
               const CurveOptions& options, CurveWork& work, CurveResult* out) {
  double vol[MAXPTS], ene[MAXPTS];
  bool sound = n >= 5 && n <= MAXPTS;
  // One scope for the conversion, the fit and the result, which switches
  // to the summary's environment itself: each change of the environment
  // costs some nanoseconds, and a small fit takes but two microseconds.
  FitEnvironment environment;
  if (sound) {
    // As the data file reader converts each value it reads; a value that
    // is not finite, or a volume that the fit takes as zero or less, is
    // refused below in points_accepted's words.
    for (int i = 0; i < n; ++i) {
      vol[i] = angs3_to_bohr3(volumes[i]);
      ene[i] = ev_to_ry(energies[i]);
      sound &= std::isfinite(volumes[i]) & std::isfinite(energies[i]) & (vol[i] > 0);
    }
  }
  if (!sound) {
    // A refused curve's result says what it was (fit_in_environment says
    // it of a fitted one), in the summary's environment: a value is named
    // as it was given (a subnormal volume is no zero there).
    set_default_fp_environment();
    out->n = n;
    out->form = &form;
    out->options = options;
    if (!points_accepted(n, volumes, energies, out)) return;
    set_fp_environment();
  }
  fit_in_environment(form, n, vol, ene, options, work, out);
}

void result_of_outcome(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                       const CurveOptions& options, CurveWork& work, CurveResult* out) {
  SummaryEnvironment environment;
  outcome_result(form, n, vol, ene, outcome, options, work, out);
}

void complete_analysis(CurveResult* result) {
  if (!result->deferred) return;
  const DeferredAnalysis& d = *result->deferred;
  SummaryEnvironment environment;
  // On this thread's stack (3 kB, less than the analysis's own matrices
  // take there): from the allocator, it would cost a tenth of the
  // analysis's instructions. Its residuals are not used: the record
  // refers to the deferred analysis's own, as to its volumes.
  FormOutcome outcome;
  copy_outcome_numbers(outcome, d);
  FitRecord record;
  record_of_outcome(*d.form, d.n, d.points, d.points + d.n, outcome, &record);
  FitAnalysis a;
  analyse_fit(record, &a);
  analysis_numbers(a, d.atomic, result);
  result->deferred.reset();
}

const char* optimum_verdict(const EosForm& form, int n, const double* vol, const FormOutcome& outcome) {
  if (distinct_volumes(n, vol, form.nparams) < form.nparams) return FIT_VOLUMES_FAILURE_TEXT[form.nparams];
  return fit_verdict(form, n, vol, outcome);
}

void curve_energy_pressure(const CurveResult& r, double V, double* E, double* P) {
  FitEnvironment environment;
  const bool atomic = r.options.atomic;
  const double at = atomic ? V : angs3_to_bohr3(V);
  // E as the results file's curve rows have it (their rows take it from
  // the same function), P in the users' GPa, printed numbers or not.
  r.form->energy(r.x, at, E, P);
  *P = ry_bohr3_to_gpa(*P);
  if (!atomic) *E = ry_to_ev(*E);
}

std::shared_ptr<const double> points_copy(int n, const double* vol, const double* residual) {
  const size_t count = static_cast<size_t>(n);
  std::shared_ptr<double> points(new double[2 * count], std::default_delete<double[]>());
  std::copy(vol, vol + count, points.get());
  std::copy(residual, residual + count, points.get() + count);
  return points;
}

void keep_form_covariance(const FitAnalysis& a, CurveResult* out) {
  for (int j = 0; j < MAX_FORM_PARAMS; ++j)
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) out->form_cov[j][k] = a.cov[j][k];
  out->covariance_exists = a.covariance_exists;
  out->cov_bounds = a.bounds;
}
