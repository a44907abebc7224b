#include "hydraulics/ditch_hydraulics.h"

#include <algorithm>
#include <cmath>

const QStringList &ditchKinds() {
  static const QStringList kinds = {QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"),
                                    QStringLiteral("矩形暗沟"), QStringLiteral("梯形暗沟")};
  return kinds;
}

void setDitchKindsInList(QStringList &list, bool remove) {
  const QStringList &kinds = ditchKinds();
  const bool endsWithKinds =
      !list.isEmpty() && list.last().compare(kinds.last(), Qt::CaseInsensitive) == 0;
  if (remove) {
    if (endsWithKinds)
      list.resize(std::max<qsizetype>(0, list.size() - kinds.size()));
  } else if (!endsWithKinds) {
    list.append(kinds);
  }
}

bool isDitchMaterial(const QString &material) {
  for (const QString &kind : ditchKinds())
    if (material.contains(kind))
      return true;
  return false;
}

bool isTrapezoidDitch(const QString &material) {
  return isDitchMaterial(material) && material.contains(QStringLiteral("梯形"));
}

bool isRectDitch(const QString &material) {
  return isDitchMaterial(material) && material.contains(QStringLiteral("矩形"));
}

bool isOpenDitch(const QString &material) {
  return isDitchMaterial(material) && material.contains(QStringLiteral("明沟"));
}

bool calcDitchFlow(bool open, double sideSlope, double gradient, double roughness, double depth,
                   double width, DitchFlowResult &out) noexcept {
  const double m = sideSlope;
  const double h = depth;
  const double b = width;
  if (!std::isfinite(m) || !std::isfinite(gradient) || !std::isfinite(roughness) ||
      !std::isfinite(h) || !std::isfinite(b))
    return false;
  const double area = (m * h + b) * h;
  const double sides = 2 * std::sqrt((1 + m * m) * h * h);
  // A covered ditch is taken as running full: its cover, as wide as the water surface
  // (B + 2mh), is wetted as well.
  const double perimeter = open ? b + sides : b + sides + b + 2 * m * h;
  if (!std::isfinite(area) || !std::isfinite(perimeter))
    return false;
  out.area = area;
  out.wettedPerimeter = perimeter;
  if (perimeter == 0)
    return false;
  const double radius = area / perimeter;
  if (!std::isfinite(radius))
    return false;
  out.hydraulicRadius = radius;
  if (roughness == 0 || gradient < 0 || radius < 0)
    return false;
  const double velocity = std::pow(radius, 2.0 / 3.0) * std::sqrt(gradient) / roughness;
  const double flow = area * velocity;
  if (!std::isfinite(velocity) || !std::isfinite(flow))
    return false;
  out.flow = flow;
  out.velocity = velocity;
  return true;
}

namespace {
// Inputs for which the capacity is known to grow with the depth, and no intermediate value can
// overflow or sink into subnormal numbers, so a bisection over the millimetres finds exactly the
// millimetre the step-by-step search would. For B ≥ 0 and m ≥ 0:
//   d ln A / dh = (B + 2mh) / ((B + mh) h) ≥ 1/h, and
//   d ln χ / dh ≤ 1/h, for the open section (χ = B + 2h√(1+m²)) and for the covered one
//   (χ = 2B + h(2√(1+m²) + 2m)) alike, since χ = c0 + c1·h with c0 ≥ 0;
// so d ln Q / dh = 5/3 · d ln A/dh − 2/3 · d ln χ/dh ≥ 1/h > 0. One millimetre more raises the
// capacity by at least 1e-6 of itself up to 1000 m, far above the rounding of the formula.
bool zeroOrModerate(double x) {
  return x == 0 || (x >= 1e-100 && x <= 1e6);
}

bool monotoneDomain(double sideSlope, double gradient, double roughness, double width) {
  return zeroOrModerate(sideSlope) && zeroOrModerate(gradient) && zeroOrModerate(width) &&
         roughness >= 1e-6 && roughness <= 1e6;
}
} // namespace

bool calcDitchDepth(double flowLs, bool open, double sideSlope, double gradient, double roughness,
                    double width, DitchDepthResult &out) noexcept {
  out = DitchDepthResult{};
  if (std::isnan(flowLs))
    return false;
  const double target = flowLs / 1000;
  // Depth k millimetres as k / 1000 (the nearest double to k mm), not a sum of a thousand steps.
  DitchFlowResult r;
  auto reaches = [&](int k) {
    return calcDitchFlow(open, sideSlope, gradient, roughness, k / 1000.0, width, r) &&
           r.flow >= target;
  };
  if (!(target > 0)) // nothing to carry: depth 0
    return true;

  int found = -1;
  if (monotoneDomain(sideSlope, gradient, roughness, width)) {
    if (reaches(MaxDitchDepthMillimetres)) {
      int below = 0; // does not reach (depth 0 carries nothing)
      int above = MaxDitchDepthMillimetres;
      while (above - below > 1) {
        const int mid = below + (above - below) / 2;
        (reaches(mid) ? above : below) = mid;
      }
      found = above;
    }
  } else {
    // Negative or extreme inputs: the capacity may fall again with depth, so go millimetre by
    // millimetre as the search is defined.
    for (int k = 1; k <= MaxDitchDepthMillimetres && found < 0; ++k)
      if (reaches(k))
        found = k;
  }
  if (found < 0)
    return false;
  reaches(found); // leaves the capacity and velocity of that depth in r
  out.depth = found / 1000.0;
  out.velocity = r.velocity;
  out.capacity = r.flow * 1000;
  return true;
}

DitchSizing ditchDepthFor(const DitchSection &section, Flow flow) noexcept {
  DitchSizing s;
  s.section = section;
  DitchDepthResult r;
  s.found = calcDitchDepth(flow.ls(), section.open(), section.sideSlope, section.gradient,
                           section.roughness, section.width, r);
  s.depth = r.depth;
  s.velocity = r.velocity;
  s.capacity = Flow::litresPerSecond(r.capacity);
  return s;
}

DitchSizing ditchAtDepth(const DitchSection &section, double depth) noexcept {
  DitchSizing s;
  s.section = section;
  s.depth = depth;
  DitchFlowResult r;
  if (!calcDitchFlow(section.open(), section.sideSlope, section.gradient, section.roughness, depth,
                     section.width, r) ||
      !std::isfinite(r.flow) || !std::isfinite(r.velocity))
    return s;
  s.found = true;
  s.velocity = r.velocity;
  s.capacity = Flow::cubicMetresPerSecond(r.flow);
  return s;
}
