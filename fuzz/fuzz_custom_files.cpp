// The two user files beside the executable are outside input: any bytes must read as lines and
// fields or as pipe sections without a crash, a sanitizer report or a hang.
#include "catalogue/custom_formula_file.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "hydraulics/custom_pipe_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  QStringList lines;
  try {
    lines = splitLines(decodeText(bytes).text);
  } catch (const AppError &) { // UTF-16 without a byte-order mark
  }
  int number = 0;
  for (const QString &line : lines) {
    const CustomFormulaLine parsed(line, ++number);
    try {
      if (parsed.isFormula()) {
        parsed.requireFormulaFields();
        (void)parsed.type();
      }
    } catch (const AppError &) {
    }
  }
  (void)hiddenFormulaIds(lines);
  for (const CustomPipeSection &section : parseCustomPipeFile(bytes).sections)
    (void)checkCustomPipeData(section);
  return 0;
}
