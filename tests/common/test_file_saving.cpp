#include "common/app_error.h"
#include "common/file_saving.h"
#include "common/text_file.h"
#include "file_size_limit.h"
#include "private_trash.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {
QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

// The message of the AppError `run` throws, or empty when it throws none.
template <typename Run> QString failure(Run run) {
  try {
    run();
  } catch (const AppError &e) {
    return e.message();
  }
  return {};
}

} // namespace

class TestFileSaving : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // A full disk says so in Chinese, names the file and says the old one is unchanged (it read
  // "Unknown error").
  void fullDiskIsNamed() {
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      QSKIP("/dev/full is not available");
    const QString target = QStringLiteral("/home/设计/计算书.pdf");
    const QString message = failure([&] { writeWhole(full, QByteArray(4096, 'x'), target, true); });
    QVERIFY2(message.contains(QStringLiteral("磁盘空间不足")), qPrintable(message));
    QVERIFY2(message.contains(target), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("原有的文件没有改动。")), qPrintable(message));
  }

  // Failures at each step of a save: the message says what and why, and the old file (where
  // there is one) keeps every byte.
  void failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hadOld");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file grows beyond the limit midway")
        << QStringLiteral("结果.pdf") << true << qint64(1000) << QStringLiteral("文件太大");
    QTest::newRow("no room for the temporary name")
        << QString(250, u'a') + QStringLiteral(".pdf") << true << qint64(-1)
        << QStringLiteral("文件名太长");
    QTest::newRow("folder missing") << QStringLiteral("无此文件夹/结果.pdf") << false << qint64(-1)
                                    << QStringLiteral("文件夹不存在");
  }
  void failedSaveKeepsTheOldFile() {
    QFETCH(QString, name);
    QFETCH(bool, hadOld);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old("the old file");
    if (hadOld)
      writeBytes(path, old);
    QString message;
    {
      std::optional<FileSizeLimit> limit;
      if (sizeLimit > 0)
        limit.emplace(rlim_t(sizeLimit));
      message = failure([&] { writeFileAtomically(path, QByteArray(100000, 'x')); });
    }
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.endsWith(hadOld ? QStringLiteral("原有的文件没有改动。")
                                     : QStringLiteral("没有写入任何文件。")),
             qPrintable(message));
    if (hadOld)
      QCOMPARE(fileBytes(path), old);
    else
      QVERIFY(!QFileInfo::exists(path));
    // Nothing of the attempt is left beside it.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
        hadOld ? QStringList{name} : QStringList{});
  }

  // A folder the user may not write to (root may write anywhere: the check needs a user).
  void readOnlyFolder() {
    if (::geteuid() == 0)
      QSKIP("running as root, which may write into any folder");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("结果.pdf"));
    writeBytes(path, "old");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString message = failure([&] { writeFileAtomically(path, "new"); });
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(message.contains(QStringLiteral("没有写入权限")), qPrintable(message));
    QCOMPARE(fileBytes(path), QByteArray("old"));
  }

  void reasonsInChinese_data() {
    QTest::addColumn<int>("errnum");
    QTest::addColumn<QString>("text");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("磁盘空间不足");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("文件系统是只读的");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("没有写入权限");
    QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("超出了磁盘配额");
  }
  void reasonsInChinese() {
    QFETCH(int, errnum);
    QFETCH(QString, text);
    QCOMPARE(systemReasonText(errnum), text);
    QVERIFY(saveFailureMessage(QStringLiteral("/a/b.xlsx"), SaveStep::Replace, errnum,
                               QStringLiteral("Unknown error"), true)
                .contains(text));
  }

  // Qt's "Unknown error" is never shown as the reason.
  void unknownErrorIsNotAReason() {
    const QString message = saveFailureMessage(QStringLiteral("/a/b.xlsx"), SaveStep::Write, 0,
                                               QStringLiteral("Unknown error"), false);
    QVERIFY2(!message.contains(QStringLiteral("Unknown")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("/a/b.xlsx")));
  }

  // At every step of a replacement the target holds the old file or the new one, and in the
  // end the old one is in the trash under its own name, to be restored to the target's path.
  void replacementNeverEmptiesTheTarget() {
    QTemporaryDir dir;
    const PrivateTrash trash(dir.filePath(QStringLiteral("home")));
    const QString target = dir.filePath(QStringLiteral("out/结果 1.xlsx"));
    const QString fresh = dir.filePath(QStringLiteral("out/结果 1.abc123.bin"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    writeBytes(target, "old");
    writeBytes(fresh, "new");
    // What a program stopped half-way left: an empty folder of ours goes, a full one stays.
    const QDir out(dir.filePath(QStringLiteral("out")));
    QVERIFY(out.mkdir(QStringLiteral(".linsuan-old-Ab12cd")));
    QVERIFY(out.mkdir(QStringLiteral(".linsuan-old-Zz99zz")));
    writeBytes(out.filePath(QStringLiteral(".linsuan-old-Zz99zz/结果 1.xlsx")), "older");
    QStringList seen;
    const ReplaceOutcome outcome = replaceSendingOldToTrash(
        fresh, target, [&] { seen << QString::fromLatin1(fileBytes(target)); });
    QCOMPARE(int(outcome), int(ReplaceOutcome::Replaced));
    QVERIFY(!seen.isEmpty());
    for (const QString &content : seen)
      QVERIFY2(content == QLatin1String("old") || content == QLatin1String("new"),
               qPrintable(content));
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QCOMPARE(out.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral(".linsuan-old-Zz99zz"), QStringLiteral("结果 1.xlsx")}));
    const QString inTrash = PrivateTrash::folder() + QStringLiteral("/files/结果 1.xlsx");
    QCOMPARE(fileBytes(inTrash), QByteArray("old"));
    const QByteArray info =
        fileBytes(PrivateTrash::folder() + QStringLiteral("/info/结果 1.xlsx.trashinfo"));
    QByteArray restoredTo;
    for (const QByteArray &line : info.split('\n'))
      if (line.startsWith("Path="))
        restoredTo = line.mid(5);
    QCOMPARE(QUrl::fromPercentEncoding(restoredTo), target);
  }

  // A work folder of ours is removed once its program has ended or it is a day old; a folder in
  // use, a link and anyone else's folder are left alone.
  void staleWorkFoldersAreRemoved() {
    QTemporaryDir tmp;
    // A process that has ended: its id is free, at least for the moment.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());

    const QDir root(tmp.path());
    const QString ours =
        workFolderTemplate(tmp.path()).replace(QStringLiteral("XXXXXX"), QStringLiteral("Ab12cd"));
    const QString killed = QStringLiteral("linsuan-work-%1-Zz9999").arg(endedPid);
    const QString dayOld =
        QStringLiteral("linsuan-work-%1-Old111").arg(QCoreApplication::applicationPid());
    const QStringList kept{QFileInfo(ours).fileName(), QStringLiteral("tmpAb12cd"),
                           QStringLiteral("linsuan-work-x-Ab12cd"),
                           QStringLiteral("linsuan-work-1-link00")};
    for (const QString &name :
         {QFileInfo(ours).fileName(), killed, dayOld, QStringLiteral("tmpAb12cd"),
          QStringLiteral("linsuan-work-x-Ab12cd")})
      QVERIFY(root.mkpath(name + QStringLiteral("/xl")));
    writeBytes(root.filePath(killed + QStringLiteral("/xl/sheet.xml")), "x");
    // A link in our name leads to a folder that must survive.
    QVERIFY(root.mkpath(QStringLiteral("precious")));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("precious")),
                        root.filePath(QStringLiteral("linsuan-work-1-link00"))));
    std::filesystem::last_write_time(QFile::encodeName(root.filePath(dayOld)).toStdString(),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(48));

    QCOMPARE(removeStaleWorkFolders(tmp.path()), 2);
    QStringList left = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    left.removeAll(QStringLiteral("precious"));
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
  }
};

LINSUAN_TEST(TestFileSaving)
#include "test_file_saving.moc"
