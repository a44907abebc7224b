#include "cli/cli_signals.h"

#include "catalogue/temporary_database.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>

namespace {

constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void onTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  TemporaryDatabaseFile::removeRegisteredFilesFromSignal();
  // Only now the default action: with SA_RESETHAND a second signal (kill and then its process
  // group, as timeout(1) sends) could find it before this handler ran and end the program with
  // the file still there. The signal stays blocked until the handler returns; raised again, it
  // then ends the program the way it would have (exit status, core dump for SIGQUIT).
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signalNumber, &defaultAction, nullptr);
  ::raise(signalNumber);
  errno = savedErrno;
}

} // namespace

void removeTemporaryFilesOnTerminationSignals() {
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : TerminationSignals)
    sigaddset(&action.sa_mask, signalNumber);
  action.sa_flags = 0;
  for (int signalNumber : TerminationSignals) {
    struct sigaction previous = {};
    if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

#else

void removeTemporaryFilesOnTerminationSignals() {}

#endif
