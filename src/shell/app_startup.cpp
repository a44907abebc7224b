#include "shell/app_startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace AppStartup {

void finishStagedPictureUpdate(const QString &exeFolder) {
  const QString staged = exeFolder + QStringLiteral("update/res/");
  if (!QFileInfo(staged).isDir())
    return;
  const QString target = exeFolder + QStringLiteral("res/");
  if (!QDir().mkpath(target))
    return;
  bool allCopied = true;
  QDirIterator it(staged, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  const QDir stagedDir(staged);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString relative = stagedDir.relativeFilePath(source);
    const QString destination = target + relative;
    if (it.fileInfo().isDir()) {
      allCopied &= QDir().mkpath(destination);
      continue;
    }
    // Existing files are overwritten; a single file that fails does not stop the others.
    if (QFileInfo::exists(destination))
      QFile::remove(destination);
    allCopied &= QFile::copy(source, destination);
  }
  // The staged folder goes only when everything arrived, so nothing is lost if a copy failed.
  if (allCopied)
    QDir(exeFolder + QStringLiteral("update/")).removeRecursively();
}

} // namespace AppStartup
