// What the fuzz targets of the quasi-harmonic tool's readers check of a
// text: the shape of a refusal, one line of text a terminal shows as it
// is, that begins with the file's name as the messages show it, and then
// either ": " or the line ":N: ", N a line of the text; and the numbers
// read, against the C library's reading of the words of their line.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "escape.h"
#include "fuzz_check.h"

// Whether two lists of numbers are the same to the bit.
inline bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_double(a[i], b[i])) return false;
  return true;
}

// Whether text holds nothing that breaks its line or drives a terminal: no
// control byte, only valid UTF-8, no character that hides text.
inline bool shows_as_is(std::string_view text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (s[i] < 0x20 || s[i] == 0x7f) return false;
    const int n = utf8_sequence(s + i, text.size() - i);
    if (n == 0 || hides_text(utf8_code_point(s + i, n))) return false;
    i += static_cast<size_t>(n);
  }
  return true;
}

// The line the refusal names, 0 when it names none.
inline long long refused_line(const std::string& why, const std::string& name, long long lines) {
  const std::string prefix = escaped(name) + ":";
  FUZZ_CHECK(shows_as_is(why));
  FUZZ_CHECK(why.compare(0, prefix.size(), prefix) == 0);
  size_t i = prefix.size();
  FUZZ_CHECK(i < why.size());
  if (why[i] == ' ') {
    FUZZ_CHECK(why.size() > i + 1);
    return 0;
  }
  long long line = 0;
  for (; i < why.size() && why[i] >= '0' && why[i] <= '9'; ++i) line = line * 10 + (why[i] - '0');
  FUZZ_CHECK(why.compare(i, 2, ": ") == 0 && why.size() > i + 2);
  FUZZ_CHECK(line >= 1 && line <= lines);
  return line;
}

// The number of lines of text, a last one without its line feed among them.
inline long long count_lines(std::string_view text) {
  long long lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

// The text with CRLF line ends, which must read as it does with LF.
inline std::string with_crlf(std::string_view text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// The words of line number (from 1) of text, blank-separated, before a '#'.
inline std::vector<std::string> words_of_line(std::string_view text, int number) {
  size_t begin = 0;
  for (int n = 1; n < number; ++n) begin = text.find('\n', begin) + 1;
  std::string_view line = text.substr(begin, text.find('\n', begin) - begin);
  line = line.substr(0, line.find('#'));
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Whether strtod reads word whole, to x.
inline bool reads_as(const std::string& word, double x) {
  char* end = nullptr;
  const double y = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && same_double(x, y);
}
