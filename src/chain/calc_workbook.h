#pragma once
// The calculation workbook of the outdoor chain (室外详算结果.xlsx): the hydraulic calculation
// sheet of the rain-water network, as a spreadsheet.
//
// The workbook is not written from scratch. The program carries a template package (the resource
// CALCBOOK, packed at build time from resources/workbook/) whose shared strings and sheet hold
// placeholders, written as XML comments, and two row-template fragments; the export reads its
// parts into memory, fills the placeholders by text substitution — one string triple and one
// sheet row per segment —, packs the parts into a new package and puts it in the place of the
// target.
//
// The first sheet is the template's, filled; a second sheet "支管与校核" lists per segment what
// the first leaves out (the branch, the additional flow and the check verdict with its reasons)
// and, for a chain with elevation inputs, the elevation columns after its eight (I–P); the first
// sheet's columns stay as the template has them.
// Both print their heading rows on every page.
//
// Everything here is read from the chain's own results through calcWorkbookDataOf (nothing is
// recomputed, nothing is taken from the session), so the window, the command line and the tests
// all export the same thing from the same model. Nothing here shows a message: the texts come
// back to the caller.
#include "chain/chain_calc_data.h"
#include "chain/chain_checks.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CalcWorkbookMessages {
inline const QString NoResults = QStringLiteral("没有计算结果可以输出！");
inline const QString NotCalculated = ChainTexts::NotComputed;
inline const QString CannotReplace = QStringLiteral("创建文件不成功，请确定文件是否被占用！");
} // namespace CalcWorkbookMessages

// What the export writes.
struct CalcWorkbookData {
  // The segment rows, each with the texts of every column of the schema (chain/chain_grid.h)
  // as the grid shows them, indexed by DetailColumn id.
  QList<QStringList> gridRows;
  QString returnPeriodText; // the return periods the segments used ("2", "2、5")
  QString formulaText;      // the formulas the segments used, with the segments of each
  QString province;
  QString city;
  QString defaultMaterial; // the main window's selected material
  // The second sheet: one row of calcWorkbookCheckHeaders() texts per segment, followed by the
  // texts of checkExtraHeaders' columns.
  QList<QStringList> checkRows;
  // The headings of the columns after the second sheet's eight (the elevation columns); empty
  // for a chain without elevation inputs.
  QStringList checkExtraHeaders;
};

// The workbook of a chain from its own results: rows, return periods, formulas, the place it
// was computed for and its checks. calcByInner is the window's 按内径计算 (the inner diameter
// column); pipeTypeOf gives the material's pipe type for the check rules. The default material
// is the caller's.
CalcWorkbookData calcWorkbookDataOf(const DetailCalcState &chain, bool calcByInner,
                                    const PipeTypeLookup &pipeTypeOf);

// The grid rows of a chain, as the grid shows them: the segment number, then the texts of
// detailGridRowTexts.
QList<QStringList> calcWorkbookGridRows(const DetailCalcState &state, bool calcByInner);

// The headings of the second sheet's columns (flows in L/s).
QStringList calcWorkbookCheckHeaders();

// The refusal before anything is asked: NoResults without a segment, NotCalculated when the
// chain was changed after its last calculation (or never computed); empty when it can be
// exported.
QString checkCalcWorkbookChain(const DetailCalcState &chain);

// The 20 exported texts of one grid row: the columns of the schema that have a workbook
// placeholder, in column order (the branch columns are not part of the first sheet). Missing
// columns give empty texts.
QStringList calcWorkbookExportRow(const QStringList &gridRow);

// The file name the save dialog proposes: "广东-广州 室外详算结果.xlsx".
QString calcWorkbookProposedName(const QString &province, const QString &city);

// The chosen file name with the extension ".xlsx" (added when the name has another one or none).
QString calcWorkbookTargetName(const QString &chosen);

// Text for an XML part: & < > and both quotes as entities; characters XML cannot carry at all
// (control characters other than tab, line feed and carriage return) are left out.
QByteArray xmlEscaped(const QString &text);

// Writes the workbook to `target`. The new package is written first, beside the target; only
// when it is complete does an existing target go to the recycle bin (CannotReplace when that
// fails) and the new file take its name, so a failure never leaves half a workbook nor loses the
// old one. Returns an empty text on success, else the text to show.
QString exportCalcWorkbook(const CalcWorkbookData &data, const QString &target);
