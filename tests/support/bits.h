// Test helper: doubles as their bit patterns, so that a comparison tells
// -0.0 from 0.0 and sees the last bit.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

inline std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// The same double, bit for bit; any NaN matches any NaN (its sign and
// payload are not the program's to keep).
inline bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return bits(a) == bits(b);
}
