#pragma once
// A thin layer over Eigen's Levenberg–Marquardt solver for the small dense problems of this
// subsystem: the caller gives the residuals and their Jacobian as functions. Eigen stays inside
// the one source file that runs it.
#include <QList>
#include <functional>

struct LeastSquaresProblem {
  int parameters = 0;
  int residuals = 0;
  // r(x): writes `residuals` values.
  std::function<void(const double *x, double *r)> residual;
  // J(x) = ∂r/∂x, column-major: ∂r_i/∂x_k at [k * residuals + i].
  std::function<void(const double *x, double *jacobian)> jacobian;
};

struct LeastSquaresResult {
  bool converged = false;
  int evaluations = 0;
  double residualNorm = 0;
};

// Minimises |r(x)|² from the starting point in `x`, which receives the solution.
LeastSquaresResult solveLeastSquares(const LeastSquaresProblem &problem, QList<double> &x);
