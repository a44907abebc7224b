#include "common/app_error.h"
#include "test_registry.h"
#include "update/update_answer.h"
#include "update/update_package.h"
#include "update_fixture.h"

#include <QProcess>
#include <QTest>

using namespace UpdateFixture;

namespace {
struct Run {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};
Run runPackager(const QStringList &args, const QString &workingFolder = QString()) {
  QProcess p;
  if (!workingFolder.isEmpty())
    p.setWorkingDirectory(workingFolder);
  p.start(QStringLiteral(LINSUAN_UPDATE_PACKAGER_PATH), args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}
} // namespace

// The release tool and the program agree: what the tool packs and signs, the program accepts.
class TestUpdatePackager : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void packsWhatTheProgramInstalls() {
    QTemporaryDir dir;
    const QString key = dir.filePath("secret.key");
    const Run keygen = runPackager({"keygen", key});
    QCOMPARE(keygen.exitCode, 0);
    const QByteArray publicKey = keygen.out.trimmed();
    QCOMPARE(publicKey.size(), 64);
    QVERIFY(!(QFile::permissions(key) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    // A second key never replaces the first.
    QCOMPARE(runPackager({"keygen", key}).exitCode, 1);

    const QString files = dir.filePath("files");
    writeFile(files + QStringLiteral("/霖算Ver2.36.exe"), "program");
    writeFile(files + QStringLiteral("/res/北京-北京.jpg"), "picture");
    writeFile(dir.filePath("notes.txt"),
              QStringLiteral("修正了A\n含|的一行\n\"引号\"开头\n").toUtf8());
    const QString out = dir.filePath("out");
    const Run packed = runPackager({"pack", "--key", key, "--version", "2.36", "--url",
                                    "https://example.invalid/update.zip", "--notes",
                                    dir.filePath("notes.txt"), "--output", out, files});
    QVERIFY2(packed.exitCode == 0, packed.err.constData());

    const UpdateAnswer answer = parseUpdateAnswer(readFile(out + "/update.txt"));
    QCOMPARE(answer.version, QStringLiteral("2.36"));
    QCOMPARE(answer.packageUrl, QStringLiteral("https://example.invalid/update.zip"));
    QCOMPARE(answer.whatNew, (QStringList{"修正了A", "含|的一行", "\"引号\"开头"}));

    const QString zip = out + "/update.zip";
    const UpdatePackage::Manifest manifest =
        UpdatePackage::verifyPackage(zip, publicKey, QStringLiteral("2.35"));
    QCOMPARE(manifest.version, QStringLiteral("2.36"));
    QCOMPARE(manifest.files.size(), 3);
    const UpdatePackage::CheckedPackage package = UpdatePackage::checkArchive(zip, manifest);
    QCOMPARE(package.fileLines,
             (QStringList{"res\\北京-北京.jpg", "霖算Ver2.36.exe", "update.ini"}));
    QTemporaryDir unpacked;
    UpdatePackage::unpackArchive(zip, unpacked.path(), manifest);
    QCOMPARE(readFile(unpacked.filePath(QStringLiteral("res/北京-北京.jpg"))),
             QByteArray("picture"));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             UpdatePackage::verifyPackage(zip, makeKeyPair().publicHex, "2.35"));
    // Its own version does not install over itself.
    QVERIFY_THROWS_EXCEPTION(AppError, UpdatePackage::verifyPackage(zip, publicKey, "2.36"));
    QVERIFY(!QFile::exists(zip + ".sig"));
    // The secret key is nowhere in what gets published.
    const QByteArray secret = readFile(key).trimmed();
    for (const char *name : {"/update.zip", "/update.txt"})
      QVERIFY(!readFile(out + name).contains(secret));
  }

  void acceptsRelativeFolders() {
    QTemporaryDir dir;
    const QString key = dir.filePath("secret.key");
    const Run keygen = runPackager({"keygen", key});
    QCOMPARE(keygen.exitCode, 0);
    writeFile(dir.filePath(QStringLiteral("files/res/北京-北京.jpg")), "picture");
    writeFile(dir.filePath("files/a.txt"), "a");
    for (const QString &folder : {QStringLiteral("files/"), QStringLiteral("./files")}) {
      const Run packed =
          runPackager({"pack", "--key", key, "--version", "2.36", "--url",
                       "https://example.invalid/update.zip", "--output", "out/", folder},
                      dir.path());
      QVERIFY2(packed.exitCode == 0, packed.err.constData());
      const QString zip = dir.filePath("out/update.zip");
      const UpdatePackage::Manifest manifest =
          UpdatePackage::verifyPackage(zip, keygen.out.trimmed(), QStringLiteral("2.35"));
      QCOMPARE(UpdatePackage::checkArchive(zip, manifest).fileLines,
               (QStringList{"a.txt", "res\\北京-北京.jpg", "update.ini"}));
    }
  }

  void refusesBadInput() {
    QTemporaryDir dir;
    const QString key = dir.filePath("k");
    QCOMPARE(runPackager({"keygen", key}).exitCode, 0);
    writeFile(dir.filePath("files/a.txt"), "a");
    const QString files = dir.filePath("files");
    QCOMPARE(runPackager({"pack", "--key", key, "--version", "2,36", "--url", "http://h/u.zip",
                          "--output", dir.filePath("o"), files})
                 .exitCode,
             1);
    QCOMPARE(runPackager({"pack", "--key", key, "--version", "2.36", "--url", "file:///u.zip",
                          "--output", dir.filePath("o"), files})
                 .exitCode,
             1);
    writeFile(dir.filePath("notes.txt"), "cut@@@@here");
    QCOMPARE(
        runPackager({"pack", "--key", key, "--version", "2.36", "--url", "http://h/u.zip",
                     "--notes", dir.filePath("notes.txt"), "--output", dir.filePath("o"), files})
            .exitCode,
        1);
    writeFile(dir.filePath("bad.key"), "not a key");
    QCOMPARE(runPackager({"pack", "--key", dir.filePath("bad.key"), "--version", "2.36", "--url",
                          "http://h/u.zip", "--output", dir.filePath("o"), files})
                 .exitCode,
             1);
    QCOMPARE(runPackager({}).exitCode, 2);
  }
};

LINSUAN_TEST(TestUpdatePackager)
#include "test_update_packager.moc"
