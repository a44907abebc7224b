// The program ended by a termination signal, at whatever moment: it closes its window the normal
// way and leaves no temporary database behind.
#include "child_process.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using TestProcess::Child;
using TestProcess::statusText;

namespace {

const QString OurPrefix = QStringLiteral("linsuan-db-");

QStringList ourFiles(const QString &folder) {
  return TestProcess::entries(folder).filter(OurPrefix);
}

// The program offscreen, with its temporary, settings and runtime folders inside `dir`.
class ProgramFolders {
public:
  ProgramFolders() {
    for (const char *sub : {"tmp", "config", "runtime"})
      QDir(m_dir.path()).mkdir(QLatin1String(sub));
    QFile::setPermissions(m_dir.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString temporary() const { return m_dir.filePath("tmp"); }
  QString settingsFile() const {
    return m_dir.filePath(QStringLiteral("config/orbileaf/Nimbolex/options.ini"));
  }
  QHash<QString, QString> environment() const {
    return {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
            {QStringLiteral("TMPDIR"), temporary()},
            {QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath("config")},
            {QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath("runtime")}};
  }

private:
  QTemporaryDir m_dir;
};

} // namespace

class TestWindowSignals : public QObject {
  Q_OBJECT

  const QString m_program = QStringLiteral(LINSUAN_GUI_PATH);

private Q_SLOTS:
  void signalClosesTheRunningProgram_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGQUIT") << int(SIGQUIT);
  }

  void signalClosesTheRunningProgram() {
    QFETCH(int, signalNumber);
    const ProgramFolders folders;
    Child child(m_program, {}, folders.environment());
    QVERIFY(child.pid() > 0);
    QVERIFY(TestProcess::waitForEntry(folders.temporary(), OurPrefix));
    // Start-up goes on in the event loop; the signal comes once the window is in use.
    QTest::qSleep(500);
    QCOMPARE(::kill(child.pid(), signalNumber), 0);
    const int status = child.wait();
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(statusText(status)));
    QCOMPARE(ourFiles(folders.temporary()), QStringList());
  }

  // A program ended by SIGTERM (as the session ends it) still saves its settings.
  void terminationSavesTheSettings() {
    const ProgramFolders folders;
    Child child(m_program, {}, folders.environment());
    QVERIFY(child.pid() > 0);
    QVERIFY(TestProcess::waitForEntry(folders.temporary(), OurPrefix));
    // Long enough for start-up to read the settings, which it does in a few milliseconds.
    QTest::qSleep(2000);
    QVERIFY(!QFile::exists(folders.settingsFile()));
    QCOMPARE(::kill(child.pid(), SIGTERM), 0);
    const int status = child.wait();
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(statusText(status)));
    QFile settings(folders.settingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    QVERIFY2(bytes.startsWith("[LASTDATA]\r\n") && bytes.contains("\r\n[OPTIONS]\r\n"),
             bytes.constData());
  }

  void signalAtAnyMomentOfStartUpLeavesNothing() {
    // Before the handlers exist the default action ends the program, before any file exists;
    // from then on, the signal waits for the event loop and the program closes normally. The
    // first runs are signalled the moment their file appears, while the window is still being
    // built; the others after a growing delay.
    const int sequence[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    int closed = 0;
    for (int i = 0; i < 32; ++i) {
      const int signalNumber = sequence[i % 4];
      const ProgramFolders folders;
      Child child(m_program, {}, folders.environment());
      QVERIFY(child.pid() > 0);
      if (i < 8)
        QVERIFY(TestProcess::waitForEntry(folders.temporary(), OurPrefix));
      else
        QTest::qSleep((i - 8) * 12);
      ::kill(child.pid(), signalNumber);
      const int status = child.wait();
      const bool normal = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      const bool early = WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
      QVERIFY2(normal || early, qPrintable(statusText(status)));
      closed += normal;
      QVERIFY2(ourFiles(folders.temporary()).isEmpty(),
               qPrintable(QStringLiteral("run %1").arg(i)));
    }
    QVERIFY(closed > 0);
  }
};

LINSUAN_TEST(TestWindowSignals)
#include "test_window_signals.moc"
