// The F-f form of a P(V) fit's points and the fit's flags.
#include "eos/pv_analysis.h"

#include <cmath>

#include "eos/fit_analysis.h"

StrainPoint normalized_pressure(double V, double P, double sigma_p, double sigma_v, double v0, double v0_err) {
  const double ln_u = std::log1p((V - v0) / v0);
  const double f = 0.5 * std::expm1(-2.0 / 3.0 * ln_u);
  const double x = 1.0 + 2.0 * f;
  const double F = P / (3.0 * f * x * x * std::sqrt(x));
  const double u = V / v0;
  const double u23 = std::exp(2.0 / 3.0 * ln_u);
  const double dlnF_du = (7.0 - 5.0 * u23) / (3.0 * u * -std::expm1(2.0 / 3.0 * ln_u));
  const double rel_u = std::hypot(sigma_v / V, v0_err / v0);
  const double rel_p = sigma_p / P;
  const double sigma_F = std::fabs(F) * std::hypot(rel_p, dlnF_du * u * rel_u);
  return {f, F, sigma_F};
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
  if (v0_outside_data(out.q[PV_V0], n, vol)) set(FLAG_V0_OUTSIDE_DATA);
  return flags;
}
