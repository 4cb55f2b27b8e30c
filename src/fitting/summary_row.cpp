// The row of one fit: the fitted parameters as its record holds them, their
// standard errors, the rms of the residuals, and the flags that say when a
// fit should not be trusted.
#include "fitting/summary_row.h"

#include <cmath>
#include <limits>

#include "eos/pv_analysis.h"
#include "eos/pv_forms.h"
#include "results/pv_results_text.h"
#include "units.h"

void summarise_record(const FitRecord& record, bool atomic, SummaryRow* row, FitAnalysis* analysis) {
  FitAnalysis own;
  FitAnalysis& a = analysis ? *analysis : own;
  analyse_fit(record, &a);
  row->n = record.n;
  row->info = record.info;
  row->eos = record.form->name;
  const double energy = atomic ? 1.0 : RY_IN_EV;
  const double volume = atomic ? 1.0 : BOHR3_IN_ANGS3;
  // Each quantity and its factor from the record's units.
  struct Source {
    Quantity q;
    RowValue v;
    double factor;
  };
  const Source sources[Q_COUNT] = {
      {Q_E0, {record.x[0], !record.x_overflow[0]}, energy},
      {Q_V0, {record.x[1], !record.x_overflow[1]}, volume},
      {Q_B0, {record.x[2], !record.x_overflow[2]}, RY_BOHR3_TO_CODATA_GPA},
      {Q_BP, {record.x[3], !record.x_overflow[3]}, 1.0},
      {Q_E0_ERR, {a.err[0], a.errors_known}, energy},
      {Q_V0_ERR, {a.err[1], a.errors_known}, volume},
      {Q_B0_ERR, {a.err[2], a.errors_known}, RY_BOHR3_TO_CODATA_GPA},
      {Q_BP_ERR, {a.err[3], a.errors_known}, 1.0},
      {Q_RMS, {a.rms, a.rms_known}, energy},
  };
  row->flags = a.flags;
  for (const Source& s : sources) {
    row->q[s.q].known = s.v.known;
    row->q[s.q].value = s.v.known ? s.v.value * s.factor : std::numeric_limits<double>::quiet_NaN();
    // A value beyond the doubles in the user's units.
    if (s.v.known && !std::isfinite(row->q[s.q].value)) row->flags |= 1u << FLAG_NONFINITE;
  }
  if (record.form->extra_name) {
    row->extra_name = record.form->extra_name;
    row->extra = {record.extra, !record.x_overflow[4]};
  }
}

void summarise_pv(const PvRecord& r, bool atomic, SummaryRow* row) {
  const PvOutcome& fit = r.fit;
  FitAnalysis a;
  analyse_pv_fit(r, &a);
  *row = SummaryRow();
  row->eos = r.form->summary_eos;
  row->n = r.n;
  row->info = fit.info;
  row->flags = a.flags;
  const double volume = atomic ? 1.0 / BOHR3_IN_ANGS3 : 1.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  row->q[Q_E0] = row->q[Q_E0_ERR] = row->q[Q_RMS] = {nan, false};
  row->q[Q_V0] = {fit.q[PV_V0] * volume, true};
  row->q[Q_B0] = {fit.q[PV_B0], true};
  row->q[Q_BP] = {fit.q[PV_BP], true};
  row->q[Q_V0_ERR] = {a.err[1] * volume, true};
  row->q[Q_B0_ERR] = {a.err[2], true};
  row->q[Q_BP_ERR] = {a.err[3], true};
  row->chi2_w = {fit.chi2, true};
  if (r.form->nparams > PV_B2) {
    row->extra_name = pv_parameter_name(PV_B2);
    row->extra = {fit.q[PV_B2], true};
  }
}
