#pragma once
// Where the program's files lie.
#include <QString>

namespace AppFolders {
// Folder of the executable (ExeFolder), always ending with "/".
QString exeFolder();

// The data folder of an installed program: <prefix>/share/linsuan/ beside the <prefix>/bin/ that
// holds the executable, always ending with "/". Empty when there is none: the program runs from
// its build folder or from a folder of its own, as it has always been unpacked.
QString installedDataFolder(const QString &exeFolder);

// Where the program's own files on disk lie (the area pictures in "res/", the manual): the
// installed data folder, else the executable's folder.
QString dataFolder(const QString &exeFolder);

// The per-user settings folder: the roaming application-data folder + "orbileaf/Nimbolex/",
// created with its parents when missing; always ending with "/".
QString ensureSettingsFolder();

// The one folder of the user's own files (custom formulas, custom pipes), always ending with "/":
// the executable's folder where it can be written (a program unpacked into a folder of the
// user's, as it has always been), else the per-user settings folder. An installed program writes
// nothing beside its executable, even where that folder could be written (a prefix in the user's
// home): its user files always go to the per-user settings folder. Every reader and writer of those
// files, the window and linsuan-cli alike, goes through this, so both see the same files.
QString userFilesFolder(const QString &exeFolder);

// Where a save dialog first offers to put a document (a workbook, a PDF sheet): the user's
// documents folder where it exists, else the home folder. A folder that is not there would leave
// the dialog in whatever folder the program was started from.
QString documentsFolder();
// The same rule for a given documents folder.
QString documentsFolder(const QString &documents);

// Where a file dialog opens: `remembered` (the folder of the last file of that kind the user
// chose) while it is still a folder, else documentsFolder(documents).
QString dialogFolder(const QString &remembered, const QString &documents);
} // namespace AppFolders
