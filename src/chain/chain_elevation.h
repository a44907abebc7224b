#pragma once
// The elevations of a computed chain: inverts, crowns, burial depths and cover at every manhole,
// from the sized segments (diameter or ditch depth, slope, length), the ground elevations the
// segments carry and the chain's elevation settings (chain/chain_elevation_settings.h). The
// result is the chain's longitudinal profile (chain/chain_profile.h) and what was found on the
// way; nothing of the chain is changed.
//
// The rules, segment by segment in flow order:
//  - the first segment starts where the settings put it (its minimum cover, a depth below the
//    ground of manhole 1, or an invert elevation);
//  - each segment falls I·L: end invert = start invert − I·L;
//  - at a manhole the next start follows the connection rule (管顶平接: crowns level; 水面平接:
//    water surfaces level, from the depths of flow of the design flows), but never above the
//    arriving invert;
//  - where that start would leave a pipe less than the minimum cover at either of its ends, the
//    start drops until both ends have it (a ditch: until its top is at or below the ground);
//  - a drop at a manhole larger than the drop limit needs a drop manhole.
// A ditch counts by its bottom and depth: its "invert" is the bottom, its "crown" the top of its
// depth; it has a burial depth (ground − bottom) and no cover.
#include "chain/chain_calc_data.h"
#include "chain/chain_profile.h"

#include <QString>
#include <optional>
#include <vector>

// What the calculation found at a manhole or along a segment.
struct ElevationFinding {
  enum class Kind {
    CoverBelowMinimum, // a pipe end with less cover than the minimum (only where the start was
                       // given, or the ground of its start is unknown)
    DitchAboveGround,  // a ditch whose top stands above the ground
    DropManhole,       // the drop at a manhole exceeds the drop limit
    InvertHeld,        // the connection rule would raise the downstream invert above the
                       // arriving one; it was held at the arriving invert
    GroundFallsFaster, // the ground falls faster than the pipe: cover shrinks downstream
    BurialBeyondLimit, // the deepest invert at a manhole lies deeper than the designer's limit
    GroundMismatch,    // the two segments at a manhole give it different ground elevations
  };
  Kind kind;
  int node = -1;    // 0-based manhole, or -1
  int segment = -1; // 0-based segment, or -1
  double value = 0; // the cover, drop, ground slope or burial depth found (m or ‰)
  double limit = 0; // what it was compared with
  QString text;     // one line of the check block, without its mark

  // A finding that breaks a rule (× in the check block); the others are information (·).
  bool broken() const;
};

struct ChainElevation {
  ChainProfile profile; // no nodes when nothing could be computed
  std::vector<ElevationFinding> findings;
  // Why nothing was computed ("管段2-3尚未计算…", "检查井1没有地面标高…"); empty when computed.
  QString missing;
  bool computed() const { return !profile.nodes.empty(); }
};

// The chain carries elevation inputs: a ground elevation at some manhole, or settings other than
// the defaults. Only such a chain has elevation columns and is saved as a data file of 1.40.
bool hasElevationData(const std::vector<TDetailCalcData> &chain,
                      const ChainElevationSettings &settings);

// The ground elevation of manhole `node` (0 … chain.size()): the end ground of the arriving
// segment, else the start ground of the leaving one.
std::optional<double> nodeGround(const std::vector<TDetailCalcData> &chain, int node);

// Ground elevations pasted as a column (from a spreadsheet or a text): one manhole a line, the
// first manhole first, chain.size() + 1 lines; an empty line for a manhole whose ground is not
// known. The values go to the segments at both sides of each manhole. Returns why the text cannot
// be taken ("第3行“abc”不是有效的数值"), or empty; the chain changes only when it can.
QString pasteGroundColumn(std::vector<TDetailCalcData> &chain, const QString &text);

// The depth of flow of a calculated segment at its design flow, m: for a pipe, the fill of a
// part-full circular section at which Manning's flow is the design flow (the segment was sized
// running full, so the ratio of design flow to capacity gives the fill; roughness and slope
// cancel in it); a flow above the capacity fills the pipe. For a ditch, the depth its section
// needs for the design flow, at most its depth.
double segmentFlowDepth(const TDetailCalcData &segment);

// The elevations of `chain` (every segment calculated) under `settings`.
ChainElevation computeChainElevation(const std::vector<TDetailCalcData> &chain,
                                     const ChainElevationSettings &settings,
                                     const QString &title = QString());
