#include "hydraulics/custom_pipe_file.h"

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

QList<CustomPipeSection> readCustomPipeFile(const QString &path) {
  if (!QFileInfo(path).isFile())
    return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return parseCustomPipeFile(file.readAll());
}

QList<CustomPipeSection> parseCustomPipeFile(const QByteArray &bytes) {
  QList<CustomPipeSection> sections;
  // The text is decoded before SimpleIni parses it. Parsing the GBK bytes themselves would let
  // the trail byte of a double-byte character count as "]" (0x5D) and end a section name, and
  // would fold trail bytes in A–Z / a–z as letter case, so two different names would meet.
  // In UTF-8 every byte of a non-ASCII character is above 0x7F, so only real ASCII is syntax.
  const QByteArray utf8 = decodeText(bytes).text.toUtf8();

  CSimpleIniA ini; // case-insensitive section and key names, as the private-profile functions
  ini.SetUnicode(false);
  ini.SetMultiKey(false);
  ini.SetMultiLine(false);
  if (ini.LoadData(utf8.constData(), static_cast<size_t>(utf8.size())) < 0)
    return sections;

  CSimpleIniA::TNamesDepend names;
  ini.GetAllSections(names);
  names.sort(CSimpleIniA::Entry::LoadOrder());

  auto value = [&ini](const char *section, const char *key) {
    const char *v = ini.GetValue(section, key, "");
    return unquoted(QString::fromUtf8(v ? v : ""));
  };
  for (const auto &entry : names) {
    const QString name = QString::fromUtf8(entry.pItem);
    if (name.isEmpty()) // keys before the first section, or "[]": no material
      continue;
    CustomPipeSection s;
    s.name = name;
    s.diameters = value(entry.pItem, CustomPipeKeys::Diameter);
    s.innerDiameters = value(entry.pItem, CustomPipeKeys::InnerDiameter);
    s.prefix = value(entry.pItem, CustomPipeKeys::Prefix);
    s.crudeRadio = value(entry.pItem, CustomPipeKeys::CrudeRadio);
    s.pipeType = value(entry.pItem, CustomPipeKeys::PipeType);
    sections.append(s);
  }
  return sections;
}

std::optional<CustomPipeSection> findCustomPipeSection(const QList<CustomPipeSection> &sections,
                                                       const QString &name) {
  for (auto it = sections.crbegin(); it != sections.crend(); ++it)
    if (it->name == name)
      return *it;
  return std::nullopt;
}
