// linsuan-cli and its temporary database: whatever signal ends a run, at whatever moment, no file
// of ours stays behind; a run that was killed outright leaves one that the next run clears; a
// temporary folder that cannot take the file is reported with what failed, where and why.
#include "child_process.h"
#include "program_run.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using TestProcess::Child;
using TestProcess::entries;
using TestProcess::statusText;

namespace {

QString numbers(int count) {
  QStringList list;
  for (int i = 1; i <= count; ++i)
    list << QString::number(i);
  return list.join(u',');
}

const QString OurPrefix = QStringLiteral("linsuan-db-");

QHash<QString, QString> temporaryFolder(const QString &folder) {
  return {{QStringLiteral("TMPDIR"), folder}};
}

QProcessEnvironment withTemporaryFolder(const QString &folder) {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("TMPDIR"), folder);
  return environment;
}

// Waits until a file of ours shows in `folder` (true) or the run `pid` has ended without one
// being seen (false): a short run may create and remove its file between two looks.
bool waitForEntryOrEnd(const QString &folder, pid_t pid) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    for (const QString &name : entries(folder))
      if (name.startsWith(OurPrefix))
        return true;
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return false;
    QTest::qSleep(1);
  }
  return false;
}

} // namespace

class TestCliTemporaryFiles : public QObject {
  Q_OBJECT

  QString m_program = QStringLiteral(LINSUAN_CLI_PATH);
  rlimit m_coreLimit{};

  // A table long enough to fill the pipe and wait there.
  QStringList longTable() const {
    return {QStringLiteral("table"),
            QStringLiteral("北京"),
            QStringLiteral("北京"),
            "--P",
            numbers(300),
            "--t",
            numbers(300)};
  }

private Q_SLOTS:
  void initTestCase() {
    // SIGQUIT ends a run with a core dump; none is wanted from these runs.
    ::getrlimit(RLIMIT_CORE, &m_coreLimit);
    const rlimit none{0, m_coreLimit.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  void cleanupTestCase() { ::setrlimit(RLIMIT_CORE, &m_coreLimit); }

  void signalsDuringARunRemoveTheTemporaryDatabase_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("alsoToTheGroup");
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGQUIT") << int(SIGQUIT) << false;
    QTest::newRow("SIGPIPE: the reader went away") << int(SIGPIPE) << false;
    // timeout(1) sends it to the run and then to its process group: the second one must not end
    // the run before the first has removed the file.
    QTest::newRow("SIGTERM twice") << int(SIGTERM) << true;
    QTest::newRow("SIGINT twice") << int(SIGINT) << true;
  }

  void signalsDuringARunRemoveTheTemporaryDatabase() {
    QFETCH(int, signalNumber);
    QFETCH(bool, alsoToTheGroup);
    QTemporaryDir dir;
    Child child(m_program, longTable(), temporaryFolder(dir.path()));
    QVERIFY(child.pid() > 0);
    QVERIFY(TestProcess::waitForEntry(dir.path(), OurPrefix));
    QVERIFY(child.waitForOutput());
    if (signalNumber == SIGPIPE) {
      child.closeOutput();
    } else {
      QCOMPARE(::kill(child.pid(), signalNumber), 0);
      if (alsoToTheGroup)
        QCOMPARE(::kill(-child.pid(), signalNumber), 0);
    }
    const int status = child.wait();
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber,
             qPrintable(statusText(status)));
    QCOMPARE(entries(dir.path()), QStringList());
  }

  void aSignalAtAnyMomentOfARunLeavesNothing() {
    // The first runs are signalled the moment their file appears; the others after a growing
    // delay, so the signal lands before, while and after the file is written and in use. Each
    // signal goes to the run and then to its group, as timeout(1) sends it.
    const int sequence[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    QTemporaryDir dir;
    int signalled = 0;
    for (int i = 0; i < 56; ++i) {
      const int signalNumber = sequence[i % 4];
      Child child(m_program, {QStringLiteral("provinces")}, temporaryFolder(dir.path()));
      QVERIFY(child.pid() > 0);
      if (i < 8)
        waitForEntryOrEnd(dir.path(), child.pid());
      else
        QTest::qSleep((i - 8) * 3);
      ::kill(child.pid(), signalNumber);
      ::kill(-child.pid(), signalNumber);
      const int status = child.wait();
      const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      const bool ended = WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
      QVERIFY2(finished || ended, qPrintable(statusText(status)));
      signalled += ended;
      QVERIFY2(entries(dir.path()).isEmpty(),
               qPrintable(QStringLiteral("run %1: %2").arg(i).arg(entries(dir.path()).join(u' '))));
    }
    QVERIFY(signalled > 0);
  }

  void hangUpUnderNohupIsIgnored() {
    QTemporaryDir dir;
    QStringList args = longTable();
    args.prepend(m_program);
    Child child(QStringLiteral("/usr/bin/nohup"), args, temporaryFolder(dir.path()));
    QVERIFY(TestProcess::waitForEntry(dir.path(), OurPrefix));
    QVERIFY(child.waitForOutput());
    QCOMPARE(::kill(child.pid(), SIGHUP), 0);
    QTest::qSleep(200);
    int status = 0;
    QCOMPARE(::waitpid(child.pid(), &status, WNOHANG), 0);
    QCOMPARE(::kill(child.pid(), SIGTERM), 0);
    status = child.wait();
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM, qPrintable(statusText(status)));
    QCOMPARE(entries(dir.path()), QStringList());
  }

  void leftoverOfAKilledRunIsClearedByTheNextRun() {
    QTemporaryDir dir;
    {
      Child child(m_program, longTable(), temporaryFolder(dir.path()));
      QVERIFY(TestProcess::waitForEntry(dir.path(), OurPrefix));
      QVERIFY(child.waitForOutput());
      ::kill(child.pid(), SIGKILL);
      QVERIFY(WIFSIGNALED(child.wait()));
    }
    const QStringList left = entries(dir.path());
    QCOMPARE(left.size(), 1);
    QVERIFY(left[0].startsWith(OurPrefix));
    // Others' files beside it stay.
    const QStringList foreign = {"linsuan-db-abc", "tmpABCDEF"};
    for (const QString &name : foreign) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(TestProcess::runProgram(m_program, {QStringLiteral("provinces")},
                                     withTemporaryFolder(dir.path()))
                 .exitCode,
             0);
    QCOMPARE(entries(dir.path()), foreign);
  }

  // The work folder of an export whose program was killed is cleared by the next run; folders
  // of others, and ours whose program still runs, stay.
  void workFolderOfAKilledExportIsCleared() {
    QTemporaryDir dir;
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    const QString killed = QStringLiteral("linsuan-work-%1-Ab12cd").arg(endedPid);
    const QString running =
        QStringLiteral("linsuan-work-%1-Ab12cd").arg(QCoreApplication::applicationPid());
    for (const QString &name : {killed, running, QStringLiteral("tmpABCDEF")}) {
      QVERIFY(QDir(dir.path()).mkpath(name + QStringLiteral("/xl/worksheets")));
      QFile part(dir.filePath(name + QStringLiteral("/xl/worksheets/sheet1.xml")));
      QVERIFY(part.open(QIODevice::WriteOnly));
    }
    QCOMPARE(TestProcess::runProgram(m_program, {QStringLiteral("provinces")},
                                     withTemporaryFolder(dir.path()))
                 .exitCode,
             0);
    QCOMPARE(entries(dir.path()), (QStringList{running, QStringLiteral("tmpABCDEF")}));
  }

  void aRunThatFailsLeavesNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("unreadableCustomFile");
    QTest::newRow("bad input") << QStringList{"intensity", "北京", "北京", "--P", "abc", "--t", "5"}
                               << false;
    QTest::newRow("unknown city") << QStringList{"formulas", "北京", "天津"} << false;
    // Read while the catalogue is being opened, after the database file is written.
    QTest::newRow("unreadable custom formula file") << QStringList{"provinces"} << true;
  }

  void aRunThatFailsLeavesNothing() {
    QFETCH(QStringList, args);
    QFETCH(bool, unreadableCustomFile);
    if (unreadableCustomFile && ::geteuid() == 0)
      QSKIP("root reads any file");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    // A copy of the program with its own folder, for the custom formula file beside it.
    const QString program = dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(QFile::copy(m_program, program));
    if (unreadableCustomFile) {
      QFile custom(dir.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
      QVERIFY(custom.open(QIODevice::WriteOnly));
      custom.close();
      QVERIFY(custom.setPermissions(QFileDevice::Permissions()));
    }
    const TestProcess::Run r = TestProcess::runProgram(
        program, args, withTemporaryFolder(dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith(u"出错："));
    QCOMPARE(entries(dir.filePath(QStringLiteral("tmp"))), QStringList());
  }

  void unusableTemporaryFolderIsReported_data() {
    QTest::addColumn<QString>("folder"); // relative to a fresh temporary folder
    QTest::addColumn<int>("error");
    QTest::newRow("folder under a file") << "file/sub" << ENOTDIR;
    QTest::newRow("missing folder") << "none" << ENOENT;
  }

  void unusableTemporaryFolderIsReported() {
    QFETCH(QString, folder);
    QFETCH(int, error);
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString target = dir.path() + u'/' + folder;
    const TestProcess::Run r = TestProcess::runProgram(m_program, {QStringLiteral("provinces")},
                                                       withTemporaryFolder(target));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(
        r.err,
        QStringLiteral("出错：无法创建临时文件（%1）：%2\n").arg(target, qt_error_string(error)));
    QVERIFY(r.out.isEmpty());
  }

  void fullTemporaryFolderIsReported() {
    // A 16 KiB memory file system, smaller than the database, in a mount namespace of its own.
    QTemporaryDir dir;
    const QString script = QStringLiteral("mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 99\n"
                                          "TMPDIR=\"$1\" \"$2\" provinces\n"
                                          "echo \"exit $?\"\n"
                                          "ls -A \"$1\"\n");
    QProcess p;
    p.start(QStringLiteral("unshare"), {"-rm", "sh", "-c", script, "sh", dir.path(), m_program});
    if (!p.waitForStarted(10000))
      QSKIP("unshare is not available");
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0)
      QSKIP(qPrintable(QStringLiteral("no memory file system can be mounted here: ") + err));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("exit 1\n"));
    QCOMPARE(err, QStringLiteral("出错：无法写入临时文件（%1）：%2\n")
                      .arg(dir.path(), qt_error_string(ENOSPC)));
  }
};

LINSUAN_TEST(TestCliTemporaryFiles)
#include "test_cli_temporary_files.moc"
