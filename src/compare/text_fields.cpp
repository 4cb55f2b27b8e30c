// Splitting the text tables into lines and fields, and reading numbers.
#include "compare/text_fields.h"

#include <charconv>
#include <cmath>

#include "characters.h"
#include "escape.h"

std::string_view without_byte_order_mark(std::string_view text) {
  constexpr std::string_view MARK = "\xEF\xBB\xBF";
  if (text.substr(0, MARK.size()) == MARK) text.remove_prefix(MARK.size());
  return text;
}

// Splits text into lines, fields and words without copying, then turns a field into a number. The
// views handed out point into the caller's text, which must outlive them.
bool next_table_line(LineCursor& cursor, std::string_view* line) {
  if (!cursor.next(line)) return false;
  *line = without_carriage_return(*line, cursor.ended());
  return true;
}

bool FieldCursor::next_field(std::string_view* field) {
  if (done_) return false;
  const size_t end = rest_.find(separator_);
  *field = rest_.substr(0, end);
  if (end == std::string_view::npos) done_ = true;
  else rest_.remove_prefix(end + 1);
  return true;
}

size_t line_words(std::string_view line, std::string_view* words, size_t room) {
  size_t count = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // Only trailing blanks were left, which make no word.
    if (i == start) break;
    // Words past room are counted but not stored, so a result above room tells the caller there
    // were too many.
    if (count < room) words[count] = line.substr(start, i - start);
    ++count;
  }
  return count;
}

std::string_view text_before_last_word(std::string_view line, std::string_view* last) {
  size_t end = line.size();
  while (end > 0 && is_blank(line[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !is_blank(line[start - 1])) --start;
  *last = line.substr(start, end - start);
  while (start > 0 && is_blank(line[start - 1])) --start;
  size_t first = 0;
  while (first < start && is_blank(line[first])) ++first;
  return line.substr(first, start - first);
}

bool is_blank_or_comment(std::string_view line) {
  for (char c : line) {
    if (is_blank(c)) continue;
    return c == '#';
  }
  return true;
}

bool read_finite(std::string_view field, const char* what, double* value, std::string* why) {
  if (field.empty()) {
    *why = std::string(what) + " is empty";
    return false;
  }
  // from_chars takes no plus sign; a table may write one.
  std::string_view digits = field;
  // "+-5" keeps its plus, so that from_chars refuses it rather than reading -5.
  if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  std::from_chars_result r = std::from_chars(digits.data(), end, *value, std::chars_format::general);
  // Text left after the number, as in "1.5x", fails here; "1e999" is consumed whole and goes on to
  // the range check.
  if (r.ptr != end || r.ec == std::errc::invalid_argument) {
    *why = std::string(what) + " \"";
    append_escaped(std::string(field), *why);
    *why += "\" is not a number";
    return false;
  }
  // Both tests are needed: from_chars reports "1e999" by its error code, but accepts "inf" and
  // "nan" as values.
  if (r.ec == std::errc::result_out_of_range || !std::isfinite(*value)) {
    *why = std::string(what) + " is ";
    append_escaped(std::string(field), *why);
    *why += ", not a finite number";
    return false;
  }
  return true;
}
