// The floating-point environment the fit's numbers are exact in, and scopes
// that set an environment for the calling thread.
//
// The program's numbers are reproduced to the last bit only in one
// environment: rounding to nearest, every exception masked, subnormal
// results flushed to zero and subnormal operands read as zero (the FTZ and
// DAZ bits of the SSE control register, MXCSR, which every x86-64 processor
// has). A run sets it once, at its start; a caller that shares its thread
// with other code (the Python module) sets it in a scope around each fit.
//
// On a processor without SSE the program builds, but nothing here can flush
// subnormal numbers the same way: there the environment is plain IEEE
// arithmetic, rounding to nearest with every exception masked, subnormal
// numbers kept. Fits whose iterates never pass through a subnormal number
// give the same bits; one that does may differ from an x86-64 run in its
// last digits.
#pragma once

// Sets the fit's environment for the calling thread, for good.
void set_fp_environment();

// The environment of the calling thread, as one saved value.
struct FpState {
  unsigned control;  // MXCSR; without SSE, the rounding mode
};
FpState fp_state();
void restore_fp_state(const FpState& state);

// The environment a process starts in: rounding to nearest, every exception
// masked, subnormal numbers kept. The summary reads results files in it.
void set_default_fp_environment();

// An environment for the scope's life, set by set, and the caller's back
// after it.
template <void (*set)()>
class FpScope {
 public:
  FpScope() : saved_(fp_state()) { set(); }
  ~FpScope() { restore_fp_state(saved_); }
  FpScope(const FpScope&) = delete;
  FpScope& operator=(const FpScope&) = delete;

 private:
  FpState saved_;
};

// The fit's environment.
using FitEnvironment = FpScope<set_fp_environment>;
// The environment a process starts in: the summary's.
using SummaryEnvironment = FpScope<set_default_fp_environment>;
