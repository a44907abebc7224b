#pragma once
// Conversions between the units of intensity and of flow, and the return-period conversion of
// cities whose formulas were fitted to annual-maximum series, and how a label writes the units.
#include <QString>

// q in L/(s·ha), i in mm/min, i in mm/h. The first non-zero of q, iMin, iH is the known value.
void convertIntensityUnits(double &q, double &iMin, double &iH);
// Flow in L/s, m³/s, m³/h. The first non-zero of ls, m3h, m3s is the known value.
void convertFlowUnits(double &ls, double &m3s, double &m3h);
// Solves ln PM − ln(PM − 1) = 1/PE for PM; throws AppError("PE必须大于0") for PE ≤ 0.
double convertPEToPM(double pe);

// The units as a label writes them.
namespace UnitLabels {
inline const QString IntensityQ = QStringLiteral("L/(s·ha)");
inline const QString IntensityMmMin = QStringLiteral("mm/min");
inline const QString IntensityMmH = QStringLiteral("mm/h");
} // namespace UnitLabels
