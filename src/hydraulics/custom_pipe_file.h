#pragma once
// The user's pipe file 自定义管道.ini beside the executable: one INI section per material, named
// as the material is shown, with five keys. It is written in the system's ANSI code page (GB18030
// here) as the platform's private-profile functions write it; a byte-order mark selects UTF-8 or
// UTF-16 as usual for the program's readers.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace CustomPipeKeys {
// The key names are the file format's own, misspellings included.
inline const char *const Diameter = "Diamter";
inline const char *const InnerDiameter = "InnerDiamter";
inline const char *const Prefix = "Prefix";
inline const char *const CrudeRadio = "CrudeRadio";
inline const char *const PipeType = "PipeType";
} // namespace CustomPipeKeys

inline const QString CustomPipeFileName = QStringLiteral("自定义管道.ini");

// exeFolder ends with a separator (as ExeFolder does); one is added when it does not.
QString customPipeFilePath(const QString &exeFolder);

// One section as text, exactly as read; absent keys are empty texts.
struct CustomPipeSection {
  QString name;
  QString diameters;      // Diamter, "|"-separated
  QString innerDiameters; // InnerDiamter, "|"-separated
  QString prefix;         // Prefix
  QString crudeRadio;     // CrudeRadio, as text
  QString pipeType;       // PipeType
};

// The sections of the file in file order. A missing or unreadable file gives none, as the
// private-profile functions read it. Section and key names compare without regard to ASCII case,
// as there; sections without a name are left out.
QList<CustomPipeSection> readCustomPipeFile(const QString &path);
// The same for the file's bytes.
QList<CustomPipeSection> parseCustomPipeFile(const QByteArray &bytes);

// The last section whose name equals `name` exactly.
std::optional<CustomPipeSection> findCustomPipeSection(const QList<CustomPipeSection> &sections,
                                                       const QString &name);
