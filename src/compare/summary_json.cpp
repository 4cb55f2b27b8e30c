// The summary's JSON: an array of objects, one per results file, with the
// keys "file", "V0", "B0", "BP" and "units" among others, "flags" (an
// array of strings) when the summary flagged any, and "eos", which tells a
// P(V) fit's row. The whole text is checked
// as JSON; the keys the comparison does not need may hold any value. A
// row's line is the line of its opening brace.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "compare/table_formats.h"
#include "escape.h"
#include "summary_columns.h"

namespace {

// Deeper nesting than this in a value the comparison skips is refused, so
// that no input can exhaust the stack.
constexpr int MAX_DEPTH = 64;

class JsonText {
 public:
  JsonText(std::string_view text, TableError* error) : text_(text), error_(error) {}

  int line_number() const { return line_; }
  bool at_text_end() const { return pos_ == text_.size(); }

  void skip_space() {
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (c == '\n') ++line_;
      else if (c != ' ' && c != '\t' && c != '\r') return;
    }
  }
  // The next character after blanks, or '\0' at the end.
  char peek_char() {
    skip_space();
    return at_text_end() ? '\0' : text_[pos_];
  }
  bool take_char(char c) {
    if (peek_char() != c) return false;
    ++pos_;
    return true;
  }
  bool expect_char(char c, const char* where) {
    if (take_char(c)) return true;
    return fail_here(std::string("expected '") + c + "' " + where);
  }
  bool fail_here(const std::string& message) { return fail_at(line_, message); }
  bool fail_at(int line, const std::string& message) { return table_failure(line, message, error_); }

  bool read_string(std::string* out);
  bool read_number(double* out);
  bool literal(const char* word);
  bool skip_value(int depth);

 private:
  bool escape(std::string* out);
  bool hex4(unsigned* code);

  std::string_view text_;
  TableError* error_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Expects a code point up to 0x10FFFF that is no surrogate, which escape ensures. For example
// 0x20AC takes the third branch and gives the bytes E2 82 AC.
void append_utf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | code >> 18);
    *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool JsonText::hex4(unsigned* code) {
  if (text_.size() - pos_ < 4) return fail_here("a \\u escape cut short");
  *code = 0;
  for (int k = 0; k < 4; ++k) {
    char h = text_[pos_++];
    int digit = h >= '0' && h <= '9'   ? h - '0'
                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                       : -1;
    if (digit < 0) return fail_here("a \\u escape with a character that is not a hexadecimal digit");
    *code = *code << 4 | static_cast<unsigned>(digit);
  }
  return true;
}

bool JsonText::escape(std::string* out) {
  if (at_text_end()) return fail_here("a string cut short");
  char c = text_[pos_++];
  switch (c) {
    case '"': case '\\': case '/': *out += c; return true;
    case 'b': *out += '\b'; return true;
    case 'f': *out += '\f'; return true;
    case 'n': *out += '\n'; return true;
    case 'r': *out += '\r'; return true;
    case 't': *out += '\t'; return true;
    case 'u': break;
    default: return fail_here(std::string("an unknown escape \\") + (static_cast<unsigned char>(c) < 0x20 ? '?' : c));
  }
  unsigned code;
  if (!hex4(&code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return fail_here("a \\u escape of a lone low surrogate");
  if (code >= 0xD800 && code <= 0xDBFF) {
    unsigned low;
    if (text_.compare(pos_, 2, "\\u") != 0) return fail_here("a \\u escape of a high surrogate without its low one");
    pos_ += 2;
    if (!hex4(&low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail_here("a \\u escape of a high surrogate without its low one");
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(code, out);
  return true;
}

bool JsonText::read_string(std::string* out) {
  out->clear();
  if (!expect_char('"', "to begin a string")) return false;
  for (;;) {
    if (at_text_end()) return fail_here("a string cut short");
    char c = text_[pos_++];
    if (c == '"') return true;
    if (c == '\\') {
      if (!escape(out)) return false;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return fail_here("a control character inside a string");
    } else {
      *out += c;
    }
  }
}

bool JsonText::read_number(double* out) {
  skip_space();
  const size_t start = pos_;
  auto next_is = [&](const char* set) { return pos_ < text_.size() && std::strchr(set, text_[pos_]) && text_[pos_]; };
  auto digits = [&] {
    const size_t from = pos_;
    while (next_is("0123456789")) ++pos_;
    return pos_ > from;
  };
  // JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  if (next_is("-")) ++pos_;
  bool ok;
  if (next_is("0")) {
    ++pos_;
    ok = true;
  } else {
    ok = digits();
  }
  if (ok && next_is(".")) {
    ++pos_;
    ok = digits();
  }
  if (ok && next_is("eE")) {
    ++pos_;
    if (next_is("+-")) ++pos_;
    ok = digits();
  }
  if (!ok) return fail_here("a value that is not JSON");
  std::from_chars_result r = std::from_chars(text_.data() + start, text_.data() + pos_, *out);
  if (r.ec != std::errc() || !std::isfinite(*out)) return fail_here("a number out of the range of a double");
  return true;
}

// When the word does not match, only blanks have been passed, so the caller can try the next word
// at the same place.
bool JsonText::literal(const char* word) {
  skip_space();
  const size_t length = std::char_traits<char>::length(word);
  if (text_.compare(pos_, length, word) != 0) return false;
  pos_ += length;
  return true;
}

bool JsonText::skip_value(int depth) {
  if (depth > MAX_DEPTH) return fail_here("values nested too deep");
  char c = peek_char();
  if (c == '"') {
    std::string ignored;
    return read_string(&ignored);
  }
  if (c == '[' || c == '{') {
    const char close = c == '[' ? ']' : '}';
    ++pos_;
    if (take_char(close)) return true;
    do {
      if (close == '}') {
        std::string key;
        if (!read_string(&key) || !expect_char(':', "after a key")) return false;
      }
      if (!skip_value(depth + 1)) return false;
    } while (take_char(','));
    return expect_char(close, close == ']' ? "to end an array" : "to end an object");
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    double ignored;
    return read_number(&ignored);
  }
  if (literal("true") || literal("false") || literal("null")) return true;
  return fail_here(at_text_end() ? "the text ends where a value should be" : "a value that is not JSON");
}

enum Key { KEY_FILE, KEY_V0, KEY_B0, KEY_BP, KEY_UNITS, KEY_FLAGS, KEY_EOS, KEY_COUNT };
constexpr int NEEDED_COUNT = KEY_FLAGS;  // the flags and eos may be missing
constexpr const char* KEY_NAMES[KEY_COUNT] = {SUMMARY_COLUMNS[COLUMN_FILE].name,  SUMMARY_COLUMNS[COLUMN_V0].name,
                                              SUMMARY_COLUMNS[COLUMN_B0].name,    SUMMARY_COLUMNS[COLUMN_BP].name,
                                              SUMMARY_COLUMNS[COLUMN_UNITS].name, SUMMARY_COLUMNS[COLUMN_FLAGS].name,
                                              SUMMARY_COLUMNS[COLUMN_EOS].name};

// What a row holds, in buffers that every row of a table reuses.
struct RowValues {
  bool seen[KEY_COUNT] = {};
  std::string file, units, eos, flags, key, piece;
  // Indexed by Key; only the entries of V0, B0 and BP are used.
  double number[KEY_COUNT] = {};
};

// The flags, an array of strings, as the TSV writes them: with commas
// between.
bool read_flags(JsonText& json, RowValues* v) {
  if (!json.take_char('[')) return json.fail_here("\"flags\" is not an array of strings");
  v->flags.clear();
  if (json.take_char(']')) return true;
  do {
    if (json.peek_char() != '"') return json.fail_here("\"flags\" is not an array of strings");
    if (!json.read_string(&v->piece)) return false;
    if (!v->flags.empty()) v->flags += ',';
    v->flags += v->piece;
  } while (json.take_char(','));
  return json.expect_char(']', "to end the flags");
}

bool read_member_value(JsonText& json, int key, RowValues* v) {
  const char* name = KEY_NAMES[key];
  if (key == KEY_FLAGS) return read_flags(json, v);
  if (key == KEY_FILE || key == KEY_UNITS || key == KEY_EOS) {
    if (json.peek_char() != '"') return json.fail_here(std::string("\"") + name + "\" is not a string");
    return json.read_string(key == KEY_FILE ? &v->file : key == KEY_UNITS ? &v->units : &v->eos);
  }
  char c = json.peek_char();
  if (c == '-' || (c >= '0' && c <= '9')) return json.read_number(&v->number[key]);
  if (json.literal("null")) return json.fail_here(std::string("\"") + name + "\" is null, not a number");
  return json.fail_here(std::string("\"") + name + "\" is not a number");
}

// The V0 and B0 conversions that a row's "units" ("eV,A^3,GPa(CODATA
// 2018)", or "eV,A^3,GPa" of a summary written before) name.
bool units_of(JsonText& json, int line, const std::string& units, ToCommonUnit* volume, ToCommonUnit* modulus) {
  if (summary_units(units, volume, modulus)) return true;
  std::string why = "\"units\" \"";
  append_escaped(units, why);
  return json.fail_at(line, why + "\" are not a summary's (" + summary_units_names() + ")");
}

bool read_json_row(JsonText& json, RowValues& v, Table* table) {
  json.skip_space();
  const int line = json.line_number();
  if (!json.expect_char('{', "to begin a row")) return false;
  for (bool& seen : v.seen) seen = false;
  v.flags.clear();
  v.eos.clear();
  if (!json.take_char('}')) {
    do {
      if (!json.read_string(&v.key) || !json.expect_char(':', "after a key")) return false;
      int k = 0;
      while (k < KEY_COUNT && v.key != KEY_NAMES[k]) ++k;
      if (k == KEY_COUNT) {
        if (!json.skip_value(1)) return false;
        continue;
      }
      if (v.seen[k]) return json.fail_here(std::string("the row has \"") + KEY_NAMES[k] + "\" twice");
      v.seen[k] = true;
      if (!read_member_value(json, k, &v)) return false;
    } while (json.take_char(','));
    if (!json.expect_char('}', "to end a row")) return false;
  }
  for (int k = 0; k < NEEDED_COUNT; ++k) {
    if (v.seen[k]) continue;
    return json.fail_at(line, std::string("the row has no \"") + KEY_NAMES[k] + "\"");
  }
  ToCommonUnit volume, modulus;
  if (!units_of(json, line, v.units, &volume, &modulus)) return false;
  table->add(system_of_file(v.file), v.flags, line,
             {volume(v.number[KEY_V0]), row_modulus(modulus, v.eos)(v.number[KEY_B0]), v.number[KEY_BP]});
  return true;
}

}  // namespace

bool read_summary_json(std::string_view text, Table* table, TableError* error) {
  table->kind = TableKind::summary_json;
  JsonText json(text, error);
  if (!json.expect_char('[', "to begin the summary's array")) return false;
  RowValues values;
  if (!json.take_char(']')) {
    do {
      if (!read_json_row(json, values, table)) return false;
    } while (json.take_char(','));
    if (!json.expect_char(']', "to end the summary's array")) return false;
  }
  json.skip_space();
  if (!json.at_text_end()) return json.fail_here("more text after the summary's array");
  return true;
}
