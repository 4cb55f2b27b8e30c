// Reading a P(V) data file.
#include "pv_data_file.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters.h"
#include "data_file.h"
#include "line_scan.h"
#include "number.h"

namespace {

enum class Got { line, long_line, endless, end_of_file, read_error };

// The next line of in (scan_line) into line, its length into *len: a
// long_line when it has more than PV_LINE_MAX characters, blanks or not.
// A line that has not ended within LINE_BOUND bytes, as the energy reader
// bounds its lines, is endless: a file that never ends a line (/dev/zero)
// is refused, not read on.
Got next_line(InputStream& in, char line[PV_LINE_MAX], int* len) {
  const ScannedLine got = scan_line(in, line, PV_LINE_MAX);
  *len = got.kept;
  switch (got.status) {
    case ScannedLine::end_of_file: return Got::end_of_file;
    case ScannedLine::read_error: return Got::read_error;
    case ScannedLine::endless: return Got::endless;
    case ScannedLine::line: break;
  }
  return got.dropped ? Got::long_line : Got::line;
}

// The values of one data line, up to five (one too many). Returns their
// count, or -1 for a bad value.
int line_values(const char* line, int len, double values[5]) {
  int count = 0, i = 0;
  // Room for a fifth value lets the caller tell a line with too many values from a full one;
  // anything after the fifth is not looked at.
  while (count < 5) {
    while (i < len && is_blank(line[i])) ++i;
    // One comma may stand between two values. A leading comma, or the second of "1,,2", is left in
    // place and scan_number refuses it.
    if (i < len && line[i] == ',' && count > 0) {
      ++i;
      while (i < len && is_blank(line[i])) ++i;
      if (i == len) return -1;  // a comma with no value after it
    }
    if (i == len) break;
    int used;
    // scan_number rejects a length above its maximum outright, so a longer remainder is offered
    // only in part.
    int room = len - i < NUMBER_TEXT_MAX ? len - i : NUMBER_TEXT_MAX;
    // scan_number accepts INF and NAN, which no P(V) point may hold, hence the second test.
    if (!scan_number(line + i, room, &used, &values[count]) || !std::isfinite(values[count])) return -1;
    i += used;
    if (i < len && !is_blank(line[i]) && line[i] != ',') return -1;  // "1.5/", "2)"
    ++count;
  }
  return count;
}

// A decimal comma splits a number in two, so that 72,99 3,77 would read as
// V 72, P 99, sigmaP 3 and sigmaV 77. As the energy reader tells them, such
// a line holds more than two values and a comma between two digits; and
// since a P(V) point may hold four values, its values are also parted by a
// blank or a tab somewhere, not by commas alone: 72.9,3.77,0.1 is read as
// it always was.
bool decimal_commas(const char* line, int len, int values) {
  bool comma_in_number = false, blank_parts = false;
  for (int i = 0; i < len; ++i) {
    if (line[i] == ',' && i > 0 && i + 1 < len && is_digit(line[i - 1]) && is_digit(line[i + 1]))
      comma_in_number = true;
    if (is_blank(line[i]) && i > 0 && !is_blank(line[i - 1]) && line[i - 1] != ',') {
      int next = i;
      while (next < len && is_blank(line[next])) ++next;
      if (next < len && line[next] != ',') blank_parts = true;
    }
  }
  return values > 2 && comma_in_number && blank_parts;
}

// A # counts only as the first character that is not blank; after values on a data line it is a
// bad value.
bool comment_or_blank(const char* line, int len) {
  int i = 0;
  while (i < len && is_blank(line[i])) ++i;
  return i == len || line[i] == '#';
}

// A comment line however long: its first character that is not a blank,
// among those kept, is "#". A long line of blanks holds more after them.
bool long_comment(const char* line, int len) {
  int i = 0;
  while (i < len && is_blank(line[i])) ++i;
  return i < len && line[i] == '#';
}

// The length of a data line's values: up to a note, a "#" after a blank
// (72.9 3.77 # run 4), as the comments of an energy file's columns.
int values_length(const char* line, int len) {
  for (int i = 1; i < len; ++i)
    if (line[i] == '#' && is_blank(line[i - 1])) return i;
  return len;
}

// The names of each quantity, in small letters, "_" and "-" left out.
constexpr const char* COLUMN_NAMES[PV_QUANTITIES][7] = {
    {"v", "vol", "volume", nullptr},
    {"p", "pres", "pressure", nullptr},
    {"sp", "sigp", "sigmap", "dp", "errp", "esdp", nullptr},
    {"sv", "sigv", "sigmav", "dv", "errv", "esdv", nullptr},
};
constexpr const char* SHORT_NAMES[PV_QUANTITIES] = {"V", "P", "SP", "SV"};

bool column_break(char c) { return is_blank(c) || c == ','; }

// Whether line is a header: after blanks and an optional "#", words parted
// by blanks, tabs or commas, each a column's name (a unit in brackets may
// follow it, "V(A^3)", "P/GPa", or stand as a word of its own, "(GPa)"),
// at least V and P, none twice. Their quantities into q, their count into
// *count.
bool header_line(const char* line, int len, int q[PV_QUANTITIES], int* count) {
  int i = 0;
  while (i < len && is_blank(line[i])) ++i;
  if (i < len && line[i] == '#') ++i;
  bool seen[PV_QUANTITIES] = {};
  *count = 0;
  while (i < len) {
    while (i < len && column_break(line[i])) ++i;
    if (i == len) break;
    int end = i;
    while (end < len && !column_break(line[end])) ++end;
    if (line[i] != '(' && line[i] != '[') {
      int name_end = i;
      while (name_end < end && line[name_end] != '(' && line[name_end] != '[' && line[name_end] != '/') ++name_end;
      const int k = pv_column_of(line + i, name_end - i);
      if (k < 0 || seen[k] || *count == PV_QUANTITIES) return false;
      seen[k] = true;
      q[(*count)++] = k;
    }
    i = end;
  }
  return seen[PV_Q_V] && seen[PV_Q_P];
}

// Whether a header's quantities are those order reads, in its order.
bool header_fits(const int* q, int count, const PvColumns& order) {
  if (count > (order.count ? order.count : PV_QUANTITIES)) return false;
  for (int k = 0; k < count; ++k)
    if (q[k] != order.quantity[k]) return false;
  return true;
}

// The values of a line in the order order names into v as V, P, sigmaP,
// sigmaV, the first *count of them (4 when sigmaV is given: sigmaP 0
// when it is not); whether it gives sigmaV without sigmaP.
bool in_standard_order(const PvColumns& order, const double* got, double v[4], int* count) {
  bool given[PV_QUANTITIES] = {};
  for (int k = 0; k < order.count; ++k) {
    v[order.quantity[k]] = got[k];
    given[order.quantity[k]] = true;
  }
  if (!given[PV_Q_SIGMA_P]) v[PV_Q_SIGMA_P] = 0.0;
  *count = given[PV_Q_SIGMA_V] ? 4 : given[PV_Q_SIGMA_P] ? 3 : 2;
  return given[PV_Q_SIGMA_V] && !given[PV_Q_SIGMA_P];
}

}  // namespace

int pv_column_of(const char* name, int len) {
  char small[16];
  int n = 0;
  for (int i = 0; i < len; ++i) {
    const char c = name[i];
    if (c == '_' || c == '-') continue;
    if (n == static_cast<int>(sizeof small) - 1) return -1;
    small[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  small[n] = '\0';
  for (int k = 0; k < PV_QUANTITIES; ++k)
    for (int j = 0; COLUMN_NAMES[k][j]; ++j)
      if (std::strcmp(small, COLUMN_NAMES[k][j]) == 0) return k;
  return -1;
}

const char* pv_column_name(int quantity) { return SHORT_NAMES[quantity]; }

bool read_pv_columns(const char* text, PvColumns* out) {
  PvColumns order;
  bool seen[PV_QUANTITIES] = {};
  const char* p = text;
  for (;;) {
    const char* end = std::strchr(p, ',');
    const int len = static_cast<int>(end ? end - p : std::strlen(p));
    const int k = pv_column_of(p, len);
    if (len == 0 || k < 0 || seen[k] || order.count == PV_QUANTITIES) return false;
    seen[k] = true;
    order.quantity[order.count++] = k;
    if (!end) break;
    p = end + 1;
  }
  if (!seen[PV_Q_V] || !seen[PV_Q_P]) return false;
  *out = order;
  return true;
}

PvReadResult read_pv_lines(InputStream& in, PvDataSet& data, const PvColumns& order) {
  char line[PV_LINE_MAX];
  PvReadResult r;
  long long points = 0;
  data.npts = 0;
  data.columns = 0;
  data.sigma_v_only = false;
  for (;;) {
    int len = 0;
    Got got = next_line(in, line, &len);
    if (got == Got::end_of_file) break;
    if (got == Got::read_error) {
      r.kind = PvReadResult::read_error;
      r.err = in.error();
      return r;
    }
    ++r.line;
    if (got == Got::endless) {
      r.kind = PvReadResult::endless;
      return r;
    }
    if (got == Got::line && points == 0 && header_line(line, len, r.header, &r.header_count)) {
      if (header_fits(r.header, r.header_count, order)) continue;
      r.kind = PvReadResult::header_order;
      return r;
    }
    if (got == Got::line && comment_or_blank(line, len)) continue;
    if (got == Got::long_line && long_comment(line, len)) continue;
    if (got == Got::long_line) {
      r.kind = PvReadResult::long_line;
      return r;
    }
    len = values_length(line, len);
    double v[5] = {};
    int count = line_values(line, len, v);
    bool sigma_v_only = false;
    if (count < 0) r.kind = PvReadResult::bad_value;
    else if (decimal_commas(line, len, count)) r.kind = PvReadResult::decimal_comma;
    else if (order.count && count <= PV_QUANTITIES && count != order.count) r.kind = PvReadResult::named_count;
    else {
      if (order.count && count == order.count) {
        const double got_values[PV_QUANTITIES] = {v[0], v[1], v[2], v[3]};
        sigma_v_only = in_standard_order(order, got_values, v, &count);
      }
      r.kind = pv_point_problem(v, count, data.columns, sigma_v_only);
    }
    if (r.kind == PvReadResult::named_count) {
      r.columns = order.count;
      return r;
    }
    if (r.kind != PvReadResult::ok) {
      r.columns = data.columns;
      return r;
    }
    data.columns = count;
    data.sigma_v_only = sigma_v_only;
    if (points < MAXPTS) {
      const int k = static_cast<int>(points);
      data.vol[k] = v[0];
      data.p[k] = v[1];
      data.sigma_p[k] = count >= 3 ? v[2] : 0.0;
      data.sigma_v[k] = count == 4 ? v[3] : 0.0;
    }
    ++points;
  }
  if (data.columns == 0) data.columns = 2;
  data.npts = points > MAXPTS ? MAXPTS : static_cast<int>(points);
  r.count = points;
  if (points > MAXPTS) r.kind = PvReadResult::too_many;
  else if (points < PV_MIN_POINTS) r.kind = PvReadResult::too_few;
  return r;
}

PvReadResult::Kind pv_point_problem(const double* v, int count, int columns, bool sigma_v_only) {
  for (int k = 0; k < count && k < 4; ++k)
    if (!std::isfinite(v[k])) return PvReadResult::bad_value;
  if (count == 1) return PvReadResult::one_value;
  if (count > 4) return PvReadResult::too_many_values;
  if (columns != 0 && count != columns) return PvReadResult::mixed_columns;
  // As the energy reader: no volume, and no subnormal that the fit's
  // floating-point environment reads as 0.
  if (v[0] < DBL_MIN) return PvReadResult::no_volume;
  if (count == 3 && !(v[2] > 0.0)) return PvReadResult::bad_sigma;
  if (count < 4) return PvReadResult::ok;
  // Either sigma may be 0, the other then carrying the point's weight.
  if (!(v[2] >= 0.0) || !(v[3] >= 0.0) || (sigma_v_only && !(v[3] > 0.0))) return PvReadResult::bad_sigma;
  if (v[2] == 0.0 && v[3] == 0.0) return PvReadResult::zero_sigmas;
  return PvReadResult::ok;
}

size_t pv_problem_text(const PvReadResult& r, char* out, size_t size) {
  if (size == 0) return 0;
  int n = 0;
  switch (r.kind) {
    case PvReadResult::ok:
      out[0] = '\0';
      return 0;
    case PvReadResult::bad_value:
      n = std::snprintf(out, size, "a value that is not a finite number");
      break;
    case PvReadResult::long_line:
      n = std::snprintf(out, size, "longer than %d characters", PV_LINE_MAX);
      break;
    case PvReadResult::decimal_comma:
      n = std::snprintf(out, size, "%s", DECIMAL_COMMA_TEXT);
      break;
    case PvReadResult::endless:
      n = std::snprintf(out, size, "%s", ENDLESS_LINE_TEXT);
      break;
    case PvReadResult::one_value:
      n = std::snprintf(out, size, "a P(V) point needs V and P, this one holds one value");
      break;
    case PvReadResult::too_many_values:
      n = std::snprintf(out, size, "more than four values (V, P, sigmaP, sigmaV)");
      break;
    case PvReadResult::mixed_columns:
      n = std::snprintf(out, size, "not the %d values of the first point", r.columns);
      break;
    case PvReadResult::bad_sigma:
      n = std::snprintf(out, size, "a sigma must be greater than 0");
      break;
    case PvReadResult::zero_sigmas:
      n = std::snprintf(out, size, "sigmaP and sigmaV are both 0: a point needs one above 0 for its weight");
      break;
    case PvReadResult::header_order: {
      char names[32] = "";
      for (int k = 0; k < r.header_count && k < PV_QUANTITIES; ++k) {
        if (k > 0) std::strcat(names, ",");
        std::strcat(names, pv_column_name(r.header[k]));
      }
      n = std::snprintf(out, size, "the header names the columns %s; to read them so, give --pv-columns %s", names,
                        names);
      break;
    }
    case PvReadResult::named_count:
      n = std::snprintf(out, size, "not the %d values that --pv-columns names", r.columns);
      break;
    case PvReadResult::no_volume:
      n = std::snprintf(out, size, "%s", NO_VOLUME_TEXT);
      break;
    case PvReadResult::too_many:
      n = std::snprintf(out, size, "%lld points, more than %d", r.count, MAXPTS);
      break;
    case PvReadResult::too_few:
      n = std::snprintf(out, size, "%lld points, too few for a fit (%d at least)", r.count, PV_MIN_POINTS);
      break;
    case PvReadResult::read_error:
      n = std::snprintf(out, size, "cannot read the data file");
      break;
  }
  if (n < 0) n = 0;
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

size_t pv_failure_text(const PvReadResult& r, char* out, size_t size) {
  // These kinds concern the file as a whole, so their text gets no line number.
  const bool of_line = r.kind != PvReadResult::ok && r.kind != PvReadResult::too_many &&
                       r.kind != PvReadResult::too_few && r.kind != PvReadResult::read_error;
  if (!of_line) return pv_problem_text(r, out, size);
  int n = std::snprintf(out, size, "line %lld: ", r.line);
  // The prefix alone filled the buffer, so its cut text is the result; with size 0 nothing was
  // written and out must not be read.
  if (n < 0 || static_cast<size_t>(n) >= size) return size == 0 ? 0 : std::strlen(out);
  // n is below size here, so at least one byte is left for the problem's text, which overwrites
  // the prefix's NUL.
  return static_cast<size_t>(n) + pv_problem_text(r, out + n, size - static_cast<size_t>(n));
}
