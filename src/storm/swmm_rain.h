#pragma once
// The rain of a SWMM model of a network: the Chicago design storm of the city at P over the
// duration chosen, in the sections a SWMM 5 input file takes ([RAINGAGES], [TIMESERIES]).
#include "storm/design_storm.h"

#include <QString>

// The peak coefficient r of the model's design storm for the city and the storm's duration. The
// one place it is chosen: the city's published r for that duration (catalogue/storm_peaks.h),
// else 0.4, the value commonly taken where the city has published none.
struct ModelStormPeak {
  double r = 0.4;
  QString caption; // "r=0.433（郑州市2023年发布）", "r=0.4" where none is published
};
ModelStormPeak modelStormPeak(const QString &province, const QString &city, double durationMin);

struct ModelRain {
  DesignStorm storm;
  QString gage;        // the rain gage's name in the sections
  QString sections;    // [RAINGAGES] and [TIMESERIES]
  QString description; // "芝加哥雨型 P=2年 T=120min Δt=5min r=0.4"
};

// The storm at P over `durationMin` (steps of 5 min, or of 1 min where the duration is no
// multiple of 5), r from modelStormPeak. Throws AppError as buildDesignStorm does (a duration
// beyond every formula of the city is refused unless `extrapolation` allows it).
ModelRain modelDesignRain(CalcSession &session, const FormulaSource &source, double P,
                          double durationMin, Extrapolation extrapolation = Extrapolation::Refuse);
