// One least-squares problem of a form's parameters and its one solve: MINPACK's
// lmder with the form's analytic gradient, for the polish and the forms fitted
// by lmder (eos/refine.h), the fits with held parameters (eos/held_fit.h) and
// the P(V) fits (eos/pv_fit.h). Each describes its problem here, down to the
// order of its operations, and lmder is called from this file alone.
#pragma once
#include "eos/forms.h"
#include "eos/pv_forms.h"
#include "run_limits.h"

// lmder's work space for up to MAX_FORM_PARAMS parameters and MAXPTS
// points: the caller's (FormWork's, PvFitWork's), one per fit in progress.
struct LeastSquaresWork {
  double fjac[MAXPTS * MAX_FORM_PARAMS];  // MAXPTS rows, a column for each free parameter
  double diag[MAX_FORM_PARAMS];
  double qtf[MAX_FORM_PARAMS];
  double wa1[MAX_FORM_PARAMS], wa2[MAX_FORM_PARAMS], wa3[MAX_FORM_PARAMS];
  double wa4[MAXPTS];
  int ipvt[MAX_FORM_PARAMS];
};

// Where an energy fit's energy zero (LeastSquaresProblem::energy_zero) goes.
enum class EnergyZero {
  // Nowhere: the targets as they are, x(j) = z(j) scale(j) (a P(V) fit).
  none,
  // Into the data: the targets less the zero are fitted, with E0, x(0),
  // relative to it, x(j) = z(j) scale(j); E0 is taken back on the data's zero
  // once, at the end (the polish and the lmder forms).
  data,
  // Into the parameters: x(j) = z(j) scale(j) + (j == 0 ? zero : 0.0) at every
  // evaluation, the targets as they are (a fit with held parameters).
  parameters,
};

// A model's value at one abscissa, in one of two kinds: an energy form's E(V)
// (Ry) and dE/dx, or a P(V) form's P(V) (GPa) and dP/dq.
struct PointModel {
  FormEnergy energy = nullptr;
  FormGradient gradient = nullptr;
  void (*pressure)(const double* q, double V, PvPoint* out) = nullptr;
};

// The problem: the free parameters z minimise sum r_i^2 with
//   r_i = w_i (model(x, V_i) - target_i) / residual_scale,
// the targets shifted as zero says, w_i the root_weight (1 without), x the
// parameters with the free ones x(j) = z(j) scale(j) (and the zero where it
// goes) and the held ones at their values. The Jacobian's entries are formed
// in the same order: ((w_i dmodel/dx(j)) scale(j)) / residual_scale; a
// residual_scale of 1 and no weights leave out the operation they would make.
struct LeastSquaresProblem {
  PointModel model;
  int m = 0;                           // points, 1 to MAXPTS
  const double* abscissa = nullptr;    // V_i
  const double* target = nullptr;      // the data: E_i (Ry) or P_i (GPa)
  const double* root_weight = nullptr; // w_i, or null for 1
  double residual_scale = 1.0;
  int nparams = 0;                     // x's entries, at most MAX_FORM_PARAMS
  const bool* held = nullptr;          // nparams entries: held(j) for x(j) at its value; null for none
  double scale[MAX_FORM_PARAMS];       // for each free parameter (the others unread)
  EnergyZero zero = EnergyZero::none;
  double energy_zero = 0.0;
};

// The settings of the solve's lmder call: tolerances that leave it at the
// least-squares minimum to the precision of the arithmetic.
struct LeastSquaresSettings {
  double ftol, xtol, gtol;
  int maxfev;
  int mode;
  double factor;
};
constexpr LeastSquaresSettings LEAST_SQUARES_SETTINGS = {1e-12, 1e-12, 0.0, 2000, 1, 100.0};

// solve_least_squares: one lmder call on problem, from x.
//   x         in   nparams entries: the start, held ones at their values;
//             out  the last accepted iterate, held ones unchanged.
//   residuals out  r_i of it, as above (m entries).
//   info      out  lmder's result code (1 to 4 converged, 5 the evaluation
//                  limit, 6 to 8 a tolerance too small to go on); 1 with
//                  nothing free, which is not solved.
//   nfev      out  its evaluations of the residuals (0 with nothing free).
// Each free parameter starts at z(j) = (x(j) - zero(j)) / scale(j), zero(j) the
// energy zero for E0 where one goes and 0.0 else. Holds no state.
void solve_least_squares(const LeastSquaresProblem& problem, double* x, double* residuals, int* info, int* nfev,
                         LeastSquaresWork& work);
