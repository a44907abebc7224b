#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program the normal way: the signal handler only
// writes a byte to a socket pair, and the event loop turns that byte into terminationRequested(),
// on which the program closes its main window so that the shutdown steps run (settings saved,
// temporary database removed). The program creates the watcher before its window, so a signal
// that arrives while the window is being built waits for the event loop. A signal the program
// was started with ignored stays ignored. On platforms without these signals the watcher does
// nothing.
#include <QObject>

class QSocketNotifier;

class TerminationSignalWatcher : public QObject {
  Q_OBJECT
public:
  explicit TerminationSignalWatcher(QObject *parent = nullptr);
  ~TerminationSignalWatcher() override;

  bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
  void terminationRequested(int signalNumber);

private:
  void readSignal();
  QSocketNotifier *m_notifier = nullptr;
};
