#include "tools/ditch_tool.h"

#include "hydraulics/ditch_hydraulics.h"

#include <cmath>

namespace {
DitchToolOutcome rejected(const char *control, const QString &label) {
  DitchToolOutcome o;
  o.status = DitchToolOutcome::Status::InputRejected;
  o.balloonControl = QString::fromLatin1(control);
  o.balloonText = ToolValueErrorText(label);
  return o;
}
} // namespace

DitchToolOutcome CalcDitch(const DitchToolInputs &in) {
  double width = 0;
  double roughness = 0;
  double gradient = 0;
  if (!CheckToolValue(in.widthText, width))
    return rejected("edt_GouKuan", DitchToolTexts::WidthLabel);
  if (!CheckToolValue(in.roughnessText, roughness))
    return rejected("edt_CuCaoXiShu", DitchToolTexts::RoughnessLabel);
  if (!CheckToolValue(in.gradientText, gradient))
    return rejected("edt_ShuiLiPoJiang", DitchToolTexts::GradientLabel);
  if (in.gradientUnit == GradientUnit::PerMille)
    gradient /= 1000;
  double sideSlope = 0;
  if (IsTrapezoidDitch(in.kind)) {
    if (!CheckToolValue(in.sideSlopeText, sideSlope))
      return rejected("edt_BianPoXiShu", DitchToolTexts::SideSlopeLabel);
    if (std::abs(sideSlope) <= 1e-12)
      return rejected("edt_BianPoXiShu", DitchToolTexts::ZeroSideSlopeLabel);
  }
  const bool open = IsOpenDitch(in.kind);

  DitchToolOutcome o;
  if (in.byDepth) {
    double depth = 0;
    if (!CheckToolValue(in.depthText, depth))
      return rejected("edt_ShuiShen", DitchToolTexts::DepthLabel);
    DitchFlowResult r;
    if (!CalcDitchFlow(open, sideSlope, gradient, roughness, depth, width, r) ||
        !std::isfinite(r.flow) || !std::isfinite(r.velocity)) {
      o.status = DitchToolOutcome::Status::Failed;
      o.messageText = DitchToolTexts::NoCapacity;
      return o;
    }
    const ToolFlow capacity = ToolFlowInUnits(r.flow, ToolFlowUnit::M3s);
    o.resultLine = QString::asprintf("流量：%.2f L/s (%.2f m3/h) 流速：%.2f m/s", capacity.ls,
                                     capacity.m3h, r.velocity);
    return o;
  }

  double value = 0;
  if (!CheckToolValue(in.flowText, value))
    return rejected("edt_LiuLiang", DitchToolTexts::FlowLabel);
  const ToolFlow flow = ToolFlowInUnits(value, in.flowUnit);
  DitchDepthResult r;
  if (!CalcDitchDepth(flow.ls, open, sideSlope, gradient, roughness, width, r)) {
    o.status = DitchToolOutcome::Status::Failed;
    o.resultLine = DitchToolTexts::TooDeep;
    return o;
  }
  o.resultLine = QString::asprintf("有效水深：%.3f m  流速：%.2f m/s", r.depth, r.velocity);
  return o;
}
