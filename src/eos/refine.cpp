// lmder on a form's scaled parameters.
#include "eos/refine.h"

#include <cmath>
#include <minpack.h>

namespace {

// What the residual function needs: m first, for it is m's address that
// lmder hands on.
struct RefineData {
  int m;
  const double* vol;
  const double* ene;
  FormModel model;
  double e_ref;    // the lowest energy of the data
  double e_scale;  // the data's energy spread
  double v_scale;  // the start's V0
};

// The parameters' scales: x(k) = q(k) * scale(k), the energy relative to e_ref.
void scales(const RefineData& d, double s[4]) {
  s[0] = d.e_scale;
  s[1] = d.v_scale;
  s[2] = d.e_scale / d.v_scale;
  s[3] = 1.0;
}

void residuals(int* m, int* n, double* q, double* fvec, double* fjac, int* ldfjac, int* iflag) {
  (void)n;
  const RefineData& d = *reinterpret_cast<const RefineData*>(m);
  double s[4], x[4];
  scales(d, s);
  for (int k = 0; k < 4; ++k) x[k] = q[k] * s[k];
  for (int i = 0; i < d.m; ++i) {
    if (*iflag == 1) {
      double E, P;
      d.model.energy(x, d.vol[i], &E, &P);
      fvec[i] = (E - (d.ene[i] - d.e_ref)) / d.e_scale;
    } else {
      double g[4];
      d.model.gradient(x, d.vol[i], g);
      for (int k = 0; k < 4; ++k) fjac[i + k * *ldfjac] = g[k] * s[k] / d.e_scale;
    }
  }
}

}  // namespace

void refine(const FormModel& model, FitStorage& s) {
  RefineData d{s.data.m, s.data.vol, s.data.ene, model, 0.0, 1.0, 1.0};
  double e_hi = 0.0, v_sum = 0.0;
  for (int i = 0; i < d.m; ++i) {
    if (i == 0 || d.ene[i] < d.e_ref) d.e_ref = d.ene[i];
    if (i == 0 || d.ene[i] > e_hi) e_hi = d.ene[i];
    v_sum += d.vol[i];
  }
  if (e_hi > d.e_ref) d.e_scale = e_hi - d.e_ref;
  d.v_scale = s.x[1] > 0.0 && std::isfinite(s.x[1]) ? s.x[1] : v_sum / d.m;

  double sc[4], q[4];
  scales(d, sc);
  q[0] = (s.x[0] - d.e_ref) / sc[0];
  for (int k = 1; k < 4; ++k) q[k] = s.x[k] / sc[k];

  RefineSettings set = REFINE_SETTINGS;
  int n = 4, nprint = 0, njev = 0;
  lmder_(residuals, &d.m, &n, q, s.y, s.fjac, &s.ldfjac, &set.ftol, &set.xtol, &set.gtol, &set.maxfev, s.diag,
         &set.mode, &set.factor, &nprint, s.info, s.nfev, &njev, s.ipvt, s.qtf, s.wa1, s.wa2, s.wa3, s.wa4);

  s.x[0] = d.e_ref + q[0] * sc[0];
  for (int k = 1; k < 4; ++k) s.x[k] = q[k] * sc[k];
  for (int i = 0; i < d.m; ++i) s.y[i] *= d.e_scale;
}
