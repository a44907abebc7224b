#include "hydraulics/pipe_hydraulics.h"

#include "common/number_format.h"

#include <cmath>
#include <numbers>

namespace {
constexpr int SlopeSearchSteps = 10000;
constexpr double FirstSearchSlope = 2; // ‰

// One list entry as a number; false when it is missing or not a number.
bool entryAt(const QStringList &list, qsizetype i, double &value) {
  return i < list.size() && parseNumber(list[i], value);
}

// The position of the first nominal diameter equal to `diameter`, -1 when none is; false when an
// entry on the way cannot be read.
bool findNominal(const PipeRecord &record, double diameter, qsizetype &position) {
  position = -1;
  for (qsizetype i = 0; i < record.diameters.size(); ++i) {
    double nominal = 0;
    if (!parseNumber(record.diameters[i], nominal))
      return false;
    if (nominal == diameter) {
      position = i;
      return true;
    }
  }
  return true;
}

// Runs the pipe formula for a search. A fault gives no capacity rather than the last one.
bool evaluate(double diameter, double fill, double slope, double roughness, PipeSizing &out) {
  CircularPipeFlow r;
  const bool ok = calcCircularPipe(diameter, fill, slope, roughness, r);
  out.flow = ok ? r.flow : 0.0;
  out.velocity = ok ? r.velocity : 0.0;
  return ok;
}
} // namespace

bool calcCircularPipe(double diameterMm, double fillRatio, double slopePermille, double roughness,
                      CircularPipeFlow &out) noexcept {
  if (!std::isfinite(diameterMm) || !std::isfinite(fillRatio) || !std::isfinite(slopePermille) ||
      !std::isfinite(roughness))
    return false;
  const double d = diameterMm / 1000;
  double area = 0;
  double perimeter = 0;
  if (fillRatio == 1) {
    area = std::numbers::pi * (d / 2) * (d / 2);
    perimeter = std::numbers::pi * d;
  } else {
    // alpha is half the central angle that the water surface subtends.
    const double g = 1 - 2 * fillRatio;
    if (g < -1 || g > 1) // the fill ratio is outside 0 to 1
      return false;
    const double alpha = std::acos(g);
    const double h = std::sqrt(1 - g * g);
    area = d * d * (2 * alpha - 2 * h * g) / 8;
    perimeter = d * alpha;
  }
  if (!std::isfinite(area) || !std::isfinite(perimeter))
    return false;
  out.area = area;
  out.wettedPerimeter = perimeter;
  if (perimeter == 0) // zero diameter or an empty pipe (fill 0)
    return false;
  const double radius = area / perimeter;
  if (!std::isfinite(radius))
    return false;
  out.hydraulicRadius = radius;
  if (roughness == 0 || slopePermille < 0 || radius < 0)
    return false;
  const double velocity = std::pow(radius, 2.0 / 3.0) * std::sqrt(slopePermille / 1000) / roughness;
  if (!std::isfinite(velocity))
    return false;
  out.velocity = velocity;
  const double flow = area * velocity;
  if (!std::isfinite(flow))
    return false;
  out.flow = flow;
  return true;
}

double pipeVelocityLimit(const QString &pipeType) {
  // Metal pipes may run at 10 m/s, every other material (plastic, concrete …) at 5 m/s: letting
  // any type but plastic reach 10 m/s would pass a concrete pipe far beyond its design velocity.
  if (pipeType == QStringLiteral("钢管") || pipeType == QStringLiteral("铸铁管"))
    return 10.0;
  return 5.0;
}

bool findPipeDiameter(const PipeRecord &record, bool byInner, double slopePermille,
                      double fillRatio, double targetFlow, PipeSizing &out) noexcept {
  try {
    out.prefix = record.prefix;
    if (!record.dataProblem.isEmpty())
      return false;
    for (qsizetype i = 0; i < record.diameters.size(); ++i) {
      double inner = 0;
      double nominal = 0;
      if (!entryAt(record.innerDiameters, i, inner) || !entryAt(record.diameters, i, nominal))
        return false;
      out.diameter = nominal;
      out.calcDiameter = byInner ? inner : nominal;
      if (evaluate(out.calcDiameter, fillRatio, slopePermille, record.roughness, out) &&
          out.flow >= targetFlow)
        return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool findPipeSlope(const PipeRecord &record, bool byInner, double diameterMm, double fillRatio,
                   double targetFlow, PipeSizing &out) noexcept {
  try {
    out.prefix = record.prefix;
    if (!record.dataProblem.isEmpty() || record.diameters.isEmpty())
      return false;
    // A diameter the material does not list has no slope: answering with another position's
    // (the largest) would report a result for a pipe the user did not choose.
    qsizetype position = -1;
    if (!findNominal(record, diameterMm, position) || position < 0)
      return false;
    double nominal = 0;
    if (!entryAt(record.diameters, position, nominal))
      return false;
    double calc = nominal;
    if (byInner && !entryAt(record.innerDiameters, position, calc))
      return false;
    out.diameter = nominal;
    out.calcDiameter = calc;

    const double limit = pipeVelocityLimit(record.pipeType);
    for (int step = 0; step < SlopeSearchSteps; ++step) {
      out.slope = FirstSearchSlope + step;
      // A fault here does not depend on the slope and would repeat at every step.
      if (!evaluate(calc, fillRatio, out.slope, record.roughness, out))
        return false;
      if (out.velocity > limit)
        return false;
      if (out.flow >= targetFlow)
        return true;
    }
    // The steps ran out before the flow was reached: that is no slope for this pipe.
    return false;
  } catch (...) {
    return false;
  }
}

bool calcPipeByDiameter(const PipeRecord &record, bool byInner, double diameterMm, double fillRatio,
                        double slopePermille, PipeSizing &out) noexcept {
  try {
    out.prefix = record.prefix;
    if (!record.dataProblem.isEmpty())
      return false;
    qsizetype position = -1;
    if (!findNominal(record, diameterMm, position) || position < 0)
      return false;
    double calc = diameterMm;
    if (byInner && !entryAt(record.innerDiameters, position, calc))
      return false;
    out.diameter = diameterMm;
    out.calcDiameter = calc;
    evaluate(calc, fillRatio, slopePermille, record.roughness, out);
    return true;
  } catch (...) {
    return false;
  }
}

namespace {
PipeSizing asked(const PipeRequest &request) {
  PipeSizing s;
  s.fillRatio = request.fillRatio;
  s.byInner = request.byInner;
  s.slope = request.slopePermille;
  return s;
}
} // namespace

PipeSizing smallestPipe(const PipeRecord &record, const PipeRequest &request) noexcept {
  PipeSizing s = asked(request);
  s.found = findPipeDiameter(record, request.byInner, request.slopePermille, request.fillRatio,
                             request.flow.m3s(), s);
  return s;
}

PipeSizing flattestSlope(const PipeRecord &record, const PipeRequest &request) noexcept {
  PipeSizing s = asked(request);
  s.found = findPipeSlope(record, request.byInner, request.diameterMm, request.fillRatio,
                          request.flow.m3s(), s);
  return s;
}

PipeSizing pipeCapacity(const PipeRecord &record, const PipeRequest &request) noexcept {
  PipeSizing s = asked(request);
  s.found = calcPipeByDiameter(record, request.byInner, request.diameterMm, request.fillRatio,
                               request.slopePermille, s);
  return s;
}

bool findPipeDiameter(PipeCatalogue &pipes, const QString &material, bool byInner,
                      double slopePermille, double fillRatio, double targetFlow,
                      PipeSizing &out) noexcept {
  try {
    return findPipeDiameter(pipes.GetPipeRecord(material), byInner, slopePermille, fillRatio,
                            targetFlow, out);
  } catch (...) {
    return false;
  }
}

bool findPipeSlope(PipeCatalogue &pipes, const QString &material, bool byInner, double diameterMm,
                   double fillRatio, double targetFlow, PipeSizing &out) noexcept {
  try {
    return findPipeSlope(pipes.GetPipeRecord(material), byInner, diameterMm, fillRatio, targetFlow,
                         out);
  } catch (...) {
    return false;
  }
}

bool calcPipeByDiameter(PipeCatalogue &pipes, const QString &material, bool byInner,
                        double diameterMm, double fillRatio, double slopePermille,
                        PipeSizing &out) noexcept {
  try {
    return calcPipeByDiameter(pipes.GetPipeRecord(material), byInner, diameterMm, fillRatio,
                              slopePermille, out);
  } catch (...) {
    return false;
  }
}
