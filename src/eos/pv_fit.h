// The weighted least-squares fit of a P(V) form to pressure-volume data.
//
// Each point i has the weight
//   w_i = 1 / (sigmaP_i^2 + (dP/dV(V_i))^2 sigmaV_i^2),
// the effective variance of a point with errors in both coordinates, with
// dP/dV from the current parameters; unit weights when the data have no
// sigmas. The parameters minimise chi2_w = sum w_i (P(V_i) - P_i)^2 for
// fixed weights (MINPACK's lmder with the form's analytic Jacobian); the
// weights are then taken anew from the result and the fit made again, until
// the parameters stop changing: the fixed point of the effective-variance
// method. Parameters may be held at given values (--fix); the others are
// fitted, and the standard errors are those of the free ones:
//   C = s^2 (J^T W J)^-1,  s^2 = chi2_w / (n - p),
// J the n x p Jacobian of P(V_i) in the p free parameters. So scaled, the
// errors take the scatter of the points about the curve for the data's
// errors; with PvSigma::absolute s^2 = 1: the sigmas are taken as the
// data's true errors, however well or badly the curve meets the points.
#pragma once
#include "eos/held_parameters.h"
#include "eos/least_squares.h"
#include "eos/pv_forms.h"
#include "pv_data.h"
#include "run_limits.h"

// The most refits of the weights, and the relative change of every
// parameter below which they have stopped changing.
constexpr int PV_MAX_ITERATIONS = 100;
constexpr double PV_FIXED_POINT_TOLERANCE = 1e-10;

// Which errors a fit gives: scaled by chi2_w/(n - p) (the default), or
// absolute, from the data's sigmas alone.
enum class PvSigma { scaled, absolute };

struct PvOutcome {
  double start[PV_PARAMS] = {};  // the starting point, from the data alone
  double q[PV_PARAMS] = {};      // the fitted (and fixed) parameters
  bool fixed[PV_PARAMS] = {};    // which were held
  double err[PV_PARAMS] = {};    // standard errors; 0 for a fixed parameter, NaN when C does not exist
  double cov[PV_PARAMS][PV_PARAMS] = {};  // C over every parameter, 0 in a fixed one's row and column
  double dp[MAXPTS] = {};        // P(V_i) - P_i (GPa) at q
  double weight[MAXPTS] = {};    // w_i at q (1/GPa^2; 1 without sigmas)
  double chi2 = 0.0;             // chi2_w at q with those weights
  double max_dp = 0.0;           // the largest |P(V_i) - P_i| (GPa)
  int free = 0;                  // p: the parameters fitted
  int info = 0;                  // lmder's result code of the last fit
  int nfev = 0;                  // its evaluations, all refits together
  int iterations = 0;            // fits made, the first included
  bool converged = false;        // the parameters stopped changing within PV_MAX_ITERATIONS
  bool falling = false;          // dP/dV < 0 at q at every data volume
  bool absolute = false;         // err and cov with s^2 = 1 (PvSigma::absolute), not chi2_w/(n - p)
  const char* failure = nullptr; // the verdict, pv_fit_verdict: null, or the message of a failed fit
};

// The space one P(V) fit works in: the caller's, one per fit in progress.
struct PvFitWork {
  double root_w[MAXPTS];     // sqrt(w_i) of the weights fitted at
  double residuals[MAXPTS];  // lmder's
  LeastSquaresWork solve;
};

// fit_pv: form fitted to data (5 <= n <= 401, the volumes and the sigmas
// that the data have > 0), with held's parameters (of form's nparams, in GPa
// as the data's pressures) held; every field of out, the verdict
// (pv_fit_verdict) last. work is the solver's space; sigma says how the
// standard errors are scaled. Holds no state: fits in several threads, each
// with its own out and work, share nothing.
void fit_pv(const PvForm& form, const PvDataSet& data, const HeldParameters& held, PvOutcome& out, PvFitWork& work,
            PvSigma sigma = PvSigma::scaled);

// The verdict on a P(V) fit of form to data: null when it stands, else the
// message of the failure, a console text. As an energy fit's (fit_verdict),
// a fit fails, in this order, when the data hold fewer distinct volumes
// than it has free parameters, a fitted parameter or a residual is not
// finite, V0 is not positive, B0 is below the smallest that stands
// (SMALLEST_STANDING_B0_GPA), or a free parameter's standard error is not
// finite; and besides when chi2_w is not finite (sigmas so small or so large
// that their weights are not numbers), when the last solve did not converge
// (lmder's code not 1 to 4) or the weights did not reach their fixed point,
// or when the fitted pressure does not fall with volume at every volume of
// the data (out.falling false: pressures that rise with volume, an energy
// file read as pressures); last, as an energy fit's that held parameters,
// when a fit that held parameters lies further from the data than their
// weighted mean (chi2_w above the weighted sum of squares about it).
const char* pv_fit_verdict(const PvForm& form, const PvDataSet& data, const PvOutcome& out);

// The messages of pv_fit_verdict beside fit_verdict's.
constexpr const char* PV_CHI2_FAILURE_TEXT = "Fit failed: the weighted sum of squares chi2_w is NaN or infinite";
constexpr const char* PV_SOLVE_FAILURE_TEXT = "Fit failed: the least-squares solve did not converge";
constexpr const char* PV_WEIGHTS_FAILURE_TEXT = "Fit failed: the weights did not reach their fixed point";
constexpr const char* PV_FALLING_FAILURE_TEXT = "Fit failed: the fitted pressure does not fall with volume over the data";
// [p]: fewer than p distinct volumes for p free parameters (2 <= p <= 4).
constexpr const char* PV_VOLUMES_FAILURE_TEXT[PV_PARAMS + 1] = {
    nullptr,
    nullptr,
    "Fit failed: fewer than 2 distinct volumes for the 2 free parameters of the fit",
    "Fit failed: fewer than 3 distinct volumes for the 3 free parameters of the fit",
    "Fit failed: fewer than 4 distinct volumes for the 4 free parameters of the fit",
};

// The weight of one point for the parameters q.
double pv_weight(const PvForm& form, const PvDataSet& data, int i, const double* q);
