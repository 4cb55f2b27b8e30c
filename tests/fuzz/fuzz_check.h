// Invariant checks of the fuzz targets: a violated invariant aborts, so that
// libFuzzer keeps the input that shows it and a replay test fails.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "bits.h"  // same_double, for the targets' comparisons

#define FUZZ_CHECK(cond)                                                                   \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "%s:%d: invariant violated: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
