// Escaping names for TSV, messages and JSON.
#include "compare/text_escape.h"

namespace {

constexpr char HEX[] = "0123456789abcdef";

void append_hex(unsigned char c, const char* prefix, std::string& out) {
  out += prefix;
  out += HEX[c >> 4];
  out += HEX[c & 15];
}

}  // namespace

int utf8_length(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  // The length, the bits of the lead byte and the least code point of each
  // sequence length (a longer one for a smaller code point is overlong).
  int length;
  unsigned code, least;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0Fu, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u, least = 0x10000;
  else return 0;
  if (text.size() - at < static_cast<size_t>(length)) return 0;
  for (int k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

void append_tsv_text(const std::string& text, std::string& out) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int length = utf8_length(text, i);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (length == 0 || c < 0x20 || c == 0x7F) {
          append_hex(c, "\\x", out);
        } else {
          out.append(text, i, static_cast<size_t>(length));
          i += static_cast<size_t>(length);
          continue;
        }
    }
    ++i;
  }
}

void append_json_text(const std::string& text, std::string& out) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int length = utf8_length(text, i);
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
      append_hex(c, "\\u00", out);
    } else if (length == 0) {
      out += "\\ufffd";
    } else {
      out.append(text, i, static_cast<size_t>(length));
      i += static_cast<size_t>(length);
      continue;
    }
    ++i;
  }
  out += '"';
}
