#pragma once
// The longitudinal profile drawing (纵断面图) of a chain as a list of primitives on A3 landscape
// sheets: lines, polylines and texts in millimetres on the paper, x to the right and y upwards
// from the sheet's lower left corner, each on one of four layers. The PDF, the SVG, the DXF and
// the window's view draw exactly these primitives, so they show the same drawing.
//
// A sheet holds, inside its frame: the title line (chain, scales, sheet number), the profile
// (elevation ruler, ground line, crown and invert lines, manholes at the nodes, drop manholes
// marked 跌水井) and under it the table with the rows 桩号/管段, 地面标高, 管内底标高, 埋深,
// 管径, 坡度 and 管长. Elevations and depths are written with 3 decimals, stations in the
// kilometre form "0+125.000" (km + m to the millimetre), slopes in ‰ with 2 decimals and lengths
// in m with 2 decimals. Node values (elevations, depths, stations) stand upright at their node;
// where a node has two inverts (a drop) the arriving one stands left of the node, the leaving one
// right of it.
#include "chain/chain_profile.h"

#include <QString>
#include <optional>
#include <vector>

enum class ProfileLayer { Ground, Pipe, Text, Table };

// Where a text's anchor point lies along its direction; across it, the anchor is at the middle
// of the text's height.
enum class TextAnchor { Start, Middle, End };

struct ProfilePoint {
  double x = 0;
  double y = 0;
};

struct ProfileLine {
  ProfileLayer layer = ProfileLayer::Table;
  ProfilePoint from;
  ProfilePoint to;
};

// What a polyline shows, for the readers (tests, the view) that look for one.
enum class ProfileCurve { Ground, Crown, Invert, Manhole, Frame, Other };

struct ProfilePolyline {
  ProfileLayer layer = ProfileLayer::Pipe;
  ProfileCurve curve = ProfileCurve::Other;
  std::vector<ProfilePoint> points;
  bool closed = false;
};

struct ProfileText {
  ProfileLayer layer = ProfileLayer::Text;
  ProfilePoint at;
  QString text;
  double height = 2.5; // mm
  double angle = 0;    // degrees, counter-clockwise; 90 reads from bottom to top
  TextAnchor anchor = TextAnchor::Start;
};

struct ProfilePage {
  double width = 420; // mm, A3 landscape
  double height = 297;
  int firstSegment = 0; // the segments this sheet shows
  int segmentCount = 0;
  double datum = 0;         // elevation at the profile's bottom edge, m
  double baseline = 0;      // y of that bottom edge on the sheet, mm
  double stationOrigin = 0; // the station at x = left, m
  double left = 0;          // x of stationOrigin on the sheet, mm
  std::vector<ProfileLine> lines;
  std::vector<ProfilePolyline> polylines;
  std::vector<ProfileText> texts;
};

// Scale denominators (1:1000 → 1000); 0 lets the layout choose.
struct ProfileScales {
  int horizontal = 0;
  int vertical = 0;
};

struct ProfileDrawing {
  QString title;
  int horizontalScale = 0;
  int verticalScale = 0;
  std::vector<ProfilePage> pages;
};

// Lays the profile out on as many sheets as it needs. A given horizontal scale puts as many whole
// segments on each sheet as fit; without one, the largest of 1:200, 1:500, 1:1000 and 1:2000 at
// which the chain fits one sheet, else 1:2000 on several. A given vertical scale must let each
// sheet's range of elevations fit its profile area; without one, the largest of 1:50 … 1:2000 at
// which every sheet's range fits. Throws AppError, in Chinese, for a profile without segments,
// nodes that do not match the segments, a value that is not a finite number, a segment longer
// than a sheet at the given horizontal scale, or a height that does not fit at the given vertical
// scale.
ProfileDrawing layoutProfile(const ChainProfile &profile, const ProfileScales &scales = {});

// "1:1000", "1：1000" or "1000" → 1000; std::nullopt for anything else or a denominator outside
// 1–100000.
std::optional<int> parseProfileScale(const QString &text);

// 125 → "0+125.000", 1234.5 → "1+234.500".
QString profileStationText(double metres);

// The name a layer has in the DXF and the SVG: GROUND, PIPE, TEXT, TABLE.
QString profileLayerName(ProfileLayer layer);

// The width a stroke is drawn with, in mm: the frame 0.7, pipes 0.5, ground 0.35, the rest 0.18.
double profileStrokeWidth(ProfileLayer layer, ProfileCurve curve = ProfileCurve::Other);
