#pragma once
// The outdoor chain checked against GB 50014-2021, segment by segment (checks/standard_checks.h):
// the grid's check column after its 24 columns, its tooltip, and the "[规范校核]" block of the
// whole chain. A segment that has not been calculated yet is not checked.
#include "checks/standard_checks.h"
#include "detail/detail_calc_data.h"
#include "detail/detail_grid.h"

#include <QString>
#include <functional>

class CalcSession;

// The check column comes after the columns the data file, the workbook and the other commands
// number; it is no part of DetailGridRowTexts.
inline constexpr int DetailGridCheckColumn = DetailGridColumns;
QString DetailGridCheckHeader();

// The pipe type of a material's record (塑料管, 钢管 …), for the rules that depend on it.
using PipeTypeLookup = std::function<QString(const QString &material)>;
// The pipe types of the session's pipe catalogue (custom pipes included); a catalogue that cannot
// be read leaves the type unknown, which the checks then say.
PipeTypeLookup SessionPipeTypes(CalcSession &session);

// The segment has a result to check: a velocity and a diameter or a water depth.
bool IsDetailSegmentCalculated(const TDetailCalcData &data);

// The checks of segment `index` ("管段1-2 管道 DN300").
StandardChecks::ItemCheck CheckDetailSegment(const TDetailCalcData &data, int index,
                                             const QString &pipeType);

// The lines of segment `index` in the block ("  管段1-2 管道 DN300：符合" …), for a sheet that
// lists the chain segment by segment.
QString DetailSegmentCheckText(const TDetailCalcData &data, int index, const QString &pipeType);

// The check column of one segment: "符合", "2项不符" or empty when not calculated; the tooltip
// lists the rules broken and the notes, one a line.
struct DetailCheckCell {
  QString text;
  QString tip;
};
DetailCheckCell DetailGridCheckText(const TDetailCalcData &data, int index,
                                    const QString &pipeType);

// The block of the whole chain, one item per segment in flow order. Lines end with CR LF.
QString DetailCheckBlock(const DetailCalcState &detail, const PipeTypeLookup &pipeTypeOf);
