#include "build_settings.h"
#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "shell/app_startup.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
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

  void temporaryDatabaseFiles() {
    const QByteArray bytes = AppStartup::packagedDatabase();
    QVERIFY2(!bytes.isEmpty(), "the packaged database resource is missing");
    const QString first = AppStartup::writeDatabaseTempFile(bytes);
    const QString second = AppStartup::writeDatabaseTempFile(bytes);
    // Two programs running at once each get their own file.
    QVERIFY(first != second);
    QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("tmp")));
    QCOMPARE(QFileInfo(first).size(), qint64(bytes.size()));
    QCOMPARE(QFile::permissions(first) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    AppStartup::removeDatabaseTempFile(first);
    AppStartup::removeDatabaseTempFile(second);
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
  }

  void packagedDatabaseOpensWithThePassword() {
    const QString path = AppStartup::writeDatabaseTempFile(AppStartup::packagedDatabase());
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
    AppStartup::removeDatabaseTempFile(path);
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

  void unwritableTemporaryFolderIsReported() {
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", locked.toUtf8());
    bool threw = false;
    try {
      AppStartup::removeDatabaseTempFile(AppStartup::writeDatabaseTempFile("x"));
    } catch (const AppError &) {
      threw = true;
    }
    qputenv("TMPDIR", oldTmp);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    // Root may write anywhere; then there is nothing to report.
    if (geteuid() != 0)
      QVERIFY(threw);
  }
};

LINSUAN_TEST(TestAppStartup)
#include "test_app_startup.moc"
