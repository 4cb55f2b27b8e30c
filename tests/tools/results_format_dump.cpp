// Prints the layout of a results file, as src/results/results_format.h and
// the table of form_texts.h declare it, as one JSON object: the constants
// that the tests' generator of results files (make_results.py) lays its
// files out by, so that it holds no copy of its own.
#include <cstdio>
#include <string>

#include "eos/forms.h"
#include "json_text.h"
#include "results/form_texts.h"
#include "results/results_format.h"
#include "units.h"

namespace {

void key(const char* name, std::string& out) {
  out += out.size() > 1 ? ",\n \"" : "\n \"";
  out += name;
  out += "\": ";
}

void text(const char* name, const char* value, std::string& out) {
  key(name, out);
  append_json_string(value, out);
}

void number(const char* name, double value, std::string& out) {
  key(name, out);
  append_json_number(value, out);
}

void integer(const char* name, int value, std::string& out) {
  key(name, out);
  out += std::to_string(value);
}

void shape(const char* name, FieldShape f, std::string& out) {
  key(name, out);
  out += "[" + std::to_string(f.width) + ", " + std::to_string(f.decimals) + "]";
}

}  // namespace

int main() {
  std::string out = "{";
  text("hash_line", RESULTS_HASH_LINE, out);
  text("start_title", form_texts(default_form()).start_title, out);
  text("info_before", INFO_BEFORE, out);
  text("title", form_texts(default_form()).title, out);
  text("info_after", INFO_AFTER, out);
  integer("info_width", INFO_WIDTH, out);
  text("data_header", DATA_HEADER, out);
  text("curve_before", CURVE_BEFORE, out);
  text("curve_title", form_texts(default_form()).curve_title, out);
  text("curve_after", CURVE_AFTER, out);
  text("curve_header", CURVE_HEADER, out);
  integer("curve_rows", CURVE_ROWS, out);
  shape("table_field", TABLE_FIELD, out);
  shape("parameter_field", PARAMETER_FIELD, out);
  key("parameter_lines", out);
  out += "[";
  for (int k = 0; k < NPARAM; ++k) {
    out += k ? ", [" : "[";
    append_json_string(PARAMETER_LINES[k].label, out);
    out += ", " + std::to_string(PARAMETER_LINES[k].entry) + "]";
  }
  out += "]";
  integer("longest_line", LONGEST_RESULTS_LINE, out);
  number("bohr3_in_angs3", BOHR3_IN_ANGS3, out);
  number("ry_in_ev", RY_IN_EV, out);
  number("ry_bohr3_to_gpa", RY_BOHR3_TO_GPA, out);
  out += "\n}\n";
  return std::fputs(out.c_str(), stdout) < 0 ? 1 : 0;
}
