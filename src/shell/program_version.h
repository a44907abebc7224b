#pragma once
// What `--version` prints, the window and linsuan-cli alike.
#include <QString>

namespace ProgramVersion {
// "<program> <version>" on the first line (the form manual-page tools read), then the version
// of the formula database the program carries; ends with a line break. The program refuses a
// database of any other version, so the build's is the one it runs with.
QString versionText(const QString &program);
} // namespace ProgramVersion
