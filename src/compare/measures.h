// The measures that compare two equation-of-state curves fitted to the same
// crystal by two codes or two settings: Delta, Delta1, epsilon and nu.
//
// Each side is taken as a third-order Birch-Murnaghan curve with E0 = 0,
//   E(V) = 9 V0 B0 / 16 * [ (x - 1)^3 BP + (x - 1)^2 (6 - 4 x) ],
//   x = (V0 / V)^(2/3),
// built from that side's V0, B0 and BP: the curve the studies that publish
// these measures use, whatever form was fitted. The integrals run over V
// from 0.94 to 1.06 times the mean of the two V0 and are exact (see
// curve_integrals.h).
//
// Every function is pure: no state is kept between calls, so they may be
// called from any number of threads at once.
#pragma once
#include "units.h"

// The parameters of one curve.
//   v0  the equilibrium volume, in cubic angstrom (per atom, or per cell
//       when both sides are per cell alike).
//   b0  the bulk modulus, in eV per cubic angstrom.
//   bp  its pressure derivative, no unit.
struct CurveParameters {
  double v0;
  double b0;
  double bp;
};

// All four measures of a pair of curves.
//   delta    the root mean square of E_A - E_B over the range, in meV (per
//            atom when the volumes are).
//   delta1   delta * (30 A^3 * 100 GPa) / (mean V0 * mean B0), in meV: delta
//            brought to a crystal of ordinary volume and stiffness.
//   epsilon  the root of the integral of (E_A - E_B)^2 over the square root
//            of the product of the integrals of (E_A - <E_A>)^2 and
//            (E_B - <E_B>)^2, <E> the mean of E over the range; no unit.
//   nu       100 * sqrt(dV0^2 + (dB0 / 20)^2 + (dBP / 400)^2), each
//            dX = 2 (X_A - X_B) / (X_A + X_B), 0 where X_A = X_B (BP = 0 on
//            both sides too); no unit. Not defined (an infinity) where
//            BP_A = -BP_B != 0.
// Two identical curves give 0 for every measure.
struct CurveMeasures {
  double delta;
  double delta1;
  double epsilon;
  double nu;
};

// A measure is defined where it is a finite number. It is not for nu when
// BP_A = -BP_B (the relative difference of two numbers whose mean is 0),
// nor for any measure whose curves overflow a double.
inline bool is_defined(double measure) { return measure - measure == 0.0; }

// The four measures by name, in the order the comparison prints them.
constexpr int MEASURE_COUNT = 4;
struct MeasureField {
  const char* name;  // "Delta", "Delta1", "epsilon", "nu"
  double CurveMeasures::*value;
};
constexpr MeasureField MEASURE_FIELDS[MEASURE_COUNT] = {{"Delta", &CurveMeasures::delta},
                                                        {"Delta1", &CurveMeasures::delta1},
                                                        {"epsilon", &CurveMeasures::epsilon},
                                                        {"nu", &CurveMeasures::nu}};

// The GPa of the reference tables that publish these measures, CODATA
// 2014's (units.h): a reference table's GPa, which the comparison keeps as
// its sources have it, and the unit of the mean B0 in delta1's factor, as
// they define it. The comparison's output gives the users' GPa (CODATA
// 2018), 5e-9 % apart.
constexpr double REFERENCE_GPA_PER_EV_PER_ANGS3 = CODATA_2014_GPA_PER_EV_PER_ANGS3;

// The energy of the curve at volume v (cubic angstrom), in eV.
double curve_energy(const CurveParameters& c, double v);

// Each measure alone. The curves must have positive, finite V0 and B0 (the
// table readers refuse any other); nu is also defined for others.
double delta(const CurveParameters& a, const CurveParameters& b);
double delta1(const CurveParameters& a, const CurveParameters& b);
double epsilon(const CurveParameters& a, const CurveParameters& b);
double nu(const CurveParameters& a, const CurveParameters& b);

// The four at once, from one evaluation of the integrals.
CurveMeasures compare_curves(const CurveParameters& a, const CurveParameters& b);
