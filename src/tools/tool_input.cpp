#include "tools/tool_input.h"

#include "common/app_error.h"
#include "common/number_format.h"

#include <cmath>

const QStringList &toolFlowUnitNames() {
  static const QStringList names{QStringLiteral("L/s"), QStringLiteral("m3/s"),
                                 QStringLiteral("m3/h")};
  return names;
}

const QStringList &toolFlowUnitLabels() {
  static const QStringList labels{QStringLiteral("L/s"), QStringLiteral("m³/s"),
                                  QStringLiteral("m³/h")};
  return labels;
}

FlowUnit toolFlowUnit(ToolFlowUnit unit) {
  switch (unit) {
  case ToolFlowUnit::Ls:
    return FlowUnit::LitresPerSecond;
  case ToolFlowUnit::M3s:
    return FlowUnit::CubicMetresPerSecond;
  case ToolFlowUnit::M3h:
    return FlowUnit::CubicMetresPerHour;
  }
  return FlowUnit::LitresPerSecond;
}

Flow toolFlowInUnits(double value, ToolFlowUnit unit) {
  return {value, toolFlowUnit(unit)};
}

bool checkToolValue(const QString &text, double &value) {
  double v = 0;
  if (!parseNumber(text, v) || !std::isfinite(v) || !(v > 0))
    return false;
  value = v;
  return true;
}

QString toolValueErrorText(const QString &label) {
  return Messages::ErrorPrefix + label + QStringLiteral("数值有误，请检查！");
}
