// The least-squares parabola through all distinct points, by Eigen's QR on
// a matrix of fixed largest size (no allocation).
#include "eos/second_start.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "run_limits.h"

namespace {

using Design = Eigen::Matrix<double, Eigen::Dynamic, 3, Eigen::ColMajor, MAXPTS, 3>;
using Column = Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1>;

}  // namespace

bool all_points_start(int m, const double* vol, const double* ene, int* order, double x[4]) {
  // A NaN has no place in an order; no parabola passes through an infinity.
  for (int i = 0; i < m; ++i)
    if (!std::isfinite(vol[i]) || !std::isfinite(ene[i])) return false;
  for (int i = 0; i < m; ++i) order[i] = i;
  std::sort(order, order + m, [vol, ene](int a, int b) {
    return vol[a] < vol[b] || (vol[a] == vol[b] && ene[a] < ene[b]);
  });

  // The distinct volumes and the mean of their distinct energies.
  double V[MAXPTS], E[MAXPTS];
  int k = 0;
  for (int i = 0; i < m;) {
    const double v = vol[order[i]];
    double sum = 0.0, last = 0.0;
    int count = 0;
    for (; i < m && vol[order[i]] == v; ++i) {
      const double en = ene[order[i]];
      if (count > 0 && en == last) continue;  // a repeated point
      sum += en;
      last = en;
      ++count;
    }
    V[k] = v;
    E[k] = sum / count;
    ++k;
  }
  if (k < 3) return false;

  const double lo = V[0], hi = V[k - 1];
  const double c = (lo + hi) / 2.0, h = (hi - lo) / 2.0;
  Design A(k, 3);
  Column e(k);
  for (int j = 0; j < k; ++j) {
    const double t = (V[j] - c) / h;
    A(j, 0) = t * t;
    A(j, 1) = t;
    A(j, 2) = 1.0;
    e(j) = E[j];
  }
  const Eigen::Vector3d p = A.colPivHouseholderQr().solve(e);
  const double a = p(0), b = p(1), g = p(2);
  if (!(a > 0.0)) return false;
  const double t0 = 0.0 - b / (2.0 * a);
  const double e0 = g - (b * b) / (4.0 * a);
  const double v0 = c + h * t0;
  const double b0 = v0 * ((2.0 * a) / (h * h));
  if (!std::isfinite(e0) || !std::isfinite(v0) || !std::isfinite(b0)) return false;
  x[0] = e0;
  x[1] = v0;
  x[2] = b0;
  x[3] = 4.0;
  return true;
}
