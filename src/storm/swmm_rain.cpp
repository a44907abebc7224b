/*
 * Builds the design rain that a SWMM model of a network takes. It chooses the peak coefficient,
 * builds the Chicago storm at P over the duration through buildDesignStorm, and writes its SWMM
 * sections under one series name with a one-line description.
 */
#include "storm/swmm_rain.h"

#include "catalogue/storm_peaks.h"
#include "common/number_format.h"

#include <cmath>

ModelStormPeak modelStormPeak(const QString &province, const QString &city, double durationMin) {
  ModelStormPeak peak;
  // Without a published value, r stays at the struct's default of 0.4 and the caption shows only
  // that number.
  if (const std::optional<PublishedPeak> published = publishedPeak(province, city, durationMin)) {
    peak.r = published->r;
    peak.caption = published->caption();
  } else {
    peak.caption = QStringLiteral("r=") + formatGeneral(peak.r);
  }
  return peak;
}

ModelRain modelDesignRain(CalcSession &session, const FormulaSource &source, double P,
                          double durationMin, Extrapolation extrapolation) {
  // The duration decides the step: 120 min gives 5-min steps, while 123 min gives 1-min steps so
  // that the steps fill T exactly.
  const double step = std::fmod(durationMin, 5) == 0 ? 5 : 1;
  const ModelStormPeak peak = modelStormPeak(source.province, source.city, durationMin);
  const double r = peak.r;
  ModelRain rain;
  // P is passed as text, formatted as elsewhere, because buildDesignStorm takes the return period
  // as a string.
  rain.storm =
      buildDesignStorm(session, source, formatGeneral(P), durationMin, step, r, extrapolation);
  // The series is always named Chicago, so the gage is always RG_Chicago.
  const QString series = QStringLiteral("Chicago");
  rain.gage = QStringLiteral("RG_") + series;
  rain.sections = designStormSwmm(rain.storm, series);
  rain.description =
      QStringLiteral("%1-%2 芝加哥雨型 P=%3年 T=%4min Δt=%5min %6 总雨量%7mm")
          .arg(source.province, source.city, formatGeneral(P), formatGeneral(durationMin),
               formatGeneral(step), peak.caption, QString::number(rain.storm.totalDepth, 'f', 1));
  return rain;
}
