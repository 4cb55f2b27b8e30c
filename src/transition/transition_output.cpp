// The text and the JSON of a transition report.
#include "transition/transition_output.h"

#include <cmath>

#include "eos/fit_analysis.h"
#include "eos/forms.h"
#include "escape.h"
#include "json_text.h"
#include "readable_numbers.h"
#include "transition/shown.h"
#include "units.h"

namespace {

// A number as its shortest exact text; NaN and the infinities as "NaN",
// "Infinity", "-Infinity" in text and null in JSON.
void append_number(double x, bool json, std::string& out) {
  if (!std::isfinite(x)) {
    out += json ? "null" : std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity";
    return;
  }
  char buf[32];
  shortest_number(x, buf);
  out += buf;
}

// The name goes out unescaped, so it must be a plain literal; text from a file or user goes
// through append_json_string instead.
void key(const char* name, std::string& out) {
  out += '"';
  out += name;
  out += "\": ";
}

void json_number(const char* name, double x, std::string& out) {
  key(name, out);
  append_number(x, true, out);
  out += ", ";
}

void json_text(const char* name, const std::string& text, std::string& out) {
  key(name, out);
  append_json_string(text, out);
  out += ", ";
}

void json_phase(const Phase& phase, const Branch& b, const TransitionReport& r, std::string& out) {
  const double n = phase.atoms;
  double p_hi, p_lo;
  // The first result is the pressure at the smallest volume, normally the higher one, hence p_hi
  // before p_lo; the two are not sorted here.
  data_pressures(phase, &p_hi, &p_lo);
  out += "{";
  json_text("name", phase.name, out);
  json_text("file", phase.file, out);
  json_text("eos", phase.form->name, out);
  key("atoms", out);
  out += std::to_string(phase.atoms) + ", ";
  // Energies and volumes are held per cell and divided by the atoms, while B0 and BP do not depend
  // on the cell's size. With 4 atoms, 400 bohr^3 becomes 59.27 A^3 per cell and 14.82 per atom.
  json_number("E0", ev_of(phase.x[0]) / n, out);
  json_number("V0", angs3_of(phase.x[1]) / n, out);
  json_number("B0", gpa_of(phase.x[2]), out);
  json_number("BP", phase.x[3], out);
  json_number("volume_min", angs3_of(phase.vol_min) / n, out);
  json_number("volume_max", angs3_of(phase.vol_max) / n, out);
  json_number("pressure_min", gpa_of(p_lo), out);
  json_number("pressure_max", gpa_of(p_hi), out);
  // Null unless the branch ends strictly inside the report's range, since the branch_end functions
  // return NaN otherwise.
  json_number("branch_low", gpa_of(branch_end_below(b, r)), out);
  json_number("branch_high", gpa_of(branch_end_above(b, r)), out);
  key("flags", out);
  out += "[";
  bool first = true;
  // Bit f of flags stands for flag_name(f): a value of 5 lists names 0 and 2.
  for (int f = 0; f < FLAG_COUNT; ++f) {
    if (!(phase.flags & (1u << f))) continue;
    if (!first) out += ", ";
    first = false;
    out += '"';
    out += flag_name(f);
    out += '"';
  }
  out += "]}";
}

// The jump of the volume at a transition, relative to the volume before it.
double volume_jump(const Transition& t) { return (t.volume_to - t.volume_from) / t.volume_from; }

void json_transition(const std::vector<Phase>& phases, const Transition& t, std::string& out) {
  out += "{";
  json_text("from", phases[t.from].name, out);
  json_text("to", phases[t.to].name, out);
  json_number("pressure", gpa_of(t.pressure), out);
  json_number("volume_from", angs3_of(t.volume_from), out);
  json_number("volume_to", angs3_of(t.volume_to), out);
  key("extrapolated", out);
  out += t.extrapolated ? "true, " : "false, ";
  json_number("pressure_err", gpa_of(t.pressure_err), out);
  json_number("dV_V", volume_jump(t), out);
  key("branch_end", out);
  out += t.branch_end ? "true}" : "false}";
}

void json_array(const std::vector<double>& values, double (*unit)(double), std::string& out) {
  out += "[";
  for (size_t j = 0; j < values.size(); ++j) {
    if (j) out += ", ";
    append_number(unit(values[j]), true, out);
  }
  out += "]";
}

}  // namespace

double gpa_of(double p) { return ry_bohr3_to_gpa(p); }
double angs3_of(double v) { return bohr3_to_angs3(v); }
double ev_of(double e) { return ry_to_ev(e); }

void append_table(const std::vector<Phase>& phases, const TransitionReport& report, std::string& out) {
  out += "P[GPa]";
  for (const Phase& phase : phases) out += "\t" + escaped(phase.name);
  out += "\n";
  for (size_t j = 0; j < report.table_pressure.size(); ++j) {
    append_number(gpa_of(report.table_pressure[j]), false, out);
    for (size_t a = 0; a < phases.size(); ++a) {
      out += '\t';
      const double dh = report.table_dh[a][j];
      if (!std::isnan(dh)) append_number(ev_of(dh), false, out);
    }
    out += '\n';
  }
}

void append_text(const std::vector<Phase>& phases, const TransitionReport& report, bool table, std::string& out) {
  // The text is for reading: numbers to six significant digits, a
  // transition's pressure to its standard error's two; the JSON keeps
  // every digit.
  out += "pressures from " + readable_number(report.shown_min) + " to " + readable_number(report.shown_max) +
         " GPa; enthalpies per atom, volumes in A^3 per atom\n";
  for (const Phase& phase : phases) {
    double p_hi, p_lo;
    data_pressures(phase, &p_hi, &p_lo);
    out += "phase " + escaped(phase.name) + ": " + phase.form->name + ", " + std::to_string(phase.atoms) +
           (phase.atoms == 1 ? " atom" : " atoms") + ", V0 " + readable_number(angs3_of(phase.x[1]) / phase.atoms) +
           ", B0 " + readable_number(gpa_of(phase.x[2])) + " GPa, data from " + readable_number(gpa_of(p_lo)) + " to " +
           readable_number(gpa_of(p_hi)) + " GPa\n";
  }
  for (size_t a = 0; a < phases.size(); ++a) {
    const Branch& b = report.branches[a];
    const double hi = branch_end_above(b, report), lo = branch_end_below(b, report);
    if (!std::isnan(hi))
      out += escaped(phases[a].name) + ": " + (b.turns_high ? "P(V) turns over" : "P(V) ends") + " at " +
             readable_number(angs3_of(b.v_low) / phases[a].atoms) + " A^3 per atom: no volume above " +
             readable_number(gpa_of(hi)) + " GPa\n";
    if (!std::isnan(lo))
      out += escaped(phases[a].name) + ": " + (b.turns_low ? "P(V) turns over" : "P(V) ends") + " at " +
             readable_number(angs3_of(b.v_high) / phases[a].atoms) + " A^3 per atom: no volume below " +
             readable_number(gpa_of(lo)) + " GPa\n";
  }
  const double from = report.stable_from == report.p_min ? report.shown_min : gpa_of(report.stable_from);
  if (report.stable < 0 || report.stable_from > report.p_min)
    out += "no phase has a volume at " + readable_number(report.shown_min) + " GPa\n";
  if (report.stable >= 0)
    out += "stable at " + readable_number(from) + " GPa: " + escaped(phases[report.stable].name) + "\n";
  for (const Transition& t : report.transitions) {
    const ReadablePair p = value_with_error(gpa_of(t.pressure), gpa_of(t.pressure_err));
    out += escaped(phases[t.from].name) + " -> " + escaped(phases[t.to].name) + " at " +
           (t.branch_end ? readable_number(gpa_of(t.pressure)) : p.value) + " GPa";
    if (t.branch_end) out += " (where a branch ends)";
    else out += " (standard error " + p.error + ")";
    out += ": volume " + readable_number(angs3_of(t.volume_from)) + " -> " + readable_number(angs3_of(t.volume_to)) +
           ", dV/V " + readable_number(volume_jump(t));
    if (t.extrapolated) out += ", extrapolated";
    out += "\n";
  }
  for (const auto& [lo, hi] : report.unresolved)
    out += "a phase may lie lowest briefly between " + readable_number(gpa_of(lo)) + " and " + readable_number(gpa_of(hi)) +
           " GPa: the scan could not rule it out\n";
  if (report.transitions.empty() && report.stable >= 0 && report.unresolved.empty())
    out += "no transition from " + readable_number(from) + " to " + readable_number(report.shown_max) +
           " GPa: " + escaped(phases[report.stable].name) + " has the lowest enthalpy throughout\n";
  if (table) {
    out += "\n";
    append_table(phases, report, out);
  }
}

void append_json(const std::vector<Phase>& phases, const TransitionReport& report, bool table, std::string& out) {
  out += "{\"phases\": [";
  for (size_t a = 0; a < phases.size(); ++a) {
    if (a) out += ", ";
    json_phase(phases[a], report.branches[a], report, out);
  }
  out += "], \"transitions\": [";
  for (size_t k = 0; k < report.transitions.size(); ++k) {
    if (k) out += ", ";
    json_transition(phases, report.transitions[k], out);
  }
  out += "], ";
  key("stable", out);
  if (report.stable < 0) out += "null";
  else append_json_string(phases[report.stable].name, out);
  out += ", ";
  key("stable_from", out);
  append_number(report.stable < 0 ? NAN : report.stable_from == report.p_min ? report.shown_min : gpa_of(report.stable_from),
                true, out);
  out += ", ";
  key("pressure_range", out);
  out += "[";
  append_number(report.shown_min, true, out);
  out += ", ";
  append_number(report.shown_max, true, out);
  out += "], ";
  key("units", out);
  out += "\"eV/atom,A^3/atom,GPa\"";
  if (table) {
    out += ", ";
    key("table", out);
    out += "{";
    key("pressure", out);
    json_array(report.table_pressure, gpa_of, out);
    out += ", ";
    key("dH", out);
    out += "{";
    for (size_t a = 0; a < phases.size(); ++a) {
      if (a) out += ", ";
      append_json_string(phases[a].name, out);
      out += ": ";
      json_array(report.table_dh[a], ev_of, out);
    }
    out += "}}";
  }
  out += "}\n";
}
