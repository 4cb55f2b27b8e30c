// Least-squares polynomials by the SVD, as numpy's polyfit solves them.
#include "eos/polynomial_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

std::vector<double> least_squares_polynomial(const double* x, const double* y, int n, int degree) {
  const int m = degree + 1;
  // Column j holds x^(degree - j): the highest power first.
  Eigen::MatrixXd A(n, m);
  Eigen::VectorXd b(n);
  for (int i = 0; i < n; ++i) {
    double p = 1.0;
    for (int j = m - 1; j >= 0; --j, p *= x[i]) A(i, j) = p;
    b(i) = y[i];
  }
  Eigen::VectorXd scale(m);
  for (int j = 0; j < m; ++j) {
    scale(j) = A.col(j).norm();
    // A column of zeros (x all 0) stays as it is: its coefficient is dropped.
    if (scale(j) > 0.0) A.col(j) /= scale(j);
  }
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(A, Eigen::ComputeThinU | Eigen::ComputeThinV);
  svd.setThreshold(n * std::numeric_limits<double>::epsilon());
  const Eigen::VectorXd c = svd.solve(b);
  std::vector<double> p(m);
  for (int j = 0; j < m; ++j) p[j] = scale(j) > 0.0 ? c(j) / scale(j) : 0.0;
  return p;
}

double polynomial_value(const std::vector<double>& p, double x) {
  double v = 0.0;
  for (double c : p) v = v * x + c;
  return v;
}

std::vector<double> polynomial_derivative(const std::vector<double>& p) {
  const int degree = static_cast<int>(p.size()) - 1;
  std::vector<double> d;
  for (int j = 0; j < degree; ++j) d.push_back(p[j] * (degree - j));
  return d;
}
