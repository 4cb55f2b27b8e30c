// Writing the rows of the summary as TSV or JSON text.
#include "summary/output.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "escape.h"
#include "json_text.h"
#include "readable_numbers.h"
#include "summary_columns.h"

namespace {


void append_int(int k, std::string& out) {
  char buf[16];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, k);
  out.append(buf, r.ptr);
}

void append_value(OutputFormat format, const RowValue& v, std::string& out) {
  if (!v.known) {
    if (format == OutputFormat::json) out += "null";
    return;
  }
  if (!std::isfinite(v.value)) {
    if (format == OutputFormat::json) out += "null";
    else out += std::isnan(v.value) ? "NaN" : (v.value > 0 ? "Infinity" : "-Infinity");
    return;
  }
  char buf[32];
  shortest_number(v.value, buf);
  out += buf;
}

// A quantity of a readable row: a parameter to its error's two digits, its
// error likewise, the rms to six.
void append_readable(const SummaryRow& row, int k, std::string& out) {
  const RowValue& v = row.q[k];
  if (!v.known) return;
  if (k < Q_RMS) {  // E0, V0, B0, BP, then their errors in the same order
    const int p = k % Q_E0_ERR;
    const RowValue& value = row.q[p];
    const RowValue& error = row.q[p + Q_E0_ERR];
    const ReadablePair pair = value_with_error(value.value, error.known ? error.value : NAN);
    out += k < Q_E0_ERR ? pair.value : pair.error;
    return;
  }
  out += readable_number(v.value);
}

}  // namespace

void begin_output(OutputFormat format, bool atomic, std::string& out) {
  if (format == OutputFormat::json) {
    out += "[";
    return;
  }
  // tsv and tsv_readable alike.
  for (int k = 0; k < COLUMN_COUNT; ++k) {
    if (k > 0) out += '\t';
    out += SUMMARY_COLUMNS[k].name;
    if (const char* unit = column_unit_name(SUMMARY_COLUMNS[k].unit, atomic)) {
      out += '[';
      out += unit;
      out += ']';
    }
  }
  out += '\n';
}

void append_row(OutputFormat format, bool atomic, const std::string& file, const SummaryRow& row, bool first,
                std::string& out) {
  if (format != OutputFormat::json) {
    append_escaped(file, out);
    out += '\t';
    append_int(row.n, out);
    out += '\t';
    append_int(row.info, out);
    for (int k = 0; k < Q_COUNT; ++k) {
      out += '\t';
      if (format == OutputFormat::tsv_readable) append_readable(row, k, out);
      else append_value(format, row.q[k], out);
    }
    out += '\t';
    bool any = false;
    for (int f = 0; f < FLAG_COUNT; ++f) {
      if (!(row.flags & (1u << f))) continue;
      if (any) out += ',';
      out += flag_name(f);
      any = true;
    }
    out += '\t';
    out += units_column_text(atomic);
    out += '\t';
    out += row.eos;
    out += '\t';
    if (format == OutputFormat::tsv_readable) {
      if (row.chi2_w.known) out += readable_number(row.chi2_w.value);
    } else {
      append_value(format, row.chi2_w, out);
    }
    out += '\n';
    return;
  }
  auto key = [&out](int column) {
    out += column == COLUMN_FILE ? "{\"" : ", \"";
    out += SUMMARY_COLUMNS[column].name;
    out += "\": ";
  };
  out += first ? "\n" : ",\n";
  key(COLUMN_FILE);
  append_json_string(file, out);
  key(COLUMN_N);
  append_int(row.n, out);
  key(COLUMN_INFO);
  append_int(row.info, out);
  for (int k = 0; k < Q_COUNT; ++k) {
    key(FIRST_QUANTITY_COLUMN + k);
    append_value(format, row.q[k], out);
  }
  key(COLUMN_FLAGS);
  out += '[';
  bool any = false;
  for (int f = 0; f < FLAG_COUNT; ++f) {
    if (!(row.flags & (1u << f))) continue;
    if (any) out += ", ";
    out += '"';
    out += flag_name(f);
    out += '"';
    any = true;
  }
  out += ']';
  key(COLUMN_UNITS);
  out += '"';
  out += units_column_text(atomic);
  out += '"';
  key(COLUMN_EOS);
  out += '"';
  out += row.eos;
  out += '"';
  key(COLUMN_CHI2_W);
  append_value(format, row.chi2_w, out);
  // A form with a parameter of its own has it after eos, so that every
  // other key keeps its place, in an object of its own: its name is the
  // form's, and may be a row's key too (Anton-Schmidt's n).
  if (row.extra_name) {
    out += ", \"form_parameters\": {";
    append_json_string(row.extra_name, out);
    out += ": ";
    append_value(format, row.extra, out);
    out += '}';
  }
  out += '}';
}

void end_output(OutputFormat format, bool any_rows, std::string& out) {
  if (format == OutputFormat::json) out += any_rows ? "\n]\n" : "]\n";
}
