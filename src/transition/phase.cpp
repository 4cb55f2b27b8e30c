// A phase from a fit's record: its parameters, and from the analysis of
// the fit its covariance and its flags.
#include "transition/phase.h"

#include <cmath>

#include "eos/fit_analysis.h"
#include "eos/forms.h"

namespace {

// In the order of the record's x, so one index serves both.
constexpr const char* PARAMETER_NAMES[MAX_FORM_PARAMS] = {"E0", "V0", "B0", "BP", "fifth parameter"};

}  // namespace

std::string phase_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The size must exceed 4, so a file called just ".res" keeps its name instead of ending up with
  // an empty one.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".res") == 0) base.resize(base.size() - 4);
  return base;
}

bool phase_from_record(const FitRecord& record, Phase* phase, std::string* why) {
  FitAnalysis analysis;
  analyse_fit(record, &analysis);
  return phase_of_fit(*record.form, record.x, record.x_overflow, analysis, record.n, record.vol, phase, why);
}

bool phase_of_fit(const EosForm& form, const double* x, const bool* x_overflow, const FitAnalysis& analysis, int n,
                  const double* vol, Phase* phase, std::string* why) {
  for (int k = 0; k < form.nparams; ++k) {
    if (x_overflow && x_overflow[k]) {
      *why = std::string("the fitted ") + PARAMETER_NAMES[k] + " is asterisks: a value too wide for its field";
      return false;
    }
    if (!std::isfinite(x[k])) {
      *why = std::string("the fitted ") + PARAMETER_NAMES[k] + " is not a finite number";
      return false;
    }
  }
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(vol[i])) {
      *why = "data volume " + std::to_string(i + 1) + " is not a finite number";
      return false;
    }
  phase->form = &form;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) phase->x[k] = k < form.nparams ? x[k] : 0.0;
  phase->has_covariance = analysis.covariance_exists;
  // The covariance of the residuals as the file prints them: where every
  // one prints as zero, the analysis gives the bound of the print step's
  // half instead, s^2 S(a, b) / (|J_a| |J_b|) with s^2 that of half steps;
  // times zero, it is that of zero residuals to the bit (each entry a zero
  // of S's sign).
  const double scale = analysis.bounds ? 0.0 : 1.0;
  for (int j = 0; j < MAX_FORM_PARAMS; ++j)
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) phase->cov[j][k] = scale * analysis.cov[j][k];
  phase->vol_min = phase->vol_max = vol[0];
  for (int i = 1; i < n; ++i) {
    phase->vol_min = std::fmin(phase->vol_min, vol[i]);
    phase->vol_max = std::fmax(phase->vol_max, vol[i]);
  }
  phase->flags = analysis.flags;
  return true;
}

// The phase must have been filled by phase_from_record, since form is null until then.
void phase_energy(const Phase& phase, double V, double* E, double* P) { phase.form->energy(phase.x, V, E, P); }
