// How far from its least-squares minimum a fit may have stopped and still
// count as at it, and how near the default fit asks a fit far from zero to
// have come to rest before it keeps it.
//
// Two things leave the residuals r of a fit that did reach its minimum with
// some projection P r on the range of the model's Jacobian J (at the
// minimum itself J^T r = 0):
//   - the digits of the results file: every residual is printed to 1e-8 Ry,
//     so each may lie up to RESIDUAL_HALF_STEP from the value the fit had,
//     which moves ||P r|| by at most 5e-9 sqrt(n);
//   - lmdif's own stopping tests, which end a sound fit close to, not on,
//     the minimum: ||P r|| / s standard errors (s^2 = ||r||^2 / (n - p))
//     from the minimum's parameters in the worst direction. Within
//     NEAR_MINIMUM_SIGMAS of them, the fit is at its minimum for every use
//     of its errors; and for the parameters themselves, as long as the
//     Gauss-Newton step would change none of them by more than
//       |dE0| > MINIMUM_E0_STEP, the step in which the file prints E0,
//       |dV0| > MINIMUM_RELATIVE_STEP |V0|, |dB0| > MINIMUM_RELATIVE_STEP |B0|,
//       |dBP| > MINIMUM_BP_STEP.
// lmdif leaves a fit a few hundredths of a standard error from the
// minimum's parameters. On data the form fits to within noise, B0 and BP
// then stay within these limits (Pd fcc's fit: BP 8.6e-4 and B0 6e-6 of
// itself off, 0.014 standard errors); on a curve the form fits less well
// they do not (15 points of a Birch-Murnaghan metal from 8 to 32 A^3:
// BP 1.2e-3 to 3.8e-3 off at 0.023 to 0.035 standard errors).
//
// The fit itself, which has its residuals y unrounded, asks more of a fit
// far from zero before it keeps it (eos/default_fit.h): that it has come to
// rest, its residuals summing to zero within a cosine of AT_REST_COSINE with
// E0's column (every J_i1 = 1),
//   |sum_i y_i| <= AT_REST_COSINE sqrt(m) ||y||,
// or all printing as zero (every |y_i| < 5e-9 Ry).
#pragma once

// The distance from the minimum, in standard errors, that a fit at its
// minimum still has, as lmdif leaves it.
constexpr double NEAR_MINIMUM_SIGMAS = 0.05;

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
