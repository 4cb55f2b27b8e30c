// What is made of a P(V) fit after it: the F-f form of its points and its
// flags. Apart from the fit itself (pv_fit.cpp), so that a reader of P(V)
// results files, which has these to make, links no solver.
#pragma once
#include "eos/pv_fit.h"

// The F-f form of one point, how the order of a fit is judged: the
// Eulerian strain f = ((V0/V)^(2/3) - 1)/2 and the normalized pressure
// F = P / (3 f (1 + 2f)^(5/2)) (GPa), with V0 the fit's, and sigmaF from
// sigmaP, sigmaV and V0's standard error v0_err:
//   (sigmaF/F)^2 = (sigmaP/P)^2 + (d ln F/d u sigma_u)^2,
//   d ln F/d u = (7 - 5 u^(2/3)) / (3 u (1 - u^(2/3))),
//   (sigma_u/u)^2 = (sigmaV/V)^2 + (v0_err/V0)^2,  u = V/V0.
// At V = V0 F is 0/0: NaN.
struct StrainPoint {
  double f, F, sigma_F;
};
StrainPoint normalized_pressure(double V, double P, double sigma_p, double sigma_v, double v0, double v0_err);

// The flags of a P(V) fit, of eos/fit_analysis.h's FitFlag: not-converged
// (lmder's code not 1 to 4, or the weights' fixed point not reached),
// nonfinite, BP-unphysical, B0-nonpositive, V0-outside-data.
unsigned pv_flags(const PvOutcome& out, int n, const double* vol);
