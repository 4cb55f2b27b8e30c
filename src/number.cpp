// Scanning and converting one value of a data line.
#include "number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "characters.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters that end a word: the value separators.
bool ends_word(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }
// The characters that end a number: the separators and a closing parenthesis.
bool ends_number(char c) { return ends_word(c) || c == ')'; }

bool at_number_end(const char* text, int len, int p) { return p == len || ends_number(text[p]); }

// Compares text[from, to) with an upper-case word, ignoring case.
bool word_is(const char* text, int from, int to, const char* word) {
  for (int p = from; p < to; ++p, ++word)
    if (*word == '\0' || upper(text[p]) != *word) return false;
  return *word == '\0';
}

// INF, INFINITY or NAN in any case, from text[start] on (after the sign, if
// any). NAN may carry a parenthesised tag of letters, digits and
// underscores, as C writes it; the tag is ignored.
bool scan_word(const char* text, int len, int start, bool negative, int* used, double* value) {
  int p = start;
  while (p < len && is_letter(text[p])) ++p;
  double result;
  if (word_is(text, start, p, "INF") || word_is(text, start, p, "INFINITY")) {
    result = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  } else if (word_is(text, start, p, "NAN")) {
    result = std::numeric_limits<double>::quiet_NaN();
    if (p < len && text[p] == '(') {
      ++p;
      while (p < len && (is_digit(text[p]) || is_letter(text[p]) || text[p] == '_')) ++p;
      if (p == len || text[p] != ')') return false;
      ++p;
    }
  } else {
    return false;
  }
  if (!at_number_end(text, len, p)) return false;
  *value = result;
  *used = p;
  return true;
}

// A decimal number from text[start] on (after the sign, if any): digits
// with at most one point, at least one digit, then perhaps an exponent:
// E, D or Q in either case with an optional sign, or a bare sign, and then
// at least one digit.
//
// The syntax is checked here and strtod only converts, so that it never
// sees a form of its own (hex, "inf", a locale's decimal point): the value
// is handed over as "[-]digits" "e" "[-]exponent", the point removed and the
// exponent lowered by the number of digits after it. glibc's strtod rounds
// that to the nearest double, ties to even.
bool scan_decimal(const char* text, int len, int start, bool negative, int* used, double* value) {
  // Sign and mantissa digits, then "e", a sign and the exponent digits.
  char normal[1 + NUMBER_TEXT_MAX + 16];
  int n = 0;
  if (negative) normal[n++] = '-';
  int digits = 0, after_point = 0;
  bool point = false;
  int p = start;
  for (; p < len; ++p) {
    if (is_digit(text[p])) {
      normal[n++] = text[p];
      ++digits;
      if (point) ++after_point;
    } else if (text[p] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;

  // The exponent. Its magnitude is held at 999999 at most: with no more
  // than 255 mantissa digits, any larger one overflows or underflows all
  // the same.
  long exponent = 0;
  if (p < len && !ends_number(text[p])) {
    const int mantissa_end = p;
    char c = upper(text[p]);
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++p;
      c = p < len ? text[p] : ' ';
    }
    bool exponent_negative = false;
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      ++p;
    } else if (p == mantissa_end) {
      return false;  // neither an exponent letter nor a sign: 1.0abc, 1.0#
    }
    int exponent_digits = 0;
    for (; p < len && is_digit(text[p]); ++p, ++exponent_digits)
      if (exponent < 100000) exponent = exponent * 10 + (text[p] - '0');
    if (exponent_digits == 0) return false;
    if (exponent_negative) exponent = -exponent;
  }
  if (!at_number_end(text, len, p)) return false;

  long scale = exponent - after_point;
  normal[n++] = 'e';
  if (scale < 0) normal[n++] = '-';
  char reversed[8];
  int k = 0;
  for (long m = scale < 0 ? -scale : scale; k == 0 || m > 0; m /= 10) reversed[k++] = static_cast<char>('0' + m % 10);
  while (k > 0) normal[n++] = reversed[--k];
  normal[n] = '\0';
  double result = std::strtod(normal, nullptr);
  // strtod gives infinity exactly when the nearest double would be 2^1024
  // or more in magnitude; a tiny value comes back as zero or a subnormal.
  if (std::isinf(result)) return false;
  *value = result;
  *used = p;
  return true;
}

}  // namespace

bool scan_number(const char* text, int len, int* used, double* value) {
  if (len <= 0 || len > NUMBER_TEXT_MAX) return false;
  // There are no truth values among the numbers: a value that begins with
  // T or F (.TRUE., FAILED, timeout) is a word like any other, and bad, so
  // that a failed calculation's marker never becomes an energy.
  char first = upper(text[0]);
  int start = 0;
  bool negative = false;
  if (first == '+' || first == '-') {
    negative = first == '-';
    start = 1;
  }
  if (start < len && is_letter(text[start])) return scan_word(text, len, start, negative, used, value);
  return scan_decimal(text, len, start, negative, used, value);
}

bool read_finite_number(const char* begin, const char* end, double* x) {
  const std::from_chars_result r = std::from_chars(begin, end, *x);
  return r.ec == std::errc() && r.ptr == end && begin != end && std::isfinite(*x);
}
