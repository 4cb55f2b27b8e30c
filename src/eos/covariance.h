// The covariance of a least-squares fit from its Jacobian at the optimum,
// C = s^2 (J^T J)^-1, without forming J^T J: J's columns scaled to unit
// length and factored by Householder QR with column pivoting,
// J D = Q R P^T, so that (J^T J)^-1 = D P R^-1 R^-T P^T D and the
// condition number is J's, not its square. One routine for every fit:
// an energy fit's own parameters (eos/std_errors.h), the free ones of a
// fit with parameters held, and a P(V) fit's weighted residuals, whose J
// has its rows times sqrt(w).
#pragma once

// The most columns a Jacobian has here: a form's parameters.
constexpr int COVARIANCE_MAX_COLUMNS = 5;

// J: n rows (at most 401) and p columns (1 to COVARIANCE_MAX_COLUMNS),
// column after column, J(i, k) at J[i + k * ld]. s2: the factor s^2.
// cov(a, b) into cov[a * p + b], err(a) = sqrt(s2 ((J^T J)^-1)_aa) / ||J_a||
// (on the scaled J, so it may differ from sqrt(cov(a, a)) in its last bit)
// into err[a]. With res, reach and step given: from the same
// factorization, the Gauss-Newton step of the n residuals res, the change
// of the p parameters that minimises ||res + J step|| into step[a], and
// the length of res's projection on the range of J, what that step would
// remove from them, into reach; both left alone when a residual is not
// finite. Returns false, touching none of cov, err, reach and step, when J
// has a non-finite entry or a zero column, or its columns are linearly
// dependent: no covariance.
bool least_squares_covariance(const double* J, int ld, int n, int p, double s2, double* cov, double* err,
                              const double* res = nullptr, double* reach = nullptr, double* step = nullptr);
