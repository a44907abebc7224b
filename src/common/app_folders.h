#pragma once
// Where the program's files lie.
#include <QString>

namespace AppFolders {
// Folder of the executable (ExeFolder), always ending with "/". The custom formula and pipe
// files and the pictures lie there.
QString exeFolder();
} // namespace AppFolders
