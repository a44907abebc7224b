#include "tools/ditch_tool.h"

#include "hydraulics/ditch_hydraulics.h"

#include <cmath>

namespace {
DitchToolOutcome rejected(const char *control, const QString &label) {
  DitchToolOutcome o;
  o.status = DitchToolOutcome::Status::InputRejected;
  o.balloonControl = QString::fromLatin1(control);
  o.balloonText = toolValueErrorText(label);
  return o;
}
} // namespace

DitchToolOutcome calcDitch(const DitchToolInputs &in) {
  DitchSection section;
  section.kind = in.kind;
  if (!checkToolValue(in.widthText, section.width))
    return rejected("edt_GouKuan", DitchToolTexts::WidthLabel);
  if (!checkToolValue(in.roughnessText, section.roughness))
    return rejected("edt_CuCaoXiShu", DitchToolTexts::RoughnessLabel);
  if (!checkToolValue(in.gradientText, section.gradient))
    return rejected("edt_ShuiLiPoJiang", DitchToolTexts::GradientLabel);
  if (in.gradientUnit == GradientUnit::PerMille)
    section.gradient /= 1000;
  if (isTrapezoidDitch(in.kind)) {
    if (!checkToolValue(in.sideSlopeText, section.sideSlope))
      return rejected("edt_BianPoXiShu", DitchToolTexts::SideSlopeLabel);
    if (std::abs(section.sideSlope) <= 1e-12)
      return rejected("edt_BianPoXiShu", DitchToolTexts::ZeroSideSlopeLabel);
  }

  DitchToolOutcome o;
  if (in.byDepth) {
    double depth = 0;
    if (!checkToolValue(in.depthText, depth))
      return rejected("edt_ShuiShen", DitchToolTexts::DepthLabel);
    const DitchSizing sized = ditchAtDepth(section, depth);
    if (!sized.found) {
      o.status = DitchToolOutcome::Status::Failed;
      o.messageText = DitchToolTexts::NoCapacity;
      return o;
    }
    o.resultLine = QString::asprintf("流量：%.2f L/s (%.2f m3/h) 流速：%.2f m/s",
                                     sized.capacity.ls(), sized.capacity.m3h(), sized.velocity);
    return o;
  }

  double value = 0;
  if (!checkToolValue(in.flowText, value))
    return rejected("edt_LiuLiang", DitchToolTexts::FlowLabel);
  const DitchSizing sized = ditchDepthFor(section, toolFlowInUnits(value, in.flowUnit));
  if (!sized.found) {
    o.status = DitchToolOutcome::Status::Failed;
    o.resultLine = DitchToolTexts::TooDeep;
    return o;
  }
  o.resultLine = QString::asprintf("有效水深：%.3f m  流速：%.2f m/s", sized.depth, sized.velocity);
  return o;
}
