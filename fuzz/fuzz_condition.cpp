// Condition texts of the catalogue and of custom formulas, with any P and t.
#include "common/app_error.h"
#include "engine/formula_condition.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2 * sizeof(double))
    return 0;
  double p = 0, t = 0;
  std::memcpy(&p, data, sizeof p);
  std::memcpy(&t, data + sizeof p, sizeof t);
  const QString condition =
      QString::fromUtf8(reinterpret_cast<const char *>(data) + 2 * sizeof(double),
                        qsizetype(size - 2 * sizeof(double)));
  try {
    (void)conditionHolds(condition, p, t);
  } catch (const AppError &) {
  }
  return 0;
}
