// The transition library on phases made in the test, against the
// Murnaghan form's closed forms: V(P) = V0 (1 + BP P / B0)^(-1/BP) and
// H(P) = E0 + V0 B0 / (BP - 1) [(1 + BP P / B0)^((BP - 1) / BP) - 1]
// (dH/dP = V), whose crossings are found here by bisection on those
// formulas, not on the program's P(V).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/forms.h"
#include "eos/held_parameters.h"
#include "eos/std_errors.h"
#include "transition/phase.h"
#include "units.h"
#include "transition/load_phases.h"
#include "readable_numbers.h"
#include "transition/transitions.h"

namespace {

struct Murnaghan {
  double E0, V0, B0, BP;
};

Phase murnaghan_phase(const char* name, const Murnaghan& m, int atoms = 1) {
  Phase p;
  p.name = name;
  p.form = &default_form();
  p.x[0] = m.E0 * atoms;
  p.x[1] = m.V0 * atoms;
  p.x[2] = m.B0;
  p.x[3] = m.BP;
  p.atoms = atoms;
  p.vol_min = 0.9 * m.V0 * atoms;
  p.vol_max = 1.05 * m.V0 * atoms;
  return p;
}

double closed_volume(const Murnaghan& m, double P) { return m.V0 * std::pow(1.0 + m.BP * P / m.B0, -1.0 / m.BP); }

double closed_enthalpy(const Murnaghan& m, double P) {
  return m.E0 + m.V0 * m.B0 / (m.BP - 1.0) * (std::pow(1.0 + m.BP * P / m.B0, (m.BP - 1.0) / m.BP) - 1.0);
}

// The root of H_a - H_b in [lo, hi] by plain bisection on the closed form.
double closed_crossing(const Murnaghan& a, const Murnaghan& b, double lo, double hi) {
  const double sign = closed_enthalpy(a, lo) - closed_enthalpy(b, lo) < 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (sign * (closed_enthalpy(a, mid) - closed_enthalpy(b, mid)) < 0.0) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

// Ry, bohr^3, Ry/bohr^3: an element's bcc-, fcc- and hcp-like phases.
const Murnaghan BCC = {-10.0, 90.0, 0.011, 4.2};
const Murnaghan FCC = {-9.996, 86.0, 0.012, 4.4};

TEST(TransitionVolume, SolvesTheMurnaghanPressureToTheLastBits) {
  const Phase p = murnaghan_phase("bcc", BCC);
  const Branch b = find_branch(p, 0.0, 0.05);
  ASSERT_TRUE(b.exists);
  EXPECT_FALSE(b.ends_high);
  for (double P : {0.0, 1e-6, 0.003, 0.02, 0.05}) {
    const double V = volume_at(p, b, P);
    EXPECT_NEAR(V, closed_volume(BCC, P), 4e-15 * V) << P;
    // Of the neighbouring doubles, none has its pressure nearer P.
    double E, here, below, above;
    p.form->energy(p.x, V, &E, &here);
    p.form->energy(p.x, std::nextafter(V, 0.0), &E, &below);
    p.form->energy(p.x, std::nextafter(V, 1e9), &E, &above);
    EXPECT_LE(std::fabs(here - P), std::fabs(below - P)) << P;
    EXPECT_LE(std::fabs(here - P), std::fabs(above - P)) << P;
    EXPECT_NEAR(enthalpy_at(p, b, P), closed_enthalpy(BCC, P), 1e-14) << P;
  }
}

TEST(TransitionScan, FindsTheCrossingOfTwoPhases) {
  const std::vector<Phase> phases = {murnaghan_phase("bcc", BCC, 2), murnaghan_phase("fcc", FCC, 4)};
  const TransitionReport r = find_transitions(phases, 0.0, 0.01);
  ASSERT_EQ(r.stable, 0);
  ASSERT_EQ(r.transitions.size(), 1u);
  const Transition& t = r.transitions[0];
  EXPECT_EQ(t.from, 0);
  EXPECT_EQ(t.to, 1);
  EXPECT_FALSE(t.branch_end);
  EXPECT_NEAR(t.pressure, closed_crossing(BCC, FCC, 0.0, 0.01), 1e-13);
  EXPECT_NEAR(t.volume_from, closed_volume(BCC, t.pressure), 1e-12);
  EXPECT_NEAR(t.volume_to, closed_volume(FCC, t.pressure), 1e-12);
  // No covariance: no error.
  EXPECT_TRUE(std::isnan(t.pressure_err));
  // The table: fcc's enthalpy less bcc's, zero for bcc itself.
  ASSERT_EQ(r.table_pressure.size(), size_t{TABLE_ROWS});
  EXPECT_EQ(r.table_pressure.back(), 0.01);
  for (int j = 0; j < TABLE_ROWS; j += 40) {
    const double P = r.table_pressure[j];
    EXPECT_EQ(r.table_dh[0][j], 0.0);
    EXPECT_NEAR(r.table_dh[1][j], closed_enthalpy(FCC, P) - closed_enthalpy(BCC, P), 1e-13) << P;
  }
}

TEST(TransitionScan, FindsAPhaseThatWinsBetweenTwoPressuresOfTheTable) {
  // A third phase lower than both only in a narrow window around their
  // crossing, far narrower than the table's step: a -> c -> b.
  const double P_ab = closed_crossing(BCC, FCC, 0.0, 0.01);
  Murnaghan mid = {0.0, 88.0, 0.0115, 4.3};
  mid.E0 = std::fmin(closed_enthalpy(BCC, P_ab), closed_enthalpy(FCC, P_ab)) - 1e-7 -
           (closed_enthalpy(mid, P_ab) - mid.E0);
  const std::vector<Phase> phases = {murnaghan_phase("bcc", BCC), murnaghan_phase("fcc", FCC),
                                     murnaghan_phase("mid", mid)};
  const TransitionReport r = find_transitions(phases, 0.0, 0.01);
  ASSERT_EQ(r.transitions.size(), 2u);
  EXPECT_EQ(r.transitions[0].from, 0);
  EXPECT_EQ(r.transitions[0].to, 2);
  EXPECT_EQ(r.transitions[1].from, 2);
  EXPECT_EQ(r.transitions[1].to, 1);
  EXPECT_NEAR(r.transitions[0].pressure, closed_crossing(BCC, mid, 0.0, P_ab), 1e-13);
  EXPECT_NEAR(r.transitions[1].pressure, closed_crossing(mid, FCC, P_ab, 0.01), 1e-13);
  EXPECT_LT(r.transitions[1].pressure - r.transitions[0].pressure, 0.01 / 400);
}

TEST(TransitionScan, SaysWhenNoPhaseGivesWay) {
  const std::vector<Phase> phases = {murnaghan_phase("bcc", BCC), murnaghan_phase("fcc", FCC)};
  const TransitionReport r = find_transitions(phases, 0.0, 1e-4);
  EXPECT_EQ(r.stable, 0);
  EXPECT_TRUE(r.transitions.empty());
}

TEST(TransitionScan, AWideRangeStepsOverNoWindowOfAnotherPhase) {
  // fcc lies below bcc from P_ab up to where its larger BP lifts it back;
  // over a range whose table step is wider than that window, bcc is lowest
  // at every one of the table's pressures.
  const double P_ab = closed_crossing(BCC, FCC, 0.0, 0.01);
  const TransitionReport narrow = find_transitions({murnaghan_phase("bcc", BCC), murnaghan_phase("fcc", FCC)}, 0.0, 1.0);
  ASSERT_EQ(narrow.transitions.size(), 2u);
  const double back = narrow.transitions[1].pressure;
  EXPECT_NEAR(back, closed_crossing(FCC, BCC, 0.5 * (P_ab + back), 1.0), 1e-12);
  for (double top : {550.0 * back, 1e4}) {
    const TransitionReport wide =
        find_transitions({murnaghan_phase("bcc", BCC), murnaghan_phase("fcc", FCC)}, 0.0, top);
    ASSERT_EQ(wide.transitions.size(), 2u) << top;
    EXPECT_TRUE(wide.unresolved.empty());
    EXPECT_EQ(wide.transitions[0].to, 1);
    EXPECT_EQ(wide.transitions[1].to, 0);
    EXPECT_NEAR(wide.transitions[0].pressure, P_ab, 1e-13) << top;
    EXPECT_NEAR(wide.transitions[1].pressure, back, 1e-12 * back) << top;
  }
}

TEST(TransitionScan, OneCurveTwiceNeedsNoSearchAndHasNoTransition) {
  // The same phase under two names: the gap is 0 everywhere, which no
  // bound on its slope can show never falls below 0.
  const TransitionReport r =
      find_transitions({murnaghan_phase("bcc", BCC), murnaghan_phase("again", BCC)}, 0.0, 1.0);
  EXPECT_TRUE(r.transitions.empty());
  EXPECT_TRUE(r.unresolved.empty());
  EXPECT_EQ(r.stable, 0);
}

// The third order Birch-Murnaghan with BP < 4: P(V) has a largest value
// under compression, where the phase leaves the range.
TEST(TransitionBranch, EndsWherePressureTurnsOver) {
  Phase soft;
  soft.name = "soft";
  soft.form = find_form("birch-murnaghan");
  const double x[4] = {-10.0, 90.0, 0.011, 2.0};
  for (int k = 0; k < 4; ++k) soft.x[k] = x[k];
  soft.vol_min = 80.0;
  soft.vol_max = 95.0;
  const Branch b = find_branch(soft, 0.0, 1.0);
  ASSERT_TRUE(b.exists);
  ASSERT_TRUE(b.ends_high);
  ASSERT_TRUE(b.turns_high);
  // The largest pressure by a fine scan of its own.
  double best = 0.0;
  for (double V = 20.0; V < 90.0; V += 1e-3) {
    double E, P;
    soft.form->energy(soft.x, V, &E, &P);
    best = std::fmax(best, P);
  }
  EXPECT_NEAR(b.p_high, best, 1e-9 * best);
  // Above it the phase has no enthalpy; the other one takes over there.
  const std::vector<Phase> phases = {soft, murnaghan_phase("bcc", {-9.0, 90.0, 0.011, 4.2})};
  const TransitionReport r = find_transitions(phases, 0.0, 2.0 * b.p_high);
  ASSERT_FALSE(r.transitions.empty());
  const Transition& t = r.transitions.back();
  EXPECT_TRUE(t.branch_end);
  EXPECT_EQ(t.pressure, b.p_high);
  EXPECT_EQ(t.from, 0);
  EXPECT_TRUE(std::isnan(phase_enthalpy(soft, r.branches[0], 1.5 * b.p_high, nullptr)));
}

// The standard error of the transition pressure against the change of the
// crossing when each parameter moves by its own standard error.
TEST(TransitionError, IsTheDeltaMethodsOverTheParameters) {
  std::vector<Phase> phases = {murnaghan_phase("bcc", BCC, 2), murnaghan_phase("fcc", FCC, 4)};
  const double sigma[2][4] = {{2e-5, 0.05, 2e-4, 0.05}, {3e-5, 0.08, 1e-4, 0.1}};
  for (int a = 0; a < 2; ++a) {
    phases[a].has_covariance = true;
    for (int k = 0; k < 4; ++k) phases[a].cov[k][k] = sigma[a][k] * sigma[a][k];
  }
  // A correlation between V0 and B0 of bcc, as fits have.
  phases[0].cov[1][2] = phases[0].cov[2][1] = -0.5 * sigma[0][1] * sigma[0][2];
  const TransitionReport r = find_transitions(phases, 0.0, 0.01);
  ASSERT_EQ(r.transitions.size(), 1u);
  const double P = r.transitions[0].pressure;
  // dP*/dx_k by central differences on the closed forms.
  double variance = 0.0;
  for (int a = 0; a < 2; ++a) {
    double d[4];
    for (int k = 0; k < 4; ++k) {
      Murnaghan up[2] = {BCC, FCC}, down[2] = {BCC, FCC};
      const double h = 1e-3 * sigma[a][k];
      double* u = &up[a].E0 + k;
      double* w = &down[a].E0 + k;
      // E0 and V0 of a phase are per cell in its covariance.
      const double per_atom = k < 2 ? phases[a].atoms : 1.0;
      *u += h / per_atom;
      *w -= h / per_atom;
      d[k] = (closed_crossing(up[0], up[1], 0.0, 0.01) - closed_crossing(down[0], down[1], 0.0, 0.01)) / (2 * h);
    }
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) variance += d[j] * phases[a].cov[j][k] * d[k];
  }
  EXPECT_NEAR(r.transitions[0].pressure_err, std::sqrt(variance), 1e-6 * std::sqrt(variance)) << P;
}

TEST(TransitionPhases, AreNamedByTheirFiles) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"fcc.res", "fcc"}, {"runs/bcc.res", "bcc"}, {"/a/b/hcp.res.res", "hcp.res"},
               {"sc.out", "sc.out"}, {".res", ".res"}, {"dir.res/x", "x"}};
  for (const auto& c : cases) EXPECT_EQ(phase_name(c.path), c.name) << c.path;
}

TEST(TransitionPhases, CellsOfDifferentSizesAreToldApart) {
  std::vector<Phase> phases = {murnaghan_phase("bcc", BCC, 2), murnaghan_phase("fcc", FCC, 2)};
  std::string why;
  EXPECT_TRUE(cells_alike(phases, &why));
  phases[1] = murnaghan_phase("fcc", FCC, 4);
  EXPECT_FALSE(cells_alike(phases, &why));
  EXPECT_NE(why.find("--atoms"), std::string::npos) << why;
  EXPECT_NE(why.find("\"bcc\""), std::string::npos) << why;
  EXPECT_NE(why.find("\"fcc\""), std::string::npos) << why;
}

TEST(TransitionText, RoundsAValueToItsErrorsTwoDigits) {
  const struct {
    double value, error;
    const char *shown, *error_shown;
  } cases[] = {
      {15.667400144927228, 0.08788603149058494, "15.667", "0.088"},
      {197.75944656346982, 8.952448622318983, "197.8", "9.0"},
      {42.6481689697572, 0.05071287196896968, "42.648", "0.051"},
      {1.23456, 0.0996, "1.23", "0.10"},      // an error that rounds up to a new digit
      {-3.14159, 0.00123, "-3.1416", "0.0012"},
      {123456.7, 1234.5, "123500", "1200"},   // an error of thousands: the value to its hundreds
      {15.5, std::nan(""), "15.5", "NaN"},     // no error: six significant digits
      {15.123456789, 0.0, "15.1235", "0.0"},
  };
  for (const auto& c : cases) {
    const ReadablePair p = value_with_error(c.value, c.error);
    EXPECT_EQ(p.value, c.shown) << c.value << " " << c.error;
    EXPECT_EQ(p.error, c.error_shown) << c.value << " " << c.error;
  }
  EXPECT_EQ(readable_number(65.80167993058461), "65.8017");
  EXPECT_EQ(readable_number(0.0), "0.0");
  EXPECT_EQ(readable_number(10.0), "10.0");
}

// A phase's covariance is its fit's, of every parameter of the form, a
// fifth too, as the fit's residuals give it, held parameters and all; of
// a results file whose residuals all print as zero, that of zero residuals
// (the analysis gives the print step's bound there instead).
TEST(TransitionPhases, TakeTheCovarianceOfTheirFit) {
  const double volumes[] = {14.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0};
  const double energies[] = {-3.98, -4.035, -4.06, -4.062, -4.045, -4.013, -3.97};
  const int n = 7;
  double vol[n], ene[n];
  for (int i = 0; i < n; ++i) {
    vol[i] = angs3_to_bohr3(volumes[i]);
    ene[i] = ev_to_ry(energies[i]);
  }
  auto same = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    for (bool held : {false, true}) {
      for (bool printed_zero : {false, true}) {
        SCOPED_TRACE(std::string(form.name) + (held ? " held" : "") + (printed_zero ? " printed as zero" : ""));
        FitOptions options;
        if (held) {
          ASSERT_TRUE(read_fix_option("BP=4", &options.held));
        }
        auto outcome = std::make_unique<FormOutcome>();
        auto work = std::make_unique<FormWork>();
        fit_form(form, n, vol, ene, *outcome, *work, options);
        auto record = std::make_unique<FitRecord>();
        const double zeros[n] = {};
        record_of_outcome(form, n, vol, printed_zero ? zeros : outcome->y, *outcome, record.get());
        if (printed_zero) record->precision = RecordPrecision::printed;
        Phase phase;
        std::string why;
        ASSERT_TRUE(phase_from_record(*record, &phase, &why)) << why;
        double want[MAX_FORM_PARAMS][MAX_FORM_PARAMS], err[MAX_FORM_PARAMS];
        const bool exists = free_parameter_covariance(form, n, vol, record->residual, phase.x, record->held, err, want);
        EXPECT_EQ(phase.has_covariance, exists);
        for (int j = 0; j < form.nparams; ++j)
          for (int k = 0; k < form.nparams; ++k) EXPECT_TRUE(same(phase.cov[j][k], want[j][k])) << j << k;
      }
    }
  }
}

}  // namespace
