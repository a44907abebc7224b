#pragma once
// What a segment of the chain may hold, wherever its numbers come from (the entry dialog or a
// data file). A value outside these limits is a typing or file fault, never a design: it is
// refused with the field's name before anything is calculated, so that no negative, infinite or
// absurd flow can reach a result or a verdict.
//
// The limits are generous on purpose; they stop garbage, not unusual designs:
//  - length 0 … 10 km; areas 0 … 10,000 ha; flows 0 … 100,000 L/s (100 m³/s);
//  - runoff coefficients 0 < ψ ≤ 1 (0 only where the area it weighs is 0);
//  - return period 0 < P ≤ 1000 years;
//  - slope 0 … 1000 ‰ (0 stands for the default slope, which the calculation puts in);
//  - ditch roughness 0 < n ≤ 0.1, bottom width 0 < B ≤ 100 m, water depth 0 … 100 m, side slope
//    0 < m ≤ 20 for a trapezoid;
//  - pipe diameters 0 … 10,000 mm;
//  - every number, the computed ones included, is finite.
#include "chain/chain_calc_data.h"

#include <QString>
#include <optional>

namespace SegmentLimits {
inline constexpr double MaxLength_m = 10000;
inline constexpr double MaxArea_ha = 10000;
inline constexpr double MaxFlow_ls = 100000;
inline constexpr double MaxReturnPeriod_y = 1000;
inline constexpr double MaxSlope_permille = 1000;
inline constexpr double MaxRoughness = 0.1;
inline constexpr double MaxDitchSize_m = 100;
inline constexpr double MaxSideSlope = 20;
inline constexpr double MaxDiameter_mm = 10000;
inline constexpr double MaxDuration_min = 10000;
} // namespace SegmentLimits

// The fields a user gives, each with its own limits.
enum class SegmentField {
  Length,
  Area,
  Runoff,
  ReturnPeriod,
  BranchArea,
  BranchRunoff,
  BranchFlow,
  BranchDuration,
  AdditionalFlow,
  Roughness,
  BottomWidth,
  Depth,
  SideSlope,
  Diameter,
  InnerDiameter,
  Slope,
};

// Why `value` cannot stand in `field`, for example "7超出范围（应大于0且不大于1）", or empty
// when it can. `required` asks for a value above 0 where the field has a lower limit of 0
// otherwise (a runoff coefficient whose area is not 0, a ditch's roughness and bottom width, a
// trapezoid's side slope); the return period is always required.
QString segmentValueProblem(SegmentField field, double value, bool required);

// The first field of `data` that breaks its limits, named as the data file names it, for example
// "本段径流系数7超出范围（应大于0且不大于1）"; nothing when every field is sound.
std::optional<QString> segmentProblem(const TDetailCalcData &data);
