// Every form's energy, pressure and gradient against the textbook formula,
// and its B0, BP (and B'') against their definitions, by finite
// differences of the textbook energy: B0 = V0 E''(V0),
// BP = -1 - V0 E'''(V0)/E''(V0), B'' = d^2B/dP^2 at V0.
#include <gtest/gtest.h>

#include <cmath>

#include "eos/forms.h"
#include "textbook_forms.h"

namespace {

struct Case {
  const char* form;
  double x[MAX_FORM_PARAMS];
};

// Typical parameters (B0 of 88 GPa), and the points where a form's formula
// divides by zero if it is written naively: Vinet at BP = 1, Anton-Schmidt
// at n = -1 (BP = 2).
const Case CASES[] = {
    {"murnaghan", {-1.7, 110.0, 0.006, 4.6}},
    {"birch-murnaghan", {-1.7, 110.0, 0.006, 4.6}},
    {"birch-murnaghan-4", {-1.7, 110.0, 0.006, 4.6, -900.0}},
    {"vinet", {-1.7, 110.0, 0.006, 4.6}},
    {"vinet", {-1.7, 110.0, 0.006, 1.0}},
    {"poirier-tarantola", {-1.7, 110.0, 0.006, 4.6}},
    {"anton-schmidt", {-1.7, 110.0, 0.006, 4.6}},
    {"anton-schmidt", {-1.7, 110.0, 0.006, 2.0}},
    {"stabilized-jellium", {-1.7, 110.0, 0.006, 4.6}},
    {"taylor", {-1.7, 110.0, 0.006, 4.6}},
    {"p3", {-1.7, 110.0, 0.006, 4.6}},
};

Real energy(const Case& c, Real V) {
  Real x[MAX_FORM_PARAMS];
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) x[k] = c.x[k];
  return textbook_energy(c.form, x, V);
}

// The first three derivatives of the textbook energy at V, by central
// differences of step h.
void derivatives(const Case& c, Real V, Real h, Real d[4]) {
  const Real e2m = energy(c, V - 2 * h), em = energy(c, V - h), e0 = energy(c, V), ep = energy(c, V + h),
             e2p = energy(c, V + 2 * h);
  d[0] = e0;
  d[1] = (ep - em) / (2 * h);
  d[2] = (ep - 2 * e0 + em) / (h * h);
  d[3] = (e2p - 2 * ep + 2 * em - e2m) / (2 * h * h * h);
}

// B' = dB/dP at V, from the textbook energy.
Real bulk_derivative(const Case& c, Real V) {
  Real d[4];
  derivatives(c, V, V * 1e-4L, d);
  return -1 - V * d[3] / d[2];
}

TEST(FormFormulas, EnergyAndPressureAreTheTextbookOnes) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.form) + " BP " + std::to_string(c.x[3]));
    const EosForm* f = find_form(c.form);
    ASSERT_NE(f, nullptr);
    const double scale = c.x[2] * c.x[1];  // B0 V0, the size of the curve's energies
    for (double s = 0.85; s <= 1.151; s += 0.05) {
      const double V = s * c.x[1];
      double E, P;
      f->energy(c.x, V, &E, &P);
      EXPECT_NEAR(E, static_cast<double>(energy(c, V)), 1e-12 * scale) << "V/V0 = " << s;
      const Real h = V * 1e-5L;
      const Real dE = (energy(c, V + h) - energy(c, V - h)) / (2 * h);
      EXPECT_NEAR(P, static_cast<double>(-dE), 1e-8 * c.x[2]) << "V/V0 = " << s;
    }
  }
}

TEST(FormFormulas, B0AndBPAreTheDerivativesAtTheMinimum) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.form) + " BP " + std::to_string(c.x[3]));
    const Real V0 = c.x[1];
    Real d[4];
    derivatives(c, V0, V0 * 1e-4L, d);
    EXPECT_NEAR(static_cast<double>(d[1]), 0.0, 1e-10) << "E'(V0)";
    EXPECT_NEAR(static_cast<double>(V0 * d[2]), c.x[2], 1e-6 * c.x[2]) << "B0";
    EXPECT_NEAR(static_cast<double>(-1 - V0 * d[3] / d[2]), c.x[3], 1e-5) << "BP";
    if (std::strcmp(c.form, "birch-murnaghan-4") == 0) {
      // B'' = dB'/dP = (dB'/dV) / (dP/dV), dP/dV = -E''.
      const Real h = V0 * 1e-2L;
      const Real dbp = (bulk_derivative(c, V0 + h) - bulk_derivative(c, V0 - h)) / (2 * h);
      EXPECT_NEAR(static_cast<double>(dbp / -d[2]), c.x[4], 2e-3 * std::fabs(c.x[4])) << "B''";
    }
  }
}

TEST(FormFormulas, GradientIsTheTextbookEnergysDerivative) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.form) + " BP " + std::to_string(c.x[3]));
    const EosForm* f = find_form(c.form);
    ASSERT_NE(f, nullptr);
    for (double s : {0.88, 0.97, 1.0, 1.04, 1.12}) {
      const double V = s * c.x[1];
      double g[MAX_FORM_PARAMS];
      f->gradient(c.x, V, g);
      for (int k = 0; k < f->nparams; ++k) {
        // Central differences of steps h and h/2, extrapolated (Richardson).
        // BP's step is 1e-2: across BP = 1 (Vinet) or 2 (Anton-Schmidt) the
        // textbook formula divides by the square of the step.
        const double h = k == 3 ? 1e-2 : 1e-6 * std::fabs(c.x[k]);
        auto central = [&](double step) {
          Case lo = c, hi = c;
          lo.x[k] -= step;
          hi.x[k] += step;
          return (energy(hi, V) - energy(lo, V)) / (Real(hi.x[k]) - Real(lo.x[k]));
        };
        const Real fd = (4 * central(h / 2) - central(h)) / 3;
        // The size of this derivative over the curve: the energy scale
        // B0 V0 over the parameter's own size.
        const double size = c.x[2] * c.x[1] / std::fabs(c.x[k]) * 1e-2 + std::fabs(static_cast<double>(fd));
        EXPECT_NEAR(g[k], static_cast<double>(fd), 1e-6 * size) << "V/V0 = " << s << ", parameter " << k + 1;
      }
    }
  }
}

}  // namespace
