#pragma once
// How the program shows a formula's condition (its A_condition) and its units where it labels
// something itself. The stored condition "P≥1|P<10" stays as it is in the catalogue, the custom
// formula file and the calculation text; a label shows "1 ≤ P < 10".
#include "engine/unit_conversion.h"

#include <QString>

// "P≥1|P<10" → "1 ≤ P < 10", "P≥2|P≤10|T≤180" → "2 ≤ P ≤ 10，t ≤ 180", "T>5" → "t > 5",
// "P=10" → "P = 10". A lower and an upper bound of the same variable join into one range; the
// duration is written t. A text that is not made of such pieces (a variable P or T, one of
// = > ≥ < ≤ >= <=, a number) is returned trimmed but otherwise as it stands.
QString readableCondition(const QString &condition);
