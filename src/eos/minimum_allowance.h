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
//     the minimum. ||P r|| is the distance of the fit's parameters from the
//     minimum's, measured in the metric J^T J of the sum of squares:
//     ||P r|| / s standard errors (s^2 = ||r||^2 / (n - p)) in the worst
//     direction. Within NEAR_MINIMUM_SIGMAS of them, the fit is at its
//     minimum for every use of its parameters and their errors.
// So the fit is short of its minimum when
//   ||P r|| > 5e-9 sqrt(n) + NEAR_MINIMUM_SIGMAS s
// (eos/least_squares_minimum.h).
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

// Half the step of the printed residuals (Ry).
constexpr double RESIDUAL_HALF_STEP = 5e-9;

// The cosine between the residuals and E0's column below which the fit
// takes a fit far from zero to be at rest.
constexpr double AT_REST_COSINE = 0.001;
