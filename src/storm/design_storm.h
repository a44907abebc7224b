#pragma once
// The intensity table (暴雨强度查算表), its IDF curves and the Chicago design storm (芝加哥雨型),
// computed from the same formula choice and evaluator as every other calculation.
//
// Map:
//  - buildIntensityTable finds the intensity of each cell (P × t) as the main window's run would
//    (its input checks, the city's rules, its choice of formula, the city's table) from the
//    values of engine/intensity.h, and keeps per cell the value, the formula it used or why there
//    is none, in the words the run would end with.
//  - stormShapeAt finds the formula the engine uses at P and t = T and writes it as
//    i = A/(t + b)^n in mm/min; free-form formulas and shapes without A, b, n are refused.
//  - chicagoStorm is the Keifer–Chu construction on such a shape, pure arithmetic;
//    buildDesignStorm is both steps together.
//  - The text writers give the table as tab- or comma-separated text and the storm as a table,
//    CSV and a SWMM 5 input fragment ([RAINGAGES] and [TIMESERIES]).
// Nothing here writes the session's calculation state: the city's formula list is read as the
// window listed it, so the main window's list, panel and results are untouched.
#include "catalogue/formula_object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CalcSession;
struct CityFormulaList;

enum class IntensityUnit {
  LSha,   // q, L/(s·ha)
  MmMin,  // i, mm/min
  MmH,    // i, mm/h
  DepthMm // rainfall depth i × t, mm
};

// Where the formula comes from: the city with its formula list as the session holds it (the
// selected entry, or the city's automatic choice).
struct FormulaSource {
  QString province;
  QString city;
  bool mainOnly = false; // "总公式优先"
};

struct IntensityTableCell {
  bool computed = false;
  double value = 0;
  QString formula; // display text of the formula used
  QString reason;  // why the cell is empty
  // The cell's P or t lies outside the formula's range: what the window's tooltip says.
  QStringList rangeWarnings;
};

struct IntensityTable {
  QStringList periods;   // columns
  QStringList durations; // rows
  IntensityUnit unit = IntensityUnit::LSha;
  QList<QList<IntensityTableCell>> cells; // [duration][period]
};

// The default lists of the window.
QStringList defaultTablePeriods();
QStringList defaultTableDurations();
// Parses a comma-, space- or 、-separated list of positive numbers; throws AppError naming the
// first item that is not one.
QStringList parseNumberList(const QString &text, const QString &caption);

IntensityTable buildIntensityTable(CalcSession &session, const FormulaSource &source,
                                   const QStringList &periods, const QStringList &durations,
                                   IntensityUnit unit);

// A value as the table prints it: `digits` decimals, "0" for zero (as linsuan-cli table).
QString formatTableValue(double value, int digits);
// The table as text: a header row ("t" and the periods), one row per duration; empty cells stay
// empty. Tab-separated it pastes into a spreadsheet as a table.
QString intensityTableText(const IntensityTable &table, QChar separator, int digits);
QString intensityUnitCaption(IntensityUnit unit);

// i = A/(t + b)^n in mm/min at one return period.
struct StormShape {
  double A = 0;
  double b = 0;
  double n = 0;
  double P = 0;          // the return period the formula was evaluated at
  QString formula;       // display text of the formula used
  QString formulaSource; // "公式" entry or the automatic choice, as the window names it
  ValidityRange range;   // where the formula used holds
};

struct DesignStorm {
  StormShape shape;
  double duration = 0;            // T, min
  double step = 0;                // Δt, min
  double peakRatio = 0;           // r
  std::vector<double> endMinutes; // end of each step, min
  std::vector<double> intensityMmH;
  std::vector<double> depthMm;
  std::vector<double> cumulativeMm;
  double totalDepth = 0;
  double peakIntensityMmH = 0;
  int peakStep = 0; // index of the most intense step
  // "注意：…超出公式适用范围…，结果仅供参考" for a duration or a return period outside the range
  // of the formula used.
  QStringList warnings;
};

// The peak coefficient r of a storm: the one given, else the one the city published for the
// duration (catalogue/storm_peaks.h), else 0.4.
inline constexpr double DefaultPeakRatio = 0.4;
struct PeakChoice {
  enum class Origin { Given, Published, Default };
  Origin origin = Origin::Default;
  double r = DefaultPeakRatio;
  // "r=0.433（郑州市2023年发布）", "r=0.4（默认）", "r=0.5（输入）".
  QString text;
  // With the default: the durations the city published an r for, when it did for others
  // ("苏州市公布的雨峰位置系数：r=0.43（180分钟）、r=0.77（1440分钟）"); empty otherwise.
  QString note;
};
PeakChoice choosePeak(const FormulaSource &source, double duration, std::optional<double> given);

// Whether a storm may be computed from a formula beyond the durations it holds for.
enum class Extrapolation { Refuse, Allow };
// The formula of the city's list whose range reaches the longest duration; none without one.
std::optional<ValidityRange> longestDurationRange(const CityFormulaList &list);
// Why a storm of `duration` minutes is refused: it is longer than every formula of the list holds
// for ("降雨总历时T=1440分钟超出该城市各公式的适用范围（最长为5～180分钟）"). Empty when some
// formula holds that long (or the list has none, which the formula choice reports itself).
QString stormDurationRefusal(const CityFormulaList &list, double duration);
// "注意：降雨历时t=600分钟超出公式适用范围（5～180分钟），结果仅供参考", and the same for P; empty
// inside the range.
QString durationRangeWarning(const ValidityRange &range, double t);
QString periodRangeWarning(const ValidityRange &range, double P);

// Checks T, Δt and r; throws AppError with the message the window and the command line show.
void checkStormInputs(double duration, double step, double peakRatio);
// The formula of the source at P and t = T as A, b, n; throws AppError when it has no such shape.
StormShape stormShapeAt(CalcSession &session, const FormulaSource &source, const QString &P,
                        double duration);
// H(τ) = A·τ/(τ + b)^n: the depth of the most intense τ minutes, mm.
double stormDepth(const StormShape &shape, double tau);
DesignStorm chicagoStorm(const StormShape &shape, double duration, double step, double peakRatio);
// The storm of the source's formula. With Extrapolation::Refuse a duration beyond every formula
// of the session's list (stormDurationRefusal) throws AppError with that reason; otherwise the
// storm carries the warnings of the formula used.
DesignStorm buildDesignStorm(CalcSession &session, const FormulaSource &source, const QString &P,
                             double duration, double step, double peakRatio,
                             Extrapolation extrapolation);

// Step end time (min), intensity mm/h, depth mm, cumulative mm, three decimals, tab-separated.
QString designStormTable(const DesignStorm &storm);
// The same columns as CSV with a header row.
QString designStormCsv(const DesignStorm &storm);
// A [RAINGAGES] line (INTENSITY, interval Δt, TIMESERIES source) and the [TIMESERIES] section
// (name, H:MM, intensity mm/h) that a SWMM 5 input file takes as they stand. `name` must be a
// SWMM name (no spaces); an empty one becomes "Chicago".
QString designStormSwmm(const DesignStorm &storm, const QString &name);
// Time as SWMM writes it: hours and two-digit minutes.
QString swmmTime(double minutes);
