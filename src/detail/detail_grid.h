#pragma once
// The texts of the segment grid SG_DetailCalc, without widgets: headers, the cells of one row
// and the column widths. The modify dialog reads columns 17 to 19 back (ExtractBetween), so their
// form — "n=", " m=", "×" (U+00D7) — is part of what this file promises.
#include "common/number_format.h"
#include "detail/detail_calc_data.h"

#include <QString>
#include <QStringList>
#include <array>

inline constexpr int DetailGridColumns = 24;

// Columns the dialog and the commands name.
namespace DetailColumn {
inline constexpr int Number = 0;
inline constexpr int Length = 1;
inline constexpr int Area = 2;
inline constexpr int Runoff = 3;
inline constexpr int BranchArea = 6;
inline constexpr int BranchRunoff = 7;
inline constexpr int BranchDuration = 8;
inline constexpr int BranchFlow = 9;
inline constexpr int ReturnPeriod = 11;
inline constexpr int AdditionalFlow = 15;
inline constexpr int DesignFlow = 16;
inline constexpr int Material = 17;
inline constexpr int Diameter = 18;
inline constexpr int InnerDiameter = 19;
inline constexpr int Slope = 20;
} // namespace DetailColumn

// One column of the chain's table as every view of it knows it: the grid, the sheet, the
// workbook and the window's out-of-date marks read this table, not column numbers of their own.
struct DetailColumnSpec {
  QString header;
  QString branchHeader; // the header when some segment has a branch (empty: the same)
  bool branchOnly;      // a branch column: shown only when some segment has a branch
  bool neverShown;      // kept in the table, shown nowhere (the branch duration)
  bool inWorkbook;      // one of the workbook sheet's 20 cells, in column order
  bool computed;        // written by the network calculation: out of date once the chain changes
};
const std::array<DetailColumnSpec, DetailGridColumns> &DetailColumnSchema();

// The column is shown in the grid and on the sheet.
bool DetailColumnShown(int column, bool haveSubArea);

// The 24 header texts; columns 2 and 3 name the segment's own area when some segment has a
// branch.
QStringList DetailGridHeaders(bool haveSubArea);

// Columns 1 to 23 of one segment (index 0 of the result is column 1). calcByInner is the main
// window's 按内径计算: column 19 of a pipe shows the inner diameter then, else the nominal one.
QStringList DetailGridRowTexts(const TDetailCalcData &data, bool calcByInner);

// Pixel widths: each header's width in the window's font + 10; without branches columns 6 to 9
// hidden (−1); column 17 fixed at 120; column 8 (the branch duration, never computed) always
// hidden.
std::array<int, DetailGridColumns> DetailGridColumnWidths(bool haveSubArea,
                                                          const TextWidthMeasurer &measure);

// The part of `text` after the first `start` (from the beginning when `start` is empty) up to the
// first `end` after it (to the end when `end` is empty or missing). A missing start marker gives
// an empty text: there is nothing to read back.
QString ExtractBetween(const QString &text, const QString &start, const QString &end);
