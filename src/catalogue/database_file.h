#pragma once
// The packaged formula database on disk: its temporary copy and opening it.
//
// The database travels inside the executable (resource STORM). Every run writes it into a new
// temporary file of its own (TemporaryDatabaseFile), opens that copy read-only and removes it
// when it ends. None of these shows anything; the window and linsuan-cli report the outcome each
// in their own way.
#include <QByteArray>
#include <QString>

class FormulaDatabase;

namespace DatabaseFile {

// The packaged database (resource STORM).
QByteArray packagedDatabase();
// The key the packaged database opens with (resource STORM_KEY): SQLCipher's raw-key text
// "x'<64 hex digits>'", derived from the password at build time, so no key derivation runs at
// start. Empty when the resource is missing; the database then refuses to open.
QByteArray packagedDatabaseKey();

struct OpenResult {
  enum Outcome {
    Opened,
    MissingFile, // "程序文件损坏，请重新下载新程序文件！", title "信息"; the program ends
    ConnectFailed, // "出错：" + message, title "错误"; the program ends
    WrongVersion   // the program ends without a message
  };
  Outcome outcome = Opened;
  QString message;          // text of the message box for MissingFile and ConnectFailed
  QString formulaCountText; // rows of storm, hidden ones included
  QString databaseUpdateDate;
};

// Connects, checks the version and reads the counts (the first steps of opening the catalogue).
OpenResult openFormulaDatabase(FormulaDatabase &db, const QString &databaseTempFileName,
                               const QByteArray &key, const QString &expectedVersion);

} // namespace DatabaseFile
