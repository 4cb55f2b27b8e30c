// A form's fit on the caller's memory.
#include "eos/fit_form.h"

#include <cmath>

#include "eos/default_fit.h"

const char* form_fit_failure(const EosForm& form, const double* x) {
  for (int k = 0; k < form.nparams; ++k)
    if (!std::isfinite(x[k])) return FIT_FAILURE_TEXT;
  return nullptr;
}

void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work) {
  if (&form == &default_form()) {
    DefaultFitOutcome fitted = default_fit(work.storage(n, vol, ene, out.start, out.x, out.y, &out.info, &out.nfev));
    out.start_kind = fitted.start;
    out.failure = fitted.failed ? fitted.message : nullptr;
    return;
  }
  form.start(EosData{n, vol, ene}, out.x);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out.start[k] = out.x[k];
  FitStorage s = work.fit.storage(n, vol, ene, out.x, out.y, &out.info, &out.nfev);
  form.fit(s);
  out.start_kind = FitStart::three_points;
  out.failure = form_fit_failure(form, out.x);
}
