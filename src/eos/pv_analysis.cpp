// A P(V) fit's record, the F-f form of its points and its analysis.
#include "eos/pv_analysis.h"

#include <cmath>
#include <limits>

#include "eos/fit_analysis.h"

namespace {

// The Eulerian strain of V at v0, the denominator D = 3 f (1 + 2f)^(5/2)
// of F = P/D, and d ln F/du at fixed P, u = V/v0.
struct Strain {
  double f, d, dlnF_du;
};
Strain strain_of(double V, double v0) {
  const double ln_u = std::log1p((V - v0) / v0);
  const double f = 0.5 * std::expm1(-2.0 / 3.0 * ln_u);
  const double x = 1.0 + 2.0 * f;
  const double d = 3.0 * f * x * x * std::sqrt(x);
  const double u = V / v0;
  const double u23 = std::exp(2.0 / 3.0 * ln_u);
  return {f, d, (7.0 - 5.0 * u23) / (3.0 * u * -std::expm1(2.0 / 3.0 * ln_u))};
}

}  // namespace

StrainPoint normalized_pressure(double V, double P, double sigma_p, double sigma_v, double v0, double v0_err) {
  const Strain s = strain_of(V, v0);
  const double F = P / s.d;
  const double u = V / v0;
  const double rel_u = std::hypot(sigma_v / V, v0_err / v0);
  const double rel_p = sigma_p / P;
  const double sigma_F = std::fabs(F) * std::hypot(rel_p, s.dlnF_du * u * rel_u);
  return {s.f, F, sigma_F};
}

namespace {

// One point of the F-f line: f, F and the weight 1/sigmaF^2 (1 without
// sigmas); false for a point the line leaves out.
bool line_point(const PvDataSet& data, int i, double v0, double* f, double* F, double* w) {
  const double V = data.vol[i];
  const Strain s = strain_of(V, v0);
  *f = s.f;
  *F = data.p[i] / s.d;
  if (!std::isfinite(*f) || !std::isfinite(*F)) return false;
  if (data.columns == 2) {
    *w = 1.0;
    return true;
  }
  const double sigma_u = data.columns == 4 ? data.sigma_v[i] / V : 0.0;  // sigma_u/u
  const double sigma_F = std::hypot(data.sigma_p[i] / s.d, *F * s.dlnF_du * (V / v0) * sigma_u);
  *w = 1.0 / (sigma_F * sigma_F);
  return sigma_F > 0.0 && std::isfinite(*w);
}

// V0 beyond the data by more than the fit's own reach, the span of the
// data's volumes: compression data rarely hold a point at ambient pressure,
// so V0 a little above the largest volume is what a sound fit gives.
bool v0_beyond_reach(double v0, int n, const double* vol) {
  double lo = vol[0], hi = vol[0];
  for (int i = 1; i < n; ++i) {
    lo = std::fmin(lo, vol[i]);
    hi = std::fmax(hi, vol[i]);
  }
  const double span = hi - lo;
  return v0 < lo - span || v0 > hi + span;
}

unsigned pv_flags(const PvOutcome& out, int n, const double* vol) {
  unsigned flags = 0;
  auto set = [&flags](int f) { flags |= 1u << f; };
  if (!solver_converged(out.info) || !out.converged) set(FLAG_NOT_CONVERGED);
  const bool finite = std::isfinite(out.chi2) && all_finite(out.q, PV_PARAMS) && all_finite(out.err, PV_PARAMS);
  if (!finite) set(FLAG_NONFINITE);
  // A P(V) fit's NaN BP or B0 is no physical one, and no positive one.
  const double bp = out.q[PV_BP], b0 = out.q[PV_B0];
  if (std::isnan(bp) || bp_unphysical(bp)) set(FLAG_BP_UNPHYSICAL);
  if (std::isnan(b0) || b0_nonpositive(b0)) set(FLAG_B0_NONPOSITIVE);
  if (v0_beyond_reach(out.q[PV_V0], n, vol)) set(FLAG_V0_OUTSIDE_DATA);
  return flags;
}

}  // namespace

StrainLine strain_line(const PvDataSet& data, double v0, bool absolute) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  StrainLine line;
  line.known = true;
  line.intercept = line.slope = line.intercept_err = line.slope_err = nan;
  double f[MAXPTS], F[MAXPTS], w[MAXPTS];
  int m = 0;
  for (int i = 0; i < data.npts; ++i)
    if (line_point(data, i, v0, &f[m], &F[m], &w[m])) ++m;
  line.points = m;
  if (m < 2) return line;
  // About the weighted mean of f, where the intercept and the slope are
  // uncorrelated: no cancellation between sums of large terms.
  double sw = 0.0, swf = 0.0, swF = 0.0;
  for (int i = 0; i < m; ++i) {
    sw += w[i];
    swf += w[i] * f[i];
    swF += w[i] * F[i];
  }
  const double f_mean = swf / sw, F_mean = swF / sw;
  double sxx = 0.0, sxy = 0.0;
  for (int i = 0; i < m; ++i) {
    sxx += w[i] * (f[i] - f_mean) * (f[i] - f_mean);
    sxy += w[i] * (f[i] - f_mean) * (F[i] - F_mean);
  }
  if (!(sxx > 0.0)) return line;  // every point at one f: no slope
  line.slope = sxy / sxx;
  line.intercept = F_mean - line.slope * f_mean;
  double chi2 = 0.0;
  for (int i = 0; i < m; ++i) {
    const double r = F[i] - line.intercept - line.slope * f[i];
    chi2 += w[i] * r * r;
  }
  if (!absolute && m < 3) return line;
  const double s2 = absolute ? 1.0 : chi2 / (m - 2);
  line.slope_err = std::sqrt(s2 / sxx);
  line.intercept_err = std::sqrt(s2 * (1.0 / sw + f_mean * f_mean / sxx));
  return line;
}

void pv_record_of_fit(const PvForm& form, const PvDataSet& data, const PvOutcome& fit, PvRecord* record) {
  record->form = &form;
  record->n = data.npts;
  for (int i = 0; i < data.npts; ++i) record->vol[i] = data.vol[i];
  record->fit = fit;
  record->line = strain_line(data, fit.q[PV_V0], fit.absolute);
}

void analyse_pv_fit(const PvRecord& record, FitAnalysis* out) {
  FitAnalysis& a = *out;
  a = FitAnalysis();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // E0 first, as an energy fit's analysis has it; then V0, B0, BP, which
  // are PvParameter j - 1.
  for (int j = 0; j < NPARAM; ++j) {
    a.err[j] = j == 0 ? nan : record.fit.err[j - 1];
    for (int k = 0; k < NPARAM; ++k) a.cov[j][k] = j == 0 || k == 0 ? nan : record.fit.cov[j - 1][k - 1];
  }
  a.errors_known = true;
  a.rms = nan;
  a.rms_known = false;
  a.flags = pv_flags(record.fit, record.n, record.vol);
}
