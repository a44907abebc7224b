#pragma once
// Published peak-position coefficients r of the Chicago design storm (芝加哥雨型雨峰位置系数), as
// cities publish them with their design storms, shipped in resources/catalogue/storm_patterns.tsv
// (resource ":/STORM_PATTERNS") with their sources.
//
// A row holds for a span of storm durations T (total duration, minutes), inclusive:
//  - where the source states a span ("5–180 min", "≤180 min") that span, an open lower end where
//    it states only the upper one;
//  - where the source gives the pattern for one storm length (苏州's 180- and 1,440-minute
//    storms, 呼和浩特's two-hour table, 海口's 1,440-minute storm) that length alone.
// A duration between two published ones therefore matches none: 苏州's r=0.43 is for a
// 180-minute storm and its r=0.77 for a 1,440-minute one; a 360-minute storm has no published r.
// Rows graded low (drafts, papers) stay in the file with the reason in `hide` and are never used.
#include <QList>
#include <QString>
#include <optional>

struct PublishedPeak {
  double r = 0;
  QString label; // who published it and when, as the storm quotes it: "郑州市2023年发布"
  QString province;
  QString city;
  QString zone;
  std::optional<double> durationFrom; // min; none: no lower bound
  double durationTo = 0;              // min
  QString source;                     // the publishing document
  QString hide;                       // empty: used; otherwise why not

  bool holdsFor(double duration) const {
    return (!durationFrom || duration >= *durationFrom) && duration <= durationTo;
  }
  // "r=0.433（郑州市2023年发布）"
  QString caption() const;
  // The durations it holds for: "180分钟", "5～180分钟", "不超过180分钟".
  QString durationText() const;
};

// Rows of a storm-pattern table in its text form (UTF-8, tab-separated, header row naming the
// columns). Throws AppError naming the line and the column of the first bad field.
QList<PublishedPeak> parsePublishedPeaks(const QString &text);

// The shipped table, read once. Throws AppError when the resource is missing or broken.
const QList<PublishedPeak> &shippedPublishedPeaks();

// The published r of the city for a storm of `durationMin` minutes; none where the city published
// none for that duration. City names match with or without a final "市" (海口 / 海口市).
std::optional<PublishedPeak> publishedPeak(const QString &province, const QString &city,
                                           double durationMin);

// Every published r of the city that is used, in file order (for saying which durations have one).
QList<PublishedPeak> publishedPeaks(const QString &province, const QString &city);
