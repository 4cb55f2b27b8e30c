// Setting the floating-point environment.
#include "dialogue/fpenv.h"

#include <xmmintrin.h>

// Sets the bits by OR in the calling thread's control register, leaving its rounding mode
// unchanged.
void set_fp_environment() {
  constexpr unsigned FTZ = 1u << 15;
  constexpr unsigned DAZ = 1u << 6;
  constexpr unsigned ALL_EXCEPTIONS_MASKED = 0x1F80;
  _mm_setcsr(_mm_getcsr() | FTZ | DAZ | ALL_EXCEPTIONS_MASKED);
}
