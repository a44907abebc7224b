#pragma once
// How closely a formula reproduces a table of intensities: per return period the root mean square
// of the deviations over the durations, absolute (mm/min) and relative, their averages over the
// periods, and the verdict against the limits of the method of compiling storm-intensity formulas:
// for return periods of 2 to 20 years the average absolute root-mean-square deviation should not
// exceed 0.05 mm/min where intensities are ordinary, and the average relative one should not
// exceed 5 % where they are high.
#include "fit/intensity_table.h"

#include <QList>
#include <QString>

inline constexpr double AbsoluteRmsLimit = 0.05; // mm/min
inline constexpr double RelativeRmsLimit = 0.05; // 5 %
// The periods the limits are stated for.
inline constexpr double VerdictPeriodLow = 2.0;
inline constexpr double VerdictPeriodHigh = 20.0;

struct ErrorStatistics {
  // [period][duration]: computed minus table, mm/min.
  QList<QList<double>> deviation;
  QList<double> absoluteRms; // per period, mm/min
  QList<double> relativeRms; // per period, a fraction
  double meanAbsoluteRms = 0;
  double meanRelativeRms = 0;
  // Whether the averages are over the periods of 2 to 20 years (else over all: the table has none
  // in that range).
  bool averagedOverVerdictPeriods = true;
  int averagedPeriods = 0;
  bool absoluteWithinLimit = false;
  bool relativeWithinLimit = false;

  // The formula is accepted when one of the two averages keeps its limit.
  bool accepted() const { return absoluteWithinLimit || relativeWithinLimit; }
};

// Compares `computed` ([period][duration], mm/min) with the table.
ErrorStatistics compareWithTable(const StormTable &table, const QList<QList<double>> &computed);

// Whether a single cell breaks both limits (the window colours it).
bool cellBreaksLimits(double tableValue, double deviation);

// The verdict in one Chinese sentence, naming both averages and their limits.
QString verdictText(const ErrorStatistics &statistics);
