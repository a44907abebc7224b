// Program entry of 霖算: the application object, its title, the main window, the message loop.
#include "build_settings.h"
#include "shell/qt_translation.h"
#include "shell/ui/form_storm_calc.h"
#include "shell/ui/hint_reshow.h"
#include "shell/ui/termination_signals.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  // The application title ("霖算 " + web address) captions the plain message boxes; it is not
  // set as the display name, which the platform would append to the window's own caption.
  QApplication::setApplicationName(QStringLiteral("霖算"));
  QApplication::setApplicationVersion(QString::fromUtf8(BuildSettings::ProgramVersion));
  // Qt's standard buttons and menus in Chinese; without the translation files they stay English.
  QtTranslation::installChinese();

  THintReshow hintReshow;
  app.installEventFilter(&hintReshow);

  // Termination signals close the window like the user would, so the shutdown steps run; any
  // dialog still open is left by ending its event loop. Watched before the window exists, so
  // that a signal while it writes the temporary database is not lost.
  TerminationSignalWatcher termination;
  TFormStormCalc window;
  QObject::connect(&termination, &TerminationSignalWatcher::terminationRequested, &window,
                   [&window] {
                     window.close();
                     QCoreApplication::exit(0);
                   });

  window.show();
  const int result = QApplication::exec();
  return window.startupFailed() ? 1 : result;
}
