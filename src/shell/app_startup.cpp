#include "shell/app_startup.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppStartup {

QString ensureSettingsFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (!base.endsWith(u'/'))
    base += u'/';
  const QString folder = base + QStringLiteral("orbileaf/Nimbolex/");
  QDir().mkpath(folder);
  return folder;
}

QString exeFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (!folder.endsWith(u'/'))
    folder += u'/';
  return folder;
}

QString customFormulaFileName(const QString &exeFolder) {
  return exeFolder + QStringLiteral("自定义暴雨强度公式.txt");
}

QString customPipeFileName(const QString &exeFolder) {
  return exeFolder + QStringLiteral("自定义管道.ini");
}

void finishStagedPictureUpdate(const QString &exeFolder) {
  const QString staged = exeFolder + QStringLiteral("update/res/");
  if (!QFileInfo(staged).isDir())
    return;
  const QString target = exeFolder + QStringLiteral("res/");
  if (!QDir().mkpath(target))
    return;
  bool allCopied = true;
  QDirIterator it(staged, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  const QDir stagedDir(staged);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString relative = stagedDir.relativeFilePath(source);
    const QString destination = target + relative;
    if (it.fileInfo().isDir()) {
      allCopied &= QDir().mkpath(destination);
      continue;
    }
    // Existing files are overwritten; a single file that fails does not stop the others.
    if (QFileInfo::exists(destination))
      QFile::remove(destination);
    allCopied &= QFile::copy(source, destination);
  }
  // The staged folder goes only when everything arrived, so nothing is lost if a copy failed.
  if (allCopied)
    QDir(exeFolder + QStringLiteral("update/")).removeRecursively();
}

QByteArray packagedDatabase() {
  QFile resource(QStringLiteral(":/STORM"));
  if (!resource.open(QIODevice::ReadOnly))
    return {};
  return resource.readAll();
}

OpenResult OpenFormulaDatabase(FormulaDatabase &db, const QString &databaseTempFileName,
                               const QByteArray &password, const QString &expectedVersion) {
  OpenResult result;
  if (databaseTempFileName.isEmpty() || !QFileInfo::exists(databaseTempFileName) ||
      QFileInfo(databaseTempFileName).size() == 0) {
    result.outcome = OpenResult::MissingFile;
    result.message = QStringLiteral("程序文件损坏，请重新下载新程序文件！");
    return result;
  }
  try {
    db.open(databaseTempFileName, password);
    const QStringList options = db.options();
    if (options.isEmpty() || options.front() != expectedVersion) {
      db.close();
      result.outcome = OpenResult::WrongVersion;
      return result;
    }
    result.databaseUpdateDate = options.size() > 1 ? options[1] : QString();
    result.formulaCountText = QString::number(db.stormCount());
  } catch (const AppError &e) {
    db.close();
    result.outcome = OpenResult::ConnectFailed;
    result.message = Messages::ErrorPrefix + e.message();
  }
  return result;
}

} // namespace AppStartup
