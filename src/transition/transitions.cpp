// The scan over the range of pressures, the crossings of enthalpies and
// their standard errors by the delta method.
#include "transition/transitions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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


// One pressure compared: every phase's enthalpy and volume per atom there
// (NaN where it has none).
struct Sample {
  double p;
  std::vector<double> h, v;
};

Sample sample_at(const Scan& s, double p) {
  Sample x{p, std::vector<double>(s.phases.size()), std::vector<double>(s.phases.size())};
  for (size_t a = 0; a < s.phases.size(); ++a) x.h[a] = enthalpy(s, static_cast<int>(a), p, &x.v[a]);
  return x;
}

// Whether phase a has a volume at both ends of [lo, hi], and so
// throughout: a branch's ends are among the pressures compared.
bool present_throughout(const Scan& s, size_t a, double lo, double hi) {
  return present(s.branches[a], lo) && present(s.branches[a], hi);
}

std::vector<char> present_in(const Scan& s, double lo, double hi) {
  std::vector<char> in(s.phases.size(), 0);
  for (size_t a = 0; a < in.size(); ++a) in[a] = present_throughout(s, a, lo, hi);
  return in;
}

// The phase of lowest enthalpy at the sample x among those that in(a)
// admits (the first of equals); -1 when none has one there.
template <class In>
int lowest_sampled(In in, const Sample& x) {
  int best = -1;
  for (size_t a = 0; a < x.h.size(); ++a)
    if (in(a) && !std::isnan(x.h[a]) && (best < 0 || x.h[a] < x.h[best])) best = static_cast<int>(a);
  return best;
}

int lowest_sampled(const std::vector<char>& in, const Sample& x) {
  return lowest_sampled([&in](size_t a) { return in[a] != 0; }, x);
}

// Two phases that are one curve: neither can ever lie below the other.
bool same_curve(const Phase& a, const Phase& b) {
  if (a.form != b.form || a.atoms != b.atoms) return false;
  for (int k = 0; k < a.form->nparams; ++k)
    if (a.x[k] != b.x[k]) return false;
  return true;
}

// Whether some phase may lie below the one lowest at both lo and hi
// somewhere between them. The gap g = H_b - H_a >= 0 at the ends changes
// at the rate dg/dp = V_b - V_a, and each volume only falls with the
// pressure on its branch, so |dg/dp| <= D, the larger of V_b(lo) - V_a(hi)
// and V_a(lo) - V_b(hi); g can go below 0 only if g(lo) + g(hi) < D (hi - lo).
bool may_dip(const Scan& s, const Sample& lo, const Sample& hi) {
  auto in = [&](size_t a) { return present_throughout(s, a, lo.p, hi.p); };
  const int a = lowest_sampled(in, lo);
  if (a < 0 || a != lowest_sampled(in, hi)) return false;  // a change the scan finds anyway
  for (size_t b = 0; b < lo.h.size(); ++b) {
    if (!in(b) || static_cast<int>(b) == a || same_curve(s.phases[a], s.phases[b])) continue;
    const double d = std::fmax(lo.v[b] - hi.v[a], lo.v[a] - hi.v[b]);
    const double gaps = (lo.h[b] - lo.h[a]) + (hi.h[b] - hi.h[a]);
    if (!(gaps >= d * (hi.p - lo.p))) return true;
  }
  return false;
}

// Halves every interval of samples in which a phase may dip below the
// lowest, breadth first, until none may or MAX_REFINED_SAMPLES have been
// added; samples stay in the order of pressure. Returns the intervals where
// a dip could not be ruled out then.
std::vector<std::pair<double, double>> refine_samples(const Scan& s, std::vector<Sample>& samples) {
  std::vector<std::pair<size_t, size_t>> open;  // the ends of each interval, as indices into samples
  for (size_t k = 1; k < samples.size(); ++k)
    if (may_dip(s, samples[k - 1], samples[k])) open.emplace_back(k - 1, k);
  const size_t first_added = samples.size();
  std::vector<std::pair<double, double>> unresolved;
  while (!open.empty()) {
    std::vector<std::pair<size_t, size_t>> next;
    for (const auto& [lo, hi] : open) {
      const double mid = samples[lo].p + (samples[hi].p - samples[lo].p) / 2.0;
      if (!(mid > samples[lo].p && mid < samples[hi].p)) continue;  // no double between: nothing to step over
      if (samples.size() - first_added >= static_cast<size_t>(MAX_REFINED_SAMPLES)) {
        unresolved.emplace_back(samples[lo].p, samples[hi].p);
        continue;
      }
      samples.push_back(sample_at(s, mid));
      const size_t m = samples.size() - 1;
      if (may_dip(s, samples[lo], samples[m])) next.emplace_back(lo, m);
      if (may_dip(s, samples[m], samples[hi])) next.emplace_back(m, hi);
    }
    open = std::move(next);
  }
  if (samples.size() > first_added)
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.p < b.p; });
  std::sort(unresolved.begin(), unresolved.end());
  return unresolved;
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

  // Every phase's enthalpy at every pressure compared, once; then more
  // pressures wherever a phase could dip below the lowest and come back
  // between two of them.
  std::vector<Sample> samples;
  for (double p : scan_pressures(report)) samples.push_back(sample_at(s, p));
  report.unresolved = refine_samples(s, samples);
  auto lowest_at = [&](const std::vector<char>& in, size_t k) { return lowest_sampled(in, samples[k]); };

  // The table's pressures are among them, in order.
  report.table_dh.assign(n, std::vector<double>(TABLE_ROWS, NaN));
  size_t k = 0;
  for (int j = 0; j < TABLE_ROWS; ++j) {
    while (samples[k].p != report.table_pressure[j]) ++k;
    for (size_t a = 0; a < n; ++a) report.table_dh[a][j] = samples[k].h[a] - samples[k].h[0];
  }

  report.stable = lowest_at(std::vector<char>(n, 1), 0);
  report.stable_from = p_min;
  int current = report.stable;
  for (k = 0; k + 1 < samples.size(); ++k) {
    const std::vector<char> in = present_in(s, samples[k].p, samples[k + 1].p);
    const int a = lowest_at(in, k);
    if (report.stable < 0 && a >= 0) {
      report.stable = a;
      report.stable_from = samples[k].p;
    }
    if (a >= 0 && current >= 0 && a != current)
      report.transitions.push_back(transition_at(s, current, a, samples[k].p, true));
    const int b = lowest_at(in, k + 1);
    changes(s, in, samples[k].p, samples[k + 1].p, a, b, static_cast<int>(n), report.transitions);
    current = b;
  }
  return report;
}
