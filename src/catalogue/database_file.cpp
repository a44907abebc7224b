#include "catalogue/database_file.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace DatabaseFile {

QByteArray packagedDatabase() {
  QFile resource(QStringLiteral(":/STORM"));
  if (!resource.open(QIODevice::ReadOnly))
    return {};
  return resource.readAll();
}

QByteArray packagedDatabaseKey() {
  QFile resource(QStringLiteral(":/STORM_KEY"));
  if (!resource.open(QIODevice::ReadOnly))
    return {};
  return resource.readAll();
}

QString writeDatabaseTempFile(const QByteArray &databaseBytes) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
  file.setAutoRemove(false);
  if (!file.open())
    throw AppError(QStringLiteral("无法创建临时文件：") + file.errorString());
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QString path = file.fileName();
  if (file.write(databaseBytes) != databaseBytes.size() || !file.flush()) {
    const QString error = file.errorString();
    file.close();
    QFile::remove(path);
    throw AppError(QStringLiteral("无法写入临时文件：") + error);
  }
  file.close();
  return path;
}

void removeDatabaseTempFile(const QString &path) {
  if (!path.isEmpty())
    QFile::remove(path);
}

OpenResult OpenFormulaDatabase(FormulaDatabase &db, const QString &databaseTempFileName,
                               const QByteArray &key, const QString &expectedVersion) {
  OpenResult result;
  if (databaseTempFileName.isEmpty() || !QFileInfo::exists(databaseTempFileName) ||
      QFileInfo(databaseTempFileName).size() == 0) {
    result.outcome = OpenResult::MissingFile;
    result.message = QStringLiteral("程序文件损坏，请重新下载新程序文件！");
    return result;
  }
  try {
    db.open(databaseTempFileName, key);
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

} // namespace DatabaseFile
