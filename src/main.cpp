// Program entry of 霖算: the application object, its title, the main window, the message loop.
#include "build_settings.h"
#include "shell/program_version.h"
#include "shell/qt_translation.h"
#include "shell/ui/form_storm_calc.h"
#include "shell/ui/hint_reshow.h"
#include "shell/ui/termination_signals.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

namespace {
// The application icon in the sizes drawn at build time, so it needs no icon theme.
QIcon applicationIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/%1x%1/apps/linsuan.png").arg(size), QSize(size, size));
  return icon;
}
} // namespace

int main(int argc, char *argv[]) {
  // Answered before the application object exists: it needs no display, and there may be none.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      const QByteArray text = ProgramVersion::versionText(QStringLiteral("linsuan")).toUtf8();
      std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
      return 0;
    }
  }

  QApplication app(argc, argv);
  // The window's font for every widget from the start: a widget created in another font and then
  // put into the window would be resolved and laid out again.
  QApplication::setFont(TFormStormCalc::windowFont());
  // The name is the one of the executable and the desktop entry: X11 takes it as the window class
  // (WM_CLASS "linsuan", "linsuan"), which window managers and task bars read as Latin-1. The
  // program's title ("霖算 " + web address) captions its message boxes; it is not set as the
  // display name, which the platform would append to the window's own caption.
  QApplication::setApplicationName(QStringLiteral("linsuan"));
  QApplication::setApplicationVersion(QString::fromUtf8(BuildSettings::ProgramVersion));
  QApplication::setWindowIcon(applicationIcon());
  // Lets the desktop match the window to its menu entry (and so to the entry's icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("linsuan"));
  // Qt's standard buttons and menus in Chinese; without the translation files they stay English.
  QtTranslation::installChinese();

  HintReshow hintReshow;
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
