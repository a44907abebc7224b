#include "common/app_error.h"
#include "common/text_file.h"
#include "test_registry.h"
#include "update/update_package.h"
#include "update_fixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace UpdateFixture;
namespace UP = UpdatePackage;

namespace {
// A program folder with files of the installed version, and the list that names them.
const QStringList InstalledList = {QStringLiteral("霖算Ver2.33.exe"),
                                   QStringLiteral("res\\广东-广州.jpg"),
                                   QStringLiteral("更新日志.txt")};

void makeInstalledVersion(const QString &exe) {
  writeFile(exe + QStringLiteral("霖算Ver2.33.exe"), "old program");
  writeFile(exe + QStringLiteral("res/广东-广州.jpg"), "old picture");
  writeFile(exe + QStringLiteral("更新日志.txt"), "old log");
  writeFile(exe + QStringLiteral("自定义暴雨强度公式.txt"), "the user's own");
}

Entries goodEntries() {
  return {
      {"update.ini", fileList({QStringLiteral("res\\北京-北京.jpg"),
                               QStringLiteral("霖算Ver2.36.exe"), QStringLiteral("update.ini")})},
      {"res/", {}},
      {QStringLiteral("res/北京-北京.jpg").toUtf8(), "new picture"},
      {QStringLiteral("霖算Ver2.36.exe").toUtf8(), "new program"}};
}
} // namespace

class TestUpdatePackage : public QObject {
  Q_OBJECT
  KeyPair m_key;

private Q_SLOTS:
  void initTestCase() { m_key = makeKeyPair(); }

  void safeRelativePaths_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("relative");
    QTest::newRow("file") << "更新日志.txt"
                          << "更新日志.txt";
    QTest::newRow("backslash folder") << "res\\北京-北京.jpg"
                                      << "res/北京-北京.jpg";
    QTest::newRow("slash folder, blanks around") << "  res/a.jpg "
                                                 << "res/a.jpg";
    QTest::newRow("dot and doubled separators") << "res\\\\.\\a.jpg"
                                                << "res/a.jpg";
    QTest::newRow("dots inside a name") << "a..b.txt"
                                        << "a..b.txt";
    QTest::newRow("parent") << "..\\evil.exe"
                            << "";
    QTest::newRow("parent inside") << "res\\..\\..\\evil.exe"
                                   << "";
    QTest::newRow("parent with a trailing blank") << "res\\.. \\evil.exe"
                                                  << "";
    QTest::newRow("three dots") << "...\\evil.exe"
                                << "";
    QTest::newRow("absolute slash") << "/etc/passwd"
                                    << "";
    QTest::newRow("absolute backslash") << "\\Windows\\evil.exe"
                                        << "";
    QTest::newRow("drive letter") << "C:\\Windows\\evil.exe"
                                  << "";
    QTest::newRow("drive-relative") << "C:evil.exe"
                                    << "";
    QTest::newRow("stream") << "a.txt:stream"
                            << "";
    QTest::newRow("UNC") << "\\\\server\\share\\x"
                         << "";
    QTest::newRow("empty") << "   "
                           << "";
  }
  void safeRelativePaths() {
    QFETCH(QString, line);
    QFETCH(QString, relative);
    QCOMPARE(UP::safeRelativePath(line), relative);
  }

  void installedFileListIsPackaged() {
    const QStringList list = UP::installedFileList();
    QCOMPARE(list.size(), 16);
    QCOMPARE(list.first(), QStringLiteral("霖算Ver2.33.exe"));
    QCOMPARE(list[2], QStringLiteral("res\\北京-北京.jpg"));
    QCOMPARE(list[9], QStringLiteral("res\\重庆.jpg"));
    QCOMPARE(list.last(), QStringLiteral("update.ini"));
    // GBK with CR LF, as the installed version wrote it.
    QFile raw(QStringLiteral(":/UPDATEINI"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(bytes.startsWith(
        encodeText(QStringLiteral("霖算Ver2.33.exe\r\n"), TextEncoding::Gb18030, false)));
  }

  void fileListEncodings() {
    const QString text = QStringLiteral(" res\\北京-北京.jpg \r\n\r\n更新日志.txt\r\n");
    const QStringList expected{QStringLiteral("res\\北京-北京.jpg"),
                               QStringLiteral("更新日志.txt")};
    QCOMPARE(UP::readFileList(encodeText(text, TextEncoding::Gb18030, false)), expected);
    QCOMPARE(UP::readFileList(encodeText(text, TextEncoding::Utf8, true)), expected);
    QCOMPARE(UP::readFileList(encodeText(text, TextEncoding::Utf16LE, true)), expected);
  }

  void batchLines() {
    QCOMPARE(
        UP::updateBatchLines(QStringLiteral("D:/软件/霖算/霖算Ver2.35.exe")),
        (QStringList{"@echo on", ":try",
                     QDir::toNativeSeparators("del \"D:/软件/霖算/霖算Ver2.35.exe\""),
                     QDir::toNativeSeparators("if exist \"D:/软件/霖算/霖算Ver2.35.exe\" goto try"),
                     "del %0"}));
    // A percent sign of the path survives cmd's expansion.
    QVERIFY(UP::updateBatchLines(QStringLiteral("D:/100%/a.exe"))[2].contains("100%%"));
  }

  void signatures() {
    const QByteArray data = "archive bytes";
    UP::verifySignature(data, sign(data, m_key), m_key.publicHex);
    const auto refused = [&](const QByteArray &d, const QByteArray &sig, const QByteArray &key,
                             const QString &message) {
      try {
        UP::verifySignature(d, sig, key);
        return QStringLiteral("accepted");
      } catch (const AppError &e) {
        return e.message() == message ? QString() : e.message();
      }
    };
    QByteArray tampered = data;
    tampered[0] = 'A';
    QCOMPARE(
        refused(tampered, sign(data, m_key), m_key.publicHex, UpdateMessages::SignatureMismatch),
        QString());
    QCOMPARE(refused(data, sign(data, makeKeyPair()), m_key.publicHex,
                     UpdateMessages::SignatureMismatch),
             QString());
    QCOMPARE(refused(data, "", m_key.publicHex,
                     UpdateMessages::NotHex.arg(UpdateMessages::BadSignatureFile)),
             QString());
    QCOMPARE(refused(data, sign(data, m_key).left(100), m_key.publicHex,
                     UpdateMessages::NotHex.arg(UpdateMessages::BadSignatureFile)),
             QString());
    QByteArray notHex = sign(data, m_key);
    notHex[5] = 'g';
    QCOMPARE(refused(data, notHex, m_key.publicHex,
                     UpdateMessages::NotHex.arg(UpdateMessages::BadSignatureFile)),
             QString());
    QCOMPARE(refused(data, sign(data, m_key), "", UpdateMessages::NoPublicKey), QString());
    QCOMPARE(refused(data, sign(data, m_key), "abcd",
                     UpdateMessages::NotHex.arg(UpdateMessages::BadPublicKey)),
             QString());
  }

  void installsASignedPackage() {
    QTemporaryDir dir;
    const QString exe = dir.path() + u'/';
    makeInstalledVersion(exe);
    // A picture left by an earlier update that could not be moved stays for the next start.
    const QByteArray archive = signedPackage(goodEntries(), "2.36", m_key);
    const QString zip = exe + QStringLiteral("update/update.zip");
    writeFile(zip, archive);
    QStringList started;
    QList<int> steps;
    const UP::InstallResult result = UP::installPackage(
        exe, zip, m_key.publicHex, QStringLiteral("2.35"), InstalledList,
        [&](const QString &path) {
          started.append(path);
          return true;
        },
        [&](int amount) { steps.append(amount); }, [] { return false; });

    QCOMPARE(readFile(exe + QStringLiteral("res/北京-北京.jpg")), QByteArray("new picture"));
    QCOMPARE(readFile(exe + QStringLiteral("霖算Ver2.36.exe")), QByteArray("new program"));
    QCOMPARE(started, QStringList{QDir(exe).filePath(QStringLiteral("霖算Ver2.36.exe"))});
    QCOMPARE(result.started, started);
    QCOMPARE(steps, (QList<int>{450000, 450000}));
    // Old files gone, the user's file kept, the staging folder removed.
    QCOMPARE(filesUnder(exe), (QStringList{"res/", "res/北京-北京.jpg", "update.ini",
                                           "自定义暴雨强度公式.txt", "霖算Ver2.36.exe"}));
  }

  void manifests_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // empty: accepted
    const QByteArray hash(64, 'a');
    const QByteArray head = "linsuan-update-manifest 1\nversion 2.36\n";
    QTest::newRow("good") << head + "file " + hash + " 3 res/a b.jpg\n" << QString();
    QTest::newRow("no files") << head << QString();
    QTest::newRow("another header") << QByteArray("manifest 2\nversion 2.36\n") << "第1行";
    QTest::newRow("empty") << QByteArray() << "第1行";
    QTest::newRow("no version") << QByteArray("linsuan-update-manifest 1\n") << "没有版本号";
    QTest::newRow("two versions") << head + "version 2.40\n"
                                  << "第3行";
    QTest::newRow("version not a number")
        << QByteArray("linsuan-update-manifest 1\nversion 2.x\n") << "第2行";
    QTest::newRow("short hash") << head + "file abc 3 a.txt\n"
                                << "第3行";
    QTest::newRow("hash not hex") << head + "file " + QByteArray(64, 'g') + " 3 a.txt\n"
                                  << "第3行";
    QTest::newRow("negative size") << head + "file " + hash + " -3 a.txt\n"
                                   << "第3行";
    QTest::newRow("size beyond the cap") << head + "file " + hash + " 999999999999 a.txt\n"
                                         << "第3行";
    QTest::newRow("name leaving the folder") << head + "file " + hash + " 3 ../a.txt\n"
                                             << "第3行";
    QTest::newRow("name with backslashes") << head + "file " + hash + " 3 res\\a.jpg\n"
                                           << "第3行";
    QTest::newRow("the manifest itself") << head + "file " + hash + " 3 update.manifest\n"
                                         << "第3行";
    QTest::newRow("repeated name")
        << head + "file " + hash + " 3 a.txt\nfile " + hash + " 4 a.txt\n"
        << "第4行";
    const QByteArray half = QByteArray::number(UP::MaxUnpackedBytes / 2 + 1);
    QTest::newRow("too much in all")
        << head + "file " + hash + ' ' + half + " a\nfile " + hash + ' ' + half + " b\n"
        << "文件总大小";
    QTest::newRow("unknown line") << head + "exec rm -rf\n"
                                  << "第3行";
  }
  void manifests() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    if (problem.isEmpty()) {
      const UP::Manifest m = UP::parseManifest(text);
      QCOMPARE(m.version, QStringLiteral("2.36"));
      QCOMPARE(UP::writeManifest(m), text);
      return;
    }
    try {
      UP::parseManifest(text);
      QFAIL("accepted");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(problem), qPrintable(e.message()));
    }
  }

  void refusesBadPackages_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<Entries>("entries"); // what the archive holds
    QTest::addColumn<Entries>("listed");  // what the signed manifest lists
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("message");
    const Entries good = goodEntries();
    const QString exeName = QStringLiteral("霖算Ver2.36.exe");
    QTest::newRow("signed with another key")
        << 2 << good << good << QByteArray("2.36") << UpdateMessages::SignatureMismatch;
    QTest::newRow("manifest edited after signing")
        << 4 << good << good << QByteArray("2.36") << UpdateMessages::SignatureMismatch;
    QTest::newRow("not a zip") << 3 << good << good << QByteArray("2.36") << QString();
    QTest::newRow("old package signed over its bytes, no manifest")
        << 5 << good << good << QByteArray("2.36") << UpdateMessages::NoManifest;
    QTest::newRow("downgrade") << 0 << good << good << QByteArray("2.30")
                               << UpdateMessages::NotNewer.arg("2.30", "2.35");
    QTest::newRow("replay of the running version")
        << 0 << good << good << QByteArray("2.35") << UpdateMessages::NotNewer.arg("2.35", "2.35");
    QTest::newRow("2.100 reads as older") << 0 << good << good << QByteArray("2.100")
                                          << UpdateMessages::NotNewer.arg("2.100", "2.35");
    // The last file is unpacked after the others: they must go again.
    Entries tampered = good;
    tampered.last().second = "bad program";
    QTest::newRow("tampered file, same size")
        << 0 << tampered << good << QByteArray("2.36") << UpdateMessages::FileTampered.arg(exeName);
    Entries longer = good;
    longer.last().second = "new program, longer";
    QTest::newRow("file of another size")
        << 0 << longer << good << QByteArray("2.36") << UpdateMessages::FileTampered.arg(exeName);
    Entries extra = good;
    extra.append(qMakePair(QByteArray("extra.dll"), QByteArray("x")));
    QTest::newRow("file not listed")
        << 0 << extra << good << QByteArray("2.36") << UpdateMessages::NotListed.arg("extra.dll");
    QTest::newRow("listed file not in the package")
        << 0 << good.mid(0, 3) << good << QByteArray("2.36")
        << UpdateMessages::NotInArchive.arg(exeName);
    Entries slip = good;
    slip.append(qMakePair(QByteArray("../evil.txt"), QByteArray("x")));
    QTest::newRow("entry with ..") << 0 << slip << good << QByteArray("2.36")
                                   << UpdateMessages::UnsafeEntry.arg("../evil.txt");
    Entries absolute = good;
    absolute.prepend(qMakePair(QByteArray("/tmp/evil.txt"), QByteArray("x")));
    QTest::newRow("absolute entry") << 0 << absolute << good << QByteArray("2.36")
                                    << UpdateMessages::UnsafeEntry.arg("/tmp/evil.txt");
    Entries drive = good;
    drive.append(qMakePair(QByteArray("C:\\evil.txt"), QByteArray("x")));
    QTest::newRow("drive letter entry") << 0 << drive << good << QByteArray("2.36")
                                        << UpdateMessages::UnsafeEntry.arg("C:\\evil.txt");
    Entries leaving = good;
    leaving[0].second =
        fileList({QStringLiteral("res\\北京-北京.jpg"), QStringLiteral("..\\evil.txt")});
    leaving.append(qMakePair(QByteArray("evil.txt"), QByteArray("x")));
    QTest::newRow("update.ini line leaving the folder")
        << 0 << leaving << leaving << QByteArray("2.36")
        << UpdateMessages::UnsafeLines.arg("..\\evil.txt");
    Entries missing = good;
    missing[0].second =
        fileList({QStringLiteral("res\\北京-北京.jpg"), QStringLiteral("说明.docx")});
    QTest::newRow("update.ini names a file not there")
        << 0 << missing << missing << QByteArray("2.36")
        << UpdateMessages::MissingFiles.arg("说明.docx");
    Entries noList = good.mid(1);
    QTest::newRow("no update.ini")
        << 0 << noList << noList << QByteArray("2.36") << UpdateMessages::NoFileList;
    QTest::newRow("package beyond the size cap")
        << 6 << good << good << QByteArray("2.36")
        << UpdateMessages::PackageTooLarge.arg(UP::MaxPackageBytes / (1024 * 1024));
  }
  void refusesBadPackages() {
    QFETCH(int, kind);
    QFETCH(Entries, entries);
    QFETCH(Entries, listed);
    QFETCH(QByteArray, version);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString exe = dir.path() + QStringLiteral("/prog/");
    makeInstalledVersion(exe);
    const QStringList before = filesUnder(exe);
    QByteArray manifest = manifestOf(listed, version);
    QByteArray signature = sign(manifest, kind == 2 ? makeKeyPair() : m_key);
    if (kind == 4)
      manifest.replace("version 2.36", "version 2.99");
    QByteArray archive = packageWith(entries, manifest, signature);
    if (kind == 3)
      archive = "PK\x03\x04 but not really a zip archive";
    if (kind == 5)
      archive = makeZip(entries); // its signature went beside it, over the archive's bytes
    const QString zip = exe + QStringLiteral("update/update.zip");
    writeFile(zip, archive);
    if (kind == 6) {
      // Sparse: the size is all that matters.
      QFile big(zip);
      QVERIFY(big.resize(UP::MaxPackageBytes + 1));
    }
    bool startedAny = false;
    try {
      UP::installPackage(exe, zip, m_key.publicHex, QStringLiteral("2.35"), InstalledList,
                         [&](const QString &) { return startedAny = true; }, {}, {});
      QFAIL("installed");
    } catch (const AppError &e) {
      if (!message.isEmpty())
        QCOMPARE(e.message(), message);
      else
        QVERIFY2(e.message().startsWith(UpdateMessages::BadArchive.arg(QString())),
                 qPrintable(e.message()));
    }
    QVERIFY(!startedAny);
    // The package is gone; nothing unpacked is left in update/, nothing removed, nothing
    // installed, nothing written beside the folder.
    QVERIFY(!QFile::exists(zip));
    QStringList expected = before + QStringList{"update/"};
    expected.sort();
    QCOMPARE(filesUnder(exe), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"prog"});
  }

#ifndef Q_OS_WIN
  void oldProgramGoesOnlyForANewOne() {
    QTemporaryDir dir;
    const QString exe = dir.path() + u'/';
    const QString old = exe + QStringLiteral("linsuan");
    const QString fresh = exe + QStringLiteral("霖算Ver2.36.exe");
    writeFile(old, "old");
    UP::retireOldExecutable(exe, old, {exe + QStringLiteral("res/北京-北京.jpg")});
    QVERIFY(QFile::exists(old)); // nothing to run instead
    UP::retireOldExecutable(exe, old, {old, fresh});
    QVERIFY(QFile::exists(old)); // replaced in place: that is the new one
    UP::retireOldExecutable(exe, old, {fresh});
    QVERIFY(!QFile::exists(old));
  }
#endif

  void lockedFileIsSkipped() {
    // One file that cannot be put in place does not stop the others.
    QTemporaryDir dir;
    const QString exe = dir.path() + u'/';
    writeFile(exe + QStringLiteral("update/a.txt"), "new a");
    writeFile(exe + QStringLiteral("update/b/c.txt"), "new c");
    QDir().mkpath(exe + QStringLiteral("b/c.txt")); // a folder where the file should go
    writeFile(exe + QStringLiteral("update/d.txt"), "new d");
    const UP::InstallResult result =
        UP::installFiles(exe, {"a.txt", "b\\c.txt", "gone.txt", "d.txt"}, {});
    QCOMPARE(result.installed, (QStringList{exe + "a.txt", exe + "d.txt"}));
    QCOMPARE(readFile(exe + "d.txt"), QByteArray("new d"));
    QVERIFY(QFile::exists(exe + "update/b/c.txt"));
  }
};

LINSUAN_TEST(TestUpdatePackage)
#include "test_update_package.moc"
