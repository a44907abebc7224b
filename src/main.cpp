// Program entry of 霖算: the application object, its title, the main window, the message loop.
#include "build_settings.h"
#include "shell/ui/form_storm_calc.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("霖算"));
  QApplication::setApplicationDisplayName(QStringLiteral("霖算 ") +
                                          QString::fromUtf8(BuildSettings::WebAddress));
  QApplication::setApplicationVersion(QString::fromUtf8(BuildSettings::ProgramVersion));
  TFormStormCalc window;
  window.show();
  return QApplication::exec();
}
