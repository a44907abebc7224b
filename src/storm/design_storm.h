#pragma once
// The intensity table (暴雨强度查算表), its IDF curves and the Chicago design storm (芝加哥雨型),
// computed from the same formula choice and evaluator as every other calculation.
//
// Map:
//  - buildIntensityTable runs the session's engine once per cell (P × t), as the intensity of the
//    main window would, and keeps per cell the value, the formula it used or why there is none.
//  - stormShapeAt finds the formula the engine uses at P and t = T and writes it as
//    i = A/(t + b)^n in mm/min; free-form formulas and shapes without A, b, n are refused.
//  - chicagoStorm is the Keifer–Chu construction on such a shape, pure arithmetic;
//    buildDesignStorm is both steps together.
//  - The text writers give the table as tab- or comma-separated text and the storm as a table,
//    CSV and a SWMM 5 input fragment ([RAINGAGES] and [TIMESERIES]).
// Every run through the engine leaves the session's calculation state as it found it, so the
// main window's formula list, panel and results are untouched.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class CalcSession;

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
};

// Checks T, Δt and r; throws AppError with the message the window and the command line show.
void checkStormInputs(double duration, double step, double peakRatio);
// The formula of the source at P and t = T as A, b, n; throws AppError when it has no such shape.
StormShape stormShapeAt(CalcSession &session, const FormulaSource &source, const QString &P,
                        double duration);
// H(τ) = A·τ/(τ + b)^n: the depth of the most intense τ minutes, mm.
double stormDepth(const StormShape &shape, double tau);
DesignStorm chicagoStorm(const StormShape &shape, double duration, double step, double peakRatio);
DesignStorm buildDesignStorm(CalcSession &session, const FormulaSource &source, const QString &P,
                             double duration, double step, double peakRatio);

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
