// The default fit, step by step. Data that fit soundly from the first start
// on their energies as read (and, far from zero, come to rest there) go
// through exactly the operations of the plain estimate and fit: nothing is
// shifted and nothing is redone.
#include "eos/default_fit.h"

#include <cmath>
#include <cstring>

#include "eos/estimate.h"
#include "eos/minimum_allowance.h"
#include "eos/second_start.h"

namespace {

bool finite4(const double x[4]) {
  for (int k = 0; k < NPARAM; ++k)
    if (!std::isfinite(x[k])) return false;
  return true;
}

// How good a fit's end is: sound, finite but failed, or not finite.
enum Standing { NOT_FINITE, FINITE, SOUND };

Standing end_standing(const double x[4], const double* y, int m, double vmin, double vmax) {
  if (!finite4(x)) return NOT_FINITE;
  for (int i = 0; i < m; ++i)
    if (!std::isfinite(y[i])) return NOT_FINITE;
  if (!(x[2] > 0.0) || x[1] < vmin || x[1] > vmax) return FINITE;
  return SOUND;
}

double sum_of_squares(const double* y, int m) {
  double s = 0.0;
  for (int i = 0; i < m; ++i) s += y[i] * y[i];
  return s;
}

void copy(double* to, const double* from, int count) {
  std::memcpy(to, from, static_cast<size_t>(count) * sizeof(double));
}

// Whether a fit has come to rest: its residuals summing to zero within a
// cosine of AT_REST_COSINE with E0's column, or all printing as zero.
bool at_rest(const double* y, int m) {
  double sum = 0.0;
  bool print_as_zero = true;
  for (int i = 0; i < m; ++i) {
    sum += y[i];
    print_as_zero = print_as_zero && std::fabs(y[i]) < RESIDUAL_HALF_STEP;
  }
  return print_as_zero ||
         std::fabs(sum) <= AT_REST_COSINE * std::sqrt(static_cast<double>(m)) * std::sqrt(sum_of_squares(y, m));
}

// The rough estimate from points 1, m/2 and m into start, and the fit from it.
void start_and_fit(FitStorage& f, double* start) {
  starting_estimate(f.data.m, f.data.vol, f.data.ene, start);
  copy(f.x, start, NPARAM);
  fit_in(f);
}

}  // namespace

DefaultFitStorage DefaultFitWork::storage(int m, const double* vol, const double* ene, double start[NPARAM],
                                          double x[NPARAM], double* y, int* info, int* nfev) {
  return DefaultFitStorage{fit.storage(m, vol, ene, x, y, info, nfev), start, shifted, alt_start, alt_x, alt_y,
                           order};
}

DefaultFitOutcome default_fit(const DefaultFitStorage& s) {
  DefaultFitOutcome out{FitStart::three_points, false, false, 0.0, false, nullptr};
  const int m = s.fit.data.m;
  const double* vol = s.fit.data.vol;
  const double* ene = s.fit.data.ene;

  // 1. How far from zero the data sit, and the range of their volumes.
  double emin = ene[0], emax = ene[0], vmin = vol[0], vmax = vol[0];
  bool finite_data = true;
  for (int i = 0; i < m; ++i) {
    if (ene[i] < emin) emin = ene[i];
    if (ene[i] > emax) emax = ene[i];
    if (vol[i] < vmin) vmin = vol[i];
    if (vol[i] > vmax) vmax = vol[i];
    finite_data = finite_data && std::isfinite(vol[i]) && std::isfinite(ene[i]);
  }
  const bool far_from_zero = finite_data && std::fabs(emin) > emax - emin;

  // 2. The first start and its fit, on the data as read.
  FitStorage f = s.fit;
  start_and_fit(f, s.start);
  Standing first = finite4(s.start) ? end_standing(f.x, f.y, m, vmin, vmax) : NOT_FINITE;

  // 3. Data far from zero whose fit did not come to rest: again, on the
  //    energies relative to the lowest.
  if (far_from_zero && (first != SOUND || !at_rest(f.y, m))) {
    for (int i = 0; i < m; ++i) s.shifted[i] = ene[i] - emin;
    f.data.ene = s.shifted;
    start_and_fit(f, s.start);
    first = finite4(s.start) ? end_standing(f.x, f.y, m, vmin, vmax) : NOT_FINITE;
    out.shifted = true;
    out.energy_zero = emin;
  }

  // 4. The second start, when the first failed, on the same energies.
  if (first != SOUND && all_points_start(m, f.data.vol, f.data.ene, s.order, s.alt_start)) {
    int alt_info = 0, alt_nfev = 0;
    FitStorage g = f;
    g.x = s.alt_x;
    g.y = s.alt_y;
    g.info = &alt_info;
    g.nfev = &alt_nfev;
    copy(g.x, s.alt_start, NPARAM);
    fit_in(g);
    out.second_tried = true;
    const Standing second = end_standing(g.x, g.y, m, vmin, vmax);
    const bool lower = second == FINITE && first == FINITE &&
                       sum_of_squares(g.y, m) < (1.0 - SECOND_START_GAIN) * sum_of_squares(f.y, m);
    if (second > first || lower) {
      copy(s.start, s.alt_start, NPARAM);
      copy(f.x, g.x, NPARAM);
      copy(f.y, g.y, m);
      *f.info = alt_info;
      *f.nfev = alt_nfev;
      out.start = FitStart::all_points;
    }
  }

  // 5. Back to the data's own zero.
  if (out.shifted) {
    s.start[0] = s.start[0] + emin;
    f.x[0] = f.x[0] + emin;
  }

  // 6. The verdict.
  if (!finite4(f.x)) {
    out.failed = true;
    out.message = FIT_FAILURE_TEXT;
  }
  return out;
}
