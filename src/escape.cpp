// Escaping file names for one line of text.
#include "escape.h"

#include <cstring>

int utf8_sequence(const unsigned char* s, size_t len) {
  unsigned c = s[0];
  int count;
  unsigned min;
  if (c < 0x80) return 1;
  // C0 and C1 are left out because they could begin only overlong forms; 80 to BF are continuation
  // bytes and fall through to 0.
  if (c >= 0xC2 && c <= 0xDF) count = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) count = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) count = 4, min = 0x10000;
  else return 0;
  if (len < static_cast<size_t>(count)) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  // E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
  unsigned code = c & (0x7Fu >> count);
  for (int k = 1; k < count; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (s[k] & 0x3F);
  }
  // The lead byte alone does not settle validity: E0 80 80 decodes to 0, below its minimum of
  // 0x800, and ED A0 80 decodes to the surrogate D800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return count;
}

unsigned utf8_code_point(const unsigned char* s, int n) {
  unsigned code = n == 1 ? s[0] : s[0] & (0x7Fu >> n);
  for (int k = 1; k < n; ++k) code = (code << 6) | (s[k] & 0x3F);
  return code;
}

bool hides_text(unsigned code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0xAD || code == 0x061C || code == 0x180E ||
         (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2060 && code <= 0x2064) || (code >= 0x2066 && code <= 0x206F) || code == 0xFEFF ||
         (code >= 0xFFF9 && code <= 0xFFFB);
}

namespace {

// The escape of the byte c, when it has one, into piece; returns its length
// or 0 for a byte written as it is.
size_t escape_of(unsigned char c, bool valid, char piece[ESCAPE_MAX]) {
  static const char hex[] = "0123456789abcdef";
  const char* named = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
  if (named) {
    std::memcpy(piece, named, 2);
    return 2;
  }
  // For a multibyte character only the lead byte is tested here; a 0 tells escape_name to copy the
  // whole sequence.
  if (valid && c >= 0x20 && c != 0x7F) return 0;
  piece[0] = '\\';
  piece[1] = 'x';
  piece[2] = hex[c >> 4];
  piece[3] = hex[c & 15];
  return 4;
}

}  // namespace

size_t escape_name(const char* name, size_t len, char* out, size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  size_t written = 0;
  for (size_t i = 0; i < len;) {
    int n = utf8_sequence(p + i, len - i);
    // A hidden character is escaped byte by byte, as a byte outside UTF-8 is.
    if (n > 1 && hides_text(utf8_code_point(p + i, n))) n = 0;
    char piece[ESCAPE_MAX];
    size_t plen = escape_of(p[i], n > 0, piece);
    const char* from = piece;
    size_t used = 1;
    if (plen == 0) {
      from = name + i;
      plen = used = static_cast<size_t>(n);
    }
    if (plen > size - written) break;
    std::memcpy(out + written, from, plen);
    written += plen;
    i += used;
  }
  return written;
}

void append_escaped(std::string_view name, std::string& out) {
  const size_t at = out.size();
  // Grows out to the worst case, four bytes for each byte of name, so escape_name never stops
  // early; the second resize cuts off what was not used. The name must not be a view into out,
  // since growing may move its storage.
  out.resize(at + ESCAPE_MAX * name.size());
  out.resize(at + escape_name(name.data(), name.size(), &out[at], ESCAPE_MAX * name.size()));
}

std::string escaped(std::string_view name) {
  std::string text;
  append_escaped(name, text);
  return text;
}

std::string quoted_escaped(std::string_view name) {
  std::string text = "\"";
  append_escaped(name, text);
  return text + "\"";
}

namespace {

// The value of a lower-case hex digit as the escape writes it, or -1.
int hex_value(char h) { return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1; }

}  // namespace

std::string unescaped(std::string_view text) {
  std::string name;
  name.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Past the end next is a NUL, which matches no escape, so a final backslash is kept as it is.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c != '\\') {
      name += c;
    } else if (next == '\\' || next == 't' || next == 'n' || next == 'r') {
      name += next == '\\' ? '\\' : next == 't' ? '\t' : next == 'n' ? '\n' : '\r';
      // Skips the escape's second character. An escaped backslash is thus consumed as a pair, and
      // a letter t or n after it is not taken for an escape.
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && hex_value(text[i + 2]) >= 0 && hex_value(text[i + 3]) >= 0) {
      // For \x1b this is 1 * 16 + 11 = 27, the escape character.
      name += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
      i += 3;
    } else {
      name += c;
    }
  }
  return name;
}
