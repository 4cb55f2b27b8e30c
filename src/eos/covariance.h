// The covariance of a least-squares fit from its Jacobian at the optimum,
// C = s^2 (J^T J)^-1, without forming J^T J: J's columns scaled to unit
// length and factored by Householder QR with column pivoting,
// J D = Q R P^T, so that (J^T J)^-1 = D P R^-1 R^-T P^T D and the
// condition number is J's, not its square. For the fits whose parameters
// are a subset (parameters held) or whose residuals are weighted (P(V)
// data): their J is that of the free parameters, its rows times sqrt(w).
#pragma once

// The most columns a Jacobian has here: a form's parameters.
constexpr int COVARIANCE_MAX_COLUMNS = 5;

// J: n rows (at most 401) and p columns (1 to COVARIANCE_MAX_COLUMNS),
// column after column, J(i, k) at J[i + k * ld]. s2: the factor s^2.
// cov(a, b) into cov[a * p + b], err(a) = sqrt(s2 ((J^T J)^-1)_aa) into
// err[a]. Returns false, touching neither, when J has a non-finite entry or
// a zero column, or its columns are linearly dependent: no covariance.
bool least_squares_covariance(const double* J, int ld, int n, int p, double s2, double* cov, double* err);
