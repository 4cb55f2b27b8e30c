// The weighted P(V) fit: its start, its lmder fits at fixed weights, the
// fixed point of the weights, the standard errors and the F-f form.
#include "eos/pv_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/covariance.h"
#include "eos/fit_analysis.h"
#include "eos/fit_form.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The fit's parameters between refits: every parameter, the free ones
// fitted.
struct PvProblem {
  double q[PV_PARAMS];  // every parameter
  int free[PV_PARAMS];  // the indices of the free parameters
  int p;
};

// The start from the data alone: the least-squares parabola V(P) =
// a + b P + c P^2, which at P = 0 gives V0 = a, B0 = -V dP/dV = -a/b and,
// as Murnaghan's V(P) has it, BP = 2 c B0^2/V0 - 1. Where it says
// nothing sensible: the largest volume, B0 from the chord of the data,
// BP = 4; B'' as the fourth order's implied value, -(BP' terms)/B0.
void start_of(const PvDataSet& data, double* q) {
  const int n = data.npts;
  Eigen::Matrix<double, Eigen::Dynamic, 3, Eigen::ColMajor, MAXPTS, 3> A(n, 3);
  Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1> y(n);
  double v_lo = data.vol[0], v_hi = data.vol[0];
  int i_lo = 0, i_hi = 0;
  for (int i = 0; i < n; ++i) {
    A(i, 0) = 1.0;
    A(i, 1) = data.p[i];
    A(i, 2) = data.p[i] * data.p[i];
    y(i) = data.vol[i];
    if (data.vol[i] < v_lo) v_lo = data.vol[i], i_lo = i;
    if (data.vol[i] > v_hi) v_hi = data.vol[i], i_hi = i;
  }
  const Eigen::Vector3d c = A.colPivHouseholderQr().solve(y);
  double v0 = c(0), b0 = -c(0) / c(1), bp = 2.0 * c(2) * b0 * b0 / c(0) - 1.0;
  if (!(v0 > 0.0) || !std::isfinite(v0)) v0 = v_hi;
  if (!(b0 > 0.0) || !std::isfinite(b0)) {
    const double chord = -(data.p[i_hi] - data.p[i_lo]) / (v_hi - v_lo) * 0.5 * (v_hi + v_lo);
    b0 = chord > 0.0 && std::isfinite(chord) ? chord : 100.0;
  }
  if (!(bp >= 1.0 && bp <= 10.0)) bp = 4.0;
  q[PV_V0] = v0;
  q[PV_B0] = b0;
  q[PV_BP] = bp;
  // The B'' of the third order's truncation, c2 = 0.
  q[PV_B2] = -((bp - 4.0) * (bp - 3.0) + 35.0 / 9.0) / b0;
}

// One solve at the weights work.root_w from d.q; d.q holds the result.
void fit_at_weights(const PvForm& form, const PvDataSet& data, PvProblem& d, PvOutcome& out, PvFitWork& work) {
  LeastSquaresProblem problem;
  problem.model.pressure = form.pressure;
  problem.m = data.npts;
  problem.abscissa = data.vol;
  problem.target = data.p;
  problem.root_weight = work.root_w;
  problem.nparams = form.nparams;
  problem.held = out.fixed;
  for (int k = 0; k < d.p; ++k) {
    const double s = std::fabs(d.q[d.free[k]]);
    problem.scale[d.free[k]] = s > 0.0 && std::isfinite(s) ? s : 1.0;
  }
  int nfev = 0;
  solve_least_squares(problem, d.q, work.residuals, &out.info, &nfev, work.solve);
  out.nfev += nfev;
}

// The largest relative change of a free parameter from a to b.
double change(const PvProblem& d, const double* a, const double* b) {
  double most = 0.0;
  for (int k = 0; k < d.p; ++k) {
    const int j = d.free[k];
    const double size = std::fmax(std::fabs(a[j]), std::fabs(b[j]));
    const double c = size > 0.0 ? std::fabs(b[j] - a[j]) / size : 0.0;
    most = std::isnan(c) ? c : std::fmax(most, c);
  }
  return most;
}

// C = s^2 (J^T W J)^-1 over the free parameters, from sqrt(W) J.
void covariance(const PvForm& form, const PvDataSet& data, PvOutcome& out, const PvProblem& d) {
  const int n = data.npts, p = d.p;
  // NaN until known where a parameter is fitted, 0 where it is held or the
  // form has none.
  auto fitted = [&](int k) { return k < form.nparams && !out.fixed[k]; };
  for (int j = 0; j < PV_PARAMS; ++j) {
    out.err[j] = fitted(j) ? NaN : 0.0;
    for (int k = 0; k < PV_PARAMS; ++k) out.cov[j][k] = fitted(j) && fitted(k) ? NaN : 0.0;
  }
  if (p == 0) return;
  double J[MAXPTS * PV_PARAMS];
  for (int i = 0; i < n; ++i) {
    PvPoint pt;
    form.pressure(out.q, data.vol[i], &pt);
    for (int k = 0; k < p; ++k) J[i + k * n] = std::sqrt(out.weight[i]) * pt.grad[d.free[k]];
  }
  double cov[PV_PARAMS * PV_PARAMS], err[PV_PARAMS];
  const double s2 = out.absolute ? 1.0 : out.chi2 / (n - p);
  if (!least_squares_covariance(J, n, n, p, s2, cov, err)) return;
  for (int a = 0; a < p; ++a) {
    for (int b = 0; b < p; ++b) out.cov[d.free[a]][d.free[b]] = cov[a * p + b];
    out.err[d.free[a]] = err[a];
  }
}

}  // namespace

double pv_weight(const PvForm& form, const PvDataSet& data, int i, const double* q) {
  if (data.columns == 2) return 1.0;
  const double sp = data.sigma_p[i];
  if (data.columns == 3) return 1.0 / (sp * sp);
  PvPoint pt;
  form.pressure(q, data.vol[i], &pt);
  const double sv = pt.dp_dv * data.sigma_v[i];
  return 1.0 / (sp * sp + sv * sv);
}

void fit_pv(const PvForm& form, const PvDataSet& data, const HeldParameters& held, PvOutcome& out, PvFitWork& work,
            PvSigma sigma) {
  out = PvOutcome();
  out.absolute = sigma == PvSigma::absolute;
  const int n = data.npts;
  PvProblem d{};
  double* root_w = work.root_w;
  start_of(data, out.start);
  for (int k = 0; k < PV_PARAMS; ++k) {
    if (k >= form.nparams) {
      out.start[k] = 0.0;
      continue;
    }
    out.fixed[k] = held.held[k];
    if (out.fixed[k]) out.start[k] = held.value[k];
    else d.free[d.p++] = k;
    d.q[k] = out.start[k];
  }
  out.free = d.p;

  for (out.iterations = 1; out.iterations <= PV_MAX_ITERATIONS; ++out.iterations) {
    for (int i = 0; i < n; ++i) root_w[i] = std::sqrt(pv_weight(form, data, i, d.q));
    double before[PV_PARAMS];
    for (int k = 0; k < PV_PARAMS; ++k) before[k] = d.q[k];
    if (d.p > 0) fit_at_weights(form, data, d, out, work);
    else out.info = 1;  // nothing to fit: the fixed values are the result
    // Weights that do not depend on the parameters are met at once.
    if (data.columns < 4 || d.p == 0 || change(d, before, d.q) <= PV_FIXED_POINT_TOLERANCE) {
      out.converged = true;
      break;
    }
  }
  if (out.iterations > PV_MAX_ITERATIONS) out.iterations = PV_MAX_ITERATIONS;

  for (int k = 0; k < PV_PARAMS; ++k) out.q[k] = d.q[k];
  out.chi2 = 0.0;
  out.max_dp = 0.0;
  out.falling = true;
  for (int i = 0; i < n; ++i) {
    PvPoint pt;
    form.pressure(out.q, data.vol[i], &pt);
    out.falling = out.falling && pt.dp_dv < 0.0;
    out.dp[i] = pt.p - data.p[i];
    out.weight[i] = pv_weight(form, data, i, out.q);
    out.chi2 += out.weight[i] * out.dp[i] * out.dp[i];
    out.max_dp = std::isnan(out.dp[i]) ? out.dp[i] : std::fmax(out.max_dp, std::fabs(out.dp[i]));
  }
  covariance(form, data, out, d);
  out.failure = pv_fit_verdict(form, data, out);
}

namespace {

// A held fit's curve stands when it lies closer to the data than their
// weighted mean does: chi2_w is no more than the data's weighted sum of
// squares about that mean, with the fit's weights.
bool held_curve_stands(const PvDataSet& data, const PvOutcome& out) {
  double wsum = 0.0, wp = 0.0, spread = 0.0;
  for (int i = 0; i < data.npts; ++i) {
    wsum += out.weight[i];
    wp += out.weight[i] * data.p[i];
  }
  const double mean = wp / wsum;
  for (int i = 0; i < data.npts; ++i) spread += out.weight[i] * (data.p[i] - mean) * (data.p[i] - mean);
  return out.chi2 <= spread;
}

}  // namespace

const char* pv_fit_verdict(const PvForm& form, const PvDataSet& data, const PvOutcome& out) {
  const int n = data.npts;
  if (fewer_distinct_volumes(n, data.vol, out.free)) return PV_VOLUMES_FAILURE_TEXT[out.free];
  if (!all_finite(out.q, form.nparams)) return FIT_FAILURE_TEXT;
  if (!all_finite(out.dp, n)) return FIT_RESIDUAL_FAILURE_TEXT;
  if (!(out.q[PV_V0] > 0.0)) return FIT_V0_FAILURE_TEXT;
  if (!(out.q[PV_B0] >= SMALLEST_STANDING_B0_GPA)) return FIT_B0_FAILURE_TEXT;
  if (!all_finite(out.err, form.nparams)) return FIT_HELD_ERRORS_FAILURE_TEXT;
  if (!std::isfinite(out.chi2)) return PV_CHI2_FAILURE_TEXT;
  if (!solver_converged(out.info)) return PV_SOLVE_FAILURE_TEXT;
  if (!out.converged) return PV_WEIGHTS_FAILURE_TEXT;
  if (!out.falling) return PV_FALLING_FAILURE_TEXT;
  if (out.free < form.nparams && !held_curve_stands(data, out)) return FIT_HELD_CURVE_FAILURE_TEXT;
  return nullptr;
}
