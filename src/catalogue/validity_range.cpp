#include "catalogue/validity_range.h"

#include "common/number_format.h"

namespace ValidityRanges {

namespace {
QString bounds(double low, double high) {
  return formatGeneral(low) + QStringLiteral("～") + formatGeneral(high);
}
} // namespace

std::optional<QString> periodWarning(const ValidityRange &range, double P) {
  if (range.containsP(P))
    return std::nullopt;
  return QStringLiteral("注意：重现期P=%1年超出公式适用范围（%2年），结果仅供参考")
      .arg(formatGeneral(P), bounds(range.pMin, range.pMax));
}

std::optional<QString> durationWarning(const ValidityRange &range, double t) {
  if (range.containsT(t))
    return std::nullopt;
  return QStringLiteral("注意：降雨历时t=%1分钟超出公式适用范围（%2分钟），结果仅供参考")
      .arg(formatGeneral(t), bounds(range.tMin, range.tMax));
}

QStringList warnings(const ValidityRange &range, double P, double t) {
  QStringList lines;
  if (const std::optional<QString> p = periodWarning(range, P))
    lines << *p;
  if (const std::optional<QString> d = durationWarning(range, t))
    lines << *d;
  return lines;
}

QString rangeText(const ValidityRange &range) {
  QString text = QStringLiteral("P %1年，t %2分钟")
                     .arg(bounds(range.pMin, range.pMax), bounds(range.tMin, range.tMax));
  if (range.isDefault)
    text += QStringLiteral("（公式未注明，按短历时公式通用范围）");
  return text;
}

} // namespace ValidityRanges
