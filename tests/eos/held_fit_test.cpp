// Energy-volume fits with BP held: against a Gauss-Newton fit by another
// route (the normal equations, with a Jacobian by central differences of
// the textbook energies, on the free parameters alone) on curves as codes
// give them; the second order Birch-Murnaghan recovered from its own
// curve; nothing held is the form's least-squares optimum; the analysis of
// a held fit's record judges its free parameters alone.
#include "eos/held_fit.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <memory>
#include <vector>

#include "eos/fit_analysis.h"
#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/forms.h"
#include "eos/std_errors.h"
#include "real_curves.h"
#include "textbook_forms.h"

namespace {

struct Reference {
  std::vector<double> x, err;
};

// Gauss-Newton on the free parameters, with the held ones at x's values.
Reference independent_fit(const char* form, const double* vol, const double* ene, int n, std::vector<double> x,
                          const std::vector<bool>& held) {
  std::vector<int> free;
  for (int k = 0; k < static_cast<int>(x.size()); ++k)
    if (!held[k]) free.push_back(k);
  const int p = static_cast<int>(free.size());
  auto energy = [&](const std::vector<double>& at, double V) {
    std::vector<Real> q(at.begin(), at.end());
    return static_cast<double>(textbook_energy(form, q.data(), Real(V)));
  };
  Eigen::MatrixXd J(n, p);
  Eigen::VectorXd r(n);
  auto linearise = [&] {
    for (int i = 0; i < n; ++i) {
      r(i) = energy(x, vol[i]) - ene[i];
      for (int c = 0; c < p; ++c) {
        std::vector<double> up = x, down = x;
        const double h = 1e-5 * (std::fabs(x[free[c]]) > 0 ? std::fabs(x[free[c]]) : 1.0);
        up[free[c]] += h;
        down[free[c]] -= h;
        J(i, c) = (energy(up, vol[i]) - energy(down, vol[i])) / (2 * h);
      }
    }
  };
  for (int step = 0; step < 100; ++step) {
    linearise();
    Eigen::VectorXd dq = (J.transpose() * J).ldlt().solve(-(J.transpose() * r));
    for (int c = 0; c < p; ++c) x[free[c]] += dq(c);
    if (std::fabs(dq(p - 1)) < 1e-15 * std::fabs(x[free[p - 1]]) && step > 3) break;
  }
  linearise();
  Eigen::MatrixXd C = (J.transpose() * J).inverse() * (r.squaredNorm() / (n - p));
  Reference out{x, std::vector<double>(x.size(), 0.0)};
  for (int c = 0; c < p; ++c) out.err[free[c]] = std::sqrt(C(c, c));
  return out;
}

TEST(HeldFit, BpHeldAgreesWithAFitByAnotherRoute) {
  for (const char* name : {"birch-murnaghan", "vinet", "murnaghan", "poirier-tarantola"}) {
    const EosForm& form = *find_form(name);
    for (const RealCurve& c : REAL_CURVES) {
      SCOPED_TRACE(std::string(name) + " E0 " + std::to_string(c.e0_ev));
      double vol[REAL_POINTS], ene[REAL_POINTS];
      real_curve(c, 3, vol, ene);
      FitOptions held;
      held.held.held[PV_BP] = true;
      held.held.value[PV_BP] = 4.0;
      auto out = std::make_unique<FormOutcome>();
      auto work = std::make_unique<FormWork>();
      fit_form(form, REAL_POINTS, vol, ene, *out, *work, held);
      ASSERT_EQ(out->failure, nullptr);
      EXPECT_EQ(out->x[3], 4.0);
      EXPECT_GE(out->info, 1);
      EXPECT_LE(out->info, 4);
      double err[MAX_FORM_PARAMS], cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS];
      ASSERT_TRUE(held_standard_errors(form, REAL_POINTS, vol, out->y, out->x, out->held, err, cov));
      const Reference ref = independent_fit(name, vol, ene, REAL_POINTS, {out->start[0], out->start[1], out->start[2], 4.0},
                                            {false, false, false, true});
      for (int k = 0; k < 3; ++k) {
        // Both at the least-squares minimum, as far as the arithmetic of
        // energies of up to 3e6 eV tells it: a thousandth of an error apart.
        EXPECT_NEAR(out->x[k], ref.x[k], 1e-3 * ref.err[k]) << k;
        EXPECT_NEAR(err[k], ref.err[k], 1e-3 * ref.err[k]) << k;
      }
      EXPECT_EQ(err[3], 0.0);
      EXPECT_EQ(cov[3][3], 0.0);
      EXPECT_EQ(cov[1][3], 0.0);
    }
  }
}

TEST(HeldFit, TheSecondOrderBirchMurnaghanIsRecoveredFromItsCurve) {
  const EosForm& form = *find_form("birch-murnaghan");
  const double x[MAX_FORM_PARAMS] = {-5.0, 110.0, 0.008, 4.0, 0.0};
  double vol[9], ene[9];
  for (int i = 0; i < 9; ++i) {
    double P;
    vol[i] = x[1] * (0.9 + 0.025 * i);
    form.energy(x, vol[i], &ene[i], &P);
  }
  FitOptions held;
  held.held.held[PV_BP] = true;
  held.held.value[PV_BP] = 4.0;
  auto out = std::make_unique<FormOutcome>();
  auto work = std::make_unique<FormWork>();
  fit_form(form, 9, vol, ene, *out, *work, held);
  ASSERT_EQ(out->failure, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(out->x[k], x[k], 1e-10 * std::fabs(x[k])) << k;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out->y[i], 0.0, 1e-12);
}

TEST(HeldFit, NothingHeldIsTheFormsOptimum) {
  const EosForm& form = *find_form("vinet");
  double vol[REAL_POINTS], ene[REAL_POINTS];
  real_curve(REAL_CURVES[1], 5, vol, ene);
  auto free_fit = std::make_unique<FormOutcome>();
  auto out = std::make_unique<FormOutcome>();
  auto work = std::make_unique<FormWork>();
  fit_form(form, REAL_POINTS, vol, ene, *free_fit, *work);
  // The form's own fit, then the solve with every parameter free.
  *out = *free_fit;
  hold_parameters(form, REAL_POINTS, vol, ene, HeldParameters(), false, *out, *work);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(out->x[k], free_fit->x[k], 1e-9 * std::fabs(free_fit->x[k])) << k;
  double err[MAX_FORM_PARAMS], cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS], err4[4], rms;
  const bool none[MAX_FORM_PARAMS] = {};
  ASSERT_TRUE(held_standard_errors(form, REAL_POINTS, vol, out->y, out->x, none, err, cov));
  standard_errors(form, REAL_POINTS, vol, out->y, out->x, err4, &rms);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(err[k], err4[k], 1e-9 * err4[k]) << k;
}

// A held fit's record says which were held, and the analysis judges the
// free parameters: their errors are held_standard_errors', a held one's 0,
// and the fit is at its (the free parameters') minimum. The same record
// without that fact is judged over every parameter, and a Gauss-Newton
// step in BP would still remove much of its residuals.
TEST(HeldFit, TheAnalysisOfAHeldFitsRecordJudgesItsFreeParameters) {
  const struct {
    const char* form;
    int entry;
    double value;
  } cases[] = {{"birch-murnaghan", 3, 4.0}, {"murnaghan", 3, 5.5}, {"vinet", 3, 6.0}, {"birch-murnaghan-4", 4, 0.0}};
  auto out = std::make_unique<FormOutcome>();
  auto work = std::make_unique<FormWork>();
  auto record = std::make_unique<FitRecord>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const EosForm& form = *find_form(c.form);
    double vol[REAL_POINTS], ene[REAL_POINTS];
    real_curve(REAL_CURVES[2], 3, vol, ene);
    FitOptions options;
    // x(k) is the held parameter k - 1, E0 before the names.
    options.held.held[c.entry - 1] = true;
    options.held.value[c.entry - 1] = c.value;
    fit_form(form, REAL_POINTS, vol, ene, *out, *work, options);
    ASSERT_EQ(out->failure, nullptr);
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) EXPECT_EQ(out->held[k], k == c.entry) << k;
    EXPECT_EQ(out->x[c.entry], c.value);
    record_of_outcome(form, REAL_POINTS, vol, *out, record.get());
    FitAnalysis a;
    analyse_fit(*record, &a);
    double err[MAX_FORM_PARAMS], cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS];
    ASSERT_TRUE(held_standard_errors(form, REAL_POINTS, vol, out->y, out->x, out->held, err, cov));
    for (int k = 0; k < NPARAM; ++k) {
      EXPECT_EQ(a.err[k], err[k]) << k;
      for (int j = 0; j < NPARAM; ++j) EXPECT_EQ(a.cov[k][j], cov[k][j]) << k << j;
    }
    if (c.entry < NPARAM) {
      EXPECT_EQ(a.err[c.entry], 0.0);
    }
    EXPECT_EQ(a.flags & (1u << FLAG_NOT_AT_MINIMUM), 0u);
    for (bool& h : record->held) h = false;
    analyse_fit(*record, &a);
    EXPECT_NE(a.flags & (1u << FLAG_NOT_AT_MINIMUM), 0u);
    // Nothing held again: the form's own fit, held cleared.
    fit_form(form, REAL_POINTS, vol, ene, *out, *work);
    for (bool h : out->held) EXPECT_FALSE(h);
  }
}

}  // namespace
