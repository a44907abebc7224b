#pragma once
// TFormulaObject: one storm-intensity formula as the texts of its coefficients. Coefficients stay
// texts: they may be expressions in P or t and are placed into formula texts as they stand.
#include <QString>
#include <cstdint>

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
  QString A_显示公式; // display text, built by the formula text builder
  QString A_计算公式; // calculation expression, built by the formula text builder
};
