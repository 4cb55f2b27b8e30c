// The P(V) results file, block by block.
#include "results/pv_report.h"

#include <cmath>
#include <cstdio>

#include "eos/forms.h"
#include "eos/pv_analysis.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "json_text.h"
#include "pv_data.h"
#include "results/form_texts.h"
#include "results/lines.h"
#include "results/pv_results_format.h"

namespace {

// A value after its label: its shortest round trip, or the words of a
// value that is not finite, as the tables write them.
Line& value(Line& line, double x) {
  if (!std::isfinite(x)) return line.text(std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity"));
  char buf[32];
  shortest_number(x, buf);
  return line.text(buf);
}

Line& field(Line& line, double x, FieldShape shape = PV_TABLE_FIELD) { return line.fixed(x, shape.width, shape.decimals); }

// A sigma of the data, or PV_ABSENT when they have none.
Line& sigma(Line& line, bool given, double x) {
  if (given) return field(line, x);
  for (int k = 0; k < PV_TABLE_FIELD.width - static_cast<int>(sizeof PV_ABSENT - 1); ++k) line.text(" ");
  return line.text(PV_ABSENT);
}

void head(Lines& lines, const PvForm& form, const PvDataSet& data, const PvOutcome& fit) {
  lines.put(PV_TITLE_LINE);
  const char* title = form_texts(eos_form_of(form)).title;
  lines.put(Line().text(PV_FORM_BEFORE).text(title).text(PV_FORM_AFTER).integer(fit.info, PV_INFO_WIDTH));
  lines.put(Line()
                .text(PV_WEIGHTS_TEXT[data.sigma_v_only ? 3 : data.columns - 2])
                .text(PV_FITS_TEXT)
                .integer(fit.iterations, PV_FITS_WIDTH)
                .text(fit.converged ? PV_CONVERGED : PV_NOT_CONVERGED));
  lines.put(RESULTS_HASH_LINE);
}

void parameters(Lines& lines, const PvForm& form, const PvDataSet& data, const PvOutcome& fit) {
  lines.put(PV_START_TITLE);
  for (int k = 0; k < form.nparams; ++k) {
    Line line;
    lines.put(value(line.text(PV_PARAMETER_LABELS[k]).text(" "), fit.start[k]));
  }
  lines.put(RESULTS_HASH_LINE);
  lines.put(fit.absolute ? PV_FIT_TITLE_ABSOLUTE : PV_FIT_TITLE);
  for (int k = 0; k < form.nparams; ++k) {
    Line line;
    value(line.text(PV_PARAMETER_LABELS[k]).text(" "), fit.q[k]);
    if (fit.fixed[k]) line.text(PV_FIXED_TEXT);
    else value(line.text(PV_ERROR_TEXT), fit.err[k]);
    lines.put(line);
  }
  Line chi2, reduced, max_dp;
  lines.put(value(chi2.text(PV_CHI2_LABEL).text(" "), fit.chi2));
  lines.put(value(reduced.text(PV_REDUCED_CHI2_LABEL).text(" "), fit.chi2 / (data.npts - fit.free)));
  lines.put(value(max_dp.text(PV_MAX_DP_LABEL).text(" "), fit.max_dp));
  lines.put(RESULTS_HASH_LINE);
}

void tables(Lines& lines, const PvDataSet& data, const PvOutcome& fit) {
  lines.put(PV_DATA_HEADER);
  for (int i = 0; i < data.npts; ++i) {
    Line row;
    field(row, data.vol[i]);
    field(row, data.p[i]);
    sigma(row, data.columns >= 3 && !data.sigma_v_only, data.sigma_p[i]);
    sigma(row, data.columns == 4, data.sigma_v[i]);
    lines.put(field(row, fit.dp[i]));
  }
  lines.put(RESULTS_HASH_LINE);
  lines.put(PV_STRAIN_TITLE);
  lines.put(PV_STRAIN_HEADER);
  for (int i = 0; i < data.npts; ++i) {
    const StrainPoint s =
        normalized_pressure(data.vol[i], data.p[i], data.sigma_p[i], data.sigma_v[i], fit.q[PV_V0], fit.err[PV_V0]);
    Line row;
    field(row, s.f, PV_STRAIN_FIELD);
    field(row, s.F);
    lines.put(field(row, s.sigma_F));
  }
}

void strain_line_lines(Lines& lines, const PvDataSet& data, const PvOutcome& fit) {
  const StrainLine l = strain_line(data, fit.q[PV_V0], fit.absolute);
  lines.put(RESULTS_HASH_LINE);
  lines.put(PV_LINE_TITLE[data.columns == 2 ? 0 : 1]);
  char points[16];
  std::snprintf(points, sizeof points, "%d", l.points);
  lines.put(Line().text(PV_LINE_POINTS_LABEL).text(" ").text(points));
  const double values[2][2] = {{l.intercept, l.intercept_err}, {l.slope, l.slope_err}};
  for (int k = 0; k < 2; ++k) {
    Line line;
    lines.put(value(value(line.text(PV_LINE_LABELS[k]).text(" "), values[k][0]).text(PV_ERROR_TEXT), values[k][1]));
  }
}

}  // namespace

int report_pv(LineOutput& out, const PvForm& form, const PvDataSet& data, const PvOutcome& fit) {
  Lines lines(out);
  head(lines, form, data, fit);
  parameters(lines, form, data, fit);
  tables(lines, data, fit);
  strain_line_lines(lines, data, fit);
  return lines.result();
}
