#pragma once
// The texts with which a calculation stops for a result that cannot be right, and the note on
// an extrapolated formula, in one place: the engine, the sizing and the command line use them.
// The stop messages are raised as AppError and shown after "出错：" like every other error.
#include "common/number_format.h"

#include <QString>

namespace CalcMessages {

// No intensity was computed (no fitting formula, none selected).
inline const QString NoFormula = QStringLiteral("没有对应的公式");

// A formula made from two neighbouring return periods gave a coefficient n ≤ 0, an intensity
// q ≤ 0 or no value at all.
inline const QString ExtrapolationUnreasonable =
    QStringLiteral("重现期超出公式适用范围，外推结果不合理");

// Any intensity ≤ 0, whatever gave it; q in L/(s·ha).
inline QString nonPositiveIntensity(double q) {
  return QStringLiteral("计算得到的暴雨强度不大于0（q = %1(L/s.ha)），超出公式适用范围")
      .arg(formatGeneral(roundSignificant(3, 2, q)));
}

// The flow a pipe or ditch would be sized for is ≤ 0; in L/s.
inline QString nonPositiveFlow(double flowLs) {
  return QStringLiteral("单雨水管(沟)流量不大于0（%1(L/s)），不能选定管道或沟渠尺寸")
      .arg(formatGeneral(roundSignificant(2, 2, flowLs)));
}

// The line of the calculation text when P lies outside the return periods of the formulas.
inline QString extrapolatedNote(double p, double lowest, double highest) {
  return QStringLiteral("注意：重现期P=%1年超出公式的重现期范围（%2～%3年），计算结果为外推值")
      .arg(formatGeneral(p), formatGeneral(lowest), formatGeneral(highest));
}

} // namespace CalcMessages
