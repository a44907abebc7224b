#include "catalogue/custom_formula_file.h"

#include "common/quoted_fields.h"

#include "catalogue/formula_object.h"
#include "common/app_error.h"
#include "common/file_saving.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace {
QList<SkippedFormulaLine> malformedLines(const QStringList &lines) {
  QList<SkippedFormulaLine> skipped;
  for (int i = 0; i < lines.size(); ++i) {
    const CustomFormulaLine line(lines[i], i + 1);
    if (line.kind() == CustomFormulaLine::Kind::Malformed)
      skipped.append({i + 1, line.problem()});
  }
  return skipped;
}
} // namespace

bool loadCustomFormulaList(const QString &path, CustomFormulaList &list) {
  if (!QFileInfo(path).isFile())
    return false;
  TextFileContent content;
  try {
    content = readTextFile(path);
  } catch (const AppError &) {
    list.unreadable = true;
    throw;
  }
  list.lines = splitLines(content.text);
  list.encoding = content.encoding;
  list.byteOrderMark = content.hadByteOrderMark;
  list.unreadable = false;
  list.skipped = malformedLines(list.lines);
  return true;
}

void saveCustomFormulaList(const QString &path, const CustomFormulaList &list) {
  if (list.unreadable)
    throw AppError(CustomFormulaMessages::UnreadableNotSaved.arg(path));
  writeTextFile(path, list.lines, list.encoding, list.byteOrderMark);
}

QString skippedLinesMessage(const CustomFormulaList &list) {
  if (list.skipped.isEmpty())
    return {};
  constexpr int Listed = 20;
  QStringList numbers;
  for (qsizetype i = 0; i < list.skipped.size() && i < Listed; ++i)
    numbers.append(QString::number(list.skipped[i].lineNumber));
  QString numberText = QStringLiteral("第") + numbers.join(QStringLiteral("、")) + u'行';
  if (list.skipped.size() > Listed)
    numberText += u'等';
  return CustomFormulaMessages::SkippedLines.arg(list.skipped.size())
      .arg(numberText, list.skipped.front().problem);
}

CustomFormulaLine::CustomFormulaLine(const QString &line, int lineNumber)
    : m_lineNumber(lineNumber) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//")))
    return;
  m_fields = splitQuotedFields(trimmed, u'|', AfterClosingQuote::SameField);
  for (QString &f : m_fields)
    f = f.trimmed();
  m_text = quotedExcerpt(trimmed);
  if (m_fields.value(0) == QLatin1String("0")) {
    m_kind = Kind::HiddenIds;
    return;
  }
  m_kind = Kind::Formula;
  std::int32_t typeValue = 0;
  if (fieldCount() < FormulaFieldCount)
    m_problem = missingFieldMessage();
  else if (!readType(typeValue))
    m_problem = badTypeMessage();
  if (!m_problem.isEmpty())
    m_kind = Kind::Malformed;
}

QString CustomFormulaLine::missingFieldMessage() const {
  return CustomFormulaMessages::MissingField.arg(m_lineNumber).arg(m_text);
}

QString CustomFormulaLine::badTypeMessage() const {
  return CustomFormulaMessages::BadType.arg(m_lineNumber)
      .arg(m_text, quotedExcerpt(m_fields.value(3)));
}

bool CustomFormulaLine::readType(std::int32_t &value) const {
  if (fieldCount() <= 3)
    return false;
  bool ok = false;
  value = m_fields[3].toInt(&ok, 10);
  return ok;
}

QString CustomFormulaLine::field(int index) const {
  if (index < 0 || index >= fieldCount())
    throw AppError(missingFieldMessage());
  return m_fields[index];
}

QStringList CustomFormulaLine::fieldsAfterFirst() const {
  return m_fields.mid(1);
}

void CustomFormulaLine::requireFormulaFields() const {
  field(FormulaFieldCount - 1);
}

std::int32_t CustomFormulaLine::type() const {
  field(3);
  std::int32_t value = 0;
  if (!readType(value))
    throw AppError(badTypeMessage());
  return value;
}

QStringList hiddenFormulaIds(const QStringList &lines) {
  for (const QString &line : lines) {
    const CustomFormulaLine parsed(line);
    if (parsed.kind() == CustomFormulaLine::Kind::HiddenIds)
      return parsed.fieldsAfterFirst();
  }
  return {};
}

std::int32_t customFormulaTypeCode(int unit, int style, int logarithm) {
  static constexpr std::int32_t Units[] = {17, 34, 50};
  return Units[std::clamp(unit, 0, 2)] + (style == 1 ? 512 : 256) + (logarithm == 1 ? 8192 : 4096);
}

void customFormulaTypeChoices(std::int32_t type, int &unit, int &style, int &logarithm) {
  style = (type & FormulaType::Style2) ? 1 : 0;
  const std::int32_t unitBits = type & FormulaType::UnitMask;
  unit = unitBits == FormulaType::UnitMmH ? 2 : (unitBits & FormulaType::UnitMmMin) ? 1 : 0;
  logarithm = (type & FormulaType::Log10) ? 0 : (type & FormulaType::LogE) ? 1 : 0;
}

namespace {

bool integerId(const QString &text, int &value) {
  bool ok = false;
  value = text.toInt(&ok, 10);
  return ok;
}

// The formula lines and the malformed ones (which keep their ids: the user may mend them).
bool holdsFormulaId(const CustomFormulaLine &line) {
  return line.kind() == CustomFormulaLine::Kind::Formula ||
         line.kind() == CustomFormulaLine::Kind::Malformed;
}

int requireIntegerId(const QString &id) {
  int value = 0;
  if (!integerId(id.trimmed(), value))
    throw AppError(CustomFormulaMessages::NotAnId.arg(quotedExcerpt(id)));
  return value;
}

// Applies one change to the file as it stands on disk now, not to the lines this window read
// earlier: another window, or a text editor, may have changed it since. The file's lock is held
// from the read to the rename, so two windows never interleave, and the new lines become `list`
// only once they are written.
void changeOnDisk(const QString &path, CustomFormulaList &list,
                  const std::function<QStringList(const QStringList &)> &change) {
  const FileChangeLock lock(path);
  CustomFormulaList disk;
  loadCustomFormulaList(path, disk); // a missing file is a new, empty one
  disk.lines = change(disk.lines);
  saveCustomFormulaList(path, disk);
  disk.skipped = malformedLines(disk.lines);
  list = std::move(disk);
}

} // namespace

int nextCustomFormulaId(const QStringList &lines) {
  QSet<int> used;
  for (const QString &text : lines) {
    const CustomFormulaLine line(text);
    int id = 0;
    if (holdsFormulaId(line) && integerId(line.id(), id))
      used.insert(id);
  }
  int id = FirstCustomFormulaId;
  while (used.contains(id))
    ++id;
  return id;
}

bool customFieldStorable(const QString &trimmedText) {
  return !trimmedText.contains(u'|') && !trimmedText.startsWith(u'"') &&
         !trimmedText.contains(u'\n') && !trimmedText.contains(u'\r');
}

namespace {

constexpr int RangeFieldIndex = 9; // pMin|pMax|tMin|tMax follow the nine formula fields
constexpr double MaxRangePeriod = 1000;
constexpr double MaxRangeDuration = 2880;

// A pair of range fields as numbers, when both are numbers that rise within (0, ceiling].
std::optional<std::pair<double, double>> rangePair(const QString &low, const QString &high,
                                                   double ceiling) {
  bool okLow = false, okHigh = false;
  const double a = low.toDouble(&okLow);
  const double b = high.toDouble(&okHigh);
  if (!okLow || !okHigh || !(a > 0) || !(a < b) || !(b <= ceiling))
    return std::nullopt;
  return std::make_pair(a, b);
}

} // namespace

ValidityRange customFormulaRange(const CustomFormulaLine &line) {
  ValidityRange range;
  if (line.fieldCount() < RangeFieldIndex + 4)
    return range;
  const auto f = [&](int k) { return line.field(RangeFieldIndex + k); };
  if (const auto p = rangePair(f(0), f(1), MaxRangePeriod)) {
    std::tie(range.pMin, range.pMax) = *p;
    range.isDefault = false;
  }
  if (const auto t = rangePair(f(2), f(3), MaxRangeDuration)) {
    std::tie(range.tMin, range.tMax) = *t;
    range.isDefault = false;
  }
  return range;
}

QStringList customRangeFields(const CustomFormulaInput &input) {
  const struct {
    QString low, high, name;
    double ceiling;
    QString unit;
  } pairs[] = {{input.pMin.trimmed(), input.pMax.trimmed(), QStringLiteral("重现期"),
                MaxRangePeriod, QStringLiteral("年")},
               {input.tMin.trimmed(), input.tMax.trimmed(), QStringLiteral("降雨历时"),
                MaxRangeDuration, QStringLiteral("分钟")}};
  QStringList fields;
  for (const auto &pair : pairs) {
    if (pair.low.isEmpty() && pair.high.isEmpty()) {
      fields << QString() << QString();
      continue;
    }
    const auto number = [&](const QString &text, const QString &bound) {
      bool ok = false;
      const double value = text.toDouble(&ok);
      if (text.isEmpty())
        throw AppError(CustomFormulaMessages::BadRange.arg(
            pair.name + bound, QStringLiteral("未填写（上下限应同时填写或同时留空）")));
      if (!ok || !(value > 0) || !(value <= pair.ceiling))
        throw AppError(CustomFormulaMessages::BadRange.arg(
            pair.name + bound,
            QStringLiteral("应为大于0且不大于%1%2的数").arg(pair.ceiling).arg(pair.unit)));
      return value;
    };
    const double low = number(pair.low, QStringLiteral("下限"));
    const double high = number(pair.high, QStringLiteral("上限"));
    if (!(low < high))
      throw AppError(CustomFormulaMessages::BadRange.arg(pair.name + QStringLiteral("下限"),
                                                         QStringLiteral("应小于上限")));
    fields << pair.low << pair.high;
  }
  if (std::all_of(fields.begin(), fields.end(), [](const QString &f) { return f.isEmpty(); }))
    return {};
  return fields;
}

QString saveCustomFormula(const QString &path, CustomFormulaList &list,
                          const CustomFormulaInput &input, const QString &modifyId) {
  const QString province = input.province.trimmed();
  const QString city = input.city.trimmed();
  const QString a1 = input.a1.trimmed();
  const QString second = input.second.trimmed();
  const QString b = input.b.trimmed();
  const QString n = input.n.trimmed();
  const std::pair<QString, QString> fields[] = {{QStringLiteral("省/直辖市"), province},
                                                {QStringLiteral("市/地"), city},
                                                {QStringLiteral("A1"), a1},
                                                {QStringLiteral("C"), second},
                                                {QStringLiteral("b"), b},
                                                {QStringLiteral("n"), n}};
  for (const auto &[name, text] : fields)
    if (!customFieldStorable(text))
      throw AppError(CustomFormulaMessages::BadField.arg(name));
  const QStringList rangeFields = customRangeFields(input);

  QString id;
  const QString modified =
      modifyId.trimmed().isEmpty() ? QString() : QString::number(requireIntegerId(modifyId));
  changeOnDisk(path, list, [&](QStringList lines) {
    // The id is taken from what is on disk, so two windows never hand out the same one.
    id = modified.isEmpty() ? QString::number(nextCustomFormulaId(lines)) : modified;
    if (!modified.isEmpty()) {
      for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const CustomFormulaLine line(lines[i]);
        if (holdsFormulaId(line) && line.id() == id)
          lines.removeAt(i);
      }
    }
    const bool style2 = input.style == 1;
    QStringList line{
        id,
        province,
        city,
        QString::number(customFormulaTypeCode(input.unit, input.style, input.logarithm)),
        a1,
        style2 ? QString() : second,
        style2 ? second : QString(),
        b,
        n};
    line << rangeFields;
    lines.append(line.join(u'|'));
    return lines;
  });
  return id;
}

void deleteCustomFormula(const QString &path, CustomFormulaList &list, const QString &id) {
  const int number = requireIntegerId(id);
  const QString idText = QString::number(number);
  changeOnDisk(path, list, [&](QStringList lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const CustomFormulaLine line(lines[i]);
      if (holdsFormulaId(line) && line.id() == idText) {
        lines.removeAt(i);
        break;
      }
    }
    if (number < DatabaseIdLimit) {
      qsizetype hidden = -1;
      for (qsizetype i = 0; i < lines.size() && hidden < 0; ++i)
        if (CustomFormulaLine(lines[i]).kind() == CustomFormulaLine::Kind::HiddenIds)
          hidden = i;
      if (hidden >= 0) {
        QString &line = lines[hidden];
        while (!line.isEmpty() && line.back().isSpace())
          line.chop(1);
        line += u'|' + idText;
      } else {
        lines.append(QStringLiteral("0|") + idText);
      }
    }
    return lines;
  });
}

int restoreHiddenFormulas(const QString &path, CustomFormulaList &list) {
  // Applied to what is on disk under the lock, as every other change of the file is.
  QSet<QString> ids;
  changeOnDisk(path, list, [&](QStringList lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
      const CustomFormulaLine line(lines[i]);
      if (line.kind() != CustomFormulaLine::Kind::HiddenIds)
        continue;
      for (const QString &id : line.fieldsAfterFirst())
        if (!id.isEmpty())
          ids.insert(id);
      lines.removeAt(i);
    }
    return lines;
  });
  return int(ids.size());
}
