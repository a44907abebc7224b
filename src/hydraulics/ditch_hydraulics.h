#pragma once
// Rectangular and trapezoidal ditches, open (明沟) or covered (暗沟), by Manning's formula, and the
// ditch kinds of the material lists: a material whose name contains a kind is a ditch.
//
// Units: bottom width B and depth h in m; side slope m (horizontal per vertical, 0 for a
// rectangle); gradient i as a fraction; roughness n; flows in m³/s for calcDitchFlow and in L/s
// for calcDitchDepth; velocities in m/s. Neither routine throws.
#include "hydraulics/flow.h"

#include <QString>
#include <QStringList>

// "矩形明沟", "梯形明沟", "矩形暗沟", "梯形暗沟", in this order; never changed.
const QStringList &ditchKinds();

// remove false: appends the four kinds unless the list already ends with the last kind.
// remove true: removes the last four entries if the list ends with the last kind (compared
// without regard to letter case); otherwise leaves the list alone.
void setDitchKindsInList(QStringList &list, bool remove);

bool isDitchMaterial(const QString &material);
bool isTrapezoidDitch(const QString &material);
bool isRectDitch(const QString &material);
bool isOpenDitch(const QString &material); // a ditch that is not open is covered

struct DitchFlowResult {
  double area = 0;            // m²
  double wettedPerimeter = 0; // m
  double hydraulicRadius = 0; // m
  double flow = 0;            // m³/s
  double velocity = 0;        // m/s
};

// The capacity at depth h. A covered ditch runs full: its cover (as wide as the water surface) is
// wetted too. False on any arithmetic fault (h = 0 with B = 0, n = 0, i < 0, non-finite values).
bool calcDitchFlow(bool open, double sideSlope, double gradient, double roughness, double depth,
                   double width, DitchFlowResult &out) noexcept;

struct DitchDepthResult {
  double depth = 0;    // m, a whole number of millimetres
  double velocity = 0; // m/s at that depth
  double capacity = 0; // L/s at that depth (at least the flow)
};

// The number of millimetres the depth search goes up to (1000 m).
inline constexpr int MaxDitchDepthMillimetres = 1000000;

// The smallest whole millimetre of depth whose capacity reaches `flowLs`. A flow of 0 or less
// gives depth 0 at once; no depth up to MaxDitchDepthMillimetres gives false and zeros.
bool calcDitchDepth(double flowLs, bool open, double sideSlope, double gradient, double roughness,
                    double width, DitchDepthResult &out) noexcept;

// A ditch's section and gradient: what sizing it is given.
struct DitchSection {
  QString kind;         // one of ditchKinds() or a name holding one: open or covered
  double width = 0;     // bottom width B, m
  double sideSlope = 0; // m, 0 for a rectangle
  double roughness = 0; // Manning n
  double gradient = 0;  // fraction (‰ / 1000)
  bool open() const { return isOpenDitch(kind); }
};

// One ditch sized: the depth, velocity and capacity of `section`.
struct DitchSizing {
  DitchSection section;
  bool found = false;  // a depth was found (or the capacity could be computed); else zeros
  double depth = 0;    // m
  double velocity = 0; // m/s
  Flow capacity;       // at that depth
};

// The smallest whole millimetre of depth that carries `flow` (calcDitchDepth).
DitchSizing ditchDepthFor(const DitchSection &section, Flow flow) noexcept;
// The capacity at `depth` (calcDitchFlow); not found on an arithmetic fault or a result that is
// not finite.
DitchSizing ditchAtDepth(const DitchSection &section, double depth) noexcept;
