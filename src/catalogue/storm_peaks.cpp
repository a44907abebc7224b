#include "catalogue/storm_peaks.h"

#include "common/app_error.h"
#include "common/number_format.h"

#include <QFile>
#include <QStringList>
#include <cmath>

namespace {

const QStringList Columns{"province",  "city",       "zone", "duration_from", "duration_to", "r",
                          "published", "confidence", "hide", "source",        "notes"};

QString cityKey(QString name) {
  name = name.trimmed();
  if (name.size() > 1 && name.endsWith(u'市'))
    name.chop(1);
  return name;
}

[[noreturn]] void fail(int line, const QString &column, const QString &why) {
  throw AppError(QStringLiteral("雨峰系数表第%1行[%2]%3").arg(line).arg(column, why));
}

double number(const QString &text, int line, const QString &column) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    fail(line, column, QStringLiteral("不是数：“%1”").arg(text));
  return v;
}

} // namespace

QString PublishedPeak::caption() const {
  return QStringLiteral("r=%1（%2）").arg(formatGeneral(r), label);
}

QString PublishedPeak::durationText() const {
  if (!durationFrom)
    return QStringLiteral("不超过%1分钟").arg(formatGeneral(durationTo));
  if (*durationFrom == durationTo)
    return QStringLiteral("%1分钟").arg(formatGeneral(durationTo));
  return QStringLiteral("%1～%2分钟").arg(formatGeneral(*durationFrom), formatGeneral(durationTo));
}

QList<PublishedPeak> parsePublishedPeaks(const QString &text) {
  QStringList lines = text.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  if (lines.isEmpty())
    throw AppError(QStringLiteral("雨峰系数表为空"));
  const QStringList header = lines.first().split(u'\t');
  QList<int> at;
  for (const QString &column : Columns) {
    const qsizetype i = header.indexOf(column);
    if (i < 0)
      throw AppError(QStringLiteral("雨峰系数表缺少列[%1]").arg(column));
    at.append(int(i));
  }
  QList<PublishedPeak> rows;
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const int line = int(k + 1);
    QString raw = lines[k];
    if (raw.endsWith(u'\r'))
      raw.chop(1);
    const QStringList fields = raw.split(u'\t');
    if (fields.size() != header.size())
      throw AppError(QStringLiteral("雨峰系数表第%1行有%2个字段，应为%3个")
                         .arg(line)
                         .arg(fields.size())
                         .arg(header.size()));
    const auto field = [&](int column) { return fields[at[column]].trimmed(); };
    PublishedPeak row;
    row.province = field(0);
    row.city = field(1);
    row.zone = field(2);
    if (row.province.isEmpty())
      fail(line, Columns[0], QStringLiteral("为空"));
    if (row.city.isEmpty())
      fail(line, Columns[1], QStringLiteral("为空"));
    if (!field(3).isEmpty())
      row.durationFrom = number(field(3), line, Columns[3]);
    row.durationTo = number(field(4), line, Columns[4]);
    if (!(row.durationTo > 0) ||
        (row.durationFrom && !(*row.durationFrom > 0 && *row.durationFrom <= row.durationTo)))
      fail(line, Columns[4], QStringLiteral("历时范围不成立"));
    row.r = number(field(5), line, Columns[5]);
    if (!(row.r > 0 && row.r < 1))
      fail(line, Columns[5], QStringLiteral("应在0与1之间"));
    row.label = field(6);
    if (row.label.isEmpty())
      fail(line, Columns[6], QStringLiteral("为空"));
    const QString confidence = field(7);
    if (!QStringList{"high", "medium", "low"}.contains(confidence))
      fail(line, Columns[7], QStringLiteral("应为 high、medium 或 low"));
    row.hide = field(8);
    // A low row is not fit to use as it is; it says why in `hide`.
    if (confidence == QLatin1String("low") && row.hide.isEmpty())
      fail(line, Columns[8], QStringLiteral("低可信度的行须写明不采用的原因"));
    row.source = field(9);
    if (row.source.isEmpty())
      fail(line, Columns[9], QStringLiteral("为空"));
    rows.append(row);
  }
  // Two used rows of one city must not both hold for a duration: the storm would take whichever
  // comes first without a word.
  for (qsizetype i = 0; i < rows.size(); ++i)
    for (qsizetype j = i + 1; j < rows.size(); ++j) {
      const PublishedPeak &a = rows[i], &b = rows[j];
      if (!a.hide.isEmpty() || !b.hide.isEmpty() || a.province != b.province ||
          cityKey(a.city) != cityKey(b.city))
        continue;
      const double aFrom = a.durationFrom.value_or(0), bFrom = b.durationFrom.value_or(0);
      if (aFrom <= b.durationTo && bFrom <= a.durationTo)
        throw AppError(QStringLiteral("雨峰系数表第%1行与第%2行的历时范围重叠（%3）")
                           .arg(i + 2)
                           .arg(j + 2)
                           .arg(a.city));
    }
  return rows;
}

const QList<PublishedPeak> &shippedPublishedPeaks() {
  static const QList<PublishedPeak> rows = [] {
    QFile file(QStringLiteral(":/STORM_PATTERNS"));
    if (!file.open(QIODevice::ReadOnly))
      throw AppError(QStringLiteral("程序所带的雨峰系数表无法读取"));
    return parsePublishedPeaks(QString::fromUtf8(file.readAll()));
  }();
  return rows;
}

QList<PublishedPeak> publishedPeaks(const QString &province, const QString &city) {
  QList<PublishedPeak> found;
  const QString key = cityKey(city);
  for (const PublishedPeak &row : shippedPublishedPeaks())
    if (row.hide.isEmpty() && row.province == province.trimmed() && cityKey(row.city) == key)
      found.append(row);
  return found;
}

std::optional<PublishedPeak> publishedPeak(const QString &province, const QString &city,
                                           double durationMin) {
  for (const PublishedPeak &row : publishedPeaks(province, city))
    if (row.holdsFor(durationMin))
      return row;
  return std::nullopt;
}
