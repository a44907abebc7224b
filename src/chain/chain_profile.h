#pragma once
// A chain's longitudinal profile (纵断面图) as values: what the elevation calculation gives and
// what the profile drawings (PDF, SVG, DXF, the window's view) draw. Elevations in m above the
// datum, stations in m from the chain's first manhole. A value that is not known (a node without
// ground elevation) is std::nullopt.
#include <QString>
#include <optional>
#include <vector>

// One manhole: node k is the upstream end of segment k and the downstream end of segment k − 1.
struct ProfileNode {
  QString name;                 // "1", "2", …
  double station = 0;           // 桩号, m
  std::optional<double> ground; // 地面标高, m
  // Invert of the arriving segment's end and of the leaving segment's start; the first node has
  // no arriving segment, the last no leaving one.
  std::optional<double> invertIn;
  std::optional<double> invertOut;
  double drop = 0;          // invertIn − invertOut where both exist (跌水), m
  bool dropManhole = false; // the drop needs a drop manhole
};

// One segment between node k and node k + 1.
struct ProfileSegment {
  QString name;       // "1-2"
  double length = 0;  // 管长, m
  double slope = 0;   // 坡度, ‰
  bool ditch = false; // an open or covered ditch, not a pipe
  QString sizeText;   // as the grid shows it: "DN300", "d400", a ditch's "0.60×0.50"
  double height = 0;  // inside height: a pipe's diameter the hydraulics used, a ditch's depth, m
  double invertStart = 0; // 管内底标高 (a ditch's bottom), m
  double invertEnd = 0;
  double crownStart = 0; // invert + height
  double crownEnd = 0;
  std::optional<double> burialStart; // 埋深: ground − invert, m
  std::optional<double> burialEnd;
  std::optional<double> coverStart; // 覆土: ground − crown, m
  std::optional<double> coverEnd;
};

struct ChainProfile {
  QString title;                  // the chain's name, for the drawing's title
  std::vector<ProfileNode> nodes; // segments.size() + 1 of them, or none
  std::vector<ProfileSegment> segments;
};
