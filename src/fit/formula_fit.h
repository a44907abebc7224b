#pragma once
// Fitting storm-intensity formulas to a table by least squares on the intensity (mm/min):
//  - one formula per return period, i = A/(t+b)^n;
//  - the total formula, 样式一 i = A1(1+C·lgP)/(t+b)^n or 样式二 i = (A1+C·lgP)/(t+b)^n.
// The solver is Levenberg–Marquardt. Its starting values come from the data: for a fixed b,
// ln i = ln A − n·ln(t+b) is linear, so b is scanned and the linear fit taken at the best b; for
// the total formula the intercepts of all periods share one n, and A against lgP is linear. A fit
// that does not converge is reported as such, never returned as a formula.
#include "fit/fit_statistics.h"
#include "fit/intensity_table.h"

#include <QList>
#include <QString>

enum class FormulaStyle {
  Style1, // A1(1+C·lgP)/(t+b)^n
  Style2, // (A1+C·lgP)/(t+b)^n
};

// How the table's periods relate to the P of the formula.
enum class PeriodBasis {
  AsGiven,
  // The table's periods come from annual-maximum sampling (P_M); the formula takes the period of
  // annual-multiple sampling, P_E = 1/(ln P_M − ln(P_M − 1)).
  AnnualMaximumToExceedance,
};

// P_E for P_M (> 1) and back.
double exceedancePeriodFromAnnualMaximum(double annualMaximumPeriod);
double annualMaximumPeriodFromExceedance(double exceedancePeriod);

// Why a fit stopped.
enum class FitOutcome {
  Converged,
  NotConverged, // the solver ran out of steps or could not improve from the start
  OutOfRange,   // it converged to a formula outside its domain (b ≤ −t, n ≤ 0, A ≤ 0)
};

struct PeriodFormula {
  double period = 0; // as in the table
  double A = 0;      // mm/min
  double b = 0;
  double n = 0;
  FitOutcome outcome = FitOutcome::NotConverged;
  int evaluations = 0;
};

struct TotalFormula {
  FormulaStyle style = FormulaStyle::Style1;
  double A1 = 0; // mm/min
  double C = 0;  // for 样式二 in mm/min like A1
  double b = 0;
  double n = 0;
  FitOutcome outcome = FitOutcome::NotConverged;
  int evaluations = 0;

  // i in mm/min at the formula's own P (already converted where the basis asks).
  double intensity(double formulaPeriod, double t) const;
};

// The value of a coefficient in the unit of the formula that is written: 167A1 for q, A1 for i
// in mm/min, 60A1 for mm/h (a depth table gives a formula in mm/min).
TableUnit formulaUnitFor(TableUnit tableUnit);
double coefficientFactor(TableUnit formulaUnit);

// The number of decimals the catalogue gives its coefficients with.
inline constexpr int CoefficientDecimals = 3;
double roundCoefficient(double value);

struct TableFit {
  PeriodBasis basis = PeriodBasis::AsGiven;
  TableUnit formulaUnit = TableUnit::MmPerMinute;
  QList<PeriodFormula> periodFormulas;
  TotalFormula total;
  // The total formula with its coefficients rounded as written, back in mm/min.
  TotalFormula written;
  // The written total formula against the table.
  ErrorStatistics statistics;
  // Each written single-period formula against its own column: [period] absolute and relative
  // RMS deviations.
  QList<double> periodAbsoluteRms;
  QList<double> periodRelativeRms;

  bool converged() const;
  // The formula's P for a period of the table.
  double formulaPeriod(double tablePeriod) const;
  // What the written total formula gives for the table's cells ([period][duration], mm/min).
  QList<QList<double>> writtenIntensities(const StormTable &table) const;
};

// Fits the single-period formulas and the total formula of `style`. Throws AppError when the
// basis cannot take a period (P_M ≤ 1). Does not throw for a fit that fails: see outcome.
TableFit fitTable(const StormTable &table, FormulaStyle style, TableUnit tableUnit,
                  PeriodBasis basis = PeriodBasis::AsGiven);

// The formula as the catalogue writes it, e.g. "q=1330.000(1+0.780lgP)/(t+7.500)^0.680"; with the
// annual-maximum basis "P" is written "P_E".
QString totalFormulaText(const TableFit &fit);
QString periodFormulaText(const TableFit &fit, int k);
QString fitOutcomeText(FitOutcome outcome);
