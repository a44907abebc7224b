#pragma once
// The window's own steps of start-up: the staged picture update. The temporary database and
// opening it are the catalogue's (catalogue/database_file.h), the folders are common
// (common/app_folders.h). None of them shows anything.
#include <QString>

namespace AppStartup {

// Copies ExeFolder/update/res/ into ExeFolder/res/ (overwriting) and removes ExeFolder/update/.
// Failures are ignored: the staged folder then stays and is tried again at the next start.
void finishStagedPictureUpdate(const QString &exeFolder);

} // namespace AppStartup
