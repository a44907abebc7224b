#include "shell/program_version.h"

#include "build_settings.h"

namespace ProgramVersion {

QString versionText(const QString &program) {
  return QStringLiteral("%1 %2\n公式数据库 / formula database %3\n")
      .arg(program, QString::fromUtf8(BuildSettings::ProgramVersion),
           QString::fromUtf8(BuildSettings::DatabaseVersion));
}

} // namespace ProgramVersion
