// A fit's printed numbers: the report's lines rendered into memory only as
// far as the summary reads them (the estimate, the data table, the fitted
// block; the curve of 401 rows follows from those and is not needed), then
// read back and made into the summary's row; and the result of a results
// file's text, read back either way.
#include "fitting/printed.h"

#include <cmath>
#include <memory>

#include "eos/fp_environment.h"
#include "results/report.h"
#include "results/results_file.h"
#include "results/results_text.h"
#include "fitting/summary_row.h"

namespace {

constexpr double NOT_KNOWN = NAN;

}  // namespace

void result_of_results_text(const ResultsText& text, bool atomic, bool keep_points, CurveResult* out) {
  out->status = CurveResult::fitted;
  out->error.clear();
  const FitRecord& record = text.record;
  out->form = record.form;
  out->n = record.n;
  out->options.atomic = atomic;
  out->options.printed = true;
  // The row of the file's record, as the summary makes it, and the
  // analysis behind it.
  SummaryRow row;
  FitAnalysis analysis;
  summarise_record(record, atomic, &row, &analysis);
  keep_form_covariance(analysis, out);
  if (keep_points) out->points = points_copy(record.n, record.vol, record.residual);
  else out->points.reset();
  static_assert(static_cast<int>(Q_COUNT) == static_cast<int>(Q_COUNT), "a result has the row's numbers");
  for (int k = 0; k < Q_COUNT; ++k) out->q[k] = row.q[k].known ? row.q[k].value : NOT_KNOWN;
  // The summary gives no covariance.
  for (auto& line : out->cov)
    for (double& c : line) c = NOT_KNOWN;
  out->flags = row.flags;
  out->info = row.info;
  out->nfev = 0;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out->x[k] = record.x[k];
  out->extra = record.form->extra_name ? record.extra : NOT_KNOWN;
}

bool printed_result(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                    bool atomic, bool keep_points, CurveResult* out, std::string* why) {
  ResultsBuffer lines;
  {
    FitEnvironment environment;
    (void)report_outcome_table(lines, form, n, vol, ene, outcome);
  }
  SummaryEnvironment environment;
  ResultsText text;
  if (!read_results_head(lines.text, lines.size, &text, why)) return false;
  result_of_results_text(text, atomic, keep_points, out);
  return true;
}
