// Any bytes, read as UTF-8, go through the evaluator: it must end in a value or one of its
// messages, never in a crash, a sanitizer report or a hang.
#include "common/app_error.h"
#include "evaluator/formula_evaluator.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  TFormula formula;
  try {
    const double value = formula.Calc(text);
    if (!std::isfinite(value))
      std::abort();
  } catch (const AppError &) {
  }
  return 0;
}
