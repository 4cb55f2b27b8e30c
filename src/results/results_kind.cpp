// Telling a P(V) results file from an energy-volume one.
#include "results/results_kind.h"

#include <cstring>

#include "results/pv_results_format.h"

ResultsKind results_kind(const char* text, size_t len) {
  const size_t n = sizeof PV_TITLE_LINE - 1;
  const bool pv = len > n && std::memcmp(text, PV_TITLE_LINE, n) == 0 && (text[n] == '\n' || text[n] == '\r');
  return pv ? ResultsKind::pressure : ResultsKind::energy;
}
