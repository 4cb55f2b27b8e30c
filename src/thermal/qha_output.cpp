// The table, the JSON and the flags' lines.
#include "thermal/qha_output.h"

#include <cmath>
#include <cstdio>

#include "json_text.h"

namespace {

void append_format(std::string& out, const char* format, double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, x);
  out += buf;
}

std::string flag_text(unsigned flags) {
  std::string text;
  for (int k = 0; k < QHA_FLAG_COUNT; ++k)
    if (flags & (1u << k)) {
      if (!text.empty()) text += ',';
      text += qha_flag_name(k);
    }
  return text.empty() ? "-" : text;
}

void append_array(const char* key, const std::vector<double>& values, std::string& out) {
  out += ",\n  \"";
  out += key;
  out += "\": [";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    append_json_number(values[i], out);
  }
  out += "]";
}

std::string number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// "10 K", "10 K to 30 K" or "3 temperatures from 10 K to 30 K".
std::string temperatures_text(const std::vector<double>& t) {
  if (t.size() == 1) return "at " + number(t[0]) + " K";
  return "at " + std::to_string(t.size()) + " temperatures from " + number(t.front()) + " K to " + number(t.back()) +
         " K";
}

}  // namespace

void append_qha_table(const QhaResult& r, std::string& out) {
  out += "#         T               V        sigma_V                G        sigma_G          B_T    sigma_B_T"
         "          B'         alpha  sigma_alpha          Cp       gamma  flags\n";
  out += "#       (K)           (A^3)          (A^3)             (eV)           (eV)        (GPa)        (GPa)"
         "                   (1/K)        (1/K)   (J/K/mol)\n";
  for (size_t i = 0; i < r.temperature.size(); ++i) {
    append_format(out, "%11.4f", r.temperature[i]);
    append_format(out, " %15.9f", r.volume[i]);
    append_format(out, " %14.6e", r.volume_err[i]);
    append_format(out, " %16.9f", r.gibbs[i]);
    append_format(out, " %14.6e", r.gibbs_err[i]);
    append_format(out, " %12.6f", r.bulk_modulus[i]);
    append_format(out, " %12.5e", r.bulk_modulus_err[i]);
    append_format(out, " %11.6f", r.bulk_modulus_derivative[i]);
    append_format(out, " %13.6e", r.thermal_expansion[i]);
    append_format(out, " %12.5e", r.thermal_expansion_err[i]);
    append_format(out, " %11.6f", r.heat_capacity_p_consistent[i]);
    append_format(out, " %11.6f", r.gruneisen[i]);
    out += "  " + flag_text(r.flags[i]) + "\n";
  }
}

void append_qha_json(const QhaResult& r, std::string& out) {
  out += "{\n  \"eos\": ";
  append_json_string(r.form->name, out);
  out += ",\n  \"pressure\": ";
  append_json_number(r.pressure_gpa, out);
  out += ",\n  \"units\": {\"temperature\": \"K\", \"volume\": \"A^3\", \"energy\": \"eV\", \"pressure\": \"GPa\", "
         "\"thermal_expansion\": \"1/K\", \"heat_capacity\": \"J/K/mol\"}";
  append_array("temperatures", r.temperature, out);
  append_array("volume", r.volume, out);
  append_array("volume_err", r.volume_err, out);
  append_array("gibbs", r.gibbs, out);
  append_array("gibbs_err", r.gibbs_err, out);
  append_array("bulk_modulus", r.bulk_modulus, out);
  append_array("bulk_modulus_err", r.bulk_modulus_err, out);
  append_array("bulk_modulus_derivative", r.bulk_modulus_derivative, out);
  append_array("thermal_expansion", r.thermal_expansion, out);
  append_array("thermal_expansion_err", r.thermal_expansion_err, out);
  append_array("heat_capacity_p", r.heat_capacity_p_consistent, out);
  append_array("heat_capacity_p_polyfit", r.heat_capacity_p_polyfit, out);
  append_array("gruneisen", r.gruneisen, out);
  out += ",\n  \"flags\": [";
  for (size_t i = 0; i < r.flags.size(); ++i) {
    out += i ? ", [" : "[";
    bool first = true;
    for (int k = 0; k < QHA_FLAG_COUNT; ++k)
      if (r.flags[i] & (1u << k)) {
        if (!first) out += ", ";
        first = false;
        append_json_string(qha_flag_name(k), out);
      }
    out += "]";
  }
  out += "]\n}\n";
}

std::vector<std::string> flagged_lines(const QhaResult& r, double v_min, double v_max) {
  const char* meaning[QHA_FLAG_COUNT] = {
      "the fit of F(V) does not stand (fit-failed)",
      "no volume of the fitted F(V) has the pressure (no-volume)",
      nullptr,  // the extrapolation's, with the data's range
      "a neighbouring temperature has no volume or a doubtful fit: no derivative in T (neighbour-failed)",
      "the fit is doubtful: not converged, short of its minimum or B' outside 1 to 10 (doubtful-fit)",
  };
  std::vector<std::string> lines;
  for (int k = 0; k < QHA_FLAG_COUNT; ++k) {
    std::vector<double> at;
    for (size_t i = 0; i < r.flags.size(); ++i)
      if (r.flags[i] & (1u << k)) at.push_back(r.temperature[i]);
    if (at.empty()) continue;
    std::string what = meaning[k] ? meaning[k]
                                  : "V(T) lies outside the data's volumes, " + number(v_min) + " to " +
                                        number(v_max) + " A^3: an extrapolation (extrapolated)";
    lines.push_back(what + " " + temperatures_text(at));
  }
  return lines;
}

bool any_row_stands(const QhaResult& r) {
  for (double v : r.volume)
    if (!std::isnan(v)) return true;
  return false;
}
