#include "hydraulics/custom_pipe_file.h"

#include "common/app_error.h"
#include "common/file_saving.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <algorithm>

// Narrow characters only: the text reaches SimpleIni as bytes and is decoded by Qt.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // Debian's header keeps the template bodies behind this switch
#include <SimpleIni.h>

namespace {
// The private-profile functions drop one pair of quotes around a value.
QString unquoted(const QString &value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first)
      return value.mid(1, value.size() - 2);
  }
  return value;
}
} // namespace

QString customPipeFilePath(const QString &exeFolder) {
  if (exeFolder.isEmpty() || exeFolder.endsWith(u'/') || exeFolder.endsWith(u'\\'))
    return exeFolder + CustomPipeFileName;
  return exeFolder + u'/' + CustomPipeFileName;
}

CustomPipeFile readCustomPipeFile(const QString &path) {
  if (!QFileInfo(path).isFile())
    return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    CustomPipeFile unreadable;
    unreadable.problem = CustomPipeMessages::Unreadable.arg(path, file.errorString());
    return unreadable;
  }
  return parseCustomPipeFile(file.readAll(), path);
}

CustomPipeFile parseCustomPipeFile(const QByteArray &bytes, const QString &fileName) {
  CustomPipeFile file;
  TextFileContent content;
  try {
    content = decodeText(bytes, fileName);
  } catch (const AppError &e) {
    file.problem = e.message();
    return file;
  }
  file.encoding = content.encoding;
  file.byteOrderMark = content.hadByteOrderMark;
  QList<CustomPipeSection> &sections = file.sections;
  // The text is decoded before SimpleIni parses it. Parsing the GBK bytes themselves would let
  // the trail byte of a double-byte character count as "]" (0x5D) and end a section name, and
  // would fold trail bytes in A–Z / a–z as letter case, so two different names would meet.
  // In UTF-8 every byte of a non-ASCII character is above 0x7F, so only real ASCII is syntax.
  const QByteArray utf8 = content.text.toUtf8();

  CSimpleIniA ini; // case-insensitive section and key names, as the private-profile functions
  ini.SetUnicode(false);
  ini.SetMultiKey(false);
  ini.SetMultiLine(false);
  if (ini.LoadData(utf8.constData(), static_cast<size_t>(utf8.size())) < 0)
    return file;

  CSimpleIniA::TNamesDepend names;
  ini.GetAllSections(names);
  names.sort(CSimpleIniA::Entry::LoadOrder());

  sections.reserve(static_cast<qsizetype>(names.size()));
  for (const auto &entry : names) {
    const QString name = QString::fromUtf8(entry.pItem);
    if (name.isEmpty()) // keys before the first section, or "[]": no material
      continue;
    // One search among the sections and five among its few keys, rather than five searches
    // among all sections: a file of thousands of materials stays quick to read.
    const CSimpleIniA::TKeyVal *keys = ini.GetSection(entry.pItem);
    const auto value = [keys](const char *key) {
      if (!keys)
        return QString();
      const auto it = keys->find(CSimpleIniA::Entry(key));
      return it == keys->end() || !it->second ? QString() : unquoted(QString::fromUtf8(it->second));
    };
    CustomPipeSection s;
    s.name = name;
    s.diameters = value(CustomPipeKeys::Diameter);
    s.innerDiameters = value(CustomPipeKeys::InnerDiameter);
    s.prefix = value(CustomPipeKeys::Prefix);
    s.crudeRadio = value(CustomPipeKeys::CrudeRadio);
    s.pipeType = value(CustomPipeKeys::PipeType);
    sections.append(s);
  }
  return file;
}

std::optional<CustomPipeSection> findCustomPipeSection(const QList<CustomPipeSection> &sections,
                                                       const QString &name) {
  for (auto it = sections.crbegin(); it != sections.crend(); ++it)
    if (it->name == name)
      return *it;
  return std::nullopt;
}

namespace {
// What is wrong with one "|"-separated diameter list, or empty. `what` is 管径 or 内径.
QString checkDiameterList(const QString &list, const QString &what) {
  if (list.trimmed().isEmpty())
    return what + QStringLiteral("为空");
  const QStringList entries = list.split(u'|');
  for (qsizetype i = 0; i < entries.size(); ++i) {
    double value = 0;
    if (!parseNumber(entries[i], value))
      return QStringLiteral("第%1个%2“%3”不是数值")
          .arg(QString::number(i + 1), what, quotedExcerpt(entries[i], 20));
    if (!(value > 0))
      return QStringLiteral("%1必须大于0（第%2个为%3）")
          .arg(what, QString::number(i + 1), quotedExcerpt(entries[i].trimmed(), 20));
  }
  return {};
}
} // namespace

QString checkCustomPipeData(const CustomPipeSection &section) {
  QString problem;
  double roughness = 0;
  if (section.crudeRadio.trimmed().isEmpty())
    problem = QStringLiteral("没有粗糙系数");
  else if (!parseNumber(section.crudeRadio, roughness))
    problem = QStringLiteral("粗糙系数“%1”不是数值").arg(quotedExcerpt(section.crudeRadio, 20));
  else if (!(roughness > 0))
    problem = QStringLiteral("粗糙系数必须大于0");
  if (problem.isEmpty())
    problem = checkDiameterList(section.diameters, QStringLiteral("管径"));
  if (problem.isEmpty())
    problem = checkDiameterList(section.innerDiameters, QStringLiteral("内径"));
  if (problem.isEmpty()) {
    const qsizetype nominal = section.diameters.count(u'|') + 1;
    const qsizetype inner = section.innerDiameters.count(u'|') + 1;
    if (nominal != inner)
      problem = QStringLiteral("管径与内径的个数不同（管径%1个，内径%2个）")
                    .arg(QString::number(nominal), QString::number(inner));
  }
  if (problem.isEmpty())
    return {};
  return CustomPipeMessages::BadData.arg(quotedExcerpt(section.name), problem);
}

QString joinPipeList(const QStringList &entries) {
  if (entries.size() == 1 && entries.front().isEmpty())
    return QStringLiteral("\"\"");
  QStringList parts;
  parts.reserve(entries.size());
  for (const QString &entry : entries) {
    const bool quote = std::any_of(entry.cbegin(), entry.cend(), [](QChar c) {
      return c == u' ' || c == u'"' || c == u'|' || c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    if (quote)
      parts.append(u'"' + QString(entry).replace(u'"', QStringLiteral("\"\"")) + u'"');
    else
      parts.append(entry);
  }
  return parts.join(u'|');
}

QStringList splitQuotedPipeList(const QString &text) {
  if (text.isEmpty() || text == QStringLiteral("\"\""))
    return text.isEmpty() ? QStringList() : QStringList{QString()};
  QStringList entries;
  QString entry;
  bool inQuotes = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          entry += u'"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        entry += c;
      }
    } else if (c == u'"') {
      inQuotes = true;
    } else if (c == u'|') {
      entries.append(entry);
      entry.clear();
    } else {
      entry += c;
    }
  }
  entries.append(entry);
  return entries;
}

namespace {
bool hasLineBreak(const QString &text) {
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0x2028)) ||
         text.contains(QChar(0x2029)) || text.contains(QChar(0x85));
}

// The name of a section header line, or nothing for any other line.
std::optional<QString> sectionNameOf(const QString &line) {
  const QString t = line.trimmed();
  if (!t.startsWith(u'['))
    return std::nullopt;
  const qsizetype end = t.indexOf(u']');
  if (end < 0)
    return std::nullopt;
  return t.mid(1, end - 1).trimmed();
}

// The key of an entry line, or empty for comments, blank lines and lines without "=".
QString keyOf(const QString &line) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
    return {};
  const qsizetype eq = t.indexOf(u'=');
  return eq <= 0 ? QString() : t.left(eq).trimmed();
}

// A reader drops one pair of quotes around a value; a value that begins and ends with a quote
// of its own gets a pair more so that it reads back as written.
QString protectedValue(const QString &value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first)
      return u'"' + value + u'"';
  }
  return value;
}
} // namespace

QString checkCustomPipeSectionText(const CustomPipeSection &section) {
  const QString name = section.name.trimmed();
  if (name.isEmpty())
    return QStringLiteral("管道材质名称为空");
  if (name.contains(u'[') || name.contains(u']') || hasLineBreak(name))
    return QStringLiteral("管道材质名称不能含有“[”“]”或换行");
  for (const QString *value : {&section.diameters, &section.innerDiameters, &section.prefix,
                               &section.crudeRadio, &section.pipeType})
    if (hasLineBreak(*value))
      return QStringLiteral("参数不能含有换行");
  return {};
}

QStringList withCustomPipeSection(const QStringList &lines, const CustomPipeSection &section) {
  if (const QString problem = checkCustomPipeSectionText(section); !problem.isEmpty())
    throw AppError(CustomPipeMessages::CannotSave.arg(problem));
  const QString name = section.name.trimmed();
  const QList<QPair<QString, QString>> keys = {
      {QString::fromLatin1(CustomPipeKeys::Diameter), section.diameters},
      {QString::fromLatin1(CustomPipeKeys::InnerDiameter), section.innerDiameters},
      {QString::fromLatin1(CustomPipeKeys::Prefix), section.prefix},
      {QString::fromLatin1(CustomPipeKeys::CrudeRadio), section.crudeRadio},
      {QString::fromLatin1(CustomPipeKeys::PipeType), section.pipeType}};
  const auto entryLine = [](const QPair<QString, QString> &key) {
    return key.first + u'=' + protectedValue(key.second);
  };

  // The last section of that name: the readers take the last one.
  qsizetype start = -1;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (const auto n = sectionNameOf(lines[i]); n && n->compare(name, Qt::CaseInsensitive) == 0)
      start = i;
  QStringList result = lines;
  if (start < 0) {
    while (!result.isEmpty() && result.back().trimmed().isEmpty())
      result.removeLast();
    if (!result.isEmpty())
      result.append(QString());
    result.append(u'[' + name + u']');
    for (const auto &key : keys)
      result.append(entryLine(key));
    return result;
  }
  qsizetype end = start + 1;
  while (end < result.size() && !sectionNameOf(result[end]))
    ++end;
  QList<bool> written(keys.size(), false);
  qsizetype lastEntry = start;
  for (qsizetype i = start + 1; i < end; ++i) {
    const QString key = keyOf(result[i]);
    if (key.isEmpty())
      continue;
    lastEntry = i;
    for (qsizetype k = 0; k < keys.size(); ++k) {
      if (key.compare(keys[k].first, Qt::CaseInsensitive) != 0)
        continue;
      if (written[k]) { // a later copy would win over what was just written
        result.removeAt(i);
        --i;
        --end;
        --lastEntry;
      } else {
        result[i] = entryLine(keys[k]);
        written[k] = true;
      }
      break;
    }
  }
  qsizetype at = lastEntry + 1;
  for (qsizetype k = 0; k < keys.size(); ++k)
    if (!written[k])
      result.insert(at++, entryLine(keys[k]));
  return result;
}

void writeCustomPipeSection(const QString &path, const CustomPipeSection &section) {
  if (const QString problem = checkCustomPipeSectionText(section); !problem.isEmpty())
    throw AppError(CustomPipeMessages::CannotSave.arg(problem));
  // Read under the lock, just before the write: another window may have saved a material since
  // this one read the file.
  const FileChangeLock lock(path);
  QStringList lines;
  TextEncoding encoding = TextEncoding::Gb18030;
  bool byteOrderMark = false;
  if (QFileInfo::exists(path)) {
    const TextFileContent content = readTextFile(path);
    encoding = content.encoding;
    byteOrderMark = content.hadByteOrderMark;
    lines = splitLines(content.text);
  }
  writeTextFile(path, withCustomPipeSection(lines, section), encoding, byteOrderMark);
}
