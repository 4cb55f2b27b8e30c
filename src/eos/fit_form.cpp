// A form's start and fit on the caller's memory.
#include "eos/fit_form.h"

void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FitWork& work) {
  form.start(EosData{n, vol, ene}, out.x);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out.start[k] = out.x[k];
  FitStorage s = work.storage(n, vol, ene, out.x, out.y, &out.info, &out.nfev);
  form.fit(s);
}
