#pragma once
// The user's pipe file 自定义管道.ini beside the executable: one INI section per material, named
// as the material is shown, with five keys. It is written in the system's ANSI code page (GB18030
// here) as the platform's private-profile functions write it; it is decoded as every text file of
// the program is (common/text_file: a byte-order mark, else UTF-8 when valid, else GB18030), and
// the encoding is kept so that it can be written back in it.
#include "common/text_file.h"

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

struct CustomPipeFile {
  QList<CustomPipeSection> sections; // in file order
  TextEncoding encoding = TextEncoding::Gb18030;
  bool byteOrderMark = false;
  // Why the file could not be read (it exists but cannot be opened, or is UTF-16 without a
  // mark); it then has no sections. Empty for a missing file: that is no file, not a fault.
  QString problem;
};

// The file's sections in file order. Section and key names compare without regard to ASCII case,
// as the private-profile functions compare them; sections without a name are left out.
CustomPipeFile readCustomPipeFile(const QString &path);
// The same for the file's bytes; `fileName` names the file in a problem.
CustomPipeFile parseCustomPipeFile(const QByteArray &bytes, const QString &fileName = QString());

// The last section whose name equals `name` exactly.
std::optional<CustomPipeSection> findCustomPipeSection(const QList<CustomPipeSection> &sections,
                                                       const QString &name);

// What is wrong with a material's data, or empty when it can be used: the roughness must be a
// number above 0, and the two diameter lists must be non-empty, of equal length and hold
// numbers above 0. The text says what, in the words of the pipe editor ("粗糙系数必须大于0").
QString CheckCustomPipeData(const CustomPipeSection &section);

namespace CustomPipeMessages {
// "%1" is the material (at most 80 characters of its name), "%2" what is wrong.
inline const QString BadData = QStringLiteral("自定义管道“%1”的数据有误：%2");
// "%1" is the file, "%2" the system's reason.
inline const QString Unreadable = QStringLiteral("无法读取自定义管道文件“%1”：%2");
} // namespace CustomPipeMessages
