#pragma once
// Rainfall records drawn from known frequency curves with a fixed seed.
#include "fit/frequency_analysis.h"

#include <QStringList>
#include <cmath>
#include <random>

namespace RecordsFixture {

inline const QList<double> Durations = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};

// Annual maxima of `years` years as CSV of depths (mm): each year one standard Gumbel draw,
// shared by the durations, scaled by the duration's curve, so that every year's depths rise with
// t as real ones do. Intensity at t: location (12/(t+10)^0.7) and scale a third of it.
inline QString gumbelRecordsCsv(int years, unsigned seed) {
  std::mt19937 random(seed);
  std::extreme_value_distribution<double> gumbel(0.0, 1.0);
  QString csv = QStringLiteral("年份");
  for (double t : Durations)
    csv += u',' + QString::number(t);
  csv += u'\n';
  for (int y = 0; y < years; ++y) {
    const double z = gumbel(random);
    csv += QString::number(1970 + y);
    for (double t : Durations) {
      const double location = 12 / std::pow(t + 10, 0.7);
      csv += u',' + QString::number((location + location / 3 * z) * t, 'f', 4);
    }
    csv += u'\n';
  }
  return csv;
}

} // namespace RecordsFixture
