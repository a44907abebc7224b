#include "presentation/render/font_measurer.h"

#include <QFontMetrics>

TextWidthMeasurer fontWidthMeasurer(std::function<QFont()> font) {
  return [font = std::move(font)](const QString &text) {
    return QFontMetrics(font()).horizontalAdvance(text);
  };
}
