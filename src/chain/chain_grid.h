#pragma once
// The texts of the segment grid SG_DetailCalc, without widgets: the column schema, headers, the
// cells of one row and the column widths. The modify dialog reads the material, diameter and
// inner-diameter cells back (extractBetween), and so did the data files of version 1.10, so their
// form — "n=", " m=", "×" (U+00D7) — is part of what this file promises.
#include "chain/chain_calc_data.h"
#include "common/number_format.h"

#include <QString>
#include <QStringList>
#include <array>
#include <variant>
#include <vector>

inline constexpr int DetailGridColumns = 24;

// The columns of the chain's table, in their order. Everything that names a column (the modify
// dialog, the workbook, the check sheet, the greying) names it by one of these ids.
namespace DetailColumn {
enum Id : int {
  Number,          // 管段编号: the segment's place in the chain, "1-2"
  Length,          // 管段长度m
  Area,            // 汇水面积ha (本段面积ha with branches)
  Runoff,          // 径流系数 (本段径流系数 with branches)
  Duration,        // 降雨历时min: t at the segment's upstream end
  PipeTime,        // 管内时间min
  BranchArea,      // 支管面积ha
  BranchRunoff,    // 支管径流系数
  BranchDuration,  // 支管降雨历时min: kept, never shown
  BranchFlow,      // 支管流量L/s
  TransferredArea, // 转输面积ha
  ReturnPeriod,    // 重现期Y
  Intensity,       // 暴雨强度L/s.ha
  MeanRunoff,      // 平均径流系数
  UnitFlow,        // 单位流量(L/s)/ha
  AdditionalFlow,  // 附加流量L/s
  DesignFlow,      // 设计流量L/s
  Material,        // 管(沟)材质
  Diameter,        // 管径|沟底宽(m)
  InnerDiameter,   // 内径mm|沟W×H(m)
  Slope,           // 坡度‰
  Velocity,        // 流速m/s
  Capacity,        // 排水能力L/s
  Fall,            // 管道坡降m
  Count
};
} // namespace DetailColumn
static_assert(DetailColumn::Count == DetailGridColumns);

// A stored field of a segment.
using SegmentMember = std::variant<double TDetailCalcData::*, QString TDetailCalcData::*>;

// A stored field with the name the data file's messages give it ("管段长度").
struct StoredField {
  SegmentMember member;
  QString label;
};

// How a column turns a segment into text.
enum class CellFormat {
  segmentName,   // the segment's place, "1-2" (from its index, not from a field)
  Fixed,         // the number with `decimals` decimals, more until two significant digits show
  Material,      // the material; a ditch adds " n=0.015", a trapezoidal one " m=1.50" too
  Diameter,      // a pipe's prefix and nominal diameter ("DN300"); a ditch's bottom width
  InnerDiameter, // the diameter the hydraulics used (inner or nominal); a ditch's "B×H"
};

// When a column's cell stays empty.
enum class EmptyRule {
  Never,         // always a text, 0 included
  WhenZero,      // while its value is zero (a pipe's diameter, a ditch's depth for W×H)
  WithoutBranch, // for a segment without a branch area
  UntilComputed, // while zero and the segment has no intensity: a first segment's transferred
                 // area shows 0 only once it is computed
};

// One column of the chain's table as every view of it knows it: the grid, the sheet, the
// workbook, the command line's grid, the modify dialog and the window's out-of-date marks read
// this table, not column numbers of their own.
struct DetailColumnSpec {
  DetailColumn::Id id;
  QString header;
  QString branchHeader; // the header when some segment has a branch (empty: the same)
  bool branchOnly;      // a branch column: shown only when some segment has a branch
  bool neverShown;      // kept in the table, shown nowhere (the branch duration)
  CellFormat format;
  int decimals; // of a Fixed column
  EmptyRule empty;
  // The name of the column's cell in the workbook's row templates ("<!--2-->", "<!--管材-->");
  // empty for a column the workbook's first sheet leaves out.
  QByteArray placeholder;
  bool computed; // written by the network calculation: out of date once the chain changes
  // The segment's stored fields the column shows, the first being its value; each stored field
  // belongs to exactly one column.
  std::vector<StoredField> fields;

  bool inWorkbook() const { return !placeholder.isEmpty(); }
};
const std::array<DetailColumnSpec, DetailGridColumns> &detailColumnSchema();
const DetailColumnSpec &detailColumnOf(DetailColumn::Id id);

// The data file's name of a stored field; empty for one no column holds.
QString detailFieldLabel(const SegmentMember &member);

// The text of one column of a segment (not the number column, which comes from the index).
// calcByInner is the main window's 按内径计算: the inner diameter column of a pipe shows the
// inner diameter then, else the nominal one.
QString detailCellText(const TDetailCalcData &data, DetailColumn::Id column, bool calcByInner);

// The column is shown in the grid and on the sheet.
bool detailColumnShown(int column, bool haveSubArea);

// The 24 header texts; the area and runoff columns name the segment's own when some segment has
// a branch.
QStringList detailGridHeaders(bool haveSubArea);

// Every column but the number of one segment (index 0 of the result is DetailColumn::Length), as
// detailCellText gives them.
QStringList detailGridRowTexts(const TDetailCalcData &data, bool calcByInner);

// Pixel widths: each header's width in the window's font + 10; a column not shown hidden (−1)
// (the branch columns without branches, the branch duration always); the material fixed at 120.
std::array<int, DetailGridColumns> detailGridColumnWidths(bool haveSubArea,
                                                          const TextWidthMeasurer &measure);

// The part of `text` after the first `start` (from the beginning when `start` is empty) up to the
// first `end` after it (to the end when `end` is empty or missing). A missing start marker gives
// an empty text: there is nothing to read back.
QString extractBetween(const QString &text, const QString &start, const QString &end);
