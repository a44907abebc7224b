#pragma once
// From rainfall records to a table of intensities: per duration, the sample of the sampling
// method (annual maxima, or for annual-multiple sampling the 4·N largest values of N years
// regardless of the year), its empirical frequencies m/(n+1), three frequency curves fitted to it
// (Pearson type III by moments and then by curve fitting 适线 on Cv and Cs with the mean kept;
// Gumbel and the two-parameter exponential by moments), the goodness of each, and from the curve
// with the smallest deviations the intensity for each return period.
#include "fit/intensity_table.h"

#include <QList>
#include <QString>

enum class Sampling {
  AnnualMaximum,  // one value per year and duration
  AnnualMultiple, // every row an event, the first column its year; 4·N largest kept
};

enum class Distribution { PearsonIII, Gumbel, Exponential };
QString distributionName(Distribution distribution);

struct RainfallRecords {
  QList<double> durations;     // minutes, increasing
  QList<QList<double>> values; // [duration][row], mm/min (NaN: no value)
  QList<QString> yearLabels;   // one per row, empty when the file has no year column
  int years = 0;
};

// Reads records from CSV or pasted text: the first row names the durations; a first column whose
// caption is not a number holds the year (required for annual-multiple sampling, where rows are
// events). Cells in `unit` (a depth in mm by default in the program). Throws AppError naming the
// row and column of a bad cell, fewer than 4 durations, or too few years (10).
RainfallRecords parseRainfallRecords(const QString &text, TableUnit unit, Sampling sampling);

inline constexpr int MinimumRecordYears = 10;
// Values kept per year under annual-multiple sampling.
inline constexpr int MultipleSamplesPerYear = 4;

struct CurveParameters {
  double mean = 0; // P-III
  double cv = 0;
  double cs = 0;
  double location = 0; // Gumbel u, exponential x0
  double scale = 0;    // Gumbel α, exponential β
};

struct CurveFit {
  Distribution distribution = Distribution::PearsonIII;
  CurveParameters parameters;
  double absoluteRms = 0; // against the empirical points, mm/min
  double relativeRms = 0;
  bool converged = true;
};

struct DurationAnalysis {
  double duration = 0;
  QList<double> sample;             // descending, mm/min
  QList<double> empiricalFrequency; // m/(n+1)
  QList<double> empiricalPeriod;    // years
  QList<CurveFit> curves;           // P-III, Gumbel, exponential
};

struct FrequencyAnalysis {
  Sampling sampling = Sampling::AnnualMaximum;
  int years = 0;
  QList<DurationAnalysis> durations;
  Distribution chosen = Distribution::PearsonIII;
  // The mean over the durations of each curve's absolute deviation, in the order above.
  QList<double> meanAbsoluteRms;
  StormTable table;

  // The exceedance probability of one sample value for a return period in years.
  double frequencyForPeriod(int durationIndex, double period) const;
  // The intensity of a curve at an exceedance probability.
  static double quantile(const CurveFit &curve, double exceedance);
};

// The sample's parameters by moments and the P-III curve fitted.
CurveFit fitPearsonIII(const QList<double> &descending, const QList<double> &frequency);
CurveFit fitGumbel(const QList<double> &sample);
CurveFit fitExponential(const QList<double> &sample);

// The frequency factor Φ of Pearson type III: x = mean·(1 + Cv·Φ(p, Cs)) for exceedance p.
double pearsonFrequencyFactor(double exceedance, double cs);

// Analyses the records and builds the table at `periods` (years, increasing) from the curve with
// the smallest mean deviation. Throws AppError when a duration has too few values or the table
// it gives is not a valid intensity table (then naming the cell).
FrequencyAnalysis analyseRecords(const RainfallRecords &records, Sampling sampling,
                                 const QList<double> &periods);

// The periods of the table built by default.
QList<double> defaultRecordPeriods();
