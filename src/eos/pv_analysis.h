// What is made of a P(V) fit after it: its record, the F-f form of its
// points and its analysis. Apart from the fit itself (pv_fit.cpp), so that
// a reader of P(V) results files, which has these to make, links no solver.
#pragma once
#include "eos/fit_analysis.h"
#include "eos/pv_fit.h"

// The numbers of one P(V) fit, as one record between the fit, its results
// file, a summary row and a Python result: filled from the fit
// (pv_record_of_fit) or by the P(V) results file's reader alike, which
// writes the fit's own doubles in full. Read from a file, the outcome holds
// what the file gives: start, q, err, fixed, chi2, max_dp, dp, info,
// iterations, converged and free.
struct PvRecord {
  const PvForm* form = nullptr;  // the form fitted
  int n = 0;                     // data points, 5 to 401
  double vol[MAXPTS] = {};       // the data volumes (A^3), in file order
  PvOutcome fit;
};

// The record of fit, a fit of form to data.
void pv_record_of_fit(const PvForm& form, const PvDataSet& data, const PvOutcome& fit, PvRecord* record);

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

// analyse_pv_fit: what a P(V) fit's record says, in the analysis an energy
// fit's record has (eos/fit_analysis.h), of the fields they share: err and
// cov of V0 (A^3), B0 (GPa) and BP as the fit computed them, E0's row and
// column NaN (a P(V) fit has no energies), the rms not known; and the flags
// of eos/fit_analysis.h's FitFlag: not-converged (lmder's code not 1 to 4,
// or the weights' fixed point not reached), nonfinite (among the fitted
// parameters, their errors and chi2_w), BP-unphysical, B0-nonpositive,
// V0-outside-data.
void analyse_pv_fit(const PvRecord& record, FitAnalysis* out);
