#include "test_support.h"

TextWidthMeasurer TestSupport::simpleMeasurer() {
  return [](const QString &text) {
    int width = 0;
    for (QChar c : text)
      width += c.unicode() < 128 ? 6 : 12;
    return width;
  };
}
