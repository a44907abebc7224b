// The window's start as a whole process, up to its first painted frame: what main() does (the
// application object, Qt's Chinese texts, the window with its database and pickers), then the
// process ends as soon as the window has painted once. With "label" it shows one QLabel in the
// same application instead: the yardstick of what any Qt window costs on this machine.
//
// It prints the processor time the process has used when the first paint is done
// ("first frame: 123.4 ms CPU"), start-up and dynamic loading included, the window's teardown
// after it not; run both kinds often and compare medians:
//   for i in $(seq 15); do build/ci/bench/bench_first_frame window; done
//   for i in $(seq 15); do build/ci/bench/bench_first_frame label; done
// (on a display of your own, or with QT_QPA_PLATFORM=offscreen). The exit status is 0 once the
// frame was painted, 1 when it never was.
#include "shell/qt_translation.h"
#include "shell/ui/form_storm_calc.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// Ends the event loop right after the first paint of the watched window has been flushed.
class FirstPaintWatcher : public QObject {
public:
  bool painted = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      // Queued: it runs once this paint has been flushed to the window.
      QTimer::singleShot(0, qApp, [] {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("first frame: %.1f ms CPU\n",
                    double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

int main(int argc, char *argv[]) {
  const bool label = argc > 1 && std::strcmp(argv[1], "label") == 0;
  QApplication app(argc, argv);
  FirstPaintWatcher watcher;
  std::unique_ptr<QWidget> window;
  if (label) {
    window = std::make_unique<QLabel>(QStringLiteral("霖算"));
  } else {
    // As main() does.
    QApplication::setFont(TFormStormCalc::windowFont());
    QApplication::setApplicationName(QStringLiteral("linsuan"));
    QtTranslation::installChinese();
    window = std::make_unique<TFormStormCalc>();
  }
  window->installEventFilter(&watcher);
  window->show();
  // A window that never paints must not hang the measurement.
  QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
  QApplication::exec();
  return watcher.painted ? 0 : 1;
}
