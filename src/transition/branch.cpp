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
  double p_lo = branch.p_high, p_hi = branch.p_low;
  if (p_lo == p) return lo;
  if (p_hi == p) return hi;
  for (;;) {
    const double mid = lo + (hi - lo) / 2.0;
    if (mid <= lo || mid >= hi) break;
    const double pm = pressure(phase, mid);
    if (pm == p) return mid;
    if (pm > p) {
      lo = mid;
      p_lo = pm;
    } else {
      hi = mid;
      p_hi = pm;
    }
  }
  return p_lo - p <= p - p_hi ? lo : hi;
}

double enthalpy_at(const Phase& phase, const Branch& branch, double p, double* V) {
  const double v = volume_at(phase, branch, p);
  double E, P;
  phase_energy(phase, v, &E, &P);
  if (V) *V = v;
  return E + p * v;
}
