#pragma once
// The core steps of start-up and shutdown: the folders and files the program uses, the staged
// picture update, the packaged database and opening its temporary copy.
// The window calls them in its own order; none of them shows anything.
#include <QByteArray>
#include <QString>

class FormulaDatabase;

namespace AppStartup {

// Roaming application-data folder + "orbileaf/Nimbolex/", created with its parents when missing.
// Returns the folder with a trailing separator.
QString ensureSettingsFolder();
// Folder of the executable, always ending with "/".
QString exeFolder();
QString customFormulaFileName(const QString &exeFolder);
QString customPipeFileName(const QString &exeFolder);

// Copies ExeFolder/update/res/ into ExeFolder/res/ (overwriting) and removes ExeFolder/update/.
// Failures are ignored: the staged folder then stays and is tried again at the next start.
void finishStagedPictureUpdate(const QString &exeFolder);

// The packaged database (resource STORM). TemporaryDatabaseFile (src/catalogue) writes it out.
QByteArray packagedDatabase();

struct OpenResult {
  enum Outcome {
    Opened,
    MissingFile,   // "程序文件损坏，请重新下载新程序文件！", title "信息"; the program ends
    ConnectFailed, // "出错：" + message, title "错误"; the program ends
    WrongVersion   // the program ends without a message
  };
  Outcome outcome = Opened;
  QString message;           // text of the message box for MissingFile and ConnectFailed
  QString formulaCountText;  // rows of storm, hidden ones included
  QString databaseUpdateDate;
};

// Connects, checks the version and reads the counts (the first steps of opening the catalogue).
OpenResult OpenFormulaDatabase(FormulaDatabase &db, const QString &databaseTempFileName,
                               const QByteArray &password, const QString &expectedVersion);

} // namespace AppStartup
