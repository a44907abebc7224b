#include "fit/formula_fit.h"

#include "common/app_error.h"
#include "fit/least_squares.h"

#include <cmath>
#include <limits>

namespace {

// The scan of b for the starting values: 0 to 100 in steps of 0.25 covers the b of every formula
// in the catalogue; the solver refines from there.
constexpr double ScanBStep = 0.25;
constexpr int ScanBSteps = 400;

struct LogLinearFit {
  double b = 0;
  double n = 0;
  QList<double> lnA; // per period
  double sse = std::numeric_limits<double>::infinity();
};

// For a fixed b: ln i_kj = lnA_k − n·ln(t_j+b) with one n shared by the periods, by linear least
// squares; the sum of squares is taken on the intensity, as the solver measures it.
LogLinearFit logLinearFit(const QList<double> &t, const QList<QList<double>> &intensity, double b) {
  LogLinearFit fit;
  fit.b = b;
  const int durations = int(t.size());
  QList<double> x(durations);
  double xMean = 0;
  for (int j = 0; j < durations; ++j) {
    x[j] = std::log(t[j] + b);
    xMean += x[j];
  }
  xMean /= durations;
  double sxx = 0, sxy = 0;
  QList<double> yMean;
  for (const QList<double> &column : intensity) {
    double mean = 0;
    for (int j = 0; j < durations; ++j)
      mean += std::log(column[j]);
    mean /= durations;
    yMean.append(mean);
    for (int j = 0; j < durations; ++j) {
      sxx += (x[j] - xMean) * (x[j] - xMean);
      sxy += (x[j] - xMean) * (std::log(column[j]) - mean);
    }
  }
  fit.n = -sxy / sxx;
  fit.sse = 0;
  for (int k = 0; k < intensity.size(); ++k) {
    const double lnA = yMean[k] + fit.n * xMean;
    fit.lnA.append(lnA);
    for (int j = 0; j < durations; ++j) {
      const double d = std::exp(lnA - fit.n * x[j]) - intensity[k][j];
      fit.sse += d * d;
    }
  }
  return fit;
}

LogLinearFit bestLogLinearFit(const QList<double> &t, const QList<QList<double>> &intensity) {
  LogLinearFit best;
  for (int step = 0; step <= ScanBSteps; ++step) {
    const LogLinearFit fit = logLinearFit(t, intensity, step * ScanBStep);
    if (fit.sse < best.sse)
      best = fit;
  }
  return best;
}

FitOutcome outcomeOf(const LeastSquaresResult &result, double A, double b, double n,
                     double shortest) {
  if (!result.converged)
    return FitOutcome::NotConverged;
  if (!(A > 0) || !(n > 0) || !(b > -shortest))
    return FitOutcome::OutOfRange;
  return FitOutcome::Converged;
}

PeriodFormula fitPeriod(double period, const QList<double> &t, const QList<double> &intensity) {
  const LogLinearFit start = bestLogLinearFit(t, {intensity});
  const int durations = int(t.size());
  LeastSquaresProblem problem;
  problem.parameters = 3;
  problem.residuals = durations;
  problem.residual = [&](const double *x, double *r) {
    for (int j = 0; j < durations; ++j)
      r[j] = x[0] * std::pow(t[j] + x[1], -x[2]) - intensity[j];
  };
  problem.jacobian = [&](const double *x, double *J) {
    for (int j = 0; j < durations; ++j) {
      const double base = t[j] + x[1];
      const double g = std::pow(base, -x[2]);
      const double f = x[0] * g;
      J[j] = g;
      J[durations + j] = -x[2] * f / base;
      J[2 * durations + j] = -f * std::log(base);
    }
  };
  QList<double> x = {std::exp(start.lnA[0]), start.b, start.n};
  const LeastSquaresResult result = solveLeastSquares(problem, x);
  PeriodFormula formula;
  formula.period = period;
  formula.A = x[0];
  formula.b = x[1];
  formula.n = x[2];
  formula.evaluations = result.evaluations;
  formula.outcome = outcomeOf(result, x[0], x[1], x[2], t.front());
  return formula;
}

TotalFormula fitTotal(FormulaStyle style, const QList<double> &formulaPeriods,
                      const QList<double> &t, const QList<QList<double>> &intensity) {
  const int periods = int(formulaPeriods.size());
  const int durations = int(t.size());
  QList<double> L(periods);
  for (int k = 0; k < periods; ++k)
    L[k] = std::log10(formulaPeriods[k]);

  // Starting values: the shared n and b of the log-linear scan, then A_k = a + c·lgP.
  const LogLinearFit start = bestLogLinearFit(t, intensity);
  double lMean = 0, aMean = 0;
  for (int k = 0; k < periods; ++k) {
    lMean += L[k];
    aMean += std::exp(start.lnA[k]);
  }
  lMean /= periods;
  aMean /= periods;
  double sll = 0, sla = 0;
  for (int k = 0; k < periods; ++k) {
    sll += (L[k] - lMean) * (L[k] - lMean);
    sla += (L[k] - lMean) * (std::exp(start.lnA[k]) - aMean);
  }
  const double slope = sll > 0 ? sla / sll : 0;
  const double intercept = aMean - slope * lMean;

  LeastSquaresProblem problem;
  problem.parameters = 4;
  problem.residuals = periods * durations;
  // x = (A1, C, b, n); the numerator is A1(1+C·L) or A1 + C·L.
  const auto numerator = [style](const double *x, double l) {
    return style == FormulaStyle::Style1 ? x[0] * (1 + x[1] * l) : x[0] + x[1] * l;
  };
  problem.residual = [&](const double *x, double *r) {
    for (int k = 0; k < periods; ++k)
      for (int j = 0; j < durations; ++j)
        r[k * durations + j] = numerator(x, L[k]) * std::pow(t[j] + x[2], -x[3]) - intensity[k][j];
  };
  problem.jacobian = [&](const double *x, double *J) {
    for (int k = 0; k < periods; ++k) {
      for (int j = 0; j < durations; ++j) {
        const int row = k * durations + j;
        const double base = t[j] + x[2];
        const double g = std::pow(base, -x[3]);
        const double f = numerator(x, L[k]) * g;
        const int n = problem.residuals;
        if (style == FormulaStyle::Style1) {
          J[row] = (1 + x[1] * L[k]) * g;
          J[n + row] = x[0] * L[k] * g;
        } else {
          J[row] = g;
          J[n + row] = L[k] * g;
        }
        J[2 * n + row] = -x[3] * f / base;
        J[3 * n + row] = -f * std::log(base);
      }
    }
  };
  QList<double> x = {intercept, slope, start.b, start.n};
  if (style == FormulaStyle::Style1)
    x[1] = intercept != 0 ? slope / intercept : 0;
  const LeastSquaresResult result = solveLeastSquares(problem, x);
  TotalFormula formula;
  formula.style = style;
  formula.A1 = x[0];
  formula.C = x[1];
  formula.b = x[2];
  formula.n = x[3];
  formula.evaluations = result.evaluations;
  // Every period's intensity must be positive, not only A1.
  double smallestNumerator = std::numeric_limits<double>::infinity();
  for (int k = 0; k < periods; ++k)
    smallestNumerator = std::min(smallestNumerator, numerator(x.constData(), L[k]));
  formula.outcome = outcomeOf(result, std::min(x[0], smallestNumerator), x[2], x[3], t.front());
  return formula;
}

QString coefficientText(double value) {
  return QString::number(roundCoefficient(value), 'f', CoefficientDecimals);
}

QString denominatorText(double b, double n) {
  const double rounded = roundCoefficient(b);
  const QString bText = rounded < 0 ? QStringLiteral("-") + coefficientText(-rounded)
                                    : QStringLiteral("+") + coefficientText(rounded);
  return QStringLiteral("/(t%1)^%2").arg(bText, coefficientText(n));
}

QString unitLead(TableUnit unit) {
  return unit == TableUnit::LitresPerSecondHectare ? QStringLiteral("q=") : QStringLiteral("i=");
}

} // namespace

double exceedancePeriodFromAnnualMaximum(double pm) {
  if (!(pm > 1))
    throw AppError(QStringLiteral("年最大值法重现期 P_M=%1 无法换算：P_M 须大于 1 年。").arg(pm));
  return 1.0 / (std::log(pm) - std::log(pm - 1));
}

double annualMaximumPeriodFromExceedance(double pe) {
  return 1.0 / (1.0 - std::exp(-1.0 / pe));
}

double TotalFormula::intensity(double formulaPeriod, double t) const {
  const double l = std::log10(formulaPeriod);
  const double top = style == FormulaStyle::Style1 ? A1 * (1 + C * l) : A1 + C * l;
  return top * std::pow(t + b, -n);
}

TableUnit formulaUnitFor(TableUnit tableUnit) {
  return tableUnit == TableUnit::DepthMm ? TableUnit::MmPerMinute : tableUnit;
}

double coefficientFactor(TableUnit formulaUnit) {
  return fromMmPerMinute(1.0, formulaUnit, 1.0);
}

double roundCoefficient(double value) {
  const double scale = std::pow(10.0, CoefficientDecimals);
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0 ? 0.0 : rounded; // no "-0.000"
}

bool TableFit::converged() const {
  if (total.outcome != FitOutcome::Converged)
    return false;
  for (const PeriodFormula &f : periodFormulas)
    if (f.outcome != FitOutcome::Converged)
      return false;
  return true;
}

double TableFit::formulaPeriod(double tablePeriod) const {
  return basis == PeriodBasis::AsGiven ? tablePeriod
                                       : exceedancePeriodFromAnnualMaximum(tablePeriod);
}

QList<QList<double>> TableFit::writtenIntensities(const StormTable &table) const {
  QList<QList<double>> values;
  for (double P : table.periods) {
    QList<double> column;
    for (double t : table.durations)
      column.append(written.intensity(formulaPeriod(P), t));
    values.append(column);
  }
  return values;
}

TableFit fitTable(const StormTable &table, FormulaStyle style, TableUnit tableUnit,
                  PeriodBasis basis) {
  TableFit fit;
  fit.basis = basis;
  fit.formulaUnit = formulaUnitFor(tableUnit);
  QList<double> formulaPeriods;
  for (double P : table.periods)
    formulaPeriods.append(fit.formulaPeriod(P));
  const double factor = coefficientFactor(fit.formulaUnit);
  for (int k = 0; k < table.periodCount(); ++k) {
    PeriodFormula f = fitPeriod(table.periods[k], table.durations, table.intensity[k]);
    // Its own column, with the coefficients as written.
    const double A = roundCoefficient(f.A * factor) / factor;
    const double b = roundCoefficient(f.b), n = roundCoefficient(f.n);
    double squares = 0, relative = 0;
    for (int j = 0; j < table.durationCount(); ++j) {
      const double observed = table.intensity[k][j];
      const double d = A * std::pow(table.durations[j] + b, -n) - observed;
      squares += d * d;
      relative += (d / observed) * (d / observed);
    }
    fit.periodAbsoluteRms.append(std::sqrt(squares / table.durationCount()));
    fit.periodRelativeRms.append(std::sqrt(relative / table.durationCount()));
    fit.periodFormulas.append(f);
  }
  fit.total = fitTotal(style, formulaPeriods, table.durations, table.intensity);
  fit.written = fit.total;
  fit.written.A1 = roundCoefficient(fit.total.A1 * factor) / factor;
  fit.written.C = style == FormulaStyle::Style1 ? roundCoefficient(fit.total.C)
                                                : roundCoefficient(fit.total.C * factor) / factor;
  fit.written.b = roundCoefficient(fit.total.b);
  fit.written.n = roundCoefficient(fit.total.n);
  fit.statistics = compareWithTable(table, fit.writtenIntensities(table));
  return fit;
}

QString totalFormulaText(const TableFit &fit) {
  const double factor = coefficientFactor(fit.formulaUnit);
  const QString p = fit.basis == PeriodBasis::AsGiven ? QStringLiteral("P") : QStringLiteral("P_E");
  const TotalFormula &f = fit.total;
  QString top;
  if (f.style == FormulaStyle::Style1) {
    top = coefficientText(f.A1 * factor) + QStringLiteral("(1+") + coefficientText(f.C) +
          QStringLiteral("lg") + p + u')';
  } else {
    const double c = roundCoefficient(f.C * factor);
    top = u'(' + coefficientText(f.A1 * factor) +
          (c < 0 ? QStringLiteral("-") : QStringLiteral("+")) + coefficientText(std::abs(c)) +
          QStringLiteral("lg") + p + u')';
  }
  return unitLead(fit.formulaUnit) + top + denominatorText(f.b, f.n);
}

QString periodFormulaText(const TableFit &fit, int k) {
  const PeriodFormula &f = fit.periodFormulas[k];
  return unitLead(fit.formulaUnit) + coefficientText(f.A * coefficientFactor(fit.formulaUnit)) +
         denominatorText(f.b, f.n);
}

QString fitOutcomeText(FitOutcome outcome) {
  switch (outcome) {
  case FitOutcome::Converged:
    return QStringLiteral("收敛");
  case FitOutcome::NotConverged:
    return QStringLiteral("未收敛");
  case FitOutcome::OutOfRange:
    return QStringLiteral("收敛到无效系数（b≤−t、n≤0 或强度≤0）");
  }
  return {};
}
