// The record of a fit from its outcome: the fit's own doubles.
#include "eos/fit_record.h"

#include "eos/fit_form.h"
#include "units.h"

void record_of_outcome(const EosForm& form, int n, const double* vol, const FormOutcome& outcome,
                       FitRecord* record) {
  record_of_outcome(form, n, vol, outcome.y, outcome, record);
}

void record_of_outcome(const EosForm& form, int n, const double* vol, const double* res, const FormOutcome& outcome,
                       FitRecord* record) {
  FitRecord& r = *record;
  r.form = &form;
  r.precision = RecordPrecision::full;
  r.n = n;
  r.vol = vol;
  r.residual = res;
  record_parameters(form, outcome, r.x);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) r.start[k] = outcome.start[k];
  // As the results file's writer multiplies them.
  r.b0_gpa = ry_bohr3_to_results_gpa(r.x[2]);
  r.start_b0_gpa = ry_bohr3_to_results_gpa(r.start[2]);
  r.extra = form.extra_name ? form.extra_value(r.x) : 0.0;
  r.info = outcome.info;
  r.nfev = outcome.nfev;
  r.start_kind = outcome.start_kind;
  r.shifted = outcome.shifted;
  r.refined = outcome.refined;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) r.held[k] = outcome.held[k];
  for (bool& o : r.x_overflow) o = false;
  for (bool& o : r.start_overflow) o = false;
  r.vol_overflow = r.residual_overflow = r.table_overflow = false;
}

void record_parameters(const EosForm& form, const FormOutcome& outcome, double x[MAX_FORM_PARAMS]) {
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) x[k] = k < form.nparams ? outcome.x[k] : 0.0;
}
