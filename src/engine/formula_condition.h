#pragma once
// The condition text of a formula (its A_condition): when the formula applies to P and t.
//
// The text is pieces separated by "|", all of which must hold; a piece names P or t (either
// case) followed by one of = > ≥ < ≤ and a number, from its third character on ("P>10",
// "t≤120"). An empty text always holds. This is outside input (custom formulas), so it is fuzzed.
#include <QString>

// True when every piece of `condition` holds for `p` and `t`. A piece whose limit is no number
// throws AppError("“…”不是有效的数值").
bool conditionHolds(const QString &condition, double p, double t);
