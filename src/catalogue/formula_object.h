#pragma once
// TFormulaObject: one storm-intensity formula as the texts of its coefficients. Coefficients stay
// texts: they may be expressions in P or t and are placed into formula texts as they stand.
#include <QString>
#include <cstdint>
#include <optional>

// Bits of Formula_Type.
namespace FormulaType {
inline constexpr std::int32_t GivesQ = 0x1;
inline constexpr std::int32_t GivesI = 0x2; // tested before GivesQ
inline constexpr std::int32_t UnitMask = 0x30;
inline constexpr std::int32_t UnitLSha = 0x10;
inline constexpr std::int32_t UnitMmMin = 0x20;
inline constexpr std::int32_t UnitMmH = 0x30;
inline constexpr std::int32_t Style1 = 0x100; // A1(1+C·lgP)/(t+b)^n
inline constexpr std::int32_t Style2 = 0x200; // (A1+C·lgP)/(t+b)^n, tested before Style1
inline constexpr std::int32_t Log10 = 0x1000;
inline constexpr std::int32_t LogE = 0x2000; // tested after Log10
} // namespace FormulaType

// How a city with a row in the table autocity finds its intensity (the row's calc_type).
enum class AutoChoiceKind {
  // A formula whose condition holds for P and t, else one interpolated between the formulas of
  // the neighbouring return periods.
  Interpolated = 1,
  // A formula whose condition holds, else none.
  ByCondition = 2,
  // The intensity of the whole-number P and t from the table substorm, else a formula whose
  // condition holds.
  TableLookup = 3,
  // As ByCondition, with the return period picked from a list of the periods of the formulas.
  ByListedReturnPeriod = 4,
  // A formula whose condition holds, else a line in the calculation text saying none fits.
  ByConditionOrNotice = 5,
  // As ByCondition, for a city without a main formula.
  ByConditionNoMain = 6,
};

// The kind of a calc_type value; none for a value that is no kind (such a city computes nothing).
inline std::optional<AutoChoiceKind> autoChoiceKind(int calcType) {
  if (calcType < 1 || calcType > 6)
    return std::nullopt;
  return static_cast<AutoChoiceKind>(calcType);
}

// Kinds 1, 4, 5 and 6 have no main formula, so "总公式优先" cannot apply to them.
inline bool hasMainFormula(AutoChoiceKind kind) {
  return kind == AutoChoiceKind::ByCondition || kind == AutoChoiceKind::TableLookup;
}

// The return periods and durations a formula was published for. Where its source states none, the
// method's defaults of short-duration formulas hold (P 1–100 years, t 5–180 min) and isDefault
// says so. Bounds are inclusive.
struct ValidityRange {
  double pMin = 1;
  double pMax = 100;
  double tMin = 5;
  double tMax = 180;
  bool isDefault = true;

  bool containsP(double P) const { return P >= pMin && P <= pMax; }
  bool containsT(double t) const { return t >= tMin && t <= tMax; }
  bool operator==(const ValidityRange &) const = default;
};

class TFormulaObject {
public:
  QString id;
  QString a1;  // "@" marks a free-form formula
  QString c;   // style 1 coefficient; numerator of a free-form formula
  QString a1c; // style 2 coefficient; denominator of a free-form formula
  QString b;
  QString n;
  std::int32_t Formula_Type = 0;
  QString A_Area;
  QString A_source;
  QString A_title;
  QString A_condition;
  QString A_显示公式;  // display text, built by the formula text builder
  QString A_计算公式;  // calculation expression, built by the formula text builder
  ValidityRange range; // where the formula holds
};
