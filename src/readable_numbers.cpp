// Rounding for readers.
#include "readable_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "json_text.h"

std::string shortest_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  shortest_number(x, buf);
  return buf;
}

std::string readable_number(double x) {
  if (!std::isfinite(x)) return shortest_text(x);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return shortest_text(std::strtod(buf, nullptr));
}

ReadablePair value_with_error(double value, double error) {
  if (!std::isfinite(value) || !std::isfinite(error) || !(error > 0.0))
    return {readable_number(value), readable_number(error)};
  // The decimal place of the error's second significant digit; an error
  // that rounds up to a new digit (0.0996 to 0.10) keeps two digits.
  char text[64];
  std::snprintf(text, sizeof text, "%.1e", error);
  const int place = 1 - static_cast<int>(std::floor(std::log10(std::strtod(text, nullptr))));
  ReadablePair out;
  if (place > 0) {
    std::snprintf(text, sizeof text, "%.*f", place, error);
    out.error = text;
    std::snprintf(text, sizeof text, "%.*f", place, value);
    out.value = text;
  } else {
    // An error of 100 or more: both rounded to its tens, hundreds, ...
    const double unit = std::pow(10.0, -place);
    std::snprintf(text, sizeof text, "%.0f", std::round(error / unit) * unit);
    out.error = text;
    std::snprintf(text, sizeof text, "%.0f", std::round(value / unit) * unit);
    out.value = text;
  }
  return out;
}
