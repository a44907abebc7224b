// linsuan-cli and its temporary database: whatever signal ends a run, at whatever moment, no file
// of ours stays behind; a run that was killed outright leaves one that the next run clears; a
// temporary folder that cannot take the file is reported with what failed, where and why.
#include "test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList entries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot,
                                QDir::Name);
}

QString numbers(int count) {
  QStringList list;
  for (int i = 1; i <= count; ++i)
    list << QString::number(i);
  return list.join(u',');
}

// A run of linsuan-cli in its own process group, its standard output a pipe that is not read
// (so a long output holds it), its errors dropped. Killed and reaped if the test leaves early.
class Child {
public:
  Child(const QString &program, const QStringList &args, const QString &temporaryFolder) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
      return;
    m_out = pipeFds[0];
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    QList<QByteArray> envBytes, argBytes{QFile::encodeName(program)};
    for (const QString &entry : environment.toStringList())
      envBytes << entry.toLocal8Bit();
    for (const QString &arg : args)
      argBytes << arg.toLocal8Bit();
    QList<char *> envp, argv;
    for (QByteArray &b : envBytes)
      envp << b.data();
    for (QByteArray &b : argBytes)
      argv << b.data();
    envp << nullptr;
    argv << nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The run starts with the default actions and nothing blocked, as from a shell.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    if (::posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
  }
  ~Child() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    closeOutput();
  }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  pid_t pid() const { return m_pid; }
  void closeOutput() {
    if (m_out >= 0)
      ::close(m_out);
    m_out = -1;
  }
  // The run has written its first output (the database is open and the work under way).
  bool waitForOutput() {
    pollfd p{m_out, POLLIN, 0};
    return ::poll(&p, 1, 60000) == 1;
  }
  // The wait status, or -1 when the run does not end within a minute.
  int wait() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return status;
      }
      QTest::qSleep(2);
    }
    return -1;
  }

private:
  pid_t m_pid = -1;
  int m_out = -1;
};

bool waitForEntry(const QString &folder) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    if (!entries(folder).isEmpty())
      return true;
    QTest::qSleep(1);
  }
  return false;
}

QString statusText(int status) {
  if (WIFEXITED(status))
    return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return QStringLiteral("signal %1").arg(WTERMSIG(status));
  return QStringLiteral("status %1").arg(status);
}

} // namespace

class TestCliTemporaryFiles : public QObject {
  Q_OBJECT

  QString m_program = QStringLiteral(LINSUAN_CLI_PATH);
  rlimit m_coreLimit{};

  // A table long enough to fill the pipe and wait there.
  QStringList longTable() const {
    return {QStringLiteral("table"), QStringLiteral("北京"), QStringLiteral("北京"), "--P",
            numbers(300), "--t", numbers(300)};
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
    Child child(m_program, longTable(), dir.path());
    QVERIFY(child.pid() > 0);
    QVERIFY(waitForEntry(dir.path()));
    QVERIFY(child.waitForOutput());
    if (signalNumber == SIGPIPE) {
      child.closeOutput();
    } else {
      QCOMPARE(::kill(child.pid(), signalNumber), 0);
      if (alsoToTheGroup)
        QCOMPARE(::kill(-child.pid(), signalNumber), 0);
    }
    const int status = child.wait();
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber, qPrintable(statusText(status)));
    QCOMPARE(entries(dir.path()), QStringList());
  }

  void aSignalAtAnyMomentOfARunLeavesNothing() {
    // From the first instant on: the signal lands before, while and after the file is written.
    const int sequence[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    QTemporaryDir dir;
    int signalled = 0;
    for (int i = 0; i < 48; ++i) {
      const int signalNumber = sequence[i % 4];
      Child child(m_program, {QStringLiteral("provinces")}, dir.path());
      QVERIFY(child.pid() > 0);
      QTest::qSleep(i * 3);
      ::kill(child.pid(), signalNumber);
      ::kill(-child.pid(), signalNumber);
      const int status = child.wait();
      const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      const bool ended = WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
      QVERIFY2(finished || ended, qPrintable(statusText(status)));
      signalled += ended;
      QVERIFY2(entries(dir.path()).isEmpty(),
               qPrintable(QStringLiteral("after %1 ms: %2").arg(i * 3).arg(entries(dir.path()).join(u' '))));
    }
    QVERIFY(signalled > 0);
  }

  void leftoverOfAKilledRunIsClearedByTheNextRun() {
    QTemporaryDir dir;
    {
      Child child(m_program, longTable(), dir.path());
      QVERIFY(waitForEntry(dir.path()));
      QVERIFY(child.waitForOutput());
      ::kill(child.pid(), SIGKILL);
      QVERIFY(WIFSIGNALED(child.wait()));
    }
    const QStringList left = entries(dir.path());
    QCOMPARE(left.size(), 1);
    QVERIFY(left[0].startsWith(QStringLiteral("linsuan-db-")));
    // Others' files beside it stay.
    const QStringList foreign = {"linsuan-db-abc", "tmpABCDEF"};
    for (const QString &name : foreign) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QProcess next;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    next.setProcessEnvironment(environment);
    next.start(m_program, {QStringLiteral("provinces")});
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(entries(dir.path()), foreign);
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
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), target);
    p.setProcessEnvironment(environment);
    p.start(m_program, {QStringLiteral("provinces")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("出错：无法创建临时文件（%1）：%2\n").arg(target, qt_error_string(error)));
    QVERIFY(p.readAllStandardOutput().isEmpty());
  }

  void fullTemporaryFolderIsReported() {
    // A 16 KiB memory file system, smaller than the database, in a mount namespace of its own.
    QTemporaryDir dir;
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 99\n"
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
