#include "shell/ui/termination_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// [0] written by the handler, [1] read by the event loop.
int signalSockets[2] = {-1, -1};

constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The actions found at installation, given back when the watcher goes.
struct sigaction previousActions[std::size(TerminationSignals)];
bool handled[std::size(TerminationSignals)];

extern "C" void onTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // write() is async-signal-safe; a full socket only means a request is already pending.
  [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
  errno = savedErrno;
}
} // namespace

TerminationSignalWatcher::TerminationSignalWatcher(QObject *parent) : QObject(parent) {
  if (signalSockets[0] != -1)
    return; // one watcher per process
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
    return;
  for (int fd : signalSockets) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalWatcher::readSignal);

  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(TerminationSignals); ++i) {
    // A signal the program was started with ignored (nohup) stays ignored.
    handled[i] = ::sigaction(TerminationSignals[i], nullptr, &previousActions[i]) == 0 &&
                 previousActions[i].sa_handler != SIG_IGN;
    if (handled[i])
      ::sigaction(TerminationSignals[i], &action, nullptr);
  }
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  if (!m_notifier)
    return;
  for (size_t i = 0; i < std::size(TerminationSignals); ++i)
    if (handled[i])
      ::sigaction(TerminationSignals[i], &previousActions[i], nullptr);
  delete m_notifier;
  m_notifier = nullptr;
  for (int &fd : signalSockets) {
    ::close(fd);
    fd = -1;
  }
}

void TerminationSignalWatcher::readSignal() {
  unsigned char byte = 0;
  while (::read(signalSockets[1], &byte, 1) == 1)
    Q_EMIT terminationRequested(byte);
}

#else

TerminationSignalWatcher::TerminationSignalWatcher(QObject *parent) : QObject(parent) {}
TerminationSignalWatcher::~TerminationSignalWatcher() = default;
void TerminationSignalWatcher::readSignal() {}

#endif
