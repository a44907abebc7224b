#pragma once
// The outdoor chain checked against GB 50014-2021, segment by segment (checks/standard_checks.h):
// the grid's check column after its 24 columns, its tooltip and mark, and the "[规范校核]" block
// of the whole chain. A segment that has not been calculated yet is not checked.
//
// Besides the rules of one pipe or ditch, a segment is checked against its design flow (its
// capacity must carry it) and against the segment above it (a pipe may get smaller downstream
// only where the slope steepens, by at most two sizes).
#include "chain/chain_calc_data.h"
#include "chain/chain_grid.h"
#include "checks/standard_checks.h"

#include <QString>
#include <functional>
#include <vector>

class CalcSession;

// The check column comes after the columns the data file, the workbook and the other commands
// number; it is no part of detailGridRowTexts.
inline constexpr int DetailGridCheckColumn = DetailGridColumns;
QString detailGridCheckHeader();

// The pipe type (塑料管, 钢管 …) and the nominal diameters of a material's record, for the rules
// that depend on them.
using PipeTypeLookup = std::function<StandardChecks::PipeKind(const QString &material)>;
// The pipe kinds of the session's pipe catalogue (custom pipes included); a catalogue that cannot
// be read leaves the kind unknown, which the checks then say.
PipeTypeLookup sessionPipeTypes(CalcSession &session);

// The segment has a result to check: a velocity and a diameter or a water depth.
bool isDetailSegmentCalculated(const TDetailCalcData &data);

// The checks of segment `index` of `chain` ("管段1-2 管道 DN300"); `pipe` is the kind of its
// material (a reduction from the segment above counts the sizes of its series).
StandardChecks::ItemCheck checkDetailSegment(const std::vector<TDetailCalcData> &chain, int index,
                                             const StandardChecks::PipeKind &pipe);

// The lines of segment `index` in the block ("  管段1-2 管道 DN300：符合" …), for a sheet that
// lists the chain segment by segment.
QString detailSegmentCheckText(const std::vector<TDetailCalcData> &chain, int index,
                               const StandardChecks::PipeKind &pipe);

// The check column of one segment: "符合", "2项不符", "能力不足" (its capacity does not carry its
// design flow, perhaps with more: "能力不足等3项") or empty when not calculated; the tooltip lists
// the rules broken and the notes, one a line. The mark tells the grid how to show the row.
struct DetailCheckCell {
  enum class Mark {
    None,       // not calculated
    Fulfilled,  // 符合
    Broken,     // some rule broken
    Overloaded, // the capacity does not carry the design flow: the whole row is marked
  };
  QString text;
  QString tip;
  Mark mark = Mark::None;
};
DetailCheckCell detailGridCheckText(const std::vector<TDetailCalcData> &chain, int index,
                                    const StandardChecks::PipeKind &pipe);
// The widest text the column shows, for its width.
QString detailGridCheckWidestText();

// The block of the whole chain, one item per segment in flow order, then, for a chain with
// elevation inputs, the elevation item (chain/chain_elevation_columns.h). Lines end with CR LF.
QString detailCheckBlock(const DetailCalcState &detail, const PipeTypeLookup &pipeTypeOf);
