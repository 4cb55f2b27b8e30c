// Writing the rows of the summary as TSV or JSON text.
#include "summary/output.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The field names; each number field is followed by its unit in the TSV
// header.
constexpr const char* QUANTITY_NAMES[Q_COUNT] = {"E0",     "V0",     "B0",     "BP",  "E0_err",
                                                 "V0_err", "B0_err", "BP_err", "rms"};
enum Unit { ENERGY, VOLUME, PRESSURE, NONE };
constexpr Unit QUANTITY_UNITS[Q_COUNT] = {ENERGY, VOLUME, PRESSURE, NONE, ENERGY, VOLUME, PRESSURE, NONE, ENERGY};

const char* unit_name(Unit u, bool atomic) {
  switch (u) {
    case ENERGY: return atomic ? "Ry" : "eV";
    case VOLUME: return atomic ? "bohr^3" : "A^3";
    case PRESSURE: return "GPa";
    case NONE: break;
  }
  return nullptr;
}

const char* units_field(bool atomic) { return atomic ? "Ry,bohr^3,GPa" : "eV,A^3,GPa"; }

// The length of the valid UTF-8 sequence at s[0..len), or 0 when there is none.
int utf8_sequence(const unsigned char* s, size_t len) {
  unsigned c = s[0];
  int count;
  unsigned min;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) count = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) count = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) count = 4, min = 0x10000;
  else return 0;
  if (len < static_cast<size_t>(count)) return 0;
  unsigned code = c & (0x7Fu >> count);
  for (int k = 1; k < count; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (s[k] & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return count;
}

}  // namespace

void append_escaped_name(const std::string& name, std::string& out) {
  static const char hex[] = "0123456789abcdef";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
  size_t len = name.size();
  for (size_t i = 0; i < len;) {
    unsigned char c = p[i];
    int n = utf8_sequence(p + i, len - i);
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (n == 0 || c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out.append(reinterpret_cast<const char*>(p + i), static_cast<size_t>(n));
      i += static_cast<size_t>(n);
      continue;
    }
    ++i;
  }
}

namespace {

void append_json_string(const std::string& s, std::string& out) {
  out += '"';
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t len = s.size();
  for (size_t i = 0; i < len;) {
    unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      static const char hex[] = "0123456789abcdef";
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
      }
      ++i;
    } else {
      int n = utf8_sequence(p + i, len - i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(reinterpret_cast<const char*>(p + i), static_cast<size_t>(n));
        i += static_cast<size_t>(n);
      }
    }
  }
  out += '"';
}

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

}  // namespace

void shortest_number(double x, char* buf) {
  std::to_chars_result r = std::to_chars(buf, buf + 28, x);
  bool whole = true;
  for (char* c = buf; c < r.ptr; ++c)
    if (*c == '.' || *c == 'e') whole = false;
  if (whole) {
    *r.ptr++ = '.';
    *r.ptr++ = '0';
  }
  *r.ptr = '\0';
}

void begin_output(OutputFormat format, bool atomic, std::string& out) {
  if (format == OutputFormat::json) {
    out += "[";
    return;
  }
  out += "file\tn\tinfo";
  for (int k = 0; k < Q_COUNT; ++k) {
    out += '\t';
    out += QUANTITY_NAMES[k];
    if (const char* unit = unit_name(QUANTITY_UNITS[k], atomic)) {
      out += '[';
      out += unit;
      out += ']';
    }
  }
  out += "\tflags\tunits\n";
}

void append_row(OutputFormat format, bool atomic, const std::string& file, const SummaryRow& row, bool first,
                std::string& out) {
  if (format == OutputFormat::tsv) {
    append_escaped_name(file, out);
    out += '\t';
    append_int(row.n, out);
    out += '\t';
    append_int(row.info, out);
    for (int k = 0; k < Q_COUNT; ++k) {
      out += '\t';
      append_value(format, row.q[k], out);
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
    out += units_field(atomic);
    out += '\n';
    return;
  }
  out += first ? "\n{\"file\": " : ",\n{\"file\": ";
  append_json_string(file, out);
  out += ", \"n\": ";
  append_int(row.n, out);
  out += ", \"info\": ";
  append_int(row.info, out);
  for (int k = 0; k < Q_COUNT; ++k) {
    out += ", \"";
    out += QUANTITY_NAMES[k];
    out += "\": ";
    append_value(format, row.q[k], out);
  }
  out += ", \"flags\": [";
  bool any = false;
  for (int f = 0; f < FLAG_COUNT; ++f) {
    if (!(row.flags & (1u << f))) continue;
    if (any) out += ", ";
    out += '"';
    out += flag_name(f);
    out += '"';
    any = true;
  }
  out += "], \"units\": \"";
  out += units_field(atomic);
  out += "\"}";
}

void end_output(OutputFormat format, bool any_rows, std::string& out) {
  if (format == OutputFormat::json) out += any_rows ? "\n]\n" : "]\n";
}
