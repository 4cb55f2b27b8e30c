// How far from its least-squares minimum a fit may have stopped and still
// count as at it, and how near the default fit asks a fit far from zero to
// have come to rest before it keeps it.
//
// A fit is short of its minimum (eos/least_squares_minimum.h) when the
// Gauss-Newton step from its parameters removes more from its residuals
// than their print step can hide, and changes one of the four numbers by
// more than the digits that matter in them:
//   |dE0| > MINIMUM_E0_STEP, the step in which the file prints E0;
//   |dV0| > MINIMUM_RELATIVE_STEP |V0|, |dB0| > MINIMUM_RELATIVE_STEP |B0|;
//   |dBP| > MINIMUM_BP_STEP.
// lmdif leaves every fit a few hundredths of a standard error from the
// minimum's parameters: on data the form fits to within noise, B0 and BP
// stay within these limits (Pd fcc's fit: BP 8.5e-4 and B0 6e-6 of itself
// off), on a curve the form fits less well by more than the limits
// above (15 points of a Birch-Murnaghan metal from 8 to 32 A^3: BP
// 1.2e-3 to 3.8e-3 off). A test of the same distance in standard errors
// cannot tell the two apart; the step's own size can.
//
// The fit itself, which has its residuals y unrounded, asks more of a fit
// far from zero before it keeps it (eos/default_fit.h): that it has come to
// rest, its residuals summing to zero within a cosine of AT_REST_COSINE with
// E0's column (every J_i1 = 1),
//   |sum_i y_i| <= AT_REST_COSINE sqrt(m) ||y||,
// or all printing as zero (every |y_i| < 5e-9 Ry).
#pragma once

// The change of E0 (Ry), of V0 and B0 relative to themselves, and of BP
// that a Gauss-Newton step from a fit at its minimum may still make.
constexpr double MINIMUM_E0_STEP = 1e-6;
constexpr double MINIMUM_RELATIVE_STEP = 1e-4;
constexpr double MINIMUM_BP_STEP = 1e-3;

// Half the step of the printed residuals (Ry).
constexpr double RESIDUAL_HALF_STEP = 5e-9;

// The cosine between the residuals and E0's column below which the fit
// takes a fit far from zero to be at rest.
constexpr double AT_REST_COSINE = 0.001;
