// One curve in memory: the program's steps for a data file, then the
// summary's for its results file, each in its own floating-point
// environment. The report's lines are rendered into memory only as far as
// the summary reads them (the estimate, the data table, the fitted block);
// the curve of 401 rows follows from those and is not needed.
#include "python/curve.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/fp_environment.h"
#include "report/report.h"
#include "report/results_file.h"
#include "run_limits.h"
#include "units.h"

namespace {

constexpr double NOT_KNOWN = std::numeric_limits<double>::quiet_NaN();

void refuse(CurveResult* out, std::string why) {
  out->status = CurveResult::refused;
  out->error = std::move(why);
  out->row = SummaryRow();
  out->row.eos = out->form->name;
  out->row.n = out->n;
  for (RowValue& q : out->row.q) q = {NOT_KNOWN, false};
  for (double& x : out->x) x = NOT_KNOWN;
  out->extra = NOT_KNOWN;
}

// The program's limits on the number of points, in its words; then a value
// that is not finite, which a data file may hold (its fit then fails) but
// which is refused here before any fit, as no sound fit can come of it.
bool points_accepted(int n, const double* volumes, const double* energies, CurveResult* out) {
  if (n < 5 || n > MAXPTS) {
    DataReadResult r{n < 5 ? DataReadResult::too_few : DataReadResult::too_many, n, 0};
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
      if (!(volumes[i] / BOHR3_IN_ANGS3 > 0)) bad = i;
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

void fit_curve(const EosForm& form, int n, const double* volumes, const double* energies, bool atomic,
               CurveResult* out) {
  out->n = n;
  out->form = &form;
  if (!points_accepted(n, volumes, energies, out)) return;
  double vol[MAXPTS], ene[MAXPTS];
  {
    FitEnvironment environment;
    // As the data file reader converts each value it reads.
    for (int i = 0; i < n; ++i) {
      vol[i] = volumes[i] / BOHR3_IN_ANGS3;
      ene[i] = energies[i] / RY_IN_EV;
    }
  }
  fit_points(form, n, vol, ene, atomic, out);
}

void fit_points(const EosForm& form, int n, const double* vol, const double* ene, bool atomic, CurveResult* out) {
  out->n = n;
  out->form = &form;
  ResultsBuffer lines;
  const char* failure = nullptr;
  {
    FitEnvironment environment;
    FormOutcome outcome;
    FormWork work;
    fit_form(form, n, vol, ene, outcome, work);
    (void)report_outcome_table(lines, form, n, vol, ene, outcome);
    failure = outcome.failure;
  }
  SummaryEnvironment environment;
  ResultsText text;
  std::string why;
  if (!read_results_head(lines.text, lines.size, &text, &why)) {
    // The report's own lines always read back; this would be a fault of
    // the program, named as such rather than hidden.
    refuse(out, "the fit's results do not read back: " + why);
    return;
  }
  curve_result_of(text, atomic, out);
  if (failure) {
    out->status = CurveResult::failed;
    out->error = failure;
  }
}

void curve_result_of(const ResultsText& text, bool atomic, CurveResult* out) {
  out->status = CurveResult::fitted;
  out->error.clear();
  out->form = text.form;
  out->n = text.n;
  summarise_results(text, atomic, &out->row);
  fitted_parameters(text, out->x);
  out->extra = text.form->extra_label ? text.extra.value : NOT_KNOWN;
}

void curve_energy_pressure(const CurveResult& r, bool atomic, double V, double* E, double* P) {
  FitEnvironment environment;
  double H;
  r.form->curve(r.x, atomic ? V : V / BOHR3_IN_ANGS3, E, P, &H);
  if (!atomic) *E = *E * RY_IN_EV;
}
