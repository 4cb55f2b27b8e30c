// Drawing a quasi-harmonic run through gnuplot.
#include "thermal/qha_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gnuplot_picture.h"
#include "units.h"

namespace {

// The curves' colours, from the coldest shown temperature to the hottest.
constexpr const char* COLOURS[] = {"#313695", "#4575b4", "#74add1", "#66a61e", "#fdae61", "#f46d43", "#a50026"};
constexpr size_t MOST_SHOWN = sizeof COLOURS / sizeof COLOURS[0];
// Points of each fitted curve.
constexpr int CURVE_POINTS = 161;
// The thermal expansion is drawn in units of 1e-5/K.
constexpr double ALPHA_UNIT = 1e-5;

// A temperature or a pressure for a label, as a reader writes it (300, 12.5).
std::string label_number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

std::string n(double x) { return gnuplot_number(x); }

// The volumes the F(V) panel spans: the data's and the path's, and a little
// beyond.
void volume_span(const QhaInput& in, const QhaResult& r, double* lo, double* hi) {
  *lo = *std::min_element(in.volume.begin(), in.volume.end());
  *hi = *std::max_element(in.volume.begin(), in.volume.end());
  for (double v : r.volume)
    if (std::isfinite(v)) *lo = std::min(*lo, v), *hi = std::max(*hi, v);
  const double pad = 0.03 * (*hi - *lo);
  *lo -= pad;
  *hi += pad;
}

// Each row's quantities with the edges of their bands: T, V and V -+ sigma,
// alpha and its band (ALPHA_UNIT), B_T and its band, the two Cp, and V
// again for a row that carries a flag (NaN for one that does not).
void append_rows(const QhaResult& r, std::string& s) {
  s += "$rows << EOD\n";
  for (size_t i = 0; i < r.temperature.size(); ++i) {
    const double a = r.thermal_expansion[i] / ALPHA_UNIT, da = r.thermal_expansion_err[i] / ALPHA_UNIT;
    const double row[] = {r.temperature[i],
                          r.volume[i],
                          r.volume[i] - r.volume_err[i],
                          r.volume[i] + r.volume_err[i],
                          a,
                          a - da,
                          a + da,
                          r.bulk_modulus[i],
                          r.bulk_modulus[i] - r.bulk_modulus_err[i],
                          r.bulk_modulus[i] + r.bulk_modulus_err[i],
                          r.heat_capacity_p_consistent[i],
                          r.heat_capacity_p_polyfit[i],
                          r.flags[i] ? r.volume[i] : NAN};
    for (size_t k = 0; k < sizeof row / sizeof row[0]; ++k) s += (k ? " " : "") + n(row[k]);
    s += "\n";
  }
  s += "EOD\n";
}

// The energy the F(V) panel draws from: the lowest point of the first row
// shown, so that absolute energies (of -1e6 eV, say) read as differences.
double reference_free_energy(const QhaInput& in, const std::vector<size_t>& shown) {
  double ref = INFINITY;
  for (size_t v = 0; v < in.volume.size(); ++v) ref = std::fmin(ref, qha_free_energy(in, shown.front(), v));
  return ref;
}

// The shown rows' data points and fitted curves, a block of each per row
// (gnuplot's index k), and the path of V(T) on the fitted curves.
void append_free_energies(const QhaInput& in, const QhaResult& r, const std::vector<size_t>& shown, std::string& s) {
  double lo, hi;
  volume_span(in, r, &lo, &hi);
  s += "$points << EOD\n";
  for (size_t i : shown) {
    for (size_t v = 0; v < in.volume.size(); ++v) s += n(in.volume[v]) + " " + n(qha_free_energy(in, i, v)) + "\n";
    s += "\n\n";
  }
  s += "EOD\n$curves << EOD\n";
  double f_lo = INFINITY, f_hi = -INFINITY;
  for (size_t i : shown) {
    for (int k = 0; k < CURVE_POINTS; ++k) {
      const double v = lo + (hi - lo) * k / (CURVE_POINTS - 1);
      const double f = qha_fitted_free_energy(r, i, v);
      if (std::isfinite(f)) f_lo = std::min(f_lo, f), f_hi = std::max(f_hi, f);
      s += n(v) + " " + n(f) + "\n";
    }
    s += "\n\n";
  }
  s += "EOD\n$path << EOD\n";
  for (size_t i = 0; i < r.temperature.size(); ++i)
    if (!r.parameters[i].empty() && std::isfinite(r.volume[i]))
      s += n(r.volume[i]) + " " + n(qha_fitted_free_energy(r, i, r.volume[i])) + "\n";
  s += "EOD\n";
  s += "set xrange [" + n(lo) + ":" + n(hi) + "]\n";
  // Room above the curves for the key.
  const double ref = reference_free_energy(in, shown);
  s += "Fref = " + n(ref) + "\n";
  if (f_lo < f_hi)
    s += "set yrange [" + n(f_lo - ref - 0.03 * (f_hi - f_lo)) + ":" + n(f_hi - ref + 0.25 * (f_hi - f_lo)) + "]\n";
}

// One panel's place on the picture, in screen fractions.
std::string place(double left, double right, double bottom, double top) {
  return "set lmargin at screen " + n(left) + "; set rmargin at screen " + n(right) + "\nset bmargin at screen " +
         n(bottom) + "; set tmargin at screen " + n(top) + "\n";
}

void free_energy_panel(const QhaInput& in, const QhaResult& r, const std::vector<size_t>& shown, std::string& s) {
  append_free_energies(in, r, shown, s);
  const double ref = reference_free_energy(in, shown);
  char shown_ref[48];
  std::snprintf(shown_ref, sizeof shown_ref, "%.4f", ref);
  s += place(0.065, 0.45, 0.08, 0.88);
  s += "set xlabel 'Volume (Å^3 per cell)'\nset ylabel " +
       gnuplot_string(std::string("F - F_{ref}  (eV per cell),  F_{ref} = ") + shown_ref + " eV") + "\n";
  s += "set title 'Free energy F(V) at several temperatures'\n";
  s += "set key top center horizontal maxrows 3 Left reverse samplen 2 box lc rgb '#bbbbbb' opaque font ',9'\n";
  s += "plot";
  for (size_t k = 0; k < shown.size(); ++k) {
    const std::string colour = std::string("lc rgb '") + COLOURS[k] + "'";
    s += k ? ", \\\n     " : " ";
    s += "$curves index " + std::to_string(k) + " using 1:($2 - Fref) with lines lw 2 " + colour + " title " +
         gnuplot_string(label_number(r.temperature[shown[k]]) + " K") + ", \\\n     ";
    s += "$points index " + std::to_string(k) + " using 1:($2 - Fref) with points pt 7 ps 0.7 " + colour + " notitle";
  }
  const std::string path_title = r.pressure_gpa == 0.0 ? "V(T): the minima"
                                                       : "V(T) where -dF/dV = " + label_number(r.pressure_gpa) + " GPa";
  s += ", \\\n     keyentry with points pt 7 ps 0.7 lc rgb '#666666' title 'data'";
  s += ", \\\n     $path using 1:($2 - Fref) with lines lw 1.5 dt 2 lc rgb '#222222' title " + gnuplot_string(path_title) + "\n";
}

// The largest finite value of x, NaN for none.
double largest(const std::vector<double>& x) {
  double most = NAN;
  for (double v : x)
    if (std::isfinite(v) && !(v <= most)) most = v;
  return most;
}

// A step of round temperature tics, about five across [0, t_max].
double temperature_step(double t_max) {
  double step = 1.0;
  while (t_max / step > 6.0) {
    if (t_max / (2.0 * step) <= 6.0) return 2.0 * step;
    if (t_max / (5.0 * step) <= 6.0) return 5.0 * step;
    step *= 10.0;
  }
  return step;
}

// One thing a panel draws: its plot element, and the values it puts on the
// y axis (a band's edges).
struct Drawn {
  std::string element;
  std::vector<double> y;
};

// A panel of the elements that have a finite value. One with none says so,
// and one whose values are all one number gets a range around it: gnuplot
// refuses to plot the one and warns of the other.
void panel(std::string& s, const std::vector<Drawn>& drawn) {
  std::string list;
  double lo = INFINITY, hi = -INFINITY;
  for (const Drawn& d : drawn) {
    bool any = false;
    for (double v : d.y)
      if (std::isfinite(v)) any = true, lo = std::min(lo, v), hi = std::max(hi, v);
    if (any) list += (list.empty() ? "" : ", \\\n     ") + d.element;
  }
  if (list.empty()) {
    s += "set label 8 'no finite values' at graph 0.5, graph 0.5 center\n"
         "set yrange [0:1]; unset ytics; plot 2 notitle\nunset label 8; set ytics; set autoscale y\n";
    return;
  }
  if (lo == hi) {
    const double pad = lo != 0.0 ? 0.01 * std::fabs(lo) : 1.0;
    s += "set yrange [" + n(lo - pad) + ":" + n(hi + pad) + "]\n";
  } else {
    s += "set autoscale y\n";
  }
  s += "plot " + list + "\n";
}

// What a panel of one quantity against T draws: its band of one standard
// error (columns lo and hi of $rows), whose key names its largest
// half-width in the axis's unit, which the eye may not see, and its line
// (column mid); x and err in the axis's unit.
std::vector<Drawn> band(const std::vector<double>& x, const std::vector<double>& err, int mid, int lo, int hi,
                        const char* colour) {
  Drawn edges, line;
  for (size_t i = 0; i < x.size(); ++i) {
    edges.y.push_back(x[i] - err[i]);
    edges.y.push_back(x[i] + err[i]);
  }
  line.y = x;
  char most[32] = "";
  const double widest = largest(err);
  if (std::isfinite(widest)) std::snprintf(most, sizeof most, " (at most %.2g)", widest);
  edges.element = "$rows using 1:" + std::to_string(lo) + ":" + std::to_string(hi) + " with filledcurves fc rgb '" +
                  colour + "' fs transparent solid 0.3 noborder title " + gnuplot_string("± σ" + std::string(most));
  line.element = "$rows using 1:" + std::to_string(mid) + " with lines lw 2 lc rgb '" + colour + "' notitle";
  return {edges, line};
}

// x / unit for each x.
std::vector<double> in_units(const std::vector<double>& x, double unit) {
  std::vector<double> out;
  for (double v : x) out.push_back(v / unit);
  return out;
}

void temperature_panels(const QhaResult& r, std::string& s) {
  append_rows(r, s);
  // A run of one row still has an axis of temperatures to draw it on.
  const double t_lo = r.temperature.empty() ? 0.0 : r.temperature.front();
  const double t_max = std::max(largest(r.temperature), t_lo + 1.0);
  s += "set autoscale xy\nset xrange [" + n(t_lo) + ":" + n(t_max) + "]\n";
  s += "set xtics " + n(temperature_step(t_max)) + "\n";
  s += "set xlabel 'Temperature (K)'\n";
  s += "set key top left vertical maxrows auto Left reverse samplen 2 box lc rgb '#bbbbbb' opaque font ',9'\n";
  s += "set format y '%g'\n";

  s += place(0.53, 0.745, 0.55, 0.88) + "set title 'Volume V(T)'\nset ylabel 'V (Å^3 per cell)'\n";
  std::vector<Drawn> v = band(r.volume, r.volume_err, 2, 3, 4, "#1f5fa8");
  Drawn flagged{"$rows using 1:13 with points pt 6 ps 0.8 lc rgb '#d9541e' title 'flagged row'", {}};
  for (size_t i = 0; i < r.flags.size(); ++i)
    if (r.flags[i]) flagged.y.push_back(r.volume[i]);
  v.push_back(flagged);
  panel(s, v);

  s += place(0.815, 0.985, 0.55, 0.88) + "set title 'Thermal expansion α(T)'\nset ylabel 'α (10^{-5}/K)'\n";
  panel(s, band(in_units(r.thermal_expansion, ALPHA_UNIT), in_units(r.thermal_expansion_err, ALPHA_UNIT), 5, 6, 7,
                "#2a8a3e"));

  s += place(0.53, 0.745, 0.08, 0.43) + "set key top right\n";
  s += "set title 'Bulk modulus B_T(T)'\nset ylabel 'B_T (GPa)'\n";
  panel(s, band(r.bulk_modulus, r.bulk_modulus_err, 8, 9, 10, "#7b3294"));

  s += place(0.815, 0.985, 0.08, 0.43) + "set key bottom right\n";
  s += "set title 'Heat capacity C_p(T)'\nset ylabel 'C_p (J/K/mol per cell)'\n";
  panel(s, {{"$rows using 1:11 with lines lw 2 lc rgb '#b2182b' title 'of the fits'",
             r.heat_capacity_p_consistent},
            {"$rows using 1:12 with lines lw 1.5 dt 2 lc rgb '#222222' title 'polynomial'", r.heat_capacity_p_polyfit}});
}

}  // namespace

std::vector<size_t> qha_shown_rows(const QhaResult& r) {
  std::vector<size_t> fitted;
  for (size_t i = 0; i < r.parameters.size(); ++i)
    if (!r.parameters[i].empty()) fitted.push_back(i);
  if (fitted.size() <= MOST_SHOWN) return fitted;
  std::vector<size_t> shown;
  for (size_t k = 0; k < MOST_SHOWN; ++k) shown.push_back(fitted[k * (fitted.size() - 1) / (MOST_SHOWN - 1)]);
  return shown;
}

std::string qha_plot_script(const QhaInput& in, const QhaResult& r) {
  std::string s;
  s += "set encoding utf8\n";
  s += "set terminal pngcairo size 1400,820 enhanced font 'DejaVu Sans,10' linewidth 1.2\n";
  s += "set output\n";
  s += "set border lc rgb '#404040'\nset grid lc rgb '#dddddd' lt 1\nset tics nomirror out scale 0.6\n";
  s += "set multiplot title " +
       gnuplot_string("Quasi-harmonic approximation: " + std::string(r.form->name) + " fits of F(V) at P = " +
                      label_number(r.pressure_gpa) + " GPa") +
       " font ',13'\n";
  free_energy_panel(in, r, qha_shown_rows(r), s);
  temperature_panels(r, s);
  s += "unset multiplot\n";
  return s;
}

bool qha_plot_png(const QhaInput& in, const QhaResult& r, const std::string& png, std::string* why) {
  return draw_picture(qha_plot_script(in, r), png, why);
}
