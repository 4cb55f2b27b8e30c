// The monotone branch of P(V) and the bisection on it.
#include "transition/branch.h"

#include <cmath>

namespace {

constexpr double STEP = 0.03;        // each step of the walk from V0: 3 % of the volume
constexpr double FARTHEST = 100.0;   // the walk stops at V0 / 100 and 100 V0
constexpr double GOLDEN = 0.3819660112501051;  // 2 - the golden ratio

double pressure(const Phase& phase, double V) {
  double E, P;
  phase_energy(phase, V, &E, &P);
  return P;
}

// The volume in [a, b] where P(V) is largest (sign 1) or smallest (-1), by
// golden section until the section's ends are adjacent doubles.
double extremum(const Phase& phase, double a, double b, double sign) {
  double c = a + GOLDEN * (b - a), d = b - GOLDEN * (b - a);
  double pc = sign * pressure(phase, c), pd = sign * pressure(phase, d);
  for (int i = 0; i < 200 && c < d && a < c && d < b; ++i) {
    if (pc >= pd) {
      b = d;
      d = c;
      pd = pc;
      c = a + GOLDEN * (b - a);
      pc = sign * pressure(phase, c);
    } else {
      a = c;
      c = d;
      pc = pd;
      d = b - GOLDEN * (b - a);
      pd = sign * pressure(phase, d);
    }
  }
  return pc >= pd ? c : d;
}

// One side of the branch: from V0 by factor (1 - STEP or 1 + STEP) until
// the pressure passes target (direction 1: up to it, -1: down to it).
// Returns the end volume and its pressure; ends / turns as in Branch.
void walk(const Phase& phase, double V0, double P0, double target, double factor, double direction, double* V_end,
          double* P_end, bool* ends, bool* turns) {
  double before = V0, V = V0, P = P0;
  *ends = *turns = false;
  while (direction * (P - target) < 0.0) {
    const double next = V * factor;
    const double Pn = pressure(phase, next);
    if (!std::isfinite(Pn) || next < V0 / FARTHEST || next > V0 * FARTHEST) {
      *ends = true;
      break;
    }
    if (!(direction * (Pn - P) > 0.0)) {
      // P(V) turned between before and next.
      const double lo = std::fmin(before, next), hi = std::fmax(before, next);
      V = extremum(phase, lo, hi, direction);
      P = pressure(phase, V);
      *ends = *turns = true;
      break;
    }
    before = V;
    V = next;
    P = Pn;
  }
  *V_end = V;
  *P_end = P;
}

}  // namespace

Branch find_branch(const Phase& phase, double p_min, double p_max) {
  Branch b;
  const double V0 = phase.x[1];
  if (!(V0 > 0.0) || !std::isfinite(V0)) return b;
  const double P0 = pressure(phase, V0);
  const double below = pressure(phase, V0 * (1.0 - STEP)), above = pressure(phase, V0 * (1.0 + STEP));
  if (!std::isfinite(P0) || !(below > P0) || !(above < P0)) return b;
  b.exists = true;
  walk(phase, V0, P0, p_max, 1.0 - STEP, 1.0, &b.v_low, &b.p_high, &b.ends_high, &b.turns_high);
  walk(phase, V0, P0, p_min, 1.0 + STEP, -1.0, &b.v_high, &b.p_low, &b.ends_low, &b.turns_low);
  return b;
}

double volume_at(const Phase& phase, const Branch& branch, double p) {
  double lo = branch.v_low, hi = branch.v_high;  // P(lo) >= p >= P(hi)
  double f_lo = branch.p_high - p, f_hi = branch.p_low - p;
  if (f_lo == 0.0) return lo;
  if (f_hi == 0.0) return hi;
  // Regula falsi with the Illinois rule (the end kept twice in a row has
  // its value halved), and a bisection whenever two steps have not halved
  // the bracket: the bracket always shrinks, to two adjacent doubles.
  int kept = 0;  // +1: lo kept last time, -1: hi kept
  double width = hi - lo;
  for (int step = 0;; ++step) {
    double x = lo + (hi - lo) * (f_lo / (f_lo - f_hi));
    if (step % 2 == 1) {
      if (hi - lo > 0.5 * width) x = lo + (hi - lo) / 2.0;
      width = hi - lo;
    }
    if (!(x > lo && x < hi)) x = lo + (hi - lo) / 2.0;
    if (!(x > lo && x < hi)) break;  // lo and hi are adjacent
    const double f = pressure(phase, x) - p;
    if (f == 0.0) return x;
    if (f > 0.0) {
      lo = x;
      f_lo = f;
      if (kept == -1) f_hi /= 2.0;
      kept = -1;
    } else {
      hi = x;
      f_hi = f;
      if (kept == 1) f_lo /= 2.0;
      kept = 1;
    }
  }
  // The values as computed, not as halved, decide which end is nearer.
  const double p_lo = pressure(phase, lo), p_hi = pressure(phase, hi);
  return p_lo - p <= p - p_hi ? lo : hi;
}

double enthalpy_at(const Phase& phase, const Branch& branch, double p, double* V) {
  const double v = volume_at(phase, branch, p);
  double E, P;
  phase_energy(phase, v, &E, &P);
  if (V) *V = v;
  return E + p * v;
}
