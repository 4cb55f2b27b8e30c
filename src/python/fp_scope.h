// The floating-point environments of the two programs whose numbers the
// module gives: the fit's (murnaghan-fit sets flush-to-zero and
// denormals-are-zero at its start) and the summary's (the environment a
// process starts in). Each scope sets its environment for the calling thread
// and gives the caller's back at its end, so that the interpreter and numpy
// never run in either.
#pragma once
#include <xmmintrin.h>

#include "dialogue/fpenv.h"

// The fit's environment: set_fp_environment's.
class FitEnvironment {
 public:
  FitEnvironment() : saved_(_mm_getcsr()) { set_fp_environment(); }
  ~FitEnvironment() { _mm_setcsr(saved_); }
  FitEnvironment(const FitEnvironment&) = delete;
  FitEnvironment& operator=(const FitEnvironment&) = delete;

 private:
  unsigned saved_;
};

// The summary's environment: rounding to nearest, every exception masked,
// subnormal numbers kept (the SSE control register's value at a process's
// start).
class SummaryEnvironment {
 public:
  SummaryEnvironment() : saved_(_mm_getcsr()) { _mm_setcsr(0x1F80); }
  ~SummaryEnvironment() { _mm_setcsr(saved_); }
  SummaryEnvironment(const SummaryEnvironment&) = delete;
  SummaryEnvironment& operator=(const SummaryEnvironment&) = delete;

 private:
  unsigned saved_;
};
