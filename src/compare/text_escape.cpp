// Escaping names for TSV, messages and JSON.
#include "compare/text_escape.h"

#include <vector>

#include "escape.h"

// Both functions append to out and keep what it already holds. The TSV form hands the whole text
// to escape_name, while the JSON form walks the bytes itself, choosing an escape, a copy or a
// replacement at each position.
void append_tsv_text(const std::string& text, std::string& out) {
  std::vector<char> escaped(ESCAPE_MAX * text.size() + 1);
  out.append(escaped.data(), escape_name(text.data(), text.size(), escaped.data(), escaped.size()));
}

void append_json_text(const std::string& text, std::string& out) {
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
      out.append(text, i, static_cast<size_t>(length));
      i += static_cast<size_t>(length);
      continue;
    } else {
      // Replaces one byte only, so a valid sequence right after it is still copied.
      out += "\\ufffd";
    }
    ++i;
  }
  out += '"';
}
