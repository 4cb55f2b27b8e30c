// Writing the rows of the summary as TSV or JSON text.
#include "summary/output.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "escape.h"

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

}  // namespace

void append_escaped_name(const std::string& name, std::string& out) {
  size_t at = out.size();
  out.resize(at + ESCAPE_MAX * name.size());
  out.resize(at + escape_name(name.data(), name.size(), &out[at], ESCAPE_MAX * name.size()));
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
  out += "\tflags\tunits\teos\n";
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
    out += '\t';
    out += row.eos;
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
  out += "\", \"eos\": \"";
  out += row.eos;
  out += "\"}";
}

void end_output(OutputFormat format, bool any_rows, std::string& out) {
  if (format == OutputFormat::json) out += any_rows ? "\n]\n" : "]\n";
}
