/*
 * Turns an intensity table and its place into export text, and picks round axis steps for charts.
 * intensityExportCsv writes a block of lines about the table: the place, each formula with the
 * return periods it served, the unit and the range warnings. It then writes the same header and
 * rows that intensityTableClipboardText gives with tabs. Both use rowText and
 * intensityTableHeader, so the two exports always have the same columns.
 */
#include "storm/intensity_export.h"

#include "common/number_format.h"

#include <QStringList>
#include <cmath>

namespace {
const QString Crlf = QStringLiteral("\r\n");

// A field is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are doubled:
// a"b becomes "a""b".
QString csvField(const QString &text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// The row starts with the duration text as typed. Then comes one field per cell, left empty where
// nothing was computed, so the columns stay lined up under the header.
QString rowText(const IntensityTable &table, qsizetype r, QChar separator, int digits) {
  QString text = table.durations[r];
  for (const IntensityTableCell &cell : table.cells[r])
    text += separator + (cell.computed ? formatTableValue(cell.value, digits) : QString());
  return text;
}
} // namespace

QString intensityPlaceText(const FormulaSource &source) {
  QString text = source.province;
  // The city is left out when it repeats the province: province 北京 and city 北京 give "北京".
  if (!source.city.isEmpty() && source.city != source.province)
    text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + source.city;
  if (source.mainOnly)
    text += QStringLiteral("（总公式优先）");
  return text;
}

QString intensityUnitHeader(IntensityUnit unit) {
  return intensityUnitCaption(unit).remove(u' ');
}

QString intensityTableHeader(const IntensityTable &table, QChar separator) {
  QString text = QStringLiteral("t(min)");
  const QString unit = intensityUnitHeader(table.unit);
  for (const QString &P : table.periods)
    text += separator + QStringLiteral("P=%1年 %2").arg(P, unit);
  return text;
}

QString intensityExportCsv(const IntensityTable &table, const FormulaSource &source, int digits) {
  QString text = QStringLiteral("暴雨强度查算表,") + csvField(intensityPlaceText(source)) + Crlf;
  // Each formula once, with the return periods whose cells it gave, in column order.
  QStringList formulas;
  QList<QStringList> periods;
  // Columns are walked before rows, so formulas are listed in the order of the first column that
  // used them, and each one's periods come in column order. A formula serving P=2 and P=5 gives
  // "公式,<formula>,P=2、5年".
  for (qsizetype c = 0; c < table.periods.size(); ++c)
    for (const QList<IntensityTableCell> &row : table.cells) {
      // A row shorter than the period list is skipped rather than indexed past its end. Cells with
      // no value or no formula text add no formula line.
      if (c >= row.size() || !row[c].computed || row[c].formula.isEmpty())
        continue;
      qsizetype at = formulas.indexOf(row[c].formula);
      if (at < 0) {
        formulas.append(row[c].formula);
        periods.append(QStringList());
        at = formulas.size() - 1;
      }
      if (!periods[at].contains(table.periods[c]))
        periods[at].append(table.periods[c]);
    }
  for (qsizetype i = 0; i < formulas.size(); ++i)
    text += QStringLiteral("公式,") + csvField(formulas[i]) + u',' +
            csvField(QStringLiteral("P=%1年").arg(periods[i].join(QStringLiteral("、")))) + Crlf;
  text += QStringLiteral("单位,") + csvField(intensityUnitCaption(table.unit)) + Crlf;
  // What the window greys: each warning of a cell outside its formula's range, once.
  QStringList warnings;
  for (const QList<IntensityTableCell> &row : table.cells)
    for (const IntensityTableCell &cell : row)
      for (const QString &warning : cell.rangeWarnings)
        if (!warnings.contains(warning))
          warnings << warning;
  for (const QString &warning : warnings)
    text += QStringLiteral("注意,") + csvField(warning) + Crlf;
  // The empty line separates the descriptive lines from the table itself.
  text += Crlf;
  text += intensityTableHeader(table, u',') + Crlf;
  for (qsizetype r = 0; r < table.durations.size(); ++r)
    text += rowText(table, r, u',', digits) + Crlf;
  return text;
}

QString intensityTableClipboardText(const IntensityTable &table, int digits) {
  QString text = intensityTableHeader(table, u'\t') + Crlf;
  for (qsizetype r = 0; r < table.durations.size(); ++r)
    text += rowText(table, r, u'\t', digits) + Crlf;
  return text;
}

QString intensityChartTitle(const FormulaSource &source, IntensityUnit unit) {
  // trimmed() drops the blank that is left at the start when the place text is empty.
  return QStringLiteral("%1 暴雨强度—历时—重现期曲线  %2")
      .arg(intensityPlaceText(source), intensityUnitCaption(unit))
      .trimmed();
}

RoundAxis roundAxisFromZero(double maximum, int maxSteps) {
  RoundAxis axis;
  // A non-positive, NaN or infinite maximum, or no steps allowed, returns the default axis: 0 to 1
  // in one step.
  if (!(maximum > 0) || !std::isfinite(maximum) || maxSteps < 1)
    return axis;
  const double raw = maximum / maxSteps;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // Because step ≥ raw, maximum/step ≤ maxSteps, so the step count never exceeds maxSteps.
  // Example: maximum 437 with 8 steps gives raw 54.6 and magnitude 10. The factors 1, 2, 2.5 and 5
  // are too small, so step is 100 and the top is 500 with 6 ticks. The 1e-12 tolerance keeps a raw
  // that lands exactly on a factor from skipping to the next one.
  double step = 10 * magnitude;
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (factor * magnitude >= raw * (1 - 1e-12)) {
      step = factor * magnitude;
      break;
    }
  // The 1e-9 keeps an exact multiple from gaining a step: maximum 500 with step 100 gives 5 steps,
  // not 6.
  const int steps = std::max(1, int(std::ceil(maximum / step - 1e-9)));
  axis.step = step;
  axis.top = steps * step;
  axis.ticks = steps + 1;
  return axis;
}
