#pragma once
// The calculation sheet (计算书) as the designer hands it over, without painting: the title block,
// the formula the numbers come from with its source, and either the calculation text of the
// first three calculation types or the outdoor chain's table.
//
// Map:
//  - TitleBlock (sheets/title_block.h): the five fields of the title block; the window
//    remembers them in options.ini.
//  - CalcSheet: everything one sheet shows, built by textCalcSheet or chainCalcSheet;
//    sheets/render/calc_sheet_pdf.h lays it out on A4 pages (PDF file or printer).
//  - sheetFormulaLines: the formula block of one calculation from its city and the formula it
//    used; a chain's block comes from its own segments (chain/chain_summary.h).
#include "chain/chain_calc_data.h"
#include "engine/storm_calc_state.h"
#include "sheets/title_block.h"

#include <QList>
#include <QString>
#include <QStringList>

// The date a new title block shows: today as the program writes dates ("yyyy/MM/dd").
QString todayText();

// "第 x 页 共 y 页"
QString sheetPageNumber(int page, int pageCount);

struct CalcSheet {
  enum class Kind { Text, ChainTable };
  Kind kind = Kind::Text;
  TitleBlock title;
  QString heading;          // centred above the title block
  QStringList formulaLines; // the formula block, on the first page
  // Text: the lines of the calculation text. Their aligned columns were padded to widths in
  // one font or another: monospaceText says they were counted in terminal columns (a CJK
  // character two, anything else one), so they line up only in a monospaced face.
  QStringList textLines;
  bool monospaceText = false;
  // Chain table: the header row, then one row of cells per segment, and the two totals below.
  QStringList headers;
  QList<QStringList> rows;
  QStringList totals;
  // Chain table: the "[规范校核]" block of its segments, after the table (none when empty).
  QStringList checkLines;
};

// The formula block of one calculation: the city, and the formula the run evaluated (its display
// text built) with its source, area and conditions; only the city without a formula.
QStringList sheetFormulaLines(const QString &province, const QString &city,
                              const TFormulaObject *formula);

// "雨水计算书（屋面单斗重力流）" and so on, for the first three calculation types.
QString textSheetHeading(CalcType type);

// A sheet of the calculation text (types 1 to 3) as it stands. Throws AppError when the text is
// empty.
CalcSheet textCalcSheet(const TitleBlock &title, const QString &heading,
                        const QStringList &formulaLines, const QString &calcText,
                        bool monospaceText);

// A sheet of the outdoor chain from its own results: the formula block of the formulas its
// segments used (chain/chain_summary.h), the grid's columns as the window shows them (the
// branch columns only when some segment has a branch; the branch duration never), its texts,
// and the totals. calcByInner is the window's 按内径计算. checkBlock, when not empty, is the
// chain's "[规范校核]" block (chain/chain_checks.h), set after the table. Throws AppError for
// an empty chain and for one changed since its last calculation.
CalcSheet chainCalcSheet(const TitleBlock &title, const DetailCalcState &chain, bool calcByInner,
                         const QString &checkBlock = QString());
