// The unit factors against the values of their sources, each conversion
// against its inverse, and the two GPa against each other: the results
// file's and the users' (CODATA 2018).
#include <gtest/gtest.h>

#include <cmath>

#include "units.h"

namespace {

// Made at run time, as the Python module's factor always was: the
// compile-time products are the same doubles.
double at_run_time(double x) {
  volatile double v = x;
  return v;
}

TEST(Units, FactorsAreThoseOfTheirSources) {
  // phonopy 2.17's EvTokJmol, as Python prints it.
  EXPECT_EQ(KJ_PER_MOL_PER_EV, 96.4853905398362);
  EXPECT_EQ(ev_to_kj_per_mol(2.0), 2.0 * 96.4853905398362);
  // The users' GPa per Ry/bohr^3: the program's rydberg over its bohr^3,
  // then CODATA 2018's GPa per eV/A^3, rounded once.
  EXPECT_EQ(RY_BOHR3_TO_CODATA_GPA, at_run_time(RY_IN_EV) / at_run_time(BOHR3_IN_ANGS3) * 160.2176634);
  EXPECT_NEAR(RY_BOHR3_TO_CODATA_GPA, 14710.5, 0.5);
  // The results file's GPa are 0.024 % above.
  EXPECT_NEAR(RY_BOHR3_TO_GPA / RY_BOHR3_TO_CODATA_GPA - 1.0, 2.4e-4, 0.05e-4);
  // CODATA 2018's bohr^3 (0.1481847114 A^3) against the program's widened
  // single-precision one.
  EXPECT_NEAR(codata_bohr3_to_angs3(1.0), 0.14818471147, 1e-11);
  EXPECT_NEAR(bohr3_to_angs3(1.0) / codata_bohr3_to_angs3(1.0) - 1.0, 0.0, 3e-6);
  // The two CODATA GPa, 8e-9 apart.
  EXPECT_NEAR(CODATA_GPA_PER_EV_PER_ANGS3 / CODATA_2014_GPA_PER_EV_PER_ANGS3 - 1.0, 8.2e-9, 0.1e-9);
}

TEST(Units, EachConversionAndItsInverse) {
  struct Pair {
    const char* what;
    double (*to)(double);
    double (*back)(double);
  };
  const Pair pairs[] = {
      {"volume", angs3_to_bohr3, bohr3_to_angs3},
      {"energy", ev_to_ry, ry_to_ev},
      {"pressure, eV/A^3", ev_angs3_to_ry_bohr3, ry_bohr3_to_ev_angs3},
      {"the results file's GPa", results_gpa_to_ry_bohr3, ry_bohr3_to_results_gpa},
      {"the users' GPa", gpa_to_ry_bohr3, ry_bohr3_to_gpa},
      {"the users' GPa, eV/A^3", gpa_to_ev_angs3, ev_angs3_to_gpa},
      {"1/pressure", per_ev_angs3_to_per_ry_bohr3, per_ry_bohr3_to_per_ev_angs3},
      {"1/the results file's GPa", per_results_gpa_to_per_ry_bohr3, per_ry_bohr3_to_per_results_gpa},
  };
  for (const Pair& p : pairs) {
    for (double x : {1.0, -3.5e-4, 174.915451, 1e300 / 16384}) {
      EXPECT_NEAR(p.back(p.to(x)), x, 4e-16 * std::fabs(x)) << p.what << " " << x;
    }
  }
  // The users' GPa and eV/A^3 agree through Ry/bohr^3.
  EXPECT_NEAR(ry_bohr3_to_gpa(1.0), ev_angs3_to_gpa(ry_bohr3_to_ev_angs3(1.0)), 2e-12);
  // An inverse pressure goes the other way: 1/GPa from 1/(Ry/bohr^3).
  EXPECT_NEAR(per_ry_bohr3_to_per_gpa(1.0) * ry_bohr3_to_gpa(1.0), 1.0, 1e-15);
  EXPECT_EQ(per_ry_bohr3_to_per_results_gpa(14714.0), 1.0);
}

}  // namespace
