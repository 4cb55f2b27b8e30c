// The standard errors, the rms and the flags of a fit, from its record.
#include "eos/fit_analysis.h"

#include <cmath>
#include <limits>

#include "eos/least_squares_minimum.h"
#include "eos/minimum_allowance.h"
#include "eos/std_errors.h"

namespace {

constexpr const char* FLAG_NAMES[FLAG_COUNT] = {
    "not-converged", "not-at-minimum", "unchanged",      "nonfinite",
    "overflow",      "BP-unphysical",  "B0-nonpositive", "V0-outside-data",
    "below-print-resolution", "too-few-volumes",
};

// The parameters the fit solved for: the form's, but those held.
int free_parameters(const FitRecord& r) {
  int p = 0;
  for (int k = 0; k < r.form->nparams; ++k) p += r.held[k] ? 0 : 1;
  return p;
}

// Whether the record's volumes hold fewer distinct values than the fit had
// free parameters (a volume behind asterisks counts as one of its own).
bool too_few_volumes(const FitRecord& r) { return fewer_distinct_volumes(r.n, r.vol, free_parameters(r)); }

// Whether every residual of a record of printed digits is zero: the print
// step hides them all.
bool below_print_resolution(const FitRecord& r) {
  if (r.precision != RecordPrecision::printed || r.residual_overflow) return false;
  for (int i = 0; i < r.n; ++i)
    if (r.residual[i] != 0.0) return false;
  return true;
}

// The numbers the errors and the minimum's test need, as the record holds
// them: V0, B0, BP, a fifth parameter that the form's own line gives, every
// volume and residual. E0 is not needed: the gradient does not depend on it.
bool jacobian_known(const FitRecord& r) {
  const bool fifth_known = !r.form->extra_read || !r.x_overflow[4];
  return !r.x_overflow[1] && !r.x_overflow[2] && !r.x_overflow[3] && fifth_known && !r.vol_overflow &&
         !r.residual_overflow;
}

// The four parameters as the file shows them: E0 (Ry), V0 (bohr^3),
// B0 (GPa), BP; of the fit or of its start.
void shown(const FitRecord& r, bool start, double v[NPARAM]) {
  const double* x = start ? r.start : r.x;
  v[0] = x[0];
  v[1] = x[1];
  v[2] = start ? r.start_b0_gpa : r.b0_gpa;
  v[3] = x[3];
}

bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Whether the fit left every one of the four where it started, as far as
// the record can tell: the fit's own doubles, or the printed values (the
// fields of asterisks alike).
bool unchanged(const FitRecord& r) {
  double fitted[NPARAM], started[NPARAM];
  shown(r, false, fitted);
  shown(r, true, started);
  for (int k = 0; k < NPARAM; ++k) {
    if (r.x_overflow[k] != r.start_overflow[k]) return false;
    const bool same = r.precision == RecordPrecision::full ? same_value(r.x[k], r.start[k])
                                                          : same_value(fitted[k], started[k]);
    if (!r.x_overflow[k] && !same) return false;
  }
  return true;
}

// step: what the errors' factorization of J gave, NaN where it had none;
// then J is factored again, leaving its dependent columns out.
bool short_of_minimum(const FitRecord& r, GaussNewtonStep step) {
  if (std::isnan(step.reach)) gauss_newton_step(*r.form, r.n, r.vol, r.residual, r.x, &step, r.held);
  return step_beyond_minimum(step, r.n, free_parameters(r), r.residual, r.x);
}

unsigned flags_of(const FitRecord& r, const FitAnalysis& a, const GaussNewtonStep& step) {
  unsigned flags = 0;
  auto set = [&flags](int f) { flags |= 1u << f; };
  double v[NPARAM];
  shown(r, false, v);

  if (!solver_converged(r.info)) set(FLAG_NOT_CONVERGED);
  if (jacobian_known(r) && short_of_minimum(r, step)) set(FLAG_NOT_AT_MINIMUM);
  if (unchanged(r)) set(FLAG_UNCHANGED);
  for (int k = 0; k < NPARAM; ++k)
    if (!r.x_overflow[k] && !std::isfinite(v[k])) set(FLAG_NONFINITE);
  for (int k = 0; k < NPARAM; ++k)
    if (a.errors_known && !std::isfinite(a.err[k])) set(FLAG_NONFINITE);
  if (a.rms_known && !std::isfinite(a.rms)) set(FLAG_NONFINITE);
  if (r.form->extra_name && !r.x_overflow[4] && !std::isfinite(r.extra)) set(FLAG_NONFINITE);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k)
    if (r.x_overflow[k]) set(FLAG_OVERFLOW);
  if (r.table_overflow) set(FLAG_OVERFLOW);
  // Asterisks in BP's field mean at least 10^5 or at most -10^4: outside too.
  if (r.x_overflow[3] || bp_unphysical(v[3])) set(FLAG_BP_UNPHYSICAL);
  if (!r.x_overflow[2] && b0_nonpositive(v[2])) set(FLAG_B0_NONPOSITIVE);
  bool volumes_finite = !r.vol_overflow;
  for (int i = 0; i < r.n; ++i) volumes_finite = volumes_finite && std::isfinite(r.vol[i]);
  if (!r.x_overflow[1] && volumes_finite && v0_outside_data(v[1], r.n, r.vol)) set(FLAG_V0_OUTSIDE_DATA);
  if (a.bounds) set(FLAG_BELOW_PRINT_RESOLUTION);
  if (too_few_volumes(r)) set(FLAG_TOO_FEW_VOLUMES);
  return flags;
}

}  // namespace

const char* flag_name(int flag) { return FLAG_NAMES[flag]; }

bool all_finite(const double* v, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool fewer_distinct_volumes(int n, const double* vol, int p) {
  double seen[MAX_FORM_PARAMS];
  int distinct = 0;
  for (int i = 0; i < n && distinct < p; ++i) {
    bool known = false;
    for (int k = 0; k < distinct; ++k) known = known || seen[k] == vol[i];
    if (!known) seen[distinct++] = vol[i];
  }
  return distinct < p;
}

bool solver_converged(int info) { return info >= 1 && info <= 4; }

bool bp_unphysical(double bp) { return bp < 1.0 || bp > 10.0; }

bool b0_nonpositive(double b0) { return b0 <= 0.0; }

bool v0_outside_data(double v0, int n, const double* vol) {
  double lo = vol[0], hi = vol[0];
  for (int i = 1; i < n; ++i) {
    lo = std::fmin(lo, vol[i]);
    hi = std::fmax(hi, vol[i]);
  }
  return v0 < lo || v0 > hi;
}

void analyse_fit(const FitRecord& record, FitAnalysis* out) {
  FitAnalysis& a = *out;
  a = FitAnalysis();
  a.errors_known = jacobian_known(record);
  a.rms_known = !record.residual_overflow;
  GaussNewtonStep step;  // none: residuals of the half step are their own bound
  if (below_print_resolution(record)) {
    // The errors of residuals of the half step everywhere; their own
    // projection on J's range is zero, as they are.
    double bound[MAXPTS];
    for (int i = 0; i < record.n; ++i) bound[i] = RESIDUAL_HALF_STEP;
    a.covariance_exists =
        standard_errors(*record.form, record.n, record.vol, bound, record.x, a.err, &a.rms, a.cov, nullptr, record.held);
    a.rms = RESIDUAL_HALF_STEP;  // the rms of those residuals, without the rounding of their sum
    a.bounds = true;
  } else {
    a.covariance_exists = standard_errors(*record.form, record.n, record.vol, record.residual, record.x, a.err, &a.rms,
                                          a.cov, &step, record.held);
  }
  if (!a.errors_known) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int j = 0; j < MAX_FORM_PARAMS; ++j) {
      if (j < NPARAM) a.err[j] = nan;
      for (int k = 0; k < MAX_FORM_PARAMS; ++k) a.cov[j][k] = nan;
    }
    a.covariance_exists = false;
  }
  a.flags = flags_of(record, a, step);
}
