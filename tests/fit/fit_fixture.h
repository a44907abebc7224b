#pragma once
// Tables made from known coefficients, for the fitting tests and the benchmarks.
#include "fit/formula_fit.h"
#include "fit/intensity_table.h"

#include <QList>
#include <random>

namespace FitFixture {

inline const QList<double> StandardDurations = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
inline const QList<double> StandardPeriods = {2, 3, 5, 10, 20, 30, 50, 100};

// The table of a total formula (coefficients in mm/min) at the formula's own periods.
inline StormTable tableOf(const TotalFormula &formula,
                          const QList<double> &periods = StandardPeriods,
                          const QList<double> &durations = StandardDurations) {
  StormTable table;
  table.periods = periods;
  table.durations = durations;
  for (double P : periods) {
    QList<double> column;
    for (double t : durations)
      column.append(formula.intensity(P, t));
    table.intensity.append(column);
  }
  return table;
}

inline TotalFormula style1(double A1, double C, double b, double n) {
  TotalFormula f;
  f.style = FormulaStyle::Style1;
  f.A1 = A1;
  f.C = C;
  f.b = b;
  f.n = n;
  return f;
}

inline TotalFormula style2(double A1, double C, double b, double n) {
  TotalFormula f = style1(A1, C, b, n);
  f.style = FormulaStyle::Style2;
  return f;
}

// Every cell times (1 + e), e uniform in ±`relative`, from a fixed seed.
inline StormTable withNoise(StormTable table, double relative, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-relative, relative);
  for (QList<double> &column : table.intensity)
    for (double &value : column)
      value *= 1 + noise(random);
  return table;
}

} // namespace FitFixture
