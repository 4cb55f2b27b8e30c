// One curve fitted in memory: the numbers a data file of the same points
// gets from its fit and its results file, for every form, plain, polished
// and held; an analysis made later the same to the bit as one made with
// the fit; the stand-ins' fit at the optimum; and the points refused
// before any fit, in the program's words.
#include "fitting/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bits.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "eos/held_parameters.h"
#include "fitting/file_fit.h"
#include "fitting/summary_row.h"
#include "results/report.h"
#include "results/results_text.h"
#include "scratch_dir.h"

namespace {

// Seven points of a curve near its minimum (A^3, eV), as the data file's
// lines give them and as doubles.
const char* const VOLUME_TEXT[] = {"14.0", "15.0", "16.0", "17.0", "18.0", "19.0", "20.0"};
const char* const ENERGY_TEXT[] = {"-3.9800", "-4.0350", "-4.0600", "-4.0620", "-4.0450", "-4.0130", "-3.9700"};
const std::vector<double> VOLUMES = {14.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0};
const std::vector<double> ENERGIES = {-3.98, -4.035, -4.06, -4.062, -4.045, -4.013, -3.97};

std::string data_text() {
  std::string text = "# volume energy\n";
  for (size_t i = 0; i < VOLUMES.size(); ++i) text += " " + std::string(VOLUME_TEXT[i]) + " " + ENERGY_TEXT[i] + "\n";
  return text;
}

// How a case is fitted: plain, polished, or with BP held.
enum class Mode { plain, refine, held };
const Mode MODES[] = {Mode::plain, Mode::refine, Mode::held};

CurveOptions options_of(Mode mode, bool printed) {
  CurveOptions o;
  o.printed = printed;
  o.refine = mode == Mode::refine;
  if (mode == Mode::held) {
    EXPECT_TRUE(read_fix_option("BP=4", &o.held));
  }
  return o;
}

FitOptions fit_options_of(const CurveOptions& o) {
  FitOptions f;
  f.refine = o.refine;
  f.held = o.held;
  return f;
}

CurveResult fitted(const EosForm& form, const CurveOptions& options) {
  auto work = std::make_unique<CurveWork>();
  CurveResult r;
  fit_curve(form, static_cast<int>(VOLUMES.size()), VOLUMES.data(), ENERGIES.data(), options, *work, &r);
  return r;
}

void expect_same_numbers(const CurveResult& a, const CurveResult& b, const std::string& what) {
  EXPECT_EQ(a.status, b.status) << what;
  for (int q = 0; q < Q_COUNT; ++q) EXPECT_TRUE(same_double(a.q[q], b.q[q])) << what << ": " << QUANTITY_KEYS[q];
  for (int i = 0; i < NPARAM; ++i)
    for (int j = 0; j < NPARAM; ++j) EXPECT_TRUE(same_double(a.cov[i][j], b.cov[i][j])) << what << ": cov " << i << j;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) EXPECT_TRUE(same_double(a.x[k], b.x[k])) << what << ": x " << k;
  EXPECT_TRUE(same_double(a.extra, b.extra)) << what;
  EXPECT_EQ(a.flags, b.flags) << what;
  EXPECT_EQ(a.info, b.info) << what;
}

std::string case_name(const EosForm& form, Mode mode) {
  return std::string(form.name) + (mode == Mode::plain ? "" : mode == Mode::refine ? " refined" : " held");
}

// The data file's fit of the same points, and the summary's row of the
// results file it writes: the curve's fit is the file's, its full-precision
// numbers those of the file's outcome, and its printed numbers the row's.
TEST(CurveFit, EveryFormFitsAsItsDataFileAndPrintsAsItsResultsFile) {
  ScratchDir dir;
  const std::string path = dir.write("curve.dat", data_text());
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    for (Mode mode : MODES) {
      const std::string what = case_name(form, mode);
      const CurveOptions full = options_of(mode, false), printed = options_of(mode, true);
      auto file = std::make_unique<DataFileFit>(fit_data_file(path.c_str(), form, fit_options_of(full)));
      ASSERT_TRUE(file->written()) << what << ": " << file->failure.kind << " " << file->failure.detail;

      auto work = std::make_unique<CurveWork>();
      CurveResult of_file;
      result_of_outcome(form, file->data.npts, file->data.vol, file->data.ene, file->outcome, full, *work, &of_file);
      expect_same_numbers(fitted(form, full), of_file, what);

      const std::string bytes = dir.read("curve.res");
      ResultsText text;
      std::string why;
      ASSERT_TRUE(read_results_head(bytes.data(), bytes.size(), &text, &why)) << what << ": " << why;
      SummaryRow row;
      {
        SummaryEnvironment environment;
        summarise_record(text.record, false, &row);
      }
      const CurveResult p = fitted(form, printed);
      for (int q = 0; q < Q_COUNT; ++q)
        EXPECT_TRUE(same_double(p.q[q], row.q[q].known ? row.q[q].value
                                                       : std::numeric_limits<double>::quiet_NaN()))
            << what << ": " << QUANTITY_KEYS[q];
      EXPECT_EQ(p.flags, row.flags) << what;
    }
  }
}

// fit_many's results make their analysis when first read: the same
// numbers as an analysis made with the fit, for every form.
TEST(CurveFit, ADeferredAnalysisIsTheFitsOwn) {
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    for (Mode mode : MODES) {
      CurveOptions now = options_of(mode, false), later = now;
      later.defer_analysis = true;
      CurveResult deferred = fitted(form, later);
      ASSERT_TRUE(deferred.deferred) << case_name(form, mode);
      complete_analysis(&deferred);
      EXPECT_FALSE(deferred.deferred);
      expect_same_numbers(deferred, fitted(form, now), case_name(form, mode));
    }
  }
}

// The stand-ins' fit: every form's polished fit, the parameters alone; and
// a curve through fewer distinct volumes than the form's parameters
// refused, the default form's too, which a plain fit of it lets stand.
TEST(CurveFit, TheOptimumIsThePolishedFitAndNeedsItsVolumes) {
  CurveOptions optimum;
  optimum.optimum = true;
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    const CurveResult best = fitted(form, optimum), refined = fitted(form, options_of(Mode::refine, false));
    ASSERT_EQ(best.status, CurveResult::fitted) << form.name << ": " << best.error;
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) EXPECT_TRUE(same_double(best.x[k], refined.x[k])) << form.name << k;
    for (int q = Q_E0_ERR; q < Q_COUNT; ++q) EXPECT_TRUE(std::isnan(best.q[q])) << form.name << QUANTITY_KEYS[q];
  }
  const std::vector<double> volumes = {14, 14, 16, 16, 18, 18}, energies = {-3.98, -3.99, -4.06, -4.05, -4.045, -4.04};
  for (bool best : {false, true}) {
    CurveOptions options;
    options.optimum = best;
    auto work = std::make_unique<CurveWork>();
    CurveResult r;
    fit_curve(default_form(), 6, volumes.data(), energies.data(), options, *work, &r);
    if (best) {
      EXPECT_EQ(r.status, CurveResult::refused);
      EXPECT_EQ(r.error, FIT_VOLUMES_FAILURE_TEXT[4]);
    } else {
      EXPECT_EQ(r.status, CurveResult::fitted) << r.error;
    }
  }
}

// Points that no fit is made of, and what is said of them.
TEST(CurveFit, PointsRefusedBeforeAnyFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> volumes, energies;
    const char* why;
  };
  const Case cases[] = {
      {{14, 15, 16, 17}, {-3.98, -4.035, -4.06, -4.062}, "Number of data points = 4"},
      {{14, 15, 16, 17, 18}, {-3.98, -4.035, nan, -4.062, -4.045}, "energy 3 is not a finite number (nan)"},
      {{14, 15, 16, 17, inf}, {-3.98, -4.035, -4.06, -4.062, -4.045}, "volume 5 is not a finite number (inf)"},
      {{14, -15, 16, 17, 18}, {-3.98, -4.035, -4.06, -4.062, -4.045}, "volume 2 is not positive (-15)"},
      {{14, 15, 16, -0.0, 18}, {-3.98, -4.035, -4.06, -4.062, -4.045}, "volume 4 is not positive (-0)"},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.volumes.size());
    auto work = std::make_unique<CurveWork>();
    CurveResult r;
    fit_curve(default_form(), n, c.volumes.data(), c.energies.data(), CurveOptions(), *work, &r);
    EXPECT_EQ(r.status, CurveResult::refused) << c.why;
    EXPECT_EQ(r.error.rfind(c.why, 0), 0u) << r.error;
    EXPECT_EQ(points_refusal(n, c.volumes.data(), c.energies.data()), r.error);
    for (int q = 0; q < Q_COUNT; ++q) EXPECT_TRUE(std::isnan(r.q[q])) << c.why;
  }
}

}  // namespace
