// The floating-point environment, through the SSE control register where
// the processor has one and through <cfenv> where it does not.
#include "eos/fp_environment.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace {
constexpr unsigned FTZ = 1u << 15;
constexpr unsigned DAZ = 1u << 6;
constexpr unsigned ALL_EXCEPTIONS_MASKED = 0x1F80;  // with rounding to nearest, MXCSR's value at a start
}  // namespace

void set_fp_environment() { _mm_setcsr(_mm_getcsr() | FTZ | DAZ | ALL_EXCEPTIONS_MASKED); }
FpState fp_state() { return FpState{_mm_getcsr()}; }
void restore_fp_state(const FpState& state) { _mm_setcsr(state.control); }
void set_default_fp_environment() { _mm_setcsr(ALL_EXCEPTIONS_MASKED); }

#else
#include <cfenv>

// No flushing of subnormal numbers: the environment is rounding to nearest
// with the exceptions as a process starts, masked.
void set_fp_environment() { std::fesetround(FE_TONEAREST); }
FpState fp_state() { return FpState{static_cast<unsigned>(std::fegetround())}; }
void restore_fp_state(const FpState& state) { std::fesetround(static_cast<int>(state.control)); }
void set_default_fp_environment() { std::fesetround(FE_TONEAREST); }
#endif
