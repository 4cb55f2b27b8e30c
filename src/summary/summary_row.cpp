// The row of one results file: the fitted parameters as the file prints
// them, their standard errors, the rms of the residuals, and the flags that
// say when a fit should not be trusted.
#include "summary/summary_row.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "eos/forms.h"
#include "summary/least_squares_minimum.h"
#include "summary/std_errors.h"
#include "units.h"

namespace {

constexpr const char* FLAG_NAMES[FLAG_COUNT] = {
    "not-converged", "not-at-minimum", "unchanged",      "nonfinite",
    "overflow",      "BP-unphysical",  "B0-nonpositive", "V0-outside-data",
};

bool all_known_finite(const Field* f, int n) {
  for (int i = 0; i < n; ++i)
    if (f[i].overflow || !std::isfinite(f[i].value)) return false;
  return true;
}

bool any_overflow(const Field* f, int n) {
  for (int i = 0; i < n; ++i)
    if (f[i].overflow) return true;
  return false;
}

// A fifth parameter, when the form has one, must be known too.
bool extra_known(const ResultsText& r) { return !r.form->extra_read || !r.extra.overflow; }

// The standard errors (E0, V0, B0 in Ry/bohr^3, BP) and the rms, in atomic
// units; not known when a field they need is asterisks. E0 itself is not
// needed: the gradient does not depend on it.
void errors_of(const ResultsText& r, RowValue err[4], RowValue* rms) {
  const int n = r.n;
  bool known = !r.fitted[1].overflow && !r.fitted[2].overflow && !r.fitted[3].overflow && extra_known(r) &&
               !any_overflow(r.vol, n) && !any_overflow(r.residual, n);
  rms->known = !any_overflow(r.residual, n);
  for (int k = 0; k < 4; ++k) err[k].known = known;
  double vol[MAXPTS], res[MAXPTS];
  for (int i = 0; i < n; ++i) {
    vol[i] = r.vol[i].value;
    res[i] = r.residual[i].value;
  }
  double x[MAX_FORM_PARAMS];
  fitted_parameters(r, x);
  double e[4], s;
  standard_errors(*r.form, n, vol, res, x, e, &s);
  for (int k = 0; k < 4; ++k) err[k].value = e[k];
  rms->value = s;
}

// The minimum's test needs the fitted V0, B0 and BP and every volume and
// residual as numbers; not E0.
bool at_minimum_testable(const ResultsText& r) {
  return !r.fitted[1].overflow && !r.fitted[2].overflow && !r.fitted[3].overflow && extra_known(r) &&
         !any_overflow(r.vol, r.n) && !any_overflow(r.residual, r.n);
}

bool short_of_minimum_as_printed(const ResultsText& r) {
  double vol[MAXPTS], res[MAXPTS];
  for (int i = 0; i < r.n; ++i) {
    vol[i] = r.vol[i].value;
    res[i] = r.residual[i].value;
  }
  double x[MAX_FORM_PARAMS];
  fitted_parameters(r, x);
  x[0] = 0.0;  // not read, and perhaps asterisks
  return short_of_minimum(*r.form, r.n, vol, res, x);
}

unsigned flags_of(const ResultsText& r, const SummaryRow& row) {
  unsigned flags = 0;
  auto set = [&flags](int f) { flags |= 1u << f; };
  const Field& V0 = r.fitted[1];
  const Field& B0 = r.fitted[2];
  const Field& BP = r.fitted[3];

  if (r.info == 0 || r.info >= 5) set(FLAG_NOT_CONVERGED);
  if (at_minimum_testable(r) && short_of_minimum_as_printed(r)) set(FLAG_NOT_AT_MINIMUM);
  bool unchanged = true;
  for (int k = 0; k < NPARAM; ++k) unchanged = unchanged && std::strcmp(r.fitted_text[k], r.estimate_text[k]) == 0;
  if (unchanged) set(FLAG_UNCHANGED);
  for (int k = 0; k < 4; ++k)
    if (!r.fitted[k].overflow && !std::isfinite(r.fitted[k].value)) set(FLAG_NONFINITE);
  for (int k = 0; k < Q_COUNT; ++k)
    if (row.q[k].known && !std::isfinite(row.q[k].value)) set(FLAG_NONFINITE);
  if (any_overflow(r.fitted, 4) || r.extra.overflow || r.table_overflow) set(FLAG_OVERFLOW);
  if (!r.extra.overflow && !std::isfinite(r.extra.value)) set(FLAG_NONFINITE);
  // Asterisks in BP's field mean at least 10^5 or at most -10^4: outside too.
  if (BP.overflow || BP.value < 1.0 || BP.value > 10.0) set(FLAG_BP_UNPHYSICAL);
  if (!B0.overflow && B0.value <= 0.0) set(FLAG_B0_NONPOSITIVE);
  if (!V0.overflow && !std::isnan(V0.value) && all_known_finite(r.vol, r.n)) {
    double lo = r.vol[0].value, hi = r.vol[0].value;
    for (int i = 1; i < r.n; ++i) {
      lo = std::fmin(lo, r.vol[i].value);
      hi = std::fmax(hi, r.vol[i].value);
    }
    if (V0.value < lo || V0.value > hi) set(FLAG_V0_OUTSIDE_DATA);
  }
  return flags;
}

}  // namespace

// Turns the printed parameters back into the vector the fit works with; x needs room for five
// values. A field of asterisks comes through as NaN, so callers must consult the overflow flags as
// well.
void fitted_parameters(const ResultsText& r, double* x) {
  x[0] = r.fitted[0].value;
  x[1] = r.fitted[1].value;
  // The file prints B0 in GPa, while x holds it in Ry/bohr^3.
  x[2] = r.fitted[2].value / RY_BOHR3_TO_GPA;
  x[3] = r.fitted[3].value;
  // Zeroed first, so a form without a parameter of its own leaves a defined fifth value;
  // extra_read runs last, when x[0] to x[3] are already set.
  x[4] = 0.0;
  if (r.form->extra_read) r.form->extra_read(r.extra.value, x);
}

const char* flag_name(int flag) { return FLAG_NAMES[flag]; }

void summarise_results(const ResultsText& r, bool atomic, SummaryRow* row) {
  row->n = r.n;
  row->info = r.info;
  row->eos = r.form->name;
  RowValue err[4], rms;
  errors_of(r, err, &rms);
  const double energy = atomic ? 1.0 : RY_IN_EV;
  const double volume = atomic ? 1.0 : BOHR3_IN_ANGS3;
  // Each quantity and its factor from the file's units.
  struct Source {
    RowQuantity q;
    RowValue v;
    double factor;
  };
  const Source sources[Q_COUNT] = {
      {Q_E0, {r.fitted[0].value, !r.fitted[0].overflow}, energy},
      {Q_V0, {r.fitted[1].value, !r.fitted[1].overflow}, volume},
      {Q_B0, {r.fitted[2].value, !r.fitted[2].overflow}, 1.0},
      {Q_BP, {r.fitted[3].value, !r.fitted[3].overflow}, 1.0},
      {Q_E0_ERR, err[0], energy},
      {Q_V0_ERR, err[1], volume},
      {Q_B0_ERR, err[2], RY_BOHR3_TO_GPA},
      {Q_BP_ERR, err[3], 1.0},
      {Q_RMS, rms, energy},
  };
  for (const Source& s : sources) {
    row->q[s.q].known = s.v.known;
    row->q[s.q].value = s.v.known ? s.v.value * s.factor : std::numeric_limits<double>::quiet_NaN();
  }
  row->flags = flags_of(r, *row);
  if (r.form->extra_label) {
    row->extra_label = r.form->extra_label;
    row->extra = {r.extra.value, !r.extra.overflow};
  }
}
