// Splitting the text tables into lines and fields, and reading numbers.
#include "compare/text_fields.h"

#include <charconv>
#include <cmath>

#include "escape.h"
#include "line_cursor.h"

std::vector<std::string_view> text_lines(const std::string& text) {
  std::vector<std::string_view> lines;
  LineCursor cursor(text);
  for (std::string_view line; cursor.next(&line);) lines.push_back(without_carriage_return(line, cursor.ended()));
  return lines;
}

std::vector<std::string_view> split_at(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    size_t end = line.find(separator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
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
  if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  std::from_chars_result r = std::from_chars(digits.data(), end, *value, std::chars_format::general);
  if (r.ptr != end || r.ec == std::errc::invalid_argument) {
    *why = std::string(what) + " \"";
    append_escaped(std::string(field), *why);
    *why += "\" is not a number";
    return false;
  }
  if (r.ec == std::errc::result_out_of_range || !std::isfinite(*value)) {
    *why = std::string(what) + " is ";
    append_escaped(std::string(field), *why);
    *why += ", not a finite number";
    return false;
  }
  return true;
}
