// Drawing the enthalpies through gnuplot.
#include "transition/plot.h"

#include <cstdio>

#include "gnuplot_picture.h"
#include "transition/transition_output.h"

namespace {

// A pressure for a label: two digits after the point.
std::string rounded(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

}  // namespace

std::string plot_script(const std::vector<Phase>& phases, const TransitionReport& report) {
  std::string s;
  s += "set terminal pngcairo size 900,600 enhanced font 'DejaVu Sans,10' linewidth 1.2\n";
  s += "set output\n";
  s += "set border lc rgb '#404040'\nset grid lc rgb '#dddddd' lt 1\nset tics nomirror out scale 0.6\n";
  s += "set key top right box opaque\n";
  s += "set xlabel 'pressure (GPa)'\n";
  s += "set ylabel " + gnuplot_string("H - H(" + phases[0].name + ")  (eV per atom)") + " noenhanced\n";
  s += "set title 'Enthalpy against the first phase' font ',12'\n";
  s += "set xrange [" + gnuplot_number(report.shown_min) + ":" + gnuplot_number(report.shown_max) + "]\n";
  int arrow = 1;
  for (const Transition& t : report.transitions) {
    const std::string p = gnuplot_number(gpa_of(t.pressure));
    s += "set arrow " + std::to_string(arrow) + " from " + p + ", graph 0 to " + p +
         ", graph 1 nohead dt 2 lc rgb '#888888'\n";
    s += "set label " + std::to_string(arrow) + " " +
         gnuplot_string(phases[t.from].name + " -> " + phases[t.to].name + "  " + rounded(gpa_of(t.pressure)) + " GPa") +
         " at " + p + ", graph 0.98 right rotate by 90 offset -0.8,0 front noenhanced font ',9' tc rgb '#555555'\n";
    ++arrow;
  }
  s += "$dh << EOD\n";
  for (size_t j = 0; j < report.table_pressure.size(); ++j) {
    s += gnuplot_number(gpa_of(report.table_pressure[j]));
    for (size_t a = 0; a < phases.size(); ++a) s += " " + gnuplot_number(ev_of(report.table_dh[a][j]));
    s += "\n";
  }
  s += "EOD\n";
  s += "plot";
  for (size_t a = 0; a < phases.size(); ++a) {
    s += a ? ", \\\n     " : " ";
    s += "$dh using 1:" + std::to_string(a + 2) + " with lines lw 2 title " + gnuplot_string(phases[a].name) + " noenhanced";
  }
  s += "\n";
  return s;
}

bool plot_png(const std::vector<Phase>& phases, const TransitionReport& report, const std::string& png,
              std::string* why) {
  return draw_picture(plot_script(phases, report), png, why);
}
