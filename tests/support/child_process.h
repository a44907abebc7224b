#pragma once
// A program of ours run as a child process that the test signals, kills and reaps itself, which
// QProcess does not allow: its own process group (so a signal can go to the group, as terminals
// and timeout(1) send it), default signal actions, and a standard output that is a pipe the test
// does not read, so a long output holds the run. A child still running when the test leaves is
// killed and reaped.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestProcess {

// Every entry of a folder but "." and "..", sorted.
inline QStringList entries(const QString &folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Waits up to a minute until some entry of the folder starts with `prefix`.
inline bool waitForEntry(const QString &folder, const QString &prefix) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    for (const QString &name : entries(folder))
      if (name.startsWith(prefix))
        return true;
    QTest::qSleep(1);
  }
  return false;
}

inline QString statusText(int status) {
  if (WIFEXITED(status))
    return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return QStringLiteral("signal %1").arg(WTERMSIG(status));
  return QStringLiteral("status %1").arg(status);
}

class Child {
public:
  // `environment` adds to or replaces variables of the test's own environment.
  Child(const QString &program, const QStringList &args,
        const QHash<QString, QString> &environment) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
      return;
    m_out = pipeFds[0];
    QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
      merged.insert(it.key(), it.value());
    QList<QByteArray> envBytes, argBytes{QFile::encodeName(program)};
    for (const QString &entry : merged.toStringList())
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
    // Started as from a shell: default actions, nothing blocked.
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
  // The child has written its first output.
  bool waitForOutput() {
    pollfd p{m_out, POLLIN, 0};
    return ::poll(&p, 1, 60000) == 1;
  }
  // The wait status, or -1 when the child does not end within a minute.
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

} // namespace TestProcess
