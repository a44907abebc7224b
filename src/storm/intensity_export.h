#pragma once
// What the intensity window's exports say about themselves: the CSV of the table with the city,
// its formulas, the unit and the return period of every column; the curves' title; and axis
// steps that read as round numbers.
#include "storm/design_storm.h"

#include <QString>

// "江苏 南京", with "（总公式优先）" when the main formula is preferred.
QString intensityPlaceText(const FormulaSource &source);

// The unit as a column header shows it, without blanks: "q(L/(s·ha))", "i(mm/h)", "降雨量(mm)".
QString intensityUnitHeader(IntensityUnit unit);

// The header row: "t(min)" and one "P=2年 q(L/(s·ha))" per return period, joined by `separator`.
QString intensityTableHeader(const IntensityTable &table, QChar separator);

// The table as CSV: the place, each formula used with the return periods it serves, the unit, a
// "注意" line for each P or t of a cell outside its formula's range, an empty line, then the header
// row and one row per duration (empty cells stay empty). Fields are quoted where they hold a comma
// or a quote. Lines end with CR LF.
QString intensityExportCsv(const IntensityTable &table, const FormulaSource &source, int digits);

// The table as tab-separated text for the clipboard: the header row and the rows.
QString intensityTableClipboardText(const IntensityTable &table, int digits);

// The title of the curves: the place, what they show and the unit.
QString intensityChartTitle(const FormulaSource &source, IntensityUnit unit);

// A linear axis from 0 that reaches at least `maximum` in round steps (1, 2, 2.5 or 5 times a
// power of ten), with at most `maxSteps` steps.
struct RoundAxis {
  double top = 1;
  double step = 1;
  int ticks = 2; // labels, both ends included
};
RoundAxis roundAxisFromZero(double maximum, int maxSteps = 8);
