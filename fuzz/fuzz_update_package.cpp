// The update package once its signature has verified: what a signed manifest and a zip archive
// may hold must be checked and unpacked or refused with an AppError, without a crash, a sanitizer
// report or a hang, and nothing may be written outside the folder it is unpacked into; a refusal
// leaves that folder as it was.
//
// The input is the archive; its manifest is read without its signature, as if it had verified.
// The input is also read as a manifest on its own.
#include "common/app_error.h"
#include "update/update_package.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace UP = UpdatePackage;

namespace {
QStringList everything(const QString &folder) {
  QStringList out;
  QDir dir(folder);
  for (const QFileInfo &info :
       dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    out.append(info.fileName());
    if (info.isDir() && !info.isSymLink())
      for (const QString &inner : everything(info.filePath()))
        out.append(info.fileName() + u'/' + inner);
  }
  return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  try {
    (void)UP::parseManifest(bytes);
  } catch (const AppError &) {
  }

  QTemporaryDir dir;
  const QString zip = dir.filePath(QStringLiteral("update.zip"));
  {
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly))
      std::abort();
    file.write(bytes);
  }
  const QString target = dir.filePath(QStringLiteral("prog/update"));
  QDir().mkpath(target);
  try {
    const UP::Manifest manifest = UP::parseManifest(UP::readSignedManifest(zip).text);
    (void)UP::checkArchive(zip, manifest);
    try {
      UP::unpackArchive(zip, target, manifest);
    } catch (const AppError &) {
      if (!everything(target).isEmpty())
        std::abort(); // a refusal left something behind
    }
  } catch (const AppError &) {
  }
  // Nothing beside the archive and the program folder.
  for (const QString &entry : everything(dir.path()))
    if (entry != QStringLiteral("update.zip") && !entry.startsWith(QStringLiteral("prog")))
      std::abort();
  return 0;
}
