// The results file, block by block. Every line is assembled in a small
// buffer from its literals and number fields and handed over as soon as it
// is complete, so the lines of the rough estimate are in the file while the
// fit runs.
#include "results/report.h"

#include <cstring>

#include "eos/fit_form.h"
#include "eos/forms.h"
#include "results/form_texts.h"
#include "results/fields.h"
#include "results/lines.h"
#include "results/results_format.h"
#include "units.h"

namespace {

// The table rows' fields (the parameter blocks' are parameter_field's).
constexpr int ROW_W = TABLE_FIELD.width, ROW_D = TABLE_FIELD.decimals;

// B0's line shows it in GPa: one multiplication on the X of the block.
void write_parameter_lines(Lines& lines, const double x[4]) {
  lines.put("");
  for (const ParameterLine& p : PARAMETER_LINES) {
    const double shown = p.entry == 2 ? ry_bohr3_to_results_gpa(x[2]) : x[p.entry];
    lines.put(Line().text(p.label).parameter(shown));
  }
}

// The title lines hold the form's name in a fixed frame.
Line framed(const char* before, const char* name, const char* after) {
  return Line().text(before).text(name).text(after);
}

}  // namespace

int parameter_block(LineOutput& out, const double x[4]) {
  Lines lines(out);
  write_parameter_lines(lines, x);
  return lines.result();
}

int report_estimate(LineOutput& out, const char* title, const double* x) {
  Lines lines(out);
  lines.put(RESULTS_HASH_LINE);
  lines.put(title);
  write_parameter_lines(lines, x);
  return lines.result();
}

int report_fit(LineOutput& out, const EosForm& form, int info, int n, const double* vol, const double* ene,
               const double* y, const double* x) {
  int err = report_fit_table(out, form, info, n, vol, ene, y, x);
  return err != 0 ? err : report_curve(out, form, n, vol, x);
}

int report_fit_table(LineOutput& out, const EosForm& form, int info, int n, const double* vol, const double* ene,
                     const double* y, const double* x) {
  Lines lines(out);
  lines.put(framed(INFO_BEFORE, form_texts(form).title, INFO_AFTER).integer(info, INFO_WIDTH));
  lines.put(RESULTS_HASH_LINE);
  lines.put(DATA_HEADER);
  for (int i = 0; i < n && lines.ok(); ++i) {
    lines.put(Line().fixed(vol[i], ROW_W, ROW_D).fixed(ene[i], ROW_W, ROW_D).fixed(y[i], ROW_W, ROW_D));
  }

  write_parameter_lines(lines, x);
  if (const char* label = form_texts(form).extra_label) lines.put(Line().text(label).parameter(form.extra_value(x)));
  return lines.result();
}

int report_curve(LineOutput& out, const EosForm& form, int n, const double* vol, const double* x) {
  Lines lines(out);
  lines.put(RESULTS_HASH_LINE);
  lines.put(framed(CURVE_BEFORE, form_texts(form).curve_title, CURVE_AFTER));
  lines.put(CURVE_HEADER);
  // Each volume is computed afresh from j rather than summed step by step,
  // so the grid carries no accumulated rounding: the first row is vol[0]
  // exactly.
  double dV = (vol[n - 1] - vol[0]) / 400.0;
  for (int j = 1; j <= CURVE_ROWS && lines.ok(); ++j) {
    double V = static_cast<double>(j - 1) * dV + vol[0];
    double E, P, H;
    form.curve(x, V, &E, &P, &H);
    lines.put(Line().fixed(V, ROW_W, ROW_D).fixed(E, ROW_W, ROW_D).fixed(P, ROW_W, ROW_D).fixed(H, ROW_W, ROW_D));
  }
  return lines.result();
}

int report_outcome_table(LineOutput& out, const EosForm& form, int n, const double* vol, const double* ene,
                         const FormOutcome& outcome) {
  bool held = false;
  for (bool h : outcome.held) held = held || h;
  char title[HELD_TITLE_MAX + 1];
  int err = report_estimate(
      out, held ? held_start_title(outcome.held, title) : start_title(form, outcome.start_kind, outcome.refined),
      outcome.start);
  if (err != 0) return err;
  return report_fit_table(out, form, outcome.info, n, vol, ene, outcome.y, outcome.x);
}

int report_outcome(LineOutput& out, const EosForm& form, int n, const double* vol, const double* ene,
                   const FormOutcome& outcome) {
  int err = report_outcome_table(out, form, n, vol, ene, outcome);
  return err != 0 ? err : report_curve(out, form, n, vol, outcome.x);
}
