#include "catalogue/custom_formula_file.h"

#include "common/app_error.h"

#include <QFileInfo>

bool LoadCustomFormulaList(const QString &path, CustomFormulaList &list) {
  if (!QFileInfo(path).isFile())
    return false;
  const TextFileContent content = readTextFile(path);
  list.lines = splitLines(content.text);
  list.encoding = content.encoding;
  list.byteOrderMark = content.hadByteOrderMark;
  return true;
}

void SaveCustomFormulaList(const QString &path, const CustomFormulaList &list) {
  writeTextFile(path, list.lines, list.encoding, list.byteOrderMark);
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
  m_kind = m_fields.value(0) == QLatin1String("0") ? Kind::HiddenIds : Kind::Formula;
  m_text = trimmed;
}

QString CustomFormulaLine::field(int index) const {
  if (index < 0 || index >= fieldCount())
    throw AppError(CustomFormulaMessages::MissingField.arg(m_lineNumber).arg(m_text));
  return m_fields[index];
}

QStringList CustomFormulaLine::fieldsAfterFirst() const {
  return m_fields.mid(1);
}

void CustomFormulaLine::requireFormulaFields() const {
  field(8);
}

std::int32_t CustomFormulaLine::type() const {
  const QString text = field(3);
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok)
    throw AppError(CustomFormulaMessages::BadType.arg(m_lineNumber).arg(m_text, text));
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
