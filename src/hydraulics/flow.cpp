#include "hydraulics/flow.h"

double Flow::in(FlowUnit unit) const {
  if (unit == m_unit)
    return m_value;
  // The conversions go through the unit the value was given in, in the order the calculation
  // text has always used, so every printed digit stays as it was.
  switch (m_unit) {
  case FlowUnit::LitresPerSecond:
    return unit == FlowUnit::CubicMetresPerSecond ? m_value / 1000 : m_value * 3600 / 1000;
  case FlowUnit::CubicMetresPerSecond:
    return unit == FlowUnit::LitresPerSecond ? m_value * 1000 : m_value * 3600;
  case FlowUnit::CubicMetresPerHour:
    return unit == FlowUnit::LitresPerSecond ? m_value * 1000 / 3600 : m_value / 3600;
  }
  return m_value;
}

QString flowUnitSymbol(FlowUnit unit) {
  switch (unit) {
  case FlowUnit::LitresPerSecond:
    return QStringLiteral("L/s");
  case FlowUnit::CubicMetresPerSecond:
    return QStringLiteral("m³/s");
  case FlowUnit::CubicMetresPerHour:
    return QStringLiteral("m³/h");
  }
  return {};
}
