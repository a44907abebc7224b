#pragma once
// Where the program's files lie.
#include <QString>

namespace AppFolders {
// Folder of the executable (ExeFolder), always ending with "/". The pictures lie there.
QString exeFolder();

// The per-user settings folder: the roaming application-data folder + "orbileaf/Nimbolex/",
// created with its parents when missing; always ending with "/".
QString ensureSettingsFolder();

// The one folder of the user's own files (custom formulas, custom pipes), always ending with "/":
// the executable's folder where it can be written (a program unpacked into a folder of the
// user's, as it has always been), else the per-user settings folder (an installed program, whose
// folder belongs to the system). Every reader and writer of those files, the window and
// linsuan-cli alike, goes through this, so both see the same files.
QString userFilesFolder(const QString &exeFolder);
} // namespace AppFolders
