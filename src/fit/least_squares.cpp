#include "fit/least_squares.h"

#include <Eigen/Dense>
#include <cmath>
#include <unsupported/Eigen/LevenbergMarquardt>

namespace {

struct Functor : Eigen::DenseFunctor<double> {
  const LeastSquaresProblem &problem;
  explicit Functor(const LeastSquaresProblem &p)
      : Eigen::DenseFunctor<double>(p.parameters, p.residuals), problem(p) {}
  int operator()(const Eigen::VectorXd &x, Eigen::VectorXd &r) const {
    problem.residual(x.data(), r.data());
    // A trial step outside the model's domain (t+b ≤ 0) gives no number: a large residual makes
    // the solver reject the step and shorten it instead of stopping.
    for (Eigen::Index k = 0; k < r.size(); ++k)
      if (!std::isfinite(r[k]))
        r[k] = 1e10;
    return 0;
  }
  int df(const Eigen::VectorXd &x, Eigen::MatrixXd &j) const {
    problem.jacobian(x.data(), j.data());
    return j.allFinite() ? 0 : -1;
  }
};

} // namespace

LeastSquaresResult solveLeastSquares(const LeastSquaresProblem &problem, QList<double> &start) {
  Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(start.constData(), start.size());
  Functor functor(problem);
  Eigen::LevenbergMarquardt<Functor> solver(functor);
  // Tolerances near the precision of doubles: an exact table must give its coefficients back to
  // far better than the three decimals they are written with.
  solver.setXtol(1e-15);
  solver.setFtol(1e-15);
  solver.setGtol(0);
  solver.setMaxfev(4000);
  const Eigen::LevenbergMarquardtSpace::Status status = solver.minimize(x);
  LeastSquaresResult result;
  result.evaluations = int(solver.nfev());
  for (Eigen::Index k = 0; k < x.size(); ++k)
    start[k] = x[k];
  Eigen::VectorXd r(problem.residuals);
  problem.residual(x.data(), r.data());
  result.residualNorm = r.norm();
  using S = Eigen::LevenbergMarquardtSpace::Status;
  switch (status) {
  case S::RelativeReductionTooSmall:
  case S::RelativeErrorTooSmall:
  case S::RelativeErrorAndReductionTooSmall:
  case S::CosinusTooSmall:
  // The tolerances asked for are below what doubles resolve: the solver stands at the minimum.
  case S::FtolTooSmall:
  case S::XtolTooSmall:
  case S::GtolTooSmall:
    result.converged = x.allFinite() && std::isfinite(result.residualNorm);
    break;
  default:
    result.converged = false;
  }
  return result;
}
