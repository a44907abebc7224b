#pragma once
// Hand-computed profiles for the drawing tests: elevations worked out by hand (end = start − I·L,
// crown = invert + height, burial = ground − invert, cover = ground − crown).
#include "chain/chain_profile.h"

namespace ProfileTest {

inline ProfileSegment segment(const QString &name, double length, double slope, const QString &size,
                              double height, double invertStart, std::optional<double> groundStart,
                              std::optional<double> groundEnd) {
  ProfileSegment s;
  s.name = name;
  s.length = length;
  s.slope = slope;
  s.sizeText = size;
  s.height = height;
  s.invertStart = invertStart;
  s.invertEnd = invertStart - slope / 1000 * length;
  s.crownStart = s.invertStart + height;
  s.crownEnd = s.invertEnd + height;
  if (groundStart) {
    s.burialStart = *groundStart - s.invertStart;
    s.coverStart = *groundStart - s.crownStart;
  }
  if (groundEnd) {
    s.burialEnd = *groundEnd - s.invertEnd;
    s.coverEnd = *groundEnd - s.crownEnd;
  }
  return s;
}

// Nodes from the segments: stations from their lengths, inverts in and out, drops.
inline void addNodes(ChainProfile &p, const std::vector<std::optional<double>> &grounds,
                     double dropLimit = 1.0) {
  double station = 0;
  for (size_t k = 0; k <= p.segments.size(); ++k) {
    ProfileNode n;
    n.name = QString::number(k + 1);
    n.station = station;
    n.ground = grounds[k];
    if (k > 0)
      n.invertIn = p.segments[k - 1].invertEnd;
    if (k < p.segments.size()) {
      n.invertOut = p.segments[k].invertStart;
      station += p.segments[k].length;
    }
    if (n.invertIn && n.invertOut) {
      n.drop = *n.invertIn - *n.invertOut;
      n.dropManhole = n.drop > dropLimit;
    }
    p.nodes.push_back(n);
  }
}

// Three segments, 120 m: 1-2 DN300 at 2‰ from invert 8.500 (ground 10.000) to 8.420 (ground
// 9.900); at node 2 a size increase with crown matching: DN400 from 8.320 (crown 8.720 = the
// arriving crown), 1.5‰ over 50 m to 8.245 (ground 8.800); at node 3 the cover would be 0.155 m,
// so the invert drops to 6.900 (a drop of 1.345 m: a drop manhole); d500 at 3‰ over 30 m to
// 6.810 (ground 8.500).
inline ChainProfile threeSegments() {
  ChainProfile p;
  p.title = QStringLiteral("雨水干管");
  p.segments.push_back(
      segment(QStringLiteral("1-2"), 40, 2, QStringLiteral("DN300"), 0.3, 8.5, 10.0, 9.9));
  p.segments.push_back(
      segment(QStringLiteral("2-3"), 50, 1.5, QStringLiteral("DN400"), 0.4, 8.32, 9.9, 8.8));
  p.segments.push_back(
      segment(QStringLiteral("3-4"), 30, 3, QStringLiteral("d500"), 0.5, 6.9, 8.8, 8.5));
  addNodes(p, {10.0, 9.9, 8.8, 8.5});
  return p;
}

// `count` segments of `length` m, DN600 at 1‰ from invert 20.000, ground 2 m above the start.
inline ChainProfile evenChain(int count, double length) {
  ChainProfile p;
  p.title = QStringLiteral("长干管");
  double invert = 20;
  std::vector<std::optional<double>> grounds;
  for (int k = 0; k < count; ++k) {
    const ProfileSegment s =
        segment(QStringLiteral("%1-%2").arg(k + 1).arg(k + 2), length, 1, QStringLiteral("DN600"),
                0.6, invert, invert + 2, invert - length / 1000 + 2);
    grounds.push_back(invert + 2);
    invert = s.invertEnd;
    p.segments.push_back(s);
  }
  grounds.push_back(invert + 2);
  addNodes(p, grounds);
  return p;
}

} // namespace ProfileTest
