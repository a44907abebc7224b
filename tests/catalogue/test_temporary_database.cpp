// The temporary copy of the database: a locked file of our own name that goes with its object,
// the clearing of leftovers (ours only), the failures, and the removal from a signal handler.
#include "catalogue/temporary_database.h"
#include "common/app_error.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray sampleBytes(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i)
    bytes[i] = char(i * 7 + 3);
  return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes = "x") {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QStringList entries(const QString &folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// True when another open of the file cannot take the lock.
bool isLocked(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

// Files may not grow past `bytes` while it lives; the signal that would end the process is
// ignored, so a write past the limit fails as a write to a full disk does.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, m_previous.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
  }

private:
  rlimit m_previous{};
  void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class TestTemporaryDatabase : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void writesALockedFileOfItsOwn() {
    QTemporaryDir dir;
    const QByteArray bytes = sampleBytes(300 * 1024);
    auto first = std::make_unique<TemporaryDatabaseFile>(bytes, dir.path());
    auto second = std::make_unique<TemporaryDatabaseFile>(bytes, dir.path());
    const QString a = first->path();
    const QString b = second->path();
    QVERIFY(a != b);
    for (const QString &path : {a, b}) {
      QCOMPARE(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
      QVERIFY2(TemporaryDatabaseFile::isOurFileName(QFileInfo(path).fileName()), qPrintable(path));
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), bytes);
      QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                           QFileDevice::WriteGroup | QFileDevice::WriteOther),
               QFileDevice::Permissions());
      QVERIFY(isLocked(path));
    }
    // Files in use are never taken for leftovers.
    QCOMPARE(TemporaryDatabaseFile::removeLeftovers(dir.path()), 0);
    QCOMPARE(entries(dir.path()).size(), 2);

    first.reset();
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(QFileInfo::exists(b));
    second.reset();
    QVERIFY(entries(dir.path()).isEmpty());
  }

  void leftoversWithAFreeLockAreRemovedAndNothingElse() {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString folder = dir.path() + u'/';
    // A killed program's file: our name, lock free.
    writeFile(folder + "linsuan-db-Ab12Cd");
    // A running program's files: ours, and one whose lock another open holds.
    const TemporaryDatabaseFile running(sampleBytes(1000), dir.path());
    writeFile(folder + "linsuan-db-HeLd01");
    const int holder =
        ::open(QFile::encodeName(folder + "linsuan-db-HeLd01").constData(), O_RDONLY);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX), 0);
    // Everything else is someone else's: other names, a link to a file of ours elsewhere, a
    // folder, a pipe (which must not block the clearing), and, for root, another user's file.
    QStringList foreign = {"tmpABCDEF",
                           "linsuan-db-abc",
                           "linsuan-db-abcdefg",
                           "linsuan-db-ab-cde",
                           "linsuan-db-Ab12Cd-journal",
                           "Linsuan-db-Ab12Cd"};
    for (const QString &name : foreign)
      writeFile(folder + name);
    const QString target = elsewhere.filePath("linsuan-db-Target");
    writeFile(target);
    QVERIFY(QFile::link(target, folder + "linsuan-db-Link01"));
    QVERIFY(QDir().mkdir(folder + "linsuan-db-Dir001"));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "linsuan-db-Fifo01").constData(), 0600), 0);
    foreign << "linsuan-db-Link01"
            << "linsuan-db-Dir001"
            << "linsuan-db-Fifo01";
    if (::geteuid() == 0) {
      writeFile(folder + "linsuan-db-Other1");
      QCOMPARE(::chown(QFile::encodeName(folder + "linsuan-db-Other1").constData(), 65534, 65534),
               0);
      foreign << "linsuan-db-Other1";
    }

    QCOMPARE(TemporaryDatabaseFile::removeLeftovers(dir.path()), 1);
    QStringList expected = foreign;
    expected << "linsuan-db-HeLd01" << QFileInfo(running.path()).fileName();
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
    QVERIFY(QFileInfo::exists(target));
    ::close(holder);
    // Once its program has ended, the held one goes too.
    QCOMPARE(TemporaryDatabaseFile::removeLeftovers(dir.path()), 1);
    QVERIFY(!QFileInfo::exists(folder + "linsuan-db-HeLd01"));
  }

  void aProgramClearingLeftoversNeverTakesAFileBeingMade() {
    // Another program starting up clears the folder while this one makes its files: a file it
    // finds before the lock is on may go, but then this one takes another name.
    QTemporaryDir dir;
    std::atomic<bool> stop{false};
    std::thread clearing([&] {
      while (!stop.load())
        TemporaryDatabaseFile::removeLeftovers(dir.path());
    });
    QStringList lost;
    for (int i = 0; i < 2000 && lost.isEmpty(); ++i) {
      const TemporaryDatabaseFile file(sampleBytes(64), dir.path());
      if (!QFileInfo::exists(file.path()))
        lost << file.path();
    }
    stop.store(true);
    clearing.join();
    QCOMPARE(lost, QStringList());
  }

  void failuresNameTheFolderAndLeaveNothing_data() {
    QTest::addColumn<QString>("folder");     // relative to a fresh temporary folder
    QTest::addColumn<bool>("throughTmpdir"); // the folder comes from TMPDIR
    QTest::addColumn<qint64>("sizeLimit");   // 0: none
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<int>("error");
    QTest::newRow("folder under a file")
        << "file/sub" << false << qint64(0) << "无法创建临时文件" << ENOTDIR;
    QTest::newRow("missing folder") << "none" << false << qint64(0) << "无法创建临时文件" << ENOENT;
    // QDir::tempPath() would turn this into "", and the file into one in the root folder.
    QTest::newRow("TMPDIR that does not exist")
        << "none" << true << qint64(0) << "无法创建临时文件" << ENOENT;
    QTest::newRow("no room past the first bytes")
        << "" << false << qint64(64 * 1024) << "无法写入临时文件" << EFBIG;
  }

  void failuresNameTheFolderAndLeaveNothing() {
    QFETCH(QString, folder);
    QFETCH(bool, throughTmpdir);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, expectedStart);
    QFETCH(int, error);
    QTemporaryDir dir;
    writeFile(dir.filePath("file"));
    const QString target = QDir::cleanPath(dir.path() + u'/' + folder);
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    if (throughTmpdir)
      qputenv("TMPDIR", QFile::encodeName(target));
    QString message;
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (sizeLimit > 0)
        limit = std::make_unique<FileSizeLimit>(rlim_t(sizeLimit));
      try {
        TemporaryDatabaseFile file(sampleBytes(200 * 1024), throughTmpdir ? QString() : target);
      } catch (const AppError &e) {
        message = e.message();
      }
    }
    if (throughTmpdir) {
      QCOMPARE(TemporaryDatabaseFile::temporaryFolder(), target);
      qputenv("TMPDIR", oldTmpdir);
    }
    QCOMPARE(message,
             QStringLiteral("%1（%2）：%3")
                 .arg(expectedStart, QDir::toNativeSeparators(target), qt_error_string(error)));
    QCOMPARE(entries(dir.path()), QStringList{"file"});
  }

  void signalHandlerRemovesOnlyFilesStillInUse() {
    QTemporaryDir dir;
    auto first = std::make_unique<TemporaryDatabaseFile>(sampleBytes(100), dir.path());
    auto second = std::make_unique<TemporaryDatabaseFile>(sampleBytes(100), dir.path());
    QString gone;
    {
      const TemporaryDatabaseFile done(sampleBytes(100), dir.path());
      gone = done.path();
    }
    // Someone else's file under the name of one that has already gone.
    writeFile(gone);
    TemporaryDatabaseFile::removeRegisteredFilesFromSignal();
    QVERIFY(!QFileInfo::exists(first->path()));
    QVERIFY(!QFileInfo::exists(second->path()));
    QVERIFY(QFileInfo::exists(gone));
    // The objects still end normally, and never remove a file that has taken their name since.
    const QString firstPath = first->path();
    writeFile(firstPath);
    first.reset();
    second.reset();
    QVERIFY(QFileInfo::exists(firstPath));
  }
};

LINSUAN_TEST(TestTemporaryDatabase)
#include "test_temporary_database.moc"
