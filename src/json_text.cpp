// Writing JSON strings and numbers.
#include "json_text.h"

#include <charconv>
#include <cmath>

#include "escape.h"

void append_json_string(std::string_view text, std::string& out) {
  static const char hex[] = "0123456789abcdef";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (int length = utf8_sequence(p + i, text.size() - i)) {
      // A character that drives a terminal or hides text is written as its
      // escape, as the control characters are: the same string to a reader
      // of JSON, and no raw CSI or override on a terminal.
      const unsigned code = utf8_code_point(p + i, length);
      if (length > 1 && hides_text(code)) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 15];
      } else {
        out.append(text.data() + i, static_cast<size_t>(length));
      }
      i += static_cast<size_t>(length);
      continue;
    } else {
      out += "\\ufffd";
    }
    ++i;
  }
  out += '"';
}

void shortest_number(double x, char* buf) {
  // The limit of 28 leaves room in a 32-byte buffer for the added ".0" and the NUL. The shortest
  // text of a finite double takes at most 24 characters, so the conversion fits.
  std::to_chars_result r = std::to_chars(buf, buf + 28, x);
  bool whole = true;
  // An exponent also marks a floating-point number: 1e+20 stays as it is, since 1e+20.0 would not
  // be a number, while 5 becomes 5.0.
  for (char* c = buf; c < r.ptr; ++c)
    if (*c == '.' || *c == 'e') whole = false;
  if (whole) {
    *r.ptr++ = '.';
    *r.ptr++ = '0';
  }
  *r.ptr = '\0';
}

void append_json_number(double x, std::string& out) {
  // Must come before shortest_number, which would turn a NaN into "nan.0".
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  char buf[32];
  shortest_number(x, buf);
  out += buf;
}
