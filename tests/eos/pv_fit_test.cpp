// The P(V) forms against the energy forms they stand for and against
// differences of themselves; the weighted fit against a fit by another
// route (Gauss-Newton on the normal equations, with a Jacobian by central
// differences of the textbook curves, and the effective variance iterated
// the same way) on noisy data with errors in both coordinates; parameters
// held fixed; the F-f form.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "eos/fit_analysis.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/pv_analysis.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "pv_sets.h"

namespace {

// The name must be one that find_form knows and that has a P(V) form, since both pointers are
// dereferenced; EXPECT_NE records a failure but does not stop the test.
const PvForm& pv(const char* name) {
  const PvForm* f = pv_form_of(*find_form(name));
  EXPECT_NE(f, nullptr) << name;
  return *f;
}

// Parameter sets of each kind of solid: soft, a metal, a hard oxide.
constexpr double SETS[][PV_PARAMS] = {
    {40.0, 160.0, 4.5, -0.03},
    {16.5, 440.0, 3.9, -0.009},
    {120.0, 25.0, 6.5, -0.4},
};

// The pressure passes through zero near u = 1, so the tolerance is a fraction of B0 and not of the
// pressure itself.
TEST(PvForms, PressureIsTheEnergyFormsPressure) {
  for (const PvForm& f : {pv("birch-murnaghan"), pv("birch-murnaghan-4"), pv("vinet"), pv("murnaghan"),
                          pv("poirier-tarantola")}) {
    const EosForm& e = eos_form_of(f);
    for (const auto& q : SETS)
      for (double u : {0.6, 0.8, 0.95, 0.999, 1.0, 1.001, 1.1}) {
        const double V = u * q[PV_V0];
        // The energy form takes E0 first, so the P(V) parameters move up by one place. E0 can be 0
        // because a constant shift of the energy leaves the pressure unchanged.
        const double x[MAX_FORM_PARAMS] = {0.0, q[PV_V0], q[PV_B0], q[PV_BP], q[PV_B2]};
        double E, P;
        e.energy(x, V, &E, &P);
        PvPoint pt;
        f.pressure(q, V, &pt);
        EXPECT_NEAR(pt.p, P, 1e-12 * q[PV_B0]) << f.name << " u=" << u;
      }
  }
}

// Both the slope dP/dV and the gradient in the parameters are held against central differences of
// the form's own pressure. A form that is wrong in value but consistent with its derivatives would
// pass here; the values are checked by other tests.
TEST(PvForms, DerivativesAreThoseOfThePressure) {
  for (int fi = 0; fi < PV_FORM_COUNT; ++fi) {
    const PvForm& f = PV_FORMS[fi];
    for (const auto& q0 : SETS)
      for (double u : {0.62, 0.8, 0.97, 1.04}) {
        const double V = u * q0[PV_V0];
        PvPoint pt;
        f.pressure(q0, V, &pt);
        auto p_at = [&](const double* q, double v) {
          PvPoint o;
          f.pressure(q, v, &o);
          return o.p;
        };
        // The step follows the size of V: at V = 32 it is 3.2e-5.
        const double hv = 1e-6 * V;
        const double dv = (p_at(q0, V + hv) - p_at(q0, V - hv)) / (2.0 * hv);
        EXPECT_NEAR(pt.dp_dv, dv, 1e-6 * std::fabs(dv) + 1e-9) << f.name;
        for (int k = 0; k < f.nparams; ++k) {
          double up[PV_PARAMS], down[PV_PARAMS];
          for (int j = 0; j < PV_PARAMS; ++j) up[j] = down[j] = q0[j];
          // The step is relative, so a parameter must not be zero or the difference below becomes
          // 0/0. The entries of SETS are all nonzero; B'' = -0.03 gives a step of 3e-8.
          const double h = 1e-6 * std::fabs(q0[k]);
          up[k] += h;
          down[k] -= h;
          // Dividing by the distance between the two stored values, not by 2h, takes out the
          // rounding made when h was added and subtracted.
          const double d = (p_at(up, V) - p_at(down, V)) / (up[k] - down[k]);
          EXPECT_NEAR(pt.grad[k], d, 1e-6 * std::fabs(d) + 1e-8) << f.name << " k=" << k << " u=" << u;
        }
      }
  }
}

// The weights as a diagonal matrix.
Eigen::MatrixXd w_diag(const std::vector<double>& w) {
  // Map only views the vector's storage, but the return type makes a dense n by n copy, so the
  // result does not depend on w afterwards.
  return Eigen::VectorXd::Map(w.data(), static_cast<Eigen::Index>(w.size())).asDiagonal();
}

// The fit by another route: Gauss-Newton steps on the normal equations
// (J^T W J) dq = -J^T W r with J by central differences of the textbook
// curve, the weights taken from the textbook slope, refitted until the
// parameters stop changing; C = s^2 (J^T W J)^-1 over the free ones.
struct Independent {
  std::vector<double> q, err;
  double chi2 = 0.0;
};
using Curve = std::function<double(double V, const std::vector<double>& q)>;
// q is the starting point and is taken by value. A fixed parameter keeps its starting value
// throughout, so the caller must pass the value at which it is to be held.
Independent independent_fit(const Curve& curve, const PvDataSet& d, std::vector<double> q,
                            const std::vector<bool>& fixed) {
  const int n = d.npts;
  // Column c of the Jacobian belongs to parameter freeq[c]. With only BP fixed, freeq is {0, 1}
  // and p is 2.
  std::vector<int> freeq;
  for (int k = 0; k < static_cast<int>(q.size()); ++k)
    if (!fixed[k]) freeq.push_back(k);
  const int p = static_cast<int>(freeq.size());
  auto slope = [&](double V, const std::vector<double>& at) {
    const double h = 1e-6 * V;
    return (curve(V + h, at) - curve(V - h, at)) / (2.0 * h);
  };
  std::vector<double> w(n, 1.0);
  Eigen::MatrixXd J(n, p);
  Eigen::VectorXd r(n);
  // Fills r and J together at the given parameters. The residual is curve minus data, which is why
  // the right-hand side of the normal equations carries a minus sign.
  auto linearise = [&](const std::vector<double>& at) {
    for (int i = 0; i < n; ++i) {
      r(i) = curve(d.vol[i], at) - d.p[i];
      for (int c = 0; c < p; ++c) {
        std::vector<double> up = at, down = at;
        const double h = 1e-6 * std::fabs(at[freeq[c]]);
        up[freeq[c]] += h;
        down[freeq[c]] -= h;
        J(i, c) = (curve(d.vol[i], up) - curve(d.vol[i], down)) / (2.0 * h);
      }
    }
  };
  // The weights stay frozen during the inner steps and are renewed from the new parameters in the
  // next pass. Without volume errors they do not depend on q, and a further pass only confirms the
  // result.
  for (int outer = 0; outer < 200; ++outer) {
    for (int i = 0; i < n; ++i) {
      const double sp = d.columns >= 3 ? d.sigma_p[i] : 1.0;
      // The slope turns a volume error into a pressure error. Near V0 = 74.7 with B0 = 160 it is
      // about -2.14, so sigmaV = 0.03 counts as 0.064 and the variance is 0.09 + 0.0041 = 0.0941.
      // The sign drops out in the square.
      const double sv = d.columns == 4 ? slope(d.vol[i], q) * d.sigma_v[i] : 0.0;
      w[i] = 1.0 / (sp * sp + sv * sv);
    }
    const std::vector<double> before = q;
    for (int step = 0; step < 50; ++step) {
      linearise(q);
      Eigen::MatrixXd A = J.transpose() * w_diag(w) * J;
      Eigen::VectorXd b = -(J.transpose() * w_diag(w) * r);
      Eigen::VectorXd dq = A.ldlt().solve(b);
      for (int c = 0; c < p; ++c) q[freeq[c]] += dq(c);
      if (dq.norm() < 1e-14 * (1.0 + std::fabs(q[0]))) break;
    }
    double most = 0.0;
    for (int k : freeq) most = std::fmax(most, std::fabs(q[k] - before[k]) / std::fabs(q[k]));
    if (most < 1e-13) break;
  }
  // J and r still belong to the parameters before the last step, so they are computed again before
  // chi2 and the covariance are taken from them.
  linearise(q);
  Independent out;
  out.q = q;
  for (int i = 0; i < n; ++i) out.chi2 += w[i] * r(i) * r(i);
  // The scale is chi2 per degree of freedom, so n must exceed p: 14 points leave 11 with three
  // free parameters and 12 with BP held.
  Eigen::MatrixXd C = (J.transpose() * w_diag(w) * J).inverse() * (out.chi2 / (n - p));
  out.err.assign(q.size(), 0.0);
  for (int c = 0; c < p; ++c) out.err[freeq[c]] = std::sqrt(C(c, c));
  return out;
}

const Curve BM3 = [](double V, const std::vector<double>& q) { return pv_sets::bm3_textbook(V, q[0], q[1], q[2]); };
const Curve VINET = [](double V, const std::vector<double>& q) { return pv_sets::vinet_textbook(V, q[0], q[1], q[2]); };

// The curve is held by pointer so that the test can tell by its address which textbook function
// must generate the data.
struct FitCase {
  const char* form;
  const Curve* curve;
  int columns;
  bool fix_bp;
};

TEST(PvFit, AgreesWithAFitByAnotherRoute) {
  // MgO-like: V0 74.7 A^3, B0 160 GPa, BP 4.2; sigmaP 0.3 GPa, sigmaV 0.03 A^3.
  const FitCase cases[] = {
      {"birch-murnaghan", &BM3, 4, false}, {"vinet", &VINET, 4, false}, {"birch-murnaghan", &BM3, 3, false},
      {"vinet", &VINET, 2, false},         {"birch-murnaghan", &BM3, 4, true},  {"vinet", &VINET, 4, true},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " columns " + std::to_string(c.columns) + (c.fix_bp ? " BP=4" : ""));
    const PvDataSet d = pv_sets::noisy_set(c.curve == &BM3 ? pv_sets::bm3_textbook : pv_sets::vinet_textbook, 14, 74.7,
                                           160.0, 4.2, 0.3, 0.03, c.columns, 0x5eed + c.columns);
    HeldParameters fixed;
    fixed.held[PV_BP] = c.fix_bp;
    fixed.value[PV_BP] = 4.0;
    PvOutcome out;
    fit_pv(pv(c.form), d, fixed, out, *std::make_unique<PvFitWork>());
    ASSERT_EQ(out.failure, nullptr);
    EXPECT_TRUE(out.converged);
    EXPECT_GE(out.info, 1);
    EXPECT_LE(out.info, 4);
    EXPECT_EQ(out.free, c.fix_bp ? 2 : 3);
    const Independent ref = independent_fit(*c.curve, d, {75.0, 150.0, 4.0}, {false, false, c.fix_bp});
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(out.q[k], ref.q[k], 1e-8 * std::fabs(ref.q[k])) << "parameter " << k;
      EXPECT_NEAR(out.err[k], ref.err[k], 1e-5 * ref.err[k] + 1e-300) << "error " << k;
    }
    EXPECT_NEAR(out.chi2, ref.chi2, 1e-8 * ref.chi2);
    if (c.fix_bp) {
      EXPECT_EQ(out.q[PV_BP], 4.0);
      EXPECT_EQ(out.err[PV_BP], 0.0);
    } else {
      // The truth within four standard errors.
      EXPECT_NEAR(out.q[PV_BP], 4.2, 4.0 * out.err[PV_BP]);
    }
    EXPECT_NEAR(out.q[PV_V0], 74.7, 4.0 * out.err[PV_V0]);
    EXPECT_NEAR(out.q[PV_B0], 160.0, 4.0 * out.err[PV_B0] + (c.fix_bp ? 5.0 : 0.0));
    double most = 0.0;
    for (int i = 0; i < d.npts; ++i) most = std::fmax(most, std::fabs(out.dp[i]));
    EXPECT_EQ(out.max_dp, most);
    if (c.columns == 4) EXPECT_GT(out.iterations, 1);
    else EXPECT_EQ(out.iterations, 1);
  }
}

TEST(PvFit, EveryFormFitsItsOwnCurveExactly) {
  for (int fi = 0; fi < PV_FORM_COUNT; ++fi) {
    const PvForm& f = PV_FORMS[fi];
    for (const auto& q : SETS) {
      PvDataSet d;
      d.npts = 9;
      d.columns = 2;
      for (int i = 0; i < d.npts; ++i) {
        d.vol[i] = q[PV_V0] * (1.02 - 0.03 * i);
        PvPoint pt;
        f.pressure(q, d.vol[i], &pt);
        d.p[i] = pt.p;
      }
      PvOutcome out;
      fit_pv(f, d, HeldParameters(), out, *std::make_unique<PvFitWork>());
      ASSERT_EQ(out.failure, nullptr) << f.name;
      for (int k = 0; k < f.nparams; ++k) EXPECT_NEAR(out.q[k], q[k], 1e-6 * std::fabs(q[k])) << f.name << " " << k;
      EXPECT_LT(out.max_dp, 1e-9 * q[PV_B0]) << f.name;
      PvRecord record;
      pv_record_of_fit(f, d, out, &record);
      FitAnalysis a;
      analyse_pv_fit(record, &a);
      EXPECT_EQ(a.flags & ~(1u << FLAG_BP_UNPHYSICAL), 0u) << f.name;
    }
  }
}

// The verdict, in its order: a fit that stands, spoilt one fact at a
// time, fails with that fact's message (and the first of two, for two).
TEST(PvFit, TheVerdictNamesTheFirstFactThatSpoilsAFit) {
  const PvForm& form = pv("birch-murnaghan");
  const PvDataSet d = pv_sets::noisy_set(pv_sets::bm3_textbook, 14, 74.7, 160.0, 4.2, 0.3, 0.03, 4, 0x5eed);
  PvOutcome good;
  fit_pv(form, d, HeldParameters(), good, *std::make_unique<PvFitWork>());
  ASSERT_EQ(good.failure, nullptr);
  const struct {
    const char* message;
    std::function<void(PvDataSet&, PvOutcome&)> spoil;
  } cases[] = {
      {PV_VOLUMES_FAILURE_TEXT[3],
       [](PvDataSet& d, PvOutcome& o) {
         for (int i = 0; i < d.npts; ++i) d.vol[i] = d.vol[i % 2];
         o.q[PV_V0] = NAN;
       }},
      {FIT_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.q[PV_BP] = INFINITY; o.dp[3] = NAN; }},
      {FIT_RESIDUAL_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.dp[3] = NAN; o.q[PV_V0] = -1.0; }},
      {FIT_V0_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.q[PV_V0] = 0.0; o.q[PV_B0] = -1.0; }},
      {FIT_B0_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.q[PV_B0] = 4e-7; o.err[PV_B0] = NAN; }},
      {FIT_HELD_ERRORS_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.err[PV_BP] = INFINITY; o.chi2 = NAN; }},
      {PV_CHI2_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.chi2 = INFINITY; o.info = 5; }},
      {PV_SOLVE_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.info = 0; o.converged = false; }},
      {PV_WEIGHTS_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.converged = false; o.falling = false; }},
      {PV_FALLING_FAILURE_TEXT, [](PvDataSet&, PvOutcome& o) { o.falling = false; }},
  };
  for (const auto& c : cases) {
    PvDataSet data = d;
    PvOutcome out = good;
    c.spoil(data, out);
    EXPECT_STREQ(pv_fit_verdict(form, data, out), c.message);
  }
  EXPECT_EQ(pv_fit_verdict(form, d, good), nullptr);
}

TEST(PvFit, NormalizedPressureOfTheThirdOrderIsLinearInStrain) {
  // F = B0 + 3/2 B0 (BP - 4) f exactly, for data on the curve.
  const double v0 = 74.7, b0 = 160.0, bp = 4.2;
  // For u = 0.7, f is about 0.1342 and F is 160 + 48 * 0.1342, about 166.4.
  for (double u : {0.7, 0.85, 0.98}) {
    const double V = u * v0;
    const StrainPoint s = normalized_pressure(V, pv_sets::bm3_textbook(V, v0, b0, bp), 0.0, 0.0, v0, 0.0);
    EXPECT_NEAR(s.f, 0.5 * (std::pow(u, -2.0 / 3.0) - 1.0), 1e-15);
    EXPECT_NEAR(s.F, b0 + 1.5 * b0 * (bp - 4.0) * s.f, 1e-9 * b0);
    EXPECT_EQ(s.sigma_F, 0.0);
  }
  // sigmaF against the propagation by differences, sigmaP and sigmaV apart.
  const double V = 60.0, P = pv_sets::bm3_textbook(V, v0, b0, bp), sp = 0.2, sv = 0.05, sv0 = 0.1;
  // F alone, with every sigma zero, as a function of the three quantities that carry errors. V0 is
  // among them because the strain depends on V / V0.
  auto F = [&](double v, double p, double w0) { return normalized_pressure(v, p, 0, 0, w0, 0).F; };
  const double dFdV = (F(V + 1e-5, P, v0) - F(V - 1e-5, P, v0)) / 2e-5;
  const double dFdP = (F(V, P + 1e-5, v0) - F(V, P - 1e-5, v0)) / 2e-5;
  const double dFdV0 = (F(V, P, v0 + 1e-5) - F(V, P, v0 - 1e-5)) / 2e-5;
  const double want = std::sqrt(std::pow(dFdP * sp, 2) + std::pow(dFdV * sv, 2) + std::pow(dFdV0 * sv0, 2));
  EXPECT_NEAR(normalized_pressure(V, P, sp, sv, v0, sv0).sigma_F, want, 1e-6 * want);
}

// The F-f line against the weighted least-squares line solved by QR on
// sqrt(w) [1 f] from the same points (f, F at the fitted V0, sigmaF by
// differences of F(V) at fixed P), for each kind of weights; a point at V0
// itself, whose F is 0/0, left out; and data on the third order's curve,
// whose line is B0 + 3/2 B0 (BP - 4) f exactly.
TEST(PvFit, TheFfLineIsTheWeightedLineOfItsPoints) {
  const double v0 = 74.7, b0 = 160.0, bp = 4.2;
  const struct {
    const char* what;
    int columns;
    bool sigma_v_only, absolute;
  } cases[] = {
      {"unit weights", 2, false, false}, {"sigmaP", 3, false, false},         {"sigmaP, sigmaV", 4, false, false},
      {"sigmaV alone", 4, true, false},  {"sigmaP, absolute", 3, false, true}, {"sigmaP, sigmaV, absolute", 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PvDataSet d = pv_sets::noisy_set(pv_sets::bm3_textbook, 13, v0, b0, bp, 0.3, 0.03, c.columns, 0xf1 + c.columns);
    d.sigma_v_only = c.sigma_v_only;
    if (c.sigma_v_only)
      for (int i = 0; i < d.npts; ++i) d.sigma_p[i] = 0.0;
    const double fitted_v0 = 74.71;
    d.vol[0] = fitted_v0;  // F is 0/0 there
    const StrainLine line = strain_line(d, fitted_v0, c.absolute);
    ASSERT_TRUE(line.known);
    EXPECT_EQ(line.points, d.npts - 1);
    const int m = d.npts - 1;
    Eigen::MatrixXd A(m, 2);
    Eigen::VectorXd y(m);
    for (int i = 1; i < d.npts; ++i) {
      auto F = [&](double V) { return normalized_pressure(V, d.p[i], 0.0, 0.0, fitted_v0, 0.0); };
      const double V = d.vol[i], h = 1e-6 * V;
      const double dF_dV = (F(V + h).F - F(V - h).F) / (2.0 * h);
      const double D = d.p[i] / F(V).F;
      const double sigma_F = c.columns == 2 ? 1.0 : std::hypot(d.sigma_p[i] / D, c.columns == 4 ? dF_dV * d.sigma_v[i] : 0.0);
      A(i - 1, 0) = 1.0 / sigma_F;
      A(i - 1, 1) = F(V).f / sigma_F;
      y(i - 1) = F(V).F / sigma_F;
    }
    const Eigen::Vector2d x = A.colPivHouseholderQr().solve(y);
    const double chi2 = (A * x - y).squaredNorm();
    const Eigen::Matrix2d C = (A.transpose() * A).inverse() * (c.absolute ? 1.0 : chi2 / (m - 2));
    EXPECT_NEAR(line.intercept, x(0), 1e-10 * std::fabs(x(0)));
    EXPECT_NEAR(line.slope, x(1), 1e-8 * std::fabs(x(1)));
    EXPECT_NEAR(line.intercept_err, std::sqrt(C(0, 0)), 1e-6 * std::sqrt(C(0, 0)));
    EXPECT_NEAR(line.slope_err, std::sqrt(C(1, 1)), 1e-6 * std::sqrt(C(1, 1)));
  }
  // On the curve, the line of the third order.
  PvDataSet exact = pv_sets::noisy_set(pv_sets::bm3_textbook, 9, v0, b0, bp, 0.0, 0.0, 2, 1);
  exact.vol[0] = 0.999 * v0;
  exact.p[0] = pv_sets::bm3_textbook(exact.vol[0], v0, b0, bp);
  const StrainLine line = strain_line(exact, v0, false);
  EXPECT_EQ(line.points, 9);
  EXPECT_NEAR(line.intercept, b0, 1e-9 * b0);
  EXPECT_NEAR(line.slope, 1.5 * b0 * (bp - 4.0), 1e-7 * b0);
  // Two points make a line with no scatter to scale its errors by; taken
  // as absolute, they have errors.
  PvDataSet two = pv_sets::noisy_set(pv_sets::bm3_textbook, 5, v0, b0, bp, 0.3, 0.0, 3, 2);
  two.vol[0] = two.vol[1] = two.vol[2] = v0;
  EXPECT_EQ(strain_line(two, v0, false).points, 2);
  EXPECT_TRUE(std::isnan(strain_line(two, v0, false).slope_err));
  EXPECT_TRUE(std::isfinite(strain_line(two, v0, false).slope));
  EXPECT_GT(strain_line(two, v0, true).slope_err, 0.0);
}

// Absolute errors are the scaled ones without the factor chi2_w/(n - p):
// the same parameters, chi2_w and weights. With sigmaV alone (sigmaP 0 at
// every point) the weights are 1/((dP/dV)^2 sigmaV^2) at the fit.
TEST(PvFit, AbsoluteErrorsAndSigmaVAlone) {
  for (int columns : {3, 4}) {
    SCOPED_TRACE(columns);
    const PvDataSet d = pv_sets::noisy_set(pv_sets::vinet_textbook, 14, 74.7, 160.0, 4.2, 0.3, 0.03, columns, 0xab);
    PvOutcome scaled, absolute;
    fit_pv(pv("vinet"), d, HeldParameters(), scaled, *std::make_unique<PvFitWork>());
    fit_pv(pv("vinet"), d, HeldParameters(), absolute, *std::make_unique<PvFitWork>(), PvSigma::absolute);
    ASSERT_EQ(absolute.failure, nullptr);
    EXPECT_FALSE(scaled.absolute);
    EXPECT_TRUE(absolute.absolute);
    EXPECT_EQ(absolute.chi2, scaled.chi2);
    const double s = std::sqrt(scaled.chi2 / (d.npts - scaled.free));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(absolute.q[k], scaled.q[k]);
      EXPECT_NEAR(absolute.err[k] * s, scaled.err[k], 1e-12 * scaled.err[k]);
    }
  }
  PvDataSet d = pv_sets::noisy_set(pv_sets::bm3_textbook, 14, 74.7, 160.0, 4.2, 0.0, 0.05, 4, 0xcd);
  d.sigma_v_only = true;
  PvOutcome out;
  fit_pv(pv("birch-murnaghan"), d, HeldParameters(), out, *std::make_unique<PvFitWork>());
  ASSERT_EQ(out.failure, nullptr);
  EXPECT_TRUE(out.converged);
  EXPECT_GT(out.iterations, 1);
  for (int i = 0; i < d.npts; ++i) {
    PvPoint pt;
    pv("birch-murnaghan").pressure(out.q, d.vol[i], &pt);
    const double sv = pt.dp_dv * d.sigma_v[i];
    EXPECT_EQ(out.weight[i], 1.0 / (0.0 + sv * sv)) << i;
  }
}

// The analysis of a P(V) fit: its flags, and the errors and covariance of
// V0, B0 and BP where an energy fit's analysis has them, E0's NaN.
TEST(PvFit, TheAnalysisFlagsWhatShouldNotBeTrusted) {
  PvRecord r;
  r.form = &PV_FORMS[0];
  r.n = 3;
  r.vol[0] = 30.0;
  r.vol[1] = 35.0;
  r.vol[2] = 41.0;
  auto flags = [&r]() {
    FitAnalysis a;
    analyse_pv_fit(r, &a);
    return a.flags;
  };
  auto good = [&r]() {
    r.fit = PvOutcome();
    r.fit.info = 1;
    r.fit.converged = true;
    r.fit.q[PV_V0] = 40.0;
    r.fit.q[PV_B0] = 100.0;
    r.fit.q[PV_BP] = 4.0;
  };
  good();
  EXPECT_EQ(flags(), 0u);
  r.fit.converged = false;
  r.fit.q[PV_BP] = 12.0;
  r.fit.q[PV_B0] = -1.0;
  r.fit.q[PV_V0] = 53.0;
  EXPECT_EQ(flags(), (1u << FLAG_NOT_CONVERGED) | (1u << FLAG_BP_UNPHYSICAL) | (1u << FLAG_B0_NONPOSITIVE) |
                         (1u << FLAG_V0_OUTSIDE_DATA));
  // V0 beyond the data's volumes (30 to 41) by less than their span, as
  // compression data with no point at ambient pressure give it, stands;
  // beyond by more, on either side, it does not.
  for (const auto& [v0, outside] : {std::pair{45.0, false}, {51.9, false}, {52.1, true}, {18.9, true}, {19.5, false}}) {
    good();
    r.fit.q[PV_V0] = v0;
    EXPECT_EQ(flags(), outside ? 1u << FLAG_V0_OUTSIDE_DATA : 0u) << v0;
  }
  good();
  r.fit.err[PV_B0] = NAN;
  EXPECT_EQ(flags(), 1u << FLAG_NONFINITE);
  // A NaN BP or B0 is neither physical nor positive; a NaN V0 is not
  // outside the data.
  good();
  r.fit.q[PV_BP] = NAN;
  r.fit.q[PV_B0] = NAN;
  r.fit.q[PV_V0] = NAN;
  EXPECT_EQ(flags(), (1u << FLAG_NONFINITE) | (1u << FLAG_BP_UNPHYSICAL) | (1u << FLAG_B0_NONPOSITIVE));
  good();
  r.fit.info = 5;
  EXPECT_EQ(flags(), 1u << FLAG_NOT_CONVERGED);

  good();
  for (int j = 0; j < PV_PARAMS; ++j) {
    r.fit.err[j] = 0.5 + j;
    for (int k = 0; k < PV_PARAMS; ++k) r.fit.cov[j][k] = 10.0 * j + k;
  }
  FitAnalysis a;
  analyse_pv_fit(r, &a);
  EXPECT_TRUE(a.errors_known);
  EXPECT_FALSE(a.rms_known);
  EXPECT_TRUE(std::isnan(a.err[0]));
  for (int j = 1; j < NPARAM; ++j) {
    EXPECT_EQ(a.err[j], r.fit.err[j - 1]);
    EXPECT_TRUE(std::isnan(a.cov[0][j]) && std::isnan(a.cov[j][0]));
    for (int k = 1; k < NPARAM; ++k) EXPECT_EQ(a.cov[j][k], r.fit.cov[j - 1][k - 1]);
  }
}

}  // namespace
