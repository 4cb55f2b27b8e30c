// Free-form reading of names: the separators, null values, the slash and
// repeat counts around a name, and the name values themselves.
#include "dialogue/freeform.h"

#include <cstring>

#include "characters.h"

namespace {

// The characters that end an unquoted name value besides the line end and
// the end of the input. A carriage return not followed by a line feed is a
// blank here; one that is, ends the value all the same. A NUL ends nothing:
// it stays in the value, which then names no file.
bool ends_unquoted(int c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '/'; }

// A name value as it is read: its first NAMELEN characters and its length,
// held at MAXVALUE + 1 once it is too long, and whether it holds a NUL
// anywhere, in the part kept or beyond it.
struct NameValue {
  char text[NAMELEN];
  int len = 0;
  bool nul = false;

  void add_char(int c) {
    if (len < NAMELEN) text[len] = static_cast<char>(c);
    if (len <= MAXVALUE) ++len;
    if (c == '\0') nul = true;
  }
  bool too_long() const { return len > MAXVALUE; }
  bool longer_than_field() const { return len > NAMELEN; }
  void assign_to(char field[NAMELEN]) const {
    int kept = len < NAMELEN ? len : NAMELEN;
    std::memcpy(field, text, static_cast<size_t>(kept));
    std::memset(field + kept, ' ', static_cast<size_t>(NAMELEN - kept));
  }
};

// Discards the rest of the current line, its line feed included, so that
// the next read starts on the following line. *more, when given, tells
// whether anything but blanks, tabs and carriage returns was discarded.
ReadStatus finish_line(InputStream& in, bool* more = nullptr) {
  for (;;) {
    int c = in.get();
    if (c == '\n' || c == InputStream::END) return ReadStatus::ok;
    if (c == InputStream::ERROR) return ReadStatus::read_error;
    if (more && c != ' ' && c != '\t' && c != '\r') *more = true;
  }
}

// A quoted value after its opening delimiter, up to the matching one. Two
// delimiters in a row stand for one; line ends (a carriage return before a
// line feed included) add nothing.
ReadStatus read_quoted(InputStream& in, int delimiter, NameValue& value) {
  for (;;) {
    int c = in.get();
    if (c == InputStream::END) return ReadStatus::syntax_error;
    if (c == InputStream::ERROR) return ReadStatus::read_error;
    if (c == '\n') continue;
    if (c == '\r' && in.peek() == '\n') continue;
    if (c == delimiter) {
      if (in.peek() != delimiter) return ReadStatus::ok;
      in.get();
    }
    value.add_char(c);
    if (value.too_long()) return ReadStatus::syntax_error;
  }
}

// An unquoted value from its character c on. Returns the character that
// ended it in *stop.
ReadStatus read_unquoted(InputStream& in, int c, NameValue& value, int* stop) {
  for (; c >= 0 && c != '\n' && !ends_unquoted(c); c = in.get()) {
    value.add_char(c);
    if (value.too_long()) return ReadStatus::syntax_error;
  }
  *stop = c;
  return c == InputStream::ERROR ? ReadStatus::read_error : ReadStatus::ok;
}

// Where a name value starts, at its first character c: a quoted or an
// unquoted value, or after a repeat count, nothing (a null value). Assigns
// the field when there is a value, says whether the value holds a NUL or
// was cut to fit it, and leaves the stream at the start of the next line.
// Sets *cut when an unquoted value ended at a blank, a tab or a slash with
// more than blanks after it on its line.
ReadStatus read_name_value(InputStream& in, int c, char field[NAMELEN], bool* cut) {
  NameValue value;
  if (is_digit(c)) {
    // Digits are the start of the value unless an asterisk follows them.
    bool zero = true;
    for (; is_digit(c); c = in.get()) {
      if (c != '0') zero = false;
      value.add_char(c);
    }
    if (c == '*') {
      if (zero) return ReadStatus::syntax_error;
      value.len = 0;
      c = in.get();
      if (c == InputStream::ERROR) return ReadStatus::read_error;
      if (c == '\n' || c == InputStream::END) return ReadStatus::ok;
      if (ends_unquoted(c)) return finish_line(in);  // r*: null values
    } else if (value.too_long()) {
      return ReadStatus::syntax_error;
    }
  }

  ReadStatus status;
  int stop = ' ';
  const bool quoted = value.len == 0 && (c == '\'' || c == '"');
  if (quoted)
    status = read_quoted(in, c, value);
  else
    status = read_unquoted(in, c, value, &stop);
  if (status != ReadStatus::ok) return status;
  value.assign_to(field);
  bool more = false;
  if (stop != '\n' && stop != InputStream::END) status = finish_line(in, &more);
  *cut = more && !quoted && stop != ',';
  if (status == ReadStatus::ok && value.nul) return ReadStatus::holds_nul;
  if (status == ReadStatus::ok && value.longer_than_field()) return ReadStatus::longer_than_field;
  return status;
}

}  // namespace

ReadStatus read_name(InputStream& in, char field[NAMELEN], bool* cut) {
  bool ignored = false;
  if (!cut) cut = &ignored;
  *cut = false;
  int c = in.get();
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = in.get();
  if (c == InputStream::END) return ReadStatus::end_of_record;
  if (c == InputStream::ERROR) return ReadStatus::read_error;
  // A comma or a slash before any value: the field stays as it is.
  if (c == ',' || c == '/') return finish_line(in);
  return read_name_value(in, c, field, cut);
}
