#include "catalogue/database_file.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

OpenResult openFormulaDatabase(FormulaDatabase &db, const QString &databaseTempFileName,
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
