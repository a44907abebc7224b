#pragma once
// A thin layer over Eigen's Levenberg–Marquardt solver for the small dense problems of this
// subsystem: the caller gives the residuals and their Jacobian as functions.
#include <Eigen/Dense>
#include <functional>

struct LeastSquaresProblem {
  int parameters = 0;
  int residuals = 0;
  // r(x), length `residuals`.
  std::function<void(const Eigen::VectorXd &x, Eigen::VectorXd &r)> residual;
  // J(x) = ∂r/∂x, `residuals` × `parameters`.
  std::function<void(const Eigen::VectorXd &x, Eigen::MatrixXd &jacobian)> jacobian;
};

struct LeastSquaresResult {
  bool converged = false;
  int evaluations = 0;
  double residualNorm = 0;
};

// Minimises |r(x)|² from the starting point in `x`, which receives the solution.
LeastSquaresResult solveLeastSquares(const LeastSquaresProblem &problem, Eigen::VectorXd &x);
