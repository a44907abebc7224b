// The update service's answer and a package's file list are outside input: any bytes must parse
// or be refused with an AppError, without a crash, a sanitizer report or a hang; every path that
// passes the check stays relative and free of "..".
#include "common/app_error.h"
#include "update/update_answer.h"
#include "update/update_package.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  try {
    const UpdateAnswer answer = parseUpdateAnswer(bytes);
    (void)isNewerVersion(answer.version, QStringLiteral("2.35"));
  } catch (const AppError &) {
  }
  QStringList lines;
  try {
    lines = UpdatePackage::readFileList(bytes);
  } catch (const AppError &) { // UTF-16 without a byte-order mark
  }
  for (const QString &line : lines) {
    const QString relative = UpdatePackage::safeRelativePath(line);
    if (relative.isEmpty())
      continue;
    if (relative.startsWith(u'/') || relative.contains(u':') || relative.contains(u'\\'))
      std::abort();
    for (const QString &part : relative.split(u'/'))
      if (part.isEmpty() || part == QStringLiteral("..") || part == QStringLiteral("."))
        std::abort();
  }
  return 0;
}
