#include "storm/swmm_rain.h"

#include "common/number_format.h"

#include <cmath>

double modelStormPeakRatio(const QString &province, const QString &city) {
  Q_UNUSED(province);
  Q_UNUSED(city);
  return 0.4;
}

ModelRain modelDesignRain(CalcSession &session, const FormulaSource &source, double P,
                          double durationMin) {
  const double step = std::fmod(durationMin, 5) == 0 ? 5 : 1;
  const double r = modelStormPeakRatio(source.province, source.city);
  ModelRain rain;
  rain.storm = buildDesignStorm(session, source, formatGeneral(P), durationMin, step, r);
  const QString series = QStringLiteral("Chicago");
  rain.gage = QStringLiteral("RG_") + series;
  rain.sections = designStormSwmm(rain.storm, series);
  rain.description = QStringLiteral("%1-%2 芝加哥雨型 P=%3年 T=%4min Δt=%5min r=%6 总雨量%7mm")
                         .arg(source.province, source.city, formatGeneral(P),
                              formatGeneral(durationMin), formatGeneral(step), formatGeneral(r),
                              QString::number(rain.storm.totalDepth, 'f', 1));
  return rain;
}
