#include "common/app_folders.h"

#include <QCoreApplication>

namespace AppFolders {

QString exeFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (!folder.endsWith(u'/'))
    folder += u'/';
  return folder;
}

} // namespace AppFolders
