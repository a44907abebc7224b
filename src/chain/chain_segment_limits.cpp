#include "chain/chain_segment_limits.h"

#include "common/number_format.h"
#include "hydraulics/ditch_hydraulics.h"

#include <cmath>

namespace {

struct Range {
  double max;
  const char16_t *unit;
};

Range rangeOf(SegmentField field) {
  using namespace SegmentLimits;
  switch (field) {
  case SegmentField::Length:
    return {MaxLength_m, u"m"};
  case SegmentField::Area:
  case SegmentField::BranchArea:
    return {MaxArea_ha, u"ha"};
  case SegmentField::Runoff:
  case SegmentField::BranchRunoff:
    return {1, u""};
  case SegmentField::ReturnPeriod:
    return {MaxReturnPeriod_y, u"年"};
  case SegmentField::BranchFlow:
  case SegmentField::AdditionalFlow:
    return {MaxFlow_ls, u"L/s"};
  case SegmentField::BranchDuration:
    return {MaxDuration_min, u"min"};
  case SegmentField::Roughness:
    return {MaxRoughness, u""};
  case SegmentField::BottomWidth:
  case SegmentField::Depth:
    return {MaxDitchSize_m, u"m"};
  case SegmentField::SideSlope:
    return {MaxSideSlope, u""};
  case SegmentField::Diameter:
  case SegmentField::InnerDiameter:
    return {MaxDiameter_mm, u"mm"};
  case SegmentField::Slope:
    return {MaxSlope_permille, u"‰"};
  }
  return {0, u""};
}

struct NamedField {
  SegmentField field;
  double TDetailCalcData::*member;
  const char16_t *label;
};

} // namespace

QString segmentValueProblem(SegmentField field, double value, bool required) {
  const Range r = rangeOf(field);
  required = required || field == SegmentField::ReturnPeriod;
  const QString limit = formatGeneral(r.max) + QString::fromUtf16(r.unit);
  const QString expected = required ? QStringLiteral("应大于0且不大于%1").arg(limit)
                                    : QStringLiteral("应在0～%1之间").arg(limit);
  if (!std::isfinite(value))
    return QStringLiteral("不是有限的数值（%1）").arg(expected);
  if (value < 0 || value > r.max || (required && value <= 0))
    return QStringLiteral("%1超出范围（%2）").arg(formatGeneral(value), expected);
  return {};
}

std::optional<QString> segmentProblem(const TDetailCalcData &d) {
  const bool ditch = isDitchMaterial(d.D_管道材质);
  const bool trapezoid = ditch && isTrapezoidDitch(d.D_管道材质);
  const bool branch = d.D_支管汇水面积_ha > 0;
  struct Rule {
    NamedField named;
    bool required;
  };
  const Rule rules[] = {
      {{SegmentField::Length, &TDetailCalcData::D_管段长度_m, u"管段长度"}, false},
      {{SegmentField::Area, &TDetailCalcData::D_本段汇水面积_ha, u"本段汇水面积"}, false},
      {{SegmentField::Runoff, &TDetailCalcData::D_本段径流系数, u"本段径流系数"},
       d.D_本段汇水面积_ha > 0},
      {{SegmentField::ReturnPeriod, &TDetailCalcData::D_重现期_y, u"重现期"}, true},
      {{SegmentField::AdditionalFlow, &TDetailCalcData::D_附加流量_ls, u"附加流量"}, false},
      {{SegmentField::BranchArea, &TDetailCalcData::D_支管汇水面积_ha, u"支管汇水面积"}, false},
      {{SegmentField::BranchRunoff, &TDetailCalcData::D_支管径流系数, u"支管径流系数"}, branch},
      {{SegmentField::BranchFlow, &TDetailCalcData::D_支管设计流量_ls, u"支管设计流量"}, false},
      {{SegmentField::BranchDuration, &TDetailCalcData::D_支管降雨历时_min, u"支管降雨历时"},
       false},
      {{SegmentField::Roughness, &TDetailCalcData::D_粗糙系数, u"粗糙系数"}, ditch},
      {{SegmentField::BottomWidth, &TDetailCalcData::D_沟底宽_m, u"沟底宽"}, ditch},
      {{SegmentField::Depth, &TDetailCalcData::D_沟深度_m, u"沟深度"}, false},
      {{SegmentField::SideSlope, &TDetailCalcData::D_沟边坡系数, u"边坡系数"}, trapezoid},
      {{SegmentField::Diameter, &TDetailCalcData::D_管径mm, u"管径"}, false},
      {{SegmentField::InnerDiameter, &TDetailCalcData::D_内径mm, u"内径"}, false},
      {{SegmentField::Slope, &TDetailCalcData::D_坡度千分之, u"坡度"}, false},
  };
  for (const Rule &rule : rules) {
    const QString problem =
        segmentValueProblem(rule.named.field, d.*rule.named.member, rule.required);
    if (!problem.isEmpty())
      return QString::fromUtf16(rule.named.label) + problem;
  }
  // What the calculation writes is computed again after a load, but it is shown until then.
  const struct {
    double TDetailCalcData::*member;
    const char16_t *label;
  } computed[] = {
      {&TDetailCalcData::D_转输汇水面积_ha, u"转输汇水面积"},
      {&TDetailCalcData::D_汇流时间_min, u"降雨历时"},
      {&TDetailCalcData::D_管内时间_min, u"管内时间"},
      {&TDetailCalcData::D_暴雨强度_lsha, u"暴雨强度"},
      {&TDetailCalcData::D_综合径流系数, u"平均径流系数"},
      {&TDetailCalcData::D_单位流量lsha, u"单位流量"},
      {&TDetailCalcData::D_设计流量_ls, u"设计流量"},
      {&TDetailCalcData::D_流速_ms, u"流速"},
      {&TDetailCalcData::D_排水能力_ls, u"排水能力"},
      {&TDetailCalcData::D_管道坡降_m, u"管道坡降"},
  };
  for (const auto &c : computed)
    if (!std::isfinite(d.*c.member))
      return QString::fromUtf16(c.label) + QStringLiteral("不是有限的数值");
  return std::nullopt;
}
