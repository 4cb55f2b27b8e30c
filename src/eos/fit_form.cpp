// The one entry of every fit, and its verdict.
#include "eos/fit_form.h"

#include <cmath>

#include "eos/form_fits.h"
#include "eos/murnaghan.h"

void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work) {
  out.start_kind = FitStart::three_points;
  out.shifted = false;
  out.energy_zero = 0.0;
  form_fit_entry(form).fit(form, EosData{n, vol, ene}, out, work);
  out.failure = fit_verdict(form, n, vol, out);
}

const char* fit_verdict(const EosForm& form, int n, const double* vol, const FormOutcome& out) {
  (void)n;
  (void)vol;
  for (int k = 0; k < form.nparams; ++k)
    if (!std::isfinite(out.x[k])) return FIT_FAILURE_TEXT;
  return nullptr;
}
