#pragma once
// The chain-level inputs of the elevation calculation (chain/chain_elevation.h): how the first
// segment's start is fixed, how segments meet at a manhole, the minimum cover and the two limits
// findings are judged by. The ground elevations themselves are stored with the segments.
#include <QString>

// How segments meet at a manhole.
enum class NodeConnection {
  CrownMatching,        // 管顶平接: the downstream crown at the upstream crown
  WaterSurfaceMatching, // 水面平接: the downstream water surface at the upstream one
};

// How the invert at the start of the first segment is fixed.
enum class ChainStart {
  MinimumCover, // as high as the minimum cover at both ends of the first segment allows
  Depth,        // a burial depth (ground − invert) at the first manhole, m
  Invert,       // an invert elevation, m
};

// Where the pipes lie, for the minimum cover of GB 50014-2021 5.3.7.
enum class CoverPlace {
  Roadway,  // 车行道下: 0.7 m
  Sidewalk, // 人行道下: 0.6 m
  Typed,    // a value the designer typed
};

struct ChainElevationSettings {
  ChainStart start = ChainStart::MinimumCover;
  double startValue = 0; // the depth or the invert elevation, m, by `start`
  NodeConnection connection = NodeConnection::CrownMatching;
  CoverPlace coverPlace = CoverPlace::Roadway;
  double typedCover = 0.7; // m, used with CoverPlace::Typed
  // A drop (跌水) at a manhole larger than this needs a drop manhole, m.
  double dropLimit = 1.0;
  // A burial depth beyond this is reported for cost and construction, m.
  double burialLimit = 6.0;

  double minimumCover() const {
    switch (coverPlace) {
    case CoverPlace::Roadway:
      return 0.7;
    case CoverPlace::Sidewalk:
      return 0.6;
    case CoverPlace::Typed:
      break;
    }
    return typedCover;
  }
  bool operator==(const ChainElevationSettings &) const = default;
};

// The elevation values a designer gives, each with its limits: they stop typing and file faults,
// not unusual sites (ground and inverts −500 … 9000 m; a start depth 0 … 100 m; the typed cover,
// the drop limit and the burial limit above 0 and at most 100 m).
enum class ElevationField { Ground, StartDepth, StartInvert, TypedCover, DropLimit, BurialLimit };
// Why `value` cannot stand in `field` ("9500超出范围（应在-500～9000m之间）"), or empty.
QString elevationValueProblem(ElevationField field, double value);
// The first of the settings that breaks its limits, named ("跌水井限值0超出范围（…）").
QString elevationSettingsProblem(const ChainElevationSettings &settings);

// "管顶平接", "水面平接".
QString nodeConnectionText(NodeConnection connection);
// "车行道下", "人行道下", "自定".
QString coverPlaceText(CoverPlace place);
