#include "common/app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppFolders {

namespace {
QString withSlash(QString folder) {
  if (!folder.endsWith(u'/'))
    folder += u'/';
  return folder;
}
} // namespace

QString exeFolder() {
  return withSlash(QCoreApplication::applicationDirPath());
}

QString ensureSettingsFolder() {
  const QString base =
      withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  const QString folder = base + QStringLiteral("orbileaf/Nimbolex/");
  QDir().mkpath(folder);
  return folder;
}

QString userFilesFolder(const QString &exeFolder) {
  const QString folder = withSlash(exeFolder);
  const QFileInfo info(folder);
  if (info.isDir() && info.isWritable())
    return folder;
  return ensureSettingsFolder();
}

} // namespace AppFolders
