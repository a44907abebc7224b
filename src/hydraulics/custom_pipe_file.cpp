#include "hydraulics/custom_pipe_file.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>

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

QString CheckCustomPipeData(const CustomPipeSection &section) {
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
