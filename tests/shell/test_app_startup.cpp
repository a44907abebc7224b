#include "build_settings.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "common/app_error.h"
#include "shell/app_startup.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {
void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A plain database with the options table only.
QString makeOptionsDatabase(const QString &path, const QString &version) {
  sqlite3 *db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  const QByteArray sql = "CREATE TABLE options(name TEXT, value TEXT);"
                         "CREATE TABLE storm(id TEXT, hide TEXT);"
                         "INSERT INTO storm VALUES('1', NULL),('2', '停用');"
                         "INSERT INTO options VALUES('version','" +
                         version.toUtf8() + "'),('date','2026/12/01');";
  sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}
} // namespace

class TestAppStartup : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void settingsFolderIsCreated() {
    const QString folder = AppStartup::ensureSettingsFolder();
    QVERIFY(folder.endsWith(QStringLiteral("orbileaf/Nimbolex/")));
    QVERIFY(QFileInfo(folder).isDir());
    // Test mode keeps the user's real folders untouched.
    QVERIFY(folder.contains(QStringLiteral("qttest")));
  }

  void exeFolderEndsWithSeparator() {
    QVERIFY(AppStartup::exeFolder().endsWith(u'/'));
    QCOMPARE(AppStartup::customFormulaFileName(QStringLiteral("/x/")),
             QStringLiteral("/x/自定义暴雨强度公式.txt"));
  }

  void stagedPicturesMoveIntoRes() {
    QTemporaryDir dir;
    const QString exe = dir.path() + u'/';
    writeFile(exe + "res/广东/广州.png", "old");
    writeFile(exe + "res/北京/北京.png", "kept");
    writeFile(exe + "update/res/广东/广州.png", "new");
    writeFile(exe + "update/res/重庆/重庆.jpg", "added");
    AppStartup::finishStagedPictureUpdate(exe);
    QVERIFY(!QFileInfo::exists(exe + "update"));
    QFile f(exe + "res/广东/广州.png");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
    QVERIFY(QFileInfo::exists(exe + "res/重庆/重庆.jpg"));
    QVERIFY(QFileInfo::exists(exe + "res/北京/北京.png"));
  }

  void noStagedFolderChangesNothing() {
    QTemporaryDir dir;
    const QString exe = dir.path() + u'/';
    AppStartup::finishStagedPictureUpdate(exe);
    QVERIFY(!QFileInfo::exists(exe + "res"));
  }

  void packagedDatabaseOpensWithThePassword() {
    const TemporaryDatabaseFile file(AppStartup::packagedDatabase());
    const QString path = file.path();
    FormulaDatabase db;
    const auto result = AppStartup::OpenFormulaDatabase(
        db, path, QByteArray(BuildSettings::DatabasePassword),
        QString::fromUtf8(BuildSettings::DatabaseVersion));
    QCOMPARE(int(result.outcome), int(AppStartup::OpenResult::Opened));
    QVERIFY(result.formulaCountText.toInt() > 0);
    QVERIFY(!result.databaseUpdateDate.isEmpty());
    db.close();
    // A wrong password does not open it.
    const auto wrong = AppStartup::OpenFormulaDatabase(db, path, QByteArray("wrong"),
                                                      QString::fromUtf8(BuildSettings::DatabaseVersion));
    QCOMPARE(int(wrong.outcome), int(AppStartup::OpenResult::ConnectFailed));
    QVERIFY(wrong.message.startsWith(QStringLiteral("出错：")));
  }

  void passwordSettingHas31Characters() {
    const QString password = QString::fromUtf8(BuildSettings::DatabasePassword);
    QCOMPARE(password.size(), 31);
    int cjk = 0;
    for (QChar c : password)
      cjk += c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
    QCOMPARE(cjk, 7);
  }

  void openOutcomes() {
    QTemporaryDir dir;
    FormulaDatabase db;
    // Missing or empty (truncated) file: the damaged-program message.
    auto missing = AppStartup::OpenFormulaDatabase(db, dir.filePath("none.db"), "", "2.35");
    QCOMPARE(int(missing.outcome), int(AppStartup::OpenResult::MissingFile));
    QCOMPARE(missing.message, QStringLiteral("程序文件损坏，请重新下载新程序文件！"));
    writeFile(dir.filePath("empty.db"), QByteArray());
    QCOMPARE(int(AppStartup::OpenFormulaDatabase(db, dir.filePath("empty.db"), "", "2.35").outcome),
             int(AppStartup::OpenResult::MissingFile));
    // Garbage bytes: the connection fails with SQLite's message.
    writeFile(dir.filePath("garbage.db"), QByteArray(4096, 'x'));
    auto garbage = AppStartup::OpenFormulaDatabase(db, dir.filePath("garbage.db"), "", "2.35");
    QCOMPARE(int(garbage.outcome), int(AppStartup::OpenResult::ConnectFailed));
    // Another version: the program ends silently.
    const QString other = makeOptionsDatabase(dir.filePath("old.db"), "2.34");
    auto wrong = AppStartup::OpenFormulaDatabase(db, other, "", "2.35");
    QCOMPARE(int(wrong.outcome), int(AppStartup::OpenResult::WrongVersion));
    QVERIFY(wrong.message.isEmpty());
    QVERIFY(!db.isOpen());
    const QString good = makeOptionsDatabase(dir.filePath("good.db"), "2.35");
    auto ok = AppStartup::OpenFormulaDatabase(db, good, "", "2.35");
    QCOMPARE(int(ok.outcome), int(AppStartup::OpenResult::Opened));
    // Hidden rows count too.
    QCOMPARE(ok.formulaCountText, QStringLiteral("2"));
    QCOMPARE(ok.databaseUpdateDate, QStringLiteral("2026/12/01"));
  }
};

LINSUAN_TEST(TestAppStartup)
#include "test_app_startup.moc"
