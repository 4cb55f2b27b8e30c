// The scan over the range of pressures, the crossings of enthalpies and
// their standard errors by the delta method.
#include "transition/transitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "eos/forms.h"
#include "units.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Scan {
  const std::vector<Phase>& phases;
  const std::vector<Branch>& branches;
};

bool present(const Branch& b, double p) { return b.exists && b.p_low <= p && p <= b.p_high; }

double enthalpy(const Scan& s, int a, double p, double* v = nullptr) {
  return phase_enthalpy(s.phases[a], s.branches[a], p, v);
}

// The phase of lowest enthalpy at p among those marked in `in` (the first
// of equals); -1 when none has an enthalpy there.
int lowest(const Scan& s, const std::vector<char>& in, double p) {
  int best = -1;
  double h_best = 0.0;
  for (size_t a = 0; a < in.size(); ++a) {
    if (!in[a]) continue;
    const double h = enthalpy(s, static_cast<int>(a), p);
    if (std::isnan(h)) continue;
    if (best < 0 || h < h_best) {
      best = static_cast<int>(a);
      h_best = h;
    }
  }
  return best;
}

// The pressure in [lo, hi] where H_a - H_b, negative at lo and not at hi,
// changes sign: of the two adjacent doubles around the change, the one
// where |H_a - H_b| is smaller (lo on a tie).
double crossing(const Scan& s, int a, int b, double lo, double hi) {
  double f_lo = enthalpy(s, a, lo) - enthalpy(s, b, lo);
  double f_hi = enthalpy(s, a, hi) - enthalpy(s, b, hi);
  for (;;) {
    const double mid = lo + (hi - lo) / 2.0;
    if (mid <= lo || mid >= hi) break;
    const double f = enthalpy(s, a, mid) - enthalpy(s, b, mid);
    if (f == 0.0) return mid;
    if (f < 0.0) {
      lo = mid;
      f_lo = f;
    } else {
      hi = mid;
      f_hi = f;
    }
  }
  return -f_lo <= f_hi ? lo : hi;
}

// The variance of a phase's enthalpy per atom at volume V (per cell) from
// its parameters' covariance: at fixed pressure dH/dx = dE/dx at fixed
// volume (dE/dV = -P cancels the change of volume), so it is
// g^T C g / atoms^2 with g the form's gradient at V.
double enthalpy_variance(const Phase& phase, double V) {
  if (!phase.has_covariance) return NaN;
  double g[MAX_FORM_PARAMS];
  phase.form->gradient(phase.x, V, g);
  const int p = phase.form->nparams;
  double sum = 0.0;
  for (int j = 0; j < p; ++j)
    for (int k = 0; k < p; ++k) sum += g[j] * phase.cov[j][k] * g[k];
  return sum / (static_cast<double>(phase.atoms) * phase.atoms);
}

bool outside_data(const Phase& phase, double V) { return V < phase.vol_min || V > phase.vol_max; }

Transition transition_at(const Scan& s, int a, int b, double p, bool branch_end) {
  Transition t;
  t.from = a;
  t.to = b;
  t.pressure = p;
  t.branch_end = branch_end;
  const Phase &pa = s.phases[a], &pb = s.phases[b];
  double va, vb;
  enthalpy(s, a, p, &va);
  enthalpy(s, b, p, &vb);
  t.volume_from = va;
  t.volume_to = vb;
  t.extrapolated = outside_data(pa, va * pa.atoms) || outside_data(pb, vb * pb.atoms);
  // dP*/dx = -(dH_a/dx - dH_b/dx) / (V_a - V_b), the two fits independent.
  t.pressure_err = branch_end ? NaN
                              : std::sqrt(enthalpy_variance(pa, va * pa.atoms) + enthalpy_variance(pb, vb * pb.atoms)) /
                                    std::fabs(va - vb);
  return t;
}

// The changes of the lowest enthalpy in [lo, hi] among the phases in
// `in`, a the lowest at lo and b at hi.
void changes(const Scan& s, const std::vector<char>& in, double lo, double hi, int a, int b, int depth,
             std::vector<Transition>& out) {
  if (a == b || a < 0 || b < 0) return;
  const double r = crossing(s, a, b, lo, hi);
  const int m = lowest(s, in, r);
  if (m >= 0 && m != a && m != b && depth > 0 &&
      enthalpy(s, m, r) < std::fmin(enthalpy(s, a, r), enthalpy(s, b, r))) {
    changes(s, in, lo, r, a, m, depth - 1, out);
    changes(s, in, r, hi, m, b, depth - 1, out);
    return;
  }
  out.push_back(transition_at(s, a, b, r, false));
}

// The pressures compared: the table's, and the ends of branches inside the range.
std::vector<double> scan_pressures(const TransitionReport& report) {
  std::vector<double> grid = report.table_pressure;
  for (const Branch& b : report.branches) {
    if (!b.exists) continue;
    if (b.ends_high && b.p_high > report.p_min && b.p_high < report.p_max) grid.push_back(b.p_high);
    if (b.ends_low && b.p_low > report.p_min && b.p_low < report.p_max) grid.push_back(b.p_low);
  }
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  return grid;
}

}  // namespace

double phase_enthalpy(const Phase& phase, const Branch& branch, double p, double* v_per_atom) {
  if (!present(branch, p)) {
    if (v_per_atom) *v_per_atom = NaN;
    return NaN;
  }
  double V;
  const double H = enthalpy_at(phase, branch, p, &V);
  if (v_per_atom) *v_per_atom = V / phase.atoms;
  return H / phase.atoms;
}

double branch_end_above(const Branch& b, const TransitionReport& r) {
  return b.exists && b.ends_high && b.p_high < r.p_max ? b.p_high : NaN;
}

double branch_end_below(const Branch& b, const TransitionReport& r) {
  return b.exists && b.ends_low && b.p_low > r.p_min ? b.p_low : NaN;
}

void data_pressures(const Phase& phase, double* p_at_vol_min, double* p_at_vol_max) {
  double E;
  phase_energy(phase, phase.vol_min, &E, p_at_vol_min);
  phase_energy(phase, phase.vol_max, &E, p_at_vol_max);
}

double data_pressure_max(const std::vector<Phase>& phases) {
  double best = -std::numeric_limits<double>::infinity();
  for (const Phase& phase : phases) {
    double hi, lo;
    data_pressures(phase, &hi, &lo);
    if (std::isfinite(hi)) best = std::fmax(best, hi);
  }
  return best;
}

TransitionReport find_transitions(const std::vector<Phase>& phases, double p_min, double p_max) {
  TransitionReport report;
  report.p_min = p_min;
  report.p_max = p_max;
  report.shown_min = ry_bohr3_to_gpa(p_min);
  report.shown_max = ry_bohr3_to_gpa(p_max);
  for (const Phase& phase : phases) report.branches.push_back(find_branch(phase, p_min, p_max));
  const Scan s{phases, report.branches};
  const size_t n = phases.size();

  const double dp = (p_max - p_min) / (TABLE_ROWS - 1);
  for (int j = 0; j < TABLE_ROWS; ++j) report.table_pressure.push_back(j == TABLE_ROWS - 1 ? p_max : j * dp + p_min);

  // Every phase's enthalpy at every pressure compared, once.
  const std::vector<double> grid = scan_pressures(report);
  std::vector<std::vector<double>> h(n, std::vector<double>(grid.size()));
  for (size_t a = 0; a < n; ++a)
    for (size_t k = 0; k < grid.size(); ++k) h[a][k] = enthalpy(s, static_cast<int>(a), grid[k]);
  auto lowest_at = [&](const std::vector<char>& in, size_t k) {
    int best = -1;
    for (size_t a = 0; a < n; ++a)
      if (in[a] && !std::isnan(h[a][k]) && (best < 0 || h[a][k] < h[best][k])) best = static_cast<int>(a);
    return best;
  };

  // The table's pressures are among them, in order.
  report.table_dh.assign(n, std::vector<double>(TABLE_ROWS, NaN));
  size_t k = 0;
  for (int j = 0; j < TABLE_ROWS; ++j) {
    while (grid[k] != report.table_pressure[j]) ++k;
    for (size_t a = 0; a < n; ++a) report.table_dh[a][j] = h[a][k] - h[0][k];
  }

  report.stable = lowest_at(std::vector<char>(n, 1), 0);
  report.stable_from = p_min;
  int current = report.stable;
  for (k = 0; k + 1 < grid.size(); ++k) {
    std::vector<char> in(n, 0);
    for (size_t a = 0; a < n; ++a)
      in[a] = present(report.branches[a], grid[k]) && present(report.branches[a], grid[k + 1]);
    const int a = lowest_at(in, k);
    if (report.stable < 0 && a >= 0) {
      report.stable = a;
      report.stable_from = grid[k];
    }
    if (a >= 0 && current >= 0 && a != current) report.transitions.push_back(transition_at(s, current, a, grid[k], true));
    const int b = lowest_at(in, k + 1);
    changes(s, in, grid[k], grid[k + 1], a, b, static_cast<int>(n), report.transitions);
    current = b;
  }
  return report;
}
