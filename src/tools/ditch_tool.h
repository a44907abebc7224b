#pragma once
// The ditch tool without its window: for a rectangular or trapezoidal ditch, open or covered,
// the capacity at a water depth (known depth) or the depth at which it carries a flow (known
// flow). The window (TFormRectDitchCalc) and `linsuan-cli ditch` both run calcDitch.
#include "tools/tool_input.h"

#include <QString>

namespace DitchToolTexts {
inline const QString WidthLabel = QStringLiteral("[沟宽]");
inline const QString RoughnessLabel = QStringLiteral("[粗糙系数]");
inline const QString GradientLabel = QStringLiteral("[水力坡降]");
inline const QString SideSlopeLabel = QStringLiteral("[边坡系数]");
inline const QString ZeroSideSlopeLabel = QStringLiteral("梯形边坡系数不能为0,");
inline const QString DepthLabel = QStringLiteral("[沟深]");
inline const QString FlowLabel = QStringLiteral("[流量]");
inline const QString TooDeep = QStringLiteral("有效水深大于1000m，取消计算");
inline const QString NoCapacity = QStringLiteral("该沟渠断面无法计算流量，请检查输入数值");
} // namespace DitchToolTexts

// How the gradient is written: the window takes ‰ like every slope of the main window;
// `linsuan-cli ditch --gradient` keeps its documented ratio.
enum class GradientUnit { Ratio, PerMille };

struct DitchToolInputs {
  QString kind; // one of ditchKinds()
  QString widthText = QStringLiteral("0.40");
  QString roughnessText = QStringLiteral("0.013");
  QString gradientText = QStringLiteral("0.005"); // in gradientUnit
  GradientUnit gradientUnit = GradientUnit::Ratio;
  QString sideSlopeText = QStringLiteral("2.00"); // trapezoids only
  bool byDepth = true;                            // known depth; false: known flow
  QString depthText = QStringLiteral("0.20");
  QString flowText = QStringLiteral("10");
  ToolFlowUnit flowUnit = ToolFlowUnit::Ls;
};

struct DitchToolOutcome {
  enum class Status {
    Done,          // resultLine is the new result
    InputRejected, // balloon on balloonControl; nothing calculated
    Failed,        // resultLine says why (too deep), or messageText
  };
  Status status = Status::Done;
  QString balloonControl; // edt_GouKuan, edt_CuCaoXiShu, edt_ShuiLiPoJiang, edt_BianPoXiShu …
  QString balloonText;
  QString messageText;
  QString resultLine; // lbl_Result
};

DitchToolOutcome calcDitch(const DitchToolInputs &in);
