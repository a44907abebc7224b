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
QString checkCustomPipeData(const CustomPipeSection &section);

// The writing side, for the pipe parameter editor.
//
// A list is joined with "|" by the common delimited-text rule: an entry holding a blank, a
// control character, a double quote or "|" is put in double quotes (inner quotes doubled), and a
// list of one empty entry is written as two double quotes. splitQuotedPipeList undoes it.
QString joinPipeList(const QStringList &entries);
QStringList splitQuotedPipeList(const QString &text);

// Why `section` cannot be written without changing the file's structure (a name that is empty,
// holds "[", "]" or a line break; a value with a line break), or empty when it can.
QString checkCustomPipeSectionText(const CustomPipeSection &section);

// The file's text with `section`'s five keys written into the last section of that name
// (compared without regard to ASCII case, as the private-profile functions compare it): a key
// that stands there is replaced in place (later copies of it dropped), a missing one is added
// after the section's last entry; with no such section, the section is appended. Every other line
// stays as it was. Throws AppError for a section checkCustomPipeSectionText refuses.
QStringList withCustomPipeSection(const QStringList &lines, const CustomPipeSection &section);

// Writes `section` into the file at `path` (created when missing) whole and atomically: in the
// encoding the file was read in, GB18030 without a mark for a new one. The file is read under its
// lock (common/file_saving) just before the write, so materials another window saved meanwhile
// and edits made in a text editor are kept. Throws AppError when the
// existing file cannot be read or decoded (it is then left alone), the section is refused, or
// the write fails.
void writeCustomPipeSection(const QString &path, const CustomPipeSection &section);

namespace CustomPipeMessages {
// "%1" is what is wrong.
inline const QString CannotSave = QStringLiteral("无法保存管道参数：%1");
// "%1" is the material (at most 80 characters of its name), "%2" what is wrong.
inline const QString BadData = QStringLiteral("自定义管道“%1”的数据有误：%2");
// "%1" is the file, "%2" the system's reason.
inline const QString Unreadable = QStringLiteral("无法读取自定义管道文件“%1”：%2");
} // namespace CustomPipeMessages
