// Writing the comparison as TSV or JSON.
#include "compare/comparison_output.h"

#include <charconv>
#include <cmath>

#include "escape.h"
#include "json_text.h"

namespace {

constexpr int MEASURE_DIGITS = 4;
constexpr int PARAMETER_DIGITS = 7;

struct Statistic {
  const char* name;
  CurveMeasures MeasureStatistics::*value;
};
constexpr Statistic STATISTICS[] = {
    {"mean", &MeasureStatistics::mean}, {"median", &MeasureStatistics::median}, {"worst", &MeasureStatistics::worst}};

void append_number(ComparisonFormat format, double x, int digits, std::string& out) {
  if (format == ComparisonFormat::json && !std::isfinite(x)) out += "null";
  else out += significant(x, digits);
}

double measure_value(const CurveMeasures& m, int k) { return m.*MEASURE_FIELDS[k].value; }

// V0 (A^3), B0 (GPa) and BP of one side.
double parameter_value(const CurveParameters& c, int k) {
  const double values[] = {c.v0, c.b0 * GPA_PER_EV_PER_ANGS3, c.bp};
  return values[k];
}

void append_tsv(const Comparison& c, std::string& out) {
  const char* basis = c.per_atom ? "/atom" : "/cell";
  out += std::string("system\tDelta[meV") + basis + "]\tDelta1[meV" + basis + "]\tepsilon\tnu";
  for (const char* side : {"A", "B"})
    out += std::string("\tV0_") + side + "[A^3" + basis + "]\tB0_" + side + "[GPa]\tBP_" + side;
  out += '\n';
  for (const ComparedSystem& s : c.systems) {
    append_escaped(s.system, out);
    for (int k = 0; k < MEASURE_COUNT; ++k) {
      out += '\t';
      append_number(ComparisonFormat::tsv, measure_value(s.measures, k), MEASURE_DIGITS, out);
    }
    for (const CurveParameters* side : {&s.a, &s.b}) {
      for (int k = 0; k < 3; ++k) {
        out += '\t';
        append_number(ComparisonFormat::tsv, parameter_value(*side, k), PARAMETER_DIGITS, out);
      }
    }
    out += '\n';
  }
  if (c.systems.empty()) return;
  const MeasureStatistics stats = measure_statistics(c.systems);
  for (const Statistic& statistic : STATISTICS) {
    out += std::string("(") + statistic.name + ")";
    for (int k = 0; k < MEASURE_COUNT; ++k) {
      out += '\t';
      append_number(ComparisonFormat::tsv, measure_value(stats.*statistic.value, k), MEASURE_DIGITS, out);
    }
    out += "\t\t\t\t\t\t\n";
  }
}

void append_json_measures(const CurveMeasures& m, std::string& out) {
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    out += k == 0 ? "\"" : ", \"";
    out += MEASURE_FIELDS[k].name;
    out += "\": ";
    append_number(ComparisonFormat::json, measure_value(m, k), MEASURE_DIGITS, out);
  }
}

void append_json(const Comparison& c, std::string& out) {
  out += c.per_atom ? "{\"units\": \"meV/atom,A^3/atom,GPa\",\n\"systems\": ["
                    : "{\"units\": \"meV/cell,A^3/cell,GPa\",\n\"systems\": [";
  const char* const parameter_names[] = {"V0", "B0", "BP"};
  for (size_t i = 0; i < c.systems.size(); ++i) {
    const ComparedSystem& s = c.systems[i];
    out += i == 0 ? "\n{\"system\": " : ",\n{\"system\": ";
    append_json_string(s.system, out);
    out += ", ";
    append_json_measures(s.measures, out);
    for (const char* side : {"A", "B"}) {
      const CurveParameters& p = *side == 'A' ? s.a : s.b;
      for (int k = 0; k < 3; ++k) {
        out += std::string(", \"") + parameter_names[k] + "_" + side + "\": ";
        append_number(ComparisonFormat::json, parameter_value(p, k), PARAMETER_DIGITS, out);
      }
    }
    out += '}';
  }
  out += c.systems.empty() ? "]" : "\n]";
  MeasureStatistics stats{};
  if (!c.systems.empty()) stats = measure_statistics(c.systems);
  for (const Statistic& statistic : STATISTICS) {
    out += std::string(",\n\"") + statistic.name + "\": ";
    if (c.systems.empty()) {
      out += "null";
      continue;
    }
    out += '{';
    append_json_measures(stats.*statistic.value, out);
    out += '}';
  }
  out += "}\n";
}

}  // namespace

std::string significant(double x, int digits) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
  return std::string(buf, r.ptr);
}

void append_comparison(ComparisonFormat format, const Comparison& comparison, std::string& out) {
  if (format == ComparisonFormat::json) append_json(comparison, out);
  else append_tsv(comparison, out);
}
