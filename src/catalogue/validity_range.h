#pragma once
// What the program says when a formula is used outside the range of P and t it was published for.
// It is a warning and never a stop: the intensity is computed as ever, and the reader is told the
// result rests on an extrapolation of the formula.
#include "catalogue/formula_object.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ValidityRanges {

// "注意：重现期P=0.5年超出公式适用范围（1～100年），结果仅供参考"; none inside the range.
std::optional<QString> periodWarning(const ValidityRange &range, double P);
// "注意：降雨历时t=600分钟超出公式适用范围（5～180分钟），结果仅供参考"; none inside the range.
std::optional<QString> durationWarning(const ValidityRange &range, double t);
// The warnings of P and of t, in that order; empty when both lie inside.
QStringList warnings(const ValidityRange &range, double P, double t);

// The range as the window and the lists show it: "P 1～100年，t 5～180分钟", followed by
// "（公式未注明，按短历时公式通用范围）" for the defaults.
QString rangeText(const ValidityRange &range);

} // namespace ValidityRanges
