#include "catalogue/custom_formula_file.h"

#include "common/app_error.h"

#include <QFileInfo>

bool LoadCustomFormulaList(const QString &path, CustomFormulaList &list) {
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
  list.skipped.clear();
  for (int i = 0; i < list.lines.size(); ++i) {
    const CustomFormulaLine line(list.lines[i], i + 1);
    if (line.kind() == CustomFormulaLine::Kind::Malformed)
      list.skipped.append({i + 1, line.problem()});
  }
  return true;
}

void SaveCustomFormulaList(const QString &path, const CustomFormulaList &list) {
  if (list.unreadable)
    throw AppError(CustomFormulaMessages::UnreadableNotSaved.arg(path));
  writeTextFile(path, list.lines, list.encoding, list.byteOrderMark);
}

QString SkippedLinesMessage(const CustomFormulaList &list) {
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

QStringList SplitStrict(const QString &text, QChar delimiter) {
  QStringList fields;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    QString field;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field.append(u'"');
            i += 2;
            continue;
          }
          ++i; // the closing quote
          break;
        }
        field.append(text[i++]);
      }
    }
    // An unquoted field, or what follows a closing quote, runs to the next delimiter.
    const qsizetype end = text.indexOf(delimiter, i);
    const qsizetype stop = end < 0 ? n : end;
    field.append(QStringView(text).sliced(i, stop - i));
    fields.append(field);
    i = stop;
    if (i < n) {
      ++i; // the delimiter
      if (i == n)
        fields.append(QString()); // a trailing delimiter ends with an empty field
    }
  }
  return fields;
}

CustomFormulaLine::CustomFormulaLine(const QString &line, int lineNumber)
    : m_lineNumber(lineNumber) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//")))
    return;
  m_fields = SplitStrict(trimmed);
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

QStringList HiddenFormulaIds(const QStringList &lines) {
  for (const QString &line : lines) {
    const CustomFormulaLine parsed(line);
    if (parsed.kind() == CustomFormulaLine::Kind::HiddenIds)
      return parsed.fieldsAfterFirst();
  }
  return {};
}
