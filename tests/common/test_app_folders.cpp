#include "common/app_folders.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The folder of the user's own files: beside the program where that can be written, else the
// per-user folder (tests run with QStandardPaths' test mode, so that folder is a test folder).
class TestAppFolders : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void userFilesFolder() {
    QTemporaryDir dir;
    const QString settings = AppFolders::ensureSettingsFolder();
    QVERIFY(settings.endsWith(u"orbileaf/Nimbolex/"));
    QVERIFY(QDir(settings).exists());

    // A writable folder of the program keeps the files beside it, with or without its "/".
    QCOMPARE(AppFolders::userFilesFolder(dir.path()), dir.path() + u'/');
    QCOMPARE(AppFolders::userFilesFolder(dir.path() + u'/'), dir.path() + u'/');

    // A folder that is not there (or a file in its place) cannot take them.
    const QString file = dir.filePath(QStringLiteral("a file"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(AppFolders::userFilesFolder(file), settings);
    QCOMPARE(AppFolders::userFilesFolder(dir.filePath(QStringLiteral("missing"))), settings);

    // A folder of the system: read-only for the user (root may write anywhere).
    if (geteuid() != 0) {
      const QString locked = dir.filePath(QStringLiteral("installed"));
      QVERIFY(QDir().mkpath(locked));
      QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      QCOMPARE(AppFolders::userFilesFolder(locked), settings);
      QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
  }

  // A save dialog starts in the documents folder where it exists, else in the home folder, never
  // in whatever folder the program was started from.
  void documentsFolder() {
    QTemporaryDir dir;
    QCOMPARE(AppFolders::documentsFolder(dir.path()), dir.path());
    QCOMPARE(AppFolders::documentsFolder(dir.filePath(QStringLiteral("missing"))),
             QDir::homePath());
    QCOMPARE(AppFolders::documentsFolder(QString()), QDir::homePath());
    const QString file = dir.filePath(QStringLiteral("a file"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(AppFolders::documentsFolder(file), QDir::homePath());
  }

  // An installed program (<prefix>/bin beside <prefix>/share/linsuan) reads its data from the
  // share folder and writes its user files to the per-user folder, even where bin/ is writable.
  // A bin/ without the share folder (the build tree) and any other folder keep the old rules.
  void installedLayout() {
    QTemporaryDir prefix;
    const QString settings = AppFolders::ensureSettingsFolder();
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));

    QCOMPARE(AppFolders::installedDataFolder(bin), QString());
    QCOMPARE(AppFolders::dataFolder(bin), bin + u'/');
    QCOMPARE(AppFolders::userFilesFolder(bin), bin + u'/');

    const QString share = prefix.filePath(QStringLiteral("share/linsuan"));
    QVERIFY(QDir().mkpath(share));
    for (const QString &exe : {bin, bin + u'/'}) {
      QCOMPARE(AppFolders::installedDataFolder(exe), share + u'/');
      QCOMPARE(AppFolders::dataFolder(exe), share + u'/');
      QCOMPARE(AppFolders::userFilesFolder(exe), settings);
    }

    // Only a folder named bin is an installed program's: an unpacked folder beside a share/
    // of someone else's stays as it was.
    const QString own = prefix.filePath(QStringLiteral("linsuan"));
    QVERIFY(QDir().mkpath(own));
    QCOMPARE(AppFolders::installedDataFolder(own), QString());
    QCOMPARE(AppFolders::userFilesFolder(own), own + u'/');
  }
};

LINSUAN_TEST(TestAppFolders)
#include "test_app_folders.moc"
