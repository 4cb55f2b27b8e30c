// The floating-point environment of a run.
#pragma once

// Flushes subnormal results to zero and reads subnormal operands as zero
// (the FTZ and DAZ bits of the SSE control register), leaving every
// floating-point exception masked. Called once, before any computation.
void set_fp_environment();
