#include "shell/ui/installed_commands.h"

#include "help/about_links.h"
#include "presentation/area_picture.h"
#include "shell/ui/live_commands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace InstalledCommands {

void update(QAction *help, QAction *areaPicture, const QString &dataFolder,
            const QString &helpPage) {
  if (help) {
    const bool present = (!helpPage.isEmpty() && QFileInfo(helpPage).isFile()) ||
                         !AboutLinks::findManual(dataFolder).isEmpty();
    LiveCommands::setEnabled(help, present);
    help->setToolTip(present ? QString() : NoManual.arg(QDir::toNativeSeparators(dataFolder)));
  }
  if (areaPicture) {
    const bool present = hasAreaPictures(dataFolder);
    // The tick stays as the user set it: it is the saved choice, and counts again once pictures
    // are installed.
    LiveCommands::setEnabled(areaPicture, present);
    areaPicture->setToolTip(
        present ? QString()
                : NoAreaPictures.arg(QDir::toNativeSeparators(areaPictureFolder(dataFolder))));
  }
}

} // namespace InstalledCommands
