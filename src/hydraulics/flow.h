#pragma once
// Flow: a rate of flow that carries its unit. It keeps the value it was given in the unit it was
// given; the other units are worked out when asked for, with the program's one set of
// conversions (1 m³/s = 1000 L/s = 3600 m³/h), so a value read back in its own unit is exactly
// the value stored.
#include <QString>

enum class FlowUnit { LitresPerSecond, CubicMetresPerSecond, CubicMetresPerHour };

class Flow {
public:
  Flow() = default;
  Flow(double value, FlowUnit unit) : m_value(value), m_unit(unit) {}
  static Flow litresPerSecond(double value) { return {value, FlowUnit::LitresPerSecond}; }
  static Flow cubicMetresPerSecond(double value) { return {value, FlowUnit::CubicMetresPerSecond}; }
  static Flow cubicMetresPerHour(double value) { return {value, FlowUnit::CubicMetresPerHour}; }

  double value() const { return m_value; } // in unit()
  FlowUnit unit() const { return m_unit; }
  double in(FlowUnit unit) const;
  double ls() const { return in(FlowUnit::LitresPerSecond); }
  double m3s() const { return in(FlowUnit::CubicMetresPerSecond); }
  double m3h() const { return in(FlowUnit::CubicMetresPerHour); }

  // The same flow stated in another unit.
  Flow to(FlowUnit unit) const { return {in(unit), unit}; }

  // Same value in the same unit; a flow stated in other units is not compared by conversion,
  // which would round.
  bool operator==(const Flow &) const = default;

private:
  double m_value = 0;
  FlowUnit m_unit = FlowUnit::LitresPerSecond;
};

// "L/s", "m³/s", "m³/h".
QString flowUnitSymbol(FlowUnit unit);
