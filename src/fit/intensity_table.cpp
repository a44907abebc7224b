#include "fit/intensity_table.h"

#include "common/app_error.h"
#include "common/number_format.h"

#include <cmath>

namespace {

// 1 mm/min over one hectare is 10 m³ per 60 s, that is 166.67 L/s; the catalogue's formulas use
// the rounded factor 167, and so does this program everywhere.
constexpr double LitresPerSecondHectarePerMmMinute = 167.0;

QStringList splitLine(const QString &line, QChar separator) {
  QStringList fields;
  QString field;
  bool quoted = false;
  bool wasQuoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < line.size() && line[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
      field.clear();
      quoted = true;
      wasQuoted = true;
    } else if (c == separator) {
      fields.append(wasQuoted ? field : field.trimmed());
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  fields.append(wasQuoted ? field : field.trimmed());
  return fields;
}

double cellValue(const QStringList &fields, int row, int column) {
  const QString text = column < fields.size() ? fields[column].trimmed() : QString();
  if (text.isEmpty())
    throw AppError(QStringLiteral("%1为空。").arg(cellName(row, column)));
  double value = 0;
  if (!parseNumber(text, value) || !std::isfinite(value))
    throw AppError(QStringLiteral("%1的“%2”不是数。").arg(cellName(row, column), text));
  return value;
}

} // namespace

QString unitOptionName(TableUnit unit) {
  switch (unit) {
  case TableUnit::LitresPerSecondHectare:
    return QStringLiteral("q");
  case TableUnit::MmPerMinute:
    return QStringLiteral("mmmin");
  case TableUnit::MmPerHour:
    return QStringLiteral("mmh");
  case TableUnit::DepthMm:
    return QStringLiteral("mm");
  }
  return {};
}

bool unitFromOptionName(const QString &name, TableUnit &unit) {
  for (TableUnit u : {TableUnit::LitresPerSecondHectare, TableUnit::MmPerMinute,
                      TableUnit::MmPerHour, TableUnit::DepthMm}) {
    if (unitOptionName(u) == name) {
      unit = u;
      return true;
    }
  }
  return false;
}

QString unitText(TableUnit unit) {
  switch (unit) {
  case TableUnit::LitresPerSecondHectare:
    return QStringLiteral("L/(s·ha)");
  case TableUnit::MmPerMinute:
    return QStringLiteral("mm/min");
  case TableUnit::MmPerHour:
    return QStringLiteral("mm/h");
  case TableUnit::DepthMm:
    return QStringLiteral("mm");
  }
  return {};
}

double toMmPerMinute(double value, TableUnit unit, double t) {
  switch (unit) {
  case TableUnit::LitresPerSecondHectare:
    return value / LitresPerSecondHectarePerMmMinute;
  case TableUnit::MmPerMinute:
    return value;
  case TableUnit::MmPerHour:
    return value / 60.0;
  case TableUnit::DepthMm:
    return value / t;
  }
  return value;
}

double fromMmPerMinute(double mmPerMinute, TableUnit unit, double t) {
  switch (unit) {
  case TableUnit::LitresPerSecondHectare:
    return mmPerMinute * LitresPerSecondHectarePerMmMinute;
  case TableUnit::MmPerMinute:
    return mmPerMinute;
  case TableUnit::MmPerHour:
    return mmPerMinute * 60.0;
  case TableUnit::DepthMm:
    return mmPerMinute * t;
  }
  return mmPerMinute;
}

QString cellName(int row, int column) {
  return QStringLiteral("第%1行第%2列").arg(row + 1).arg(column + 1);
}

QList<QStringList> splitDelimitedText(const QString &text) {
  QString body = text;
  if (body.startsWith(QChar(0xFEFF)))
    body.remove(0, 1);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  const QStringList lines = body.split(u'\n');
  QChar separator = u',';
  for (const QString &line : lines) {
    if (!line.trimmed().isEmpty()) {
      if (line.contains(u'\t'))
        separator = u'\t';
      break;
    }
  }
  QList<QStringList> rows;
  for (const QString &line : lines) {
    if (line.trimmed().isEmpty())
      continue;
    QStringList fields = splitLine(line, separator);
    // A spreadsheet pads short rows with empty cells at the end.
    while (fields.size() > 1 && fields.last().isEmpty())
      fields.removeLast();
    rows.append(fields);
  }
  return rows;
}

StormTable parseIntensityTable(const QString &text, TableUnit unit) {
  const QList<QStringList> rows = splitDelimitedText(text);
  if (rows.isEmpty())
    throw AppError(
        QStringLiteral("表格是空的：第一行应为各重现期 P（年），第一列为各降雨历时 t（分钟）。"));
  StormTable table;
  const QStringList &header = rows.front();
  for (int column = 1; column < header.size(); ++column)
    table.periods.append(cellValue(header, 0, column));
  const int columns = int(header.size());
  for (int row = 1; row < rows.size(); ++row) {
    const QStringList &fields = rows[row];
    if (fields.size() > columns)
      throw AppError(QStringLiteral("%1多出一格：第一行只有%2个重现期。")
                         .arg(cellName(row, columns))
                         .arg(columns - 1));
    table.durations.append(cellValue(fields, row, 0));
  }
  table.intensity = QList<QList<double>>(table.periods.size());
  for (int row = 1; row < rows.size(); ++row) {
    for (int column = 1; column < columns; ++column) {
      const double t = table.durations[row - 1];
      const double value = cellValue(rows[row], row, column);
      table.intensity[column - 1].append(t > 0 ? toMmPerMinute(value, unit, t) : value);
    }
  }
  checkIntensityTable(table);
  return table;
}

void checkIntensityTable(const StormTable &table) {
  const int periods = table.periodCount();
  const int durations = table.durationCount();
  for (int k = 0; k < periods; ++k) {
    if (!(table.periods[k] > 0))
      throw AppError(QStringLiteral("%1：重现期 P 应大于 0。").arg(cellName(0, k + 1)));
    if (k > 0 && !(table.periods[k] > table.periods[k - 1]))
      throw AppError(QStringLiteral("%1：重现期 P 应从左到右递增。").arg(cellName(0, k + 1)));
  }
  for (int j = 0; j < durations; ++j) {
    if (!(table.durations[j] > 0))
      throw AppError(QStringLiteral("%1：降雨历时 t 应大于 0。").arg(cellName(j + 1, 0)));
    if (j > 0 && !(table.durations[j] > table.durations[j - 1]))
      throw AppError(QStringLiteral("%1：降雨历时 t 应从上到下递增。").arg(cellName(j + 1, 0)));
  }
  if (periods < MinimumPeriods)
    throw AppError(QStringLiteral("表格只有%1个重现期：至少需要%2个（第一行）。")
                       .arg(periods)
                       .arg(MinimumPeriods));
  if (durations < MinimumDurations)
    throw AppError(QStringLiteral("表格只有%1个降雨历时：至少需要%2个（第一列）。")
                       .arg(durations)
                       .arg(MinimumDurations));
  for (int k = 0; k < periods; ++k) {
    if (table.intensity.size() != periods || table.intensity[k].size() != durations)
      throw AppError(QStringLiteral("表格不完整：P=%1 一列缺少数值。").arg(table.periods[k]));
    for (int j = 0; j < durations; ++j) {
      const double i = table.intensity[k][j];
      const QString cell = cellName(j + 1, k + 1);
      if (!std::isfinite(i) || !(i > 0))
        throw AppError(QStringLiteral("%1：暴雨强度应大于 0。").arg(cell));
      if (j > 0 && !(i < table.intensity[k][j - 1]))
        throw AppError(
            QStringLiteral("%1：暴雨强度应随降雨历时增大而减小（换算为 mm/min 后不小于上一行）。")
                .arg(cell));
      if (k > 0 && !(i > table.intensity[k - 1][j]))
        throw AppError(
            QStringLiteral("%1：暴雨强度应随重现期增大而增大（不大于左边一格）。").arg(cell));
    }
  }
}

QString intensityTableCsv(const StormTable &table, TableUnit unit, int digits) {
  QString csv = QStringLiteral("t");
  for (double P : table.periods)
    csv += u',' + QString::number(P, 'g', 12);
  csv += u'\n';
  for (int j = 0; j < table.durationCount(); ++j) {
    const double t = table.durations[j];
    csv += QString::number(t, 'g', 12);
    for (int k = 0; k < table.periodCount(); ++k)
      csv += u',' + QString::number(fromMmPerMinute(table.intensity[k][j], unit, t), 'f', digits);
    csv += u'\n';
  }
  return csv;
}
