// What is made of a P(V) fit after it: its record, the F-f form of its
// points and its analysis. Apart from the fit itself (pv_fit.cpp), so that
// a reader of P(V) results files, which has these to make, links no solver.
#pragma once
#include "eos/fit_analysis.h"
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

// The straight line F = F0 + F1 f through the F-f points of a fit, the
// form in which a Birch-Murnaghan fit is judged: for the third order F0 is
// B0 and F1 = 3 B0 (BP - 4)/2, so that a line with no slope says BP = 4
// and a curved one asks for the fourth order. f and F are taken at the
// fitted V0, held as a constant of the transformation: its error moves
// every point alike and is no scatter of one. The points are weighted by
// 1/sigmaF^2 with sigmaF from the data's sigmaP and sigmaV alone,
//   sigmaF^2 = (sigmaP/D)^2 + (F (d ln F/d u) u sigmaV/V)^2,
// D = 3 f (1 + 2f)^(5/2) (so a point at P = 0 has its sigmaF too), and by
// unit weights when the data have no sigmas. A point whose F or sigmaF is
// not a finite number (V = V0), or whose sigmaF is 0, is left out. The
// errors are those of the weighted least-squares line, scaled by
// chi2/(m - 2) over its m points unless absolute, as the fit's own.
struct StrainLine {
  bool known = false;  // false for a results file written before the line was
  int points = 0;      // m, the points the line was fitted to
  double intercept = 0.0, slope = 0.0;          // F0, F1 (GPa); NaN for fewer than 2 points
  double intercept_err = 0.0, slope_err = 0.0;  // NaN for fewer than 3 points, scaled
};
StrainLine strain_line(const PvDataSet& data, double v0, bool absolute);

// The numbers of one P(V) fit, as one record between the fit, its results
// file, a summary row and a Python result: filled from the fit
// (pv_record_of_fit) or by the P(V) results file's reader alike, which
// writes the fit's own doubles in full. Read from a file, the outcome holds
// what the file gives: start, q, err, fixed, chi2, max_dp, dp, info,
// iterations, converged, free and absolute, and the line what the file
// gives of it.
struct PvRecord {
  const PvForm* form = nullptr;  // the form fitted
  int n = 0;                     // data points, 5 to 401
  double vol[MAXPTS] = {};       // the data volumes (A^3), in file order
  PvOutcome fit;
  StrainLine line;               // the F-f line, of the data and the fitted V0
};

// The record of fit, a fit of form to data, its F-f line made.
void pv_record_of_fit(const PvForm& form, const PvDataSet& data, const PvOutcome& fit, PvRecord* record);

// analyse_pv_fit: what a P(V) fit's record says, in the analysis an energy
// fit's record has (eos/fit_analysis.h), of the fields they share: err and
// cov of V0 (A^3), B0 (GPa) and BP as the fit computed them, E0's row and
// column NaN (a P(V) fit has no energies), the rms not known; and the flags
// of eos/fit_analysis.h's FitFlag: not-converged (lmder's code not 1 to 4,
// or the weights' fixed point not reached), nonfinite (among the fitted
// parameters, their errors and chi2_w), BP-unphysical, B0-nonpositive,
// V0-outside-data.
void analyse_pv_fit(const PvRecord& record, FitAnalysis* out);
