#include "fit/fit_statistics.h"

#include <cmath>

ErrorStatistics compareWithTable(const StormTable &table, const QList<QList<double>> &computed) {
  ErrorStatistics s;
  const int periods = table.periodCount();
  const int durations = table.durationCount();
  double sumAbsolute = 0, sumRelative = 0;
  double sumAbsoluteAll = 0, sumRelativeAll = 0;
  int inRange = 0;
  for (int k = 0; k < periods; ++k) {
    QList<double> deviations;
    double squares = 0, relativeSquares = 0;
    for (int j = 0; j < durations; ++j) {
      const double observed = table.intensity[k][j];
      const double d = computed[k][j] - observed;
      deviations.append(d);
      squares += d * d;
      relativeSquares += (d / observed) * (d / observed);
    }
    const double absolute = std::sqrt(squares / durations);
    const double relative = std::sqrt(relativeSquares / durations);
    s.deviation.append(deviations);
    s.absoluteRms.append(absolute);
    s.relativeRms.append(relative);
    sumAbsoluteAll += absolute;
    sumRelativeAll += relative;
    const double P = table.periods[k];
    if (P >= VerdictPeriodLow && P <= VerdictPeriodHigh) {
      sumAbsolute += absolute;
      sumRelative += relative;
      ++inRange;
    }
  }
  s.averagedOverVerdictPeriods = inRange > 0;
  s.averagedPeriods = inRange > 0 ? inRange : periods;
  s.meanAbsoluteRms = (inRange > 0 ? sumAbsolute : sumAbsoluteAll) / s.averagedPeriods;
  s.meanRelativeRms = (inRange > 0 ? sumRelative : sumRelativeAll) / s.averagedPeriods;
  // "Not above" the limit: a value on the limit keeps it. The averages are compared at the
  // precision they are shown with, so that 0.0500 shown is never called a breach.
  const auto keeps = [](double value, double limit) {
    return std::round(value * 1e4) <= std::round(limit * 1e4);
  };
  s.absoluteWithinLimit = keeps(s.meanAbsoluteRms, AbsoluteRmsLimit);
  s.relativeWithinLimit = keeps(s.meanRelativeRms, RelativeRmsLimit);
  return s;
}

bool cellBreaksLimits(double tableValue, double deviation) {
  return std::abs(deviation) > AbsoluteRmsLimit &&
         std::abs(deviation / tableValue) > RelativeRmsLimit;
}

QString verdictText(const ErrorStatistics &s) {
  const QString over =
      s.averagedOverVerdictPeriods
          ? QStringLiteral("重现期2～20年（%1个）").arg(s.averagedPeriods)
          : QStringLiteral("表中全部%1个重现期（无2～20年者）").arg(s.averagedPeriods);
  const QString absolute =
      QStringLiteral("平均绝对均方差 %1 mm/min（限值 0.05，一般强度地区）%2")
          .arg(QString::number(s.meanAbsoluteRms, 'f', 4),
               s.absoluteWithinLimit ? QStringLiteral("满足") : QStringLiteral("超出"));
  const QString relative =
      QStringLiteral("平均相对均方差 %1 %（限值 5 %，较大强度地区）%2")
          .arg(QString::number(s.meanRelativeRms * 100, 'f', 2),
               s.relativeWithinLimit ? QStringLiteral("满足") : QStringLiteral("超出"));
  const QString verdict = s.accepted() ? QStringLiteral("结论：满足精度要求。")
                                       : QStringLiteral("结论：不满足精度要求。");
  return over + QStringLiteral("：") + absolute + QStringLiteral("；") + relative +
         QStringLiteral("。") + verdict;
}
