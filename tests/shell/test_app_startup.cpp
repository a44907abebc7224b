#include "build_settings.h"
#include "catalogue/custom_formula_file.h"
#include "catalogue/database_file.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "shell/app_startup.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

namespace {
void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A plain database with a visible and a hidden formula.
QString makeOptionsDatabase(const QString &path, const QString &version) {
  TestCatalogue::Catalogue catalogue;
  catalogue.options = {version, QStringLiteral("2026/12/01")};
  StormRow hidden =
      TestCatalogue::storm(QStringLiteral("2"), QStringLiteral("北京"), QStringLiteral("北京"),
                           4369, QStringLiteral("2001"), QStringLiteral("0.811"), QString(),
                           QStringLiteral("8"), QStringLiteral("0.711"));
  hidden.hide = QStringLiteral("停用");
  catalogue.storm << TestCatalogue::storm(QStringLiteral("1"), QStringLiteral("北京"),
                                          QStringLiteral("北京"), 4369, QStringLiteral("2001"),
                                          QStringLiteral("0.811"), QString(), QStringLiteral("8"),
                                          QStringLiteral("0.711"))
                  << hidden;
  return TestCatalogue::writeDatabase(path, catalogue);
}
} // namespace

class TestAppStartup : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void settingsFolderIsCreated() {
    const QString folder = AppFolders::ensureSettingsFolder();
    QVERIFY(folder.endsWith(QStringLiteral("orbileaf/Nimbolex/")));
    QVERIFY(QFileInfo(folder).isDir());
    // Test mode keeps the user's real folders untouched.
    QVERIFY(folder.contains(QStringLiteral("qttest")));
  }

  void exeFolderEndsWithSeparator() {
    QVERIFY(AppFolders::exeFolder().endsWith(u'/'));
    QCOMPARE(customFormulaFilePath(QStringLiteral("/x/")),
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
    const TemporaryDatabaseFile file(DatabaseFile::packagedDatabase());
    const QString path = file.path();
    FormulaDatabase db;
    const auto result =
        DatabaseFile::openFormulaDatabase(db, path, QByteArray(BuildSettings::DatabasePassword),
                                          QString::fromUtf8(BuildSettings::DatabaseVersion));
    QCOMPARE(int(result.outcome), int(DatabaseFile::OpenResult::Opened));
    QVERIFY(result.formulaCountText.toInt() > 0);
    QVERIFY(!result.databaseUpdateDate.isEmpty());
    db.close();
    // A wrong password does not open it.
    const auto wrong = DatabaseFile::openFormulaDatabase(
        db, path, QByteArray("wrong"), QString::fromUtf8(BuildSettings::DatabaseVersion));
    QCOMPARE(int(wrong.outcome), int(DatabaseFile::OpenResult::ConnectFailed));
    QVERIFY(wrong.message.startsWith(QStringLiteral("出错：")));
  }

  // The program opens the packaged database with the raw key the build derived for that very file.
  void packagedDatabaseOpensWithItsRawKey() {
    const QByteArray rawKey = DatabaseFile::packagedDatabaseKey();
    QVERIFY2(QRegularExpression(QStringLiteral("^x'[0-9a-f]{64}'$"))
                 .match(QString::fromLatin1(rawKey))
                 .hasMatch(),
             "the packaged raw key is missing or not SQLCipher's x'…' form");
    const TemporaryDatabaseFile file(DatabaseFile::packagedDatabase());
    const QString path = file.path();
    const QString version = QString::fromUtf8(BuildSettings::DatabaseVersion);
    FormulaDatabase db;
    const auto withPassword = DatabaseFile::openFormulaDatabase(
        db, path, QByteArray(BuildSettings::DatabasePassword), version);
    QCOMPARE(int(withPassword.outcome), int(DatabaseFile::OpenResult::Opened));
    const QStringList provinces = db.visibleProvinces();
    db.close();

    const auto withRawKey = DatabaseFile::openFormulaDatabase(db, path, rawKey, version);
    QCOMPARE(int(withRawKey.outcome), int(DatabaseFile::OpenResult::Opened));
    QCOMPARE(withRawKey.formulaCountText, withPassword.formulaCountText);
    QCOMPARE(withRawKey.databaseUpdateDate, withPassword.databaseUpdateDate);
    QCOMPARE(db.visibleProvinces(), provinces);
    db.close();

    QByteArray wrongKey = rawKey;
    wrongKey[5] = wrongKey[5] == 'a' ? 'b' : 'a';
    const auto wrong = DatabaseFile::openFormulaDatabase(db, path, wrongKey, version);
    QCOMPARE(int(wrong.outcome), int(DatabaseFile::OpenResult::ConnectFailed));
    QVERIFY(wrong.message.startsWith(QStringLiteral("出错：")));
    QVERIFY(!db.isOpen());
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
    auto missing = DatabaseFile::openFormulaDatabase(db, dir.filePath("none.db"), "", "2.35");
    QCOMPARE(int(missing.outcome), int(DatabaseFile::OpenResult::MissingFile));
    QCOMPARE(missing.message, QStringLiteral("程序文件损坏，请重新下载新程序文件！"));
    writeFile(dir.filePath("empty.db"), QByteArray());
    QCOMPARE(
        int(DatabaseFile::openFormulaDatabase(db, dir.filePath("empty.db"), "", "2.35").outcome),
        int(DatabaseFile::OpenResult::MissingFile));
    // Garbage bytes: the connection fails with SQLite's message.
    writeFile(dir.filePath("garbage.db"), QByteArray(4096, 'x'));
    auto garbage = DatabaseFile::openFormulaDatabase(db, dir.filePath("garbage.db"), "", "2.35");
    QCOMPARE(int(garbage.outcome), int(DatabaseFile::OpenResult::ConnectFailed));
    // Another version: the program ends silently.
    const QString other = makeOptionsDatabase(dir.filePath("old.db"), "2.34");
    auto wrong = DatabaseFile::openFormulaDatabase(db, other, "", "2.35");
    QCOMPARE(int(wrong.outcome), int(DatabaseFile::OpenResult::WrongVersion));
    QVERIFY(wrong.message.isEmpty());
    QVERIFY(!db.isOpen());
    const QString good = makeOptionsDatabase(dir.filePath("good.db"), "2.35");
    auto ok = DatabaseFile::openFormulaDatabase(db, good, "", "2.35");
    QCOMPARE(int(ok.outcome), int(DatabaseFile::OpenResult::Opened));
    // Hidden rows count too.
    QCOMPARE(ok.formulaCountText, QStringLiteral("2"));
    QCOMPARE(ok.databaseUpdateDate, QStringLiteral("2026/12/01"));
  }
};

LINSUAN_TEST(TestAppStartup)
#include "test_app_startup.moc"
