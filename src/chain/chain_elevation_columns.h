#pragma once
// The elevation columns of the chain's table, after the 24 columns of chain/chain_grid.h (and, in
// the window, after the check column): the ground at both ends as the segments give it, then
// inverts, burial depths and cover worked out by chain/chain_elevation.h. Every view that shows
// elevations (the grid, the sheet, the workbook's second sheet, the command line) takes them
// from here, and only for a chain that has elevation inputs (hasElevationData); a chain without
// them shows none of these columns anywhere.
#include "chain/chain_calc_data.h"
#include "chain/chain_elevation.h"

#include <QString>
#include <QStringList>
#include <array>

namespace ElevationColumn {
enum Id : int {
  GroundStart, // 地面标高(起)m
  GroundEnd,   // 地面标高(终)m
  InvertStart, // 管内底标高(起)m: a ditch's bottom
  InvertEnd,   // 管内底标高(终)m
  BurialStart, // 埋深(起)m: ground − invert
  BurialEnd,   // 埋深(终)m
  CoverStart,  // 覆土(起)m: ground − crown; none for a ditch
  CoverEnd,    // 覆土(终)m
  Count
};
} // namespace ElevationColumn
inline constexpr int ElevationColumns = ElevationColumn::Count;

struct ElevationColumnSpec {
  ElevationColumn::Id id;
  QString header;
  int decimals;
  bool computed; // worked out from the chain's results: out of date once the chain changes
};
const std::array<ElevationColumnSpec, ElevationColumns> &elevationColumnSchema();
QStringList elevationGridHeaders();

// The elevation columns of a whole chain: its elevations and one row of texts per segment. A
// value not known (no ground there, or the chain could not be worked out) is an empty text.
struct ElevationTable {
  ChainElevation elevation;
  QList<QStringList> rows; // ElevationColumns texts each, indexed by ElevationColumn::Id
};
ElevationTable elevationTable(const DetailCalcState &state, const QString &title = QString());

// The chain's elevation item of the "[规范校核]" block: the rules it was worked out under, then
// "符合" or "不符合" with a "    × " line per broken rule and a "    · " line per piece of
// information, or why it was not worked out. Lines end with CR LF.
QString elevationCheckText(const ChainElevation &elevation, const ChainElevationSettings &settings);
