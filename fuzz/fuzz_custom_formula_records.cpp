// A line of the custom formula file becomes a formula record, its typeset texts and its
// calculation expression, which is evaluated for a duration and a return period: whatever the
// user typed into the file must end in a value or one of the program's messages, without a
// crash, a sanitizer report or a hang.
#include "catalogue/custom_formula_file.h"
#include "catalogue/formula_object.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "engine/expression_values.h"
#include "engine/formula_expression.h"
#include "evaluator/formula_evaluator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  QStringList lines;
  try {
    lines = splitLines(decodeText(bytes).text);
  } catch (const AppError &) {
    return 0;
  }
  int number = 0;
  for (const QString &text : lines) {
    const CustomFormulaLine line(text, ++number);
    if (!line.isFormula())
      continue;
    // The record as the city's formula list makes it.
    TFormulaObject f;
    try {
      line.requireFormulaFields();
      f.id = line.id();
      f.Formula_Type = line.type();
      f.a1 = line.field(4);
      f.c = line.field(5);
      f.a1c = line.field(6);
      f.b = line.field(7);
      f.n = line.field(8);
    } catch (const AppError &) {
      continue;
    }
    try {
      (void)buildFormulaText(f);
      for (const auto &[t, p] : {std::pair{5.0, 2.0}, std::pair{120.0, 0.5}}) {
        TFormula evaluator;
        const double value = evaluator.Calc(substituteDurationAndPeriod(f.A_计算公式, t, p));
        if (!std::isfinite(value))
          std::abort();
      }
    } catch (const AppError &) {
    }
  }
  return 0;
}
