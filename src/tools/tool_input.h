#pragma once
// What the two hydraulic tools share: the flow units of their unit lists and the check of a
// numeric edit.
#include "hydraulics/flow.h"

#include <QString>
#include <QStringList>

// The items of the flow-unit lists, in this order.
enum class ToolFlowUnit { Ls = 0, M3s = 1, M3h = 2 };
const QStringList &toolFlowUnitNames();  // "L/s", "m3/s", "m3/h": as the command line takes them
const QStringList &toolFlowUnitLabels(); // "L/s", "m³/s", "m³/h": as the windows list them

// The unit an item of the lists stands for.
FlowUnit toolFlowUnit(ToolFlowUnit unit);
// The value in the list's `unit`.
Flow toolFlowInUnits(double value, ToolFlowUnit unit);

// An edit's text is good when it reads as a number above 0.
bool checkToolValue(const QString &text, double &value);
// "出错：" + label + "数值有误，请检查！"
QString toolValueErrorText(const QString &label);
