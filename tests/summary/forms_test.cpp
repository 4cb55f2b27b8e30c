// The summary of every form's results file: the form read from its title,
// the numbers as printed, no flag on a sound fit, and standard errors that
// agree with the fit's own sensitivity to its data. For a least-squares
// fit the covariance of the parameters is s^2 sum_i (d theta/d E_i)^2 to
// first order; the derivatives are taken here by refitting with one energy
// moved at a time, which trusts neither the Jacobian nor the QR of the
// summary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../eos/real_curves.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "results/report.h"
#include "results/results_file.h"
#include "results/results_text.h"
#include "fitting/summary_row.h"

namespace {

struct Fitted {
  FormOutcome out;
  ResultsText text;
  SummaryRow row;
};

// A curve fitted by the form, rendered as the program writes it and
// summarised in atomic units.
void fit_and_summarise(const EosForm& form, const double* vol, const double* ene, Fitted* f) {
  FormWork work;
  fit_form(form, REAL_POINTS, vol, ene, f->out, work);
  static ResultsBuffer buffer;
  buffer.size = 0;
  ASSERT_EQ(report_outcome(buffer, form, REAL_POINTS, vol, ene, f->out), 0);
  std::string why;
  ASSERT_TRUE(read_results_text(buffer.text, buffer.size, &f->text, &why)) << why;
  summarise_record(f->text.record, true, &f->row);
}

// The form's four numbers fitted to ene with point i moved by d.
void numbers_with(const EosForm& form, const double* vol, const double* ene, int i, double d, double x[4]) {
  double moved[REAL_POINTS];
  for (int k = 0; k < REAL_POINTS; ++k) moved[k] = ene[k];
  moved[i] += d;
  FormOutcome out;
  FormWork work;
  fit_form(form, REAL_POINTS, vol, moved, out, work);
  for (int k = 0; k < 4; ++k) x[k] = out.x[k];
}

TEST(SummaryForms, EveryFormsResultsFile) {
  for (int fi = 0; fi < EOS_FORM_COUNT; ++fi) {
    const EosForm& form = EOS_FORMS[fi];
    for (const RealCurve& c : {REAL_CURVES[0], REAL_CURVES[3]}) {
      SCOPED_TRACE(std::string(form.name) + ", E0 " + std::to_string(c.e0_ev) + " eV");
      double vol[REAL_POINTS], ene[REAL_POINTS];
      real_curve(c, 2, vol, ene);
      Fitted f;
      fit_and_summarise(form, vol, ene, &f);
      ASSERT_EQ(f.text.record.form, &form);
      EXPECT_STREQ(f.row.eos, form.name);
      EXPECT_EQ(f.row.flags, 0u) << "flags " << f.row.flags;
      EXPECT_NEAR(f.row.q[Q_V0].value, f.out.x[1], 5e-7);
      EXPECT_NEAR(f.row.q[Q_B0].value, f.out.x[2] * RY_BOHR3_TO_CODATA_GPA, 5e-7);
      EXPECT_NEAR(f.row.q[Q_BP].value, f.out.x[3], 5e-7);
      if (form.extra_name) {
        EXPECT_NEAR(f.text.record.extra, form.extra_value(f.out.x), 5e-7);
      }

      // s^2 from the residuals as printed, as the summary takes it.
      double ss = 0.0;
      for (int i = 0; i < REAL_POINTS; ++i) ss += f.text.points.residual[i] * f.text.points.residual[i];
      const double s2 = ss / (REAL_POINTS - form.nparams);
      double var[4] = {};
      const double d = 1e-7;  // Ry, a tenth of the noise
      for (int i = 0; i < REAL_POINTS; ++i) {
        double up[4], down[4];
        numbers_with(form, vol, ene, i, d, up);
        numbers_with(form, vol, ene, i, -d, down);
        for (int k = 0; k < 4; ++k) var[k] += std::pow((up[k] - down[k]) / (2 * d), 2);
      }
      const Quantity errs[4] = {Q_E0_ERR, Q_V0_ERR, Q_B0_ERR, Q_BP_ERR};
      const double to_row[4] = {1.0, 1.0, RY_BOHR3_TO_CODATA_GPA, 1.0};
      for (int k = 0; k < 4; ++k) {
        const double want = std::sqrt(s2 * var[k]) * to_row[k];
        EXPECT_NEAR(f.row.q[errs[k]].value, want, 1e-3 * want) << "standard error of parameter " << k + 1;
      }
    }
  }
}

// A form's own line must be where the form says: a Vinet file with an
// extra line, or a fourth-order file without its B'' line, is no results
// file, and neither is a file whose titles name two forms.
TEST(SummaryForms, TitlesAndOwnLinesMustAgree) {
  double vol[REAL_POINTS], ene[REAL_POINTS];
  real_curve(REAL_CURVES[1], 0, vol, ene);
  auto render = [&](const char* name) {
    const EosForm& form = *find_form(name);
    FormOutcome out;
    FormWork work;
    fit_form(form, REAL_POINTS, vol, ene, out, work);
    static ResultsBuffer buffer;
    buffer.size = 0;
    EXPECT_EQ(report_outcome(buffer, form, REAL_POINTS, vol, ene, out), 0);
    return std::string(buffer.text, buffer.size);
  };
  auto refusal = [](const std::string& text) {
    static ResultsText r;
    std::string why;
    return read_results_text(text.data(), text.size(), &r, &why) ? std::string("read") : why;
  };
  const std::string bm4 = render("birch-murnaghan-4"), vinet = render("vinet"), bm3 = render("birch-murnaghan");
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    return at == std::string::npos ? std::string("(missing ") + from + ")" : s.replace(at, from.size(), to);
  };
  const size_t extra = bm4.find("#  B'' (1/GPa)");
  ASSERT_NE(extra, std::string::npos);
  const std::string extra_line = bm4.substr(extra, bm4.find('\n', extra) - extra + 1);
  const struct {
    const char* what;
    std::string text;
    std::string why;
  } cases[] = {
      {"fourth order without B''", replaced(bm4, extra_line, ""), "line 23 is not the line of the 4th order Birch-Murnaghan form's own parameter (its label and a number field of 12 characters or more)"},
      {"Vinet with a B'' line", replaced(vinet, "#\n#  Total", extra_line + "#\n#  Total"), "line 23 is not the \"#\" after the fitted parameters"},
      {"Vinet's start on a Birch-Murnaghan fit", replaced(bm3, "Rough estimate !!! from the 2d order polynomial fit", "Starting point !!! from the Birch-Murnaghan fit"), "line 2 is not the title of the Birch-Murnaghan form's starting point"},
      {"the curve of another form", replaced(bm3, "fitted to Birch-Murnaghan EOS", "fitted to Vinet EOS"), "line 24 is not the title of the curve"},
      {"a form the program does not have", replaced(bm3, "Fit to Birch-Murnaghan equation", "Fit to Birch equation"), "line 8 is not the line of the fit's info code"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.why) << c.what;
  EXPECT_EQ(refusal(bm4), "read");
  EXPECT_EQ(refusal(vinet), "read");
}

}  // namespace
