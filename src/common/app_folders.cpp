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

QString installedDataFolder(const QString &exeFolder) {
  if (exeFolder.isEmpty())
    return {};
  const QDir bin(exeFolder);
  if (bin.dirName() != QLatin1String("bin"))
    return {};
  const QString data = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/linsuan")));
  return QFileInfo(data).isDir() ? withSlash(data) : QString();
}

QString dataFolder(const QString &exeFolder) {
  const QString installed = installedDataFolder(exeFolder);
  return installed.isEmpty() ? withSlash(exeFolder) : installed;
}

QString ensureSettingsFolder() {
  const QString base =
      withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  const QString folder = base + QStringLiteral("orbileaf/Nimbolex/");
  QDir().mkpath(folder);
  return folder;
}

QString userFilesFolder(const QString &exeFolder) {
  if (!installedDataFolder(exeFolder).isEmpty())
    return ensureSettingsFolder();
  const QString folder = withSlash(exeFolder);
  const QFileInfo info(folder);
  if (info.isDir() && info.isWritable())
    return folder;
  return ensureSettingsFolder();
}

QString documentsFolder(const QString &documents) {
  if (!documents.isEmpty() && QFileInfo(documents).isDir())
    return documents;
  return QDir::homePath();
}

QString dialogFolder(const QString &remembered, const QString &documents) {
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
    return QDir::cleanPath(remembered);
  return documentsFolder(documents);
}

QString documentsFolder() {
  return documentsFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace AppFolders
