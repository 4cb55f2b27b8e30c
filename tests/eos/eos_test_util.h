// Small helpers shared by the model, estimate and fit tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "bits.h"

// What a computed value must be: exactly a given double (sign of zero
// included), NaN, +infinity, -infinity, or just finite.
struct Want {
  enum Kind { exact, nan, pos_inf, neg_inf, finite } kind;
  double value;
};
inline Want exactly(double v) { return {Want::exact, v}; }
constexpr Want NaN{Want::nan, 0.0};
constexpr Want PINF{Want::pos_inf, 0.0};
constexpr Want NINF{Want::neg_inf, 0.0};
constexpr Want FINITE{Want::finite, 0.0};

// Empty when got is what want describes, otherwise a description of both.
inline std::string mismatch(const Want& want, double got) {
  bool ok = false;
  switch (want.kind) {
    case Want::exact: ok = bits(got) == bits(want.value); break;
    case Want::nan: ok = std::isnan(got); break;
    case Want::pos_inf: ok = std::isinf(got) && got > 0; break;
    case Want::neg_inf: ok = std::isinf(got) && got < 0; break;
    case Want::finite: ok = std::isfinite(got); break;
  }
  if (ok) return {};
  static const char* const names[] = {"", "NaN", "+inf", "-inf", "finite"};
  char text[96];
  if (want.kind == Want::exact)
    std::snprintf(text, sizeof text, "want %.17g, got %.17g", want.value, got);
  else
    std::snprintf(text, sizeof text, "want %s, got %.17g", names[want.kind], got);
  return text;
}
