// How far from zero the residuals' projection on one derivative of the
// model may be in a fit that reached its least-squares minimum.
//
// With E0 free, the residuals r of a least-squares minimum sum to zero, and
// more generally are orthogonal to every column J_k of the model's Jacobian:
// g_k = sum_i J_ik r_i = 0. Two things leave g_k short of zero in a fit that
// did reach its minimum:
//   - the digits of the results file: every residual is printed to 1e-8 Ry,
//     so each may lie up to 5e-9 Ry from the value the fit had, which moves
//     g_k by at most 5e-9 sum_i |J_ik|;
//   - lmdif's own stopping tests, which end a sound fit close to, not on,
//     the minimum: a cosine between r and a column of J of up to a few 1e-3
//     in fits it reports converged; allowed up to NEAR_MINIMUM_COSINE.
// So g_k is beyond the allowance when
//   |g_k| > 5e-9 sum_i |J_ik| + NEAR_MINIMUM_COSINE ||J_k|| ||r||
// (Euclidean norms). The summary applies it to every column of J, as the
// results file prints the residuals.
//
// The fit itself, which has its residuals y unrounded, asks more of a fit
// far from zero before it keeps it (eos/default_fit.h): that it has come to
// rest, its residuals summing to zero within a cosine of AT_REST_COSINE with
// E0's column (every J_i1 = 1),
//   |sum_i y_i| <= AT_REST_COSINE sqrt(m) ||y||,
// or all printing as zero (every |y_i| < 5e-9 Ry). A fit at rest has room
// to spare under the summary's allowance for E0's column.
#pragma once
#include <cmath>

// The cosine between the residuals and a column of J that a fit at its
// minimum still reaches, as lmdif leaves it.
constexpr double NEAR_MINIMUM_COSINE = 0.01;

// Half the step of the printed residuals (Ry).
constexpr double RESIDUAL_HALF_STEP = 5e-9;

// The cosine between the residuals and E0's column below which the fit
// takes a fit far from zero to be at rest.
constexpr double AT_REST_COSINE = 0.001;

// Whether g = sum_i J_ik r_i is beyond the allowance, given abs_sum =
// sum_i |J_ik|, col_norm = ||J_k|| and res_norm = ||r||.
inline bool beyond_minimum_allowance(double g, double abs_sum, double col_norm, double res_norm) {
  return std::fabs(g) > RESIDUAL_HALF_STEP * abs_sum + NEAR_MINIMUM_COSINE * col_norm * res_norm;
}
