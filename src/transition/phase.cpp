// A phase from its results file: the printed parameters back in atomic
// units, the covariance of the fit from the printed residuals, and the
// summary's flags.
#include "transition/phase.h"

#include <cmath>

#include "eos/forms.h"
#include "summary/std_errors.h"
#include "summary/summary_row.h"

namespace {

constexpr const char* PARAMETER_NAMES[NPARAM] = {"E0", "V0", "B0", "BP"};

bool known(const Field& f, const char* what, std::string* why) {
  if (f.overflow) {
    *why = std::string("the fitted ") + what + " is asterisks: a value too wide for its field";
    return false;
  }
  if (!std::isfinite(f.value)) {
    *why = std::string("the fitted ") + what + " is not a finite number";
    return false;
  }
  return true;
}

}  // namespace

std::string phase_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".res") == 0) base.resize(base.size() - 4);
  return base;
}

bool phase_from_results(const ResultsText& r, Phase* phase, std::string* why) {
  for (int k = 0; k < NPARAM; ++k)
    if (!known(r.fitted[k], PARAMETER_NAMES[k], why)) return false;
  if (r.form->extra_read && !known(r.extra, "fifth parameter", why)) return false;
  double vol[MAXPTS], res[MAXPTS];
  for (int i = 0; i < r.n; ++i) {
    if (r.vol[i].overflow || !std::isfinite(r.vol[i].value)) {
      *why = "data volume " + std::to_string(i + 1) + " is not a finite number";
      return false;
    }
    vol[i] = r.vol[i].value;
    res[i] = r.residual[i].overflow ? NAN : r.residual[i].value;
  }
  phase->form = r.form;
  fitted_parameters(r, phase->x);
  phase->has_covariance = parameter_covariance(*r.form, r.n, vol, res, phase->x, phase->cov);
  phase->vol_min = phase->vol_max = vol[0];
  for (int i = 1; i < r.n; ++i) {
    phase->vol_min = std::fmin(phase->vol_min, vol[i]);
    phase->vol_max = std::fmax(phase->vol_max, vol[i]);
  }
  SummaryRow row;
  summarise_results(r, true, &row);
  phase->flags = row.flags;
  return true;
}

void phase_energy(const Phase& phase, double V, double* E, double* P) { phase.form->energy(phase.x, V, E, P); }
