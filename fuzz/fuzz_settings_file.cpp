// options.ini is outside input (a hand-edited or damaged file): any bytes must read as settings
// and a title block with their defaults, without a crash, a sanitizer report or a hang. What is
// read and written back must read again as the same settings, so a start never changes them.
#include "common/app_error.h"
#include "shell/settings_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
bool same(const StoredSettings &a, const StoredSettings &b) {
  return a.showAreaDefine == b.showAreaDefine &&
         a.scrollCalcBookToBottom == b.scrollCalcBookToBottom &&
         a.standardChecks == b.standardChecks && a.calcType == b.calcType &&
         a.showMainFOnly == b.showMainFOnly && a.calcByInner == b.calcByInner &&
         a.province == b.province && a.city == b.city && a.formulaIndex == b.formulaIndex &&
         a.repeatYear == b.repeatYear && a.stormTime == b.stormTime && a.flowK == b.flowK &&
         a.flowArea == b.flowArea && a.runoffCoefficient == b.runoffCoefficient &&
         a.hengGuanPoDu == b.hengGuanPoDu && a.xuanDiaoGuanPoDu == b.xuanDiaoGuanPoDu &&
         a.pipeNum == b.pipeNum && a.pipeIndex == b.pipeIndex && a.gouKuan == b.gouKuan &&
         a.gouCuCaoXiShu == b.gouCuCaoXiShu;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("options.ini"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
  }
  const StoredSettings read = readSettingsFile(path);
  const TitleBlock block = readTitleBlock(path, QStringLiteral("2026/12/17"));
  (void)readShareChoice(path);
  try {
    writeSettingsFile(path, read);
    writeTitleBlock(path, block, QStringLiteral("2026/12/17"));
  } catch (const AppError &) {
    return 0;
  }
  if (!same(readSettingsFile(path), read))
    std::abort();
  return 0;
}
