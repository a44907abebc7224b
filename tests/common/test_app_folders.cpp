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
};

LINSUAN_TEST(TestAppFolders)
#include "test_app_folders.moc"
