#pragma once
// The calculation workbook of the outdoor chain (室外详算结果.xlsx): the hydraulic calculation
// sheet of the rain-water network, as a spreadsheet.
//
// The workbook is not written from scratch. The program carries a template package (the resource
// CALCBOOK, packed at build time from resources/workbook/) whose shared strings and sheet hold
// placeholders, written as XML comments, and two row-template fragments; the export reads its
// parts into memory, fills the placeholders by text substitution — one string triple and one
// sheet row per segment —, packs the parts into a new package and puts it in the place of the
// target. The parts with a row per segment are deflated while they are written, so that only
// their compressed bytes are held.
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
#include <vector>

namespace CalcWorkbookMessages {
inline const QString NoResults = QStringLiteral("没有计算结果可以输出！");
inline const QString NotCalculated = ChainTexts::NotComputed;
inline const QString CannotReplace = QStringLiteral("创建文件不成功，请确定文件是否被占用！");
} // namespace CalcWorkbookMessages

// What the export writes.
//
// The segments' rows come from the chain itself (`chain`, as calcWorkbookDataOf gives it): the
// export makes each segment's texts when it reaches the segment and drops them again, so what
// it holds does not grow with the chain, which must outlive the data. Without a chain the rows
// are the ones held here (holdCalcWorkbookRows, for callers that look at or change them).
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
  // The chain the rows are made from, in place of gridRows and checkRows; calcByInner is the
  // window's 按内径计算 (the inner diameter column), pipeTypeOf the material's pipe type for the
  // check rules.
  const DetailCalcState *chain = nullptr;
  bool calcByInner = false;
  PipeTypeLookup pipeTypeOf;
  // The headings of the columns after the second sheet's eight (the elevation columns); empty
  // for a chain without elevation inputs.
  QStringList checkExtraHeaders;
  // The texts of those columns per segment, when the rows are made from the chain.
  QList<QStringList> checkExtraRows;
};

// The workbook of a chain from its own results: rows, return periods, formulas, the place it
// was computed for and its checks. The rows are made from the chain while the export writes
// them. The default material is the caller's.
CalcWorkbookData calcWorkbookDataOf(const DetailCalcState &chain, bool calcByInner,
                                    const PipeTypeLookup &pipeTypeOf);
// The data refers to the chain: not to one that is gone at the end of the statement.
CalcWorkbookData calcWorkbookDataOf(DetailCalcState &&, bool, const PipeTypeLookup &) = delete;

// The rows of data's chain made and held in gridRows and checkRows; the data then no longer
// refers to the chain. Nothing changes for data that holds its rows already.
void holdCalcWorkbookRows(CalcWorkbookData &data);

// The grid row of segment `index`, as the grid shows it: the segment number, then the texts of
// detailGridRowTexts.
QStringList calcWorkbookGridRow(const DetailCalcState &state, int index, bool calcByInner);

// The grid rows of a chain: calcWorkbookGridRow of every segment.
QList<QStringList> calcWorkbookGridRows(const DetailCalcState &state, bool calcByInner);

// The second sheet's row of segment `index`, whose grid row is `grid`.
QStringList calcWorkbookCheckRow(const DetailCalcState &chain, int index, const QStringList &grid,
                                 const PipeTypeLookup &pipeTypeOf);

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

// One chain of a network's workbook: its sheet is named after the chain and its title states the
// junction ("支线A → 主线 3").
struct CalcWorkbookChain {
  QString name;
  QString junctionText;
  CalcWorkbookData data;
};

// The workbook of a network of chains: a sheet per chain, in the order given (the main chain
// first), each laid out as a lone chain's first sheet; then one sheet "支管与校核" listing the
// segments of every chain, each named with its chain ("支线A 1-2"), and the junction rule under
// them. The heading strings (return periods, formulas, place, material) take in every chain.
// Written as exportCalcWorkbook writes, with its outcome.
QString exportNetworkCalcWorkbook(const std::vector<CalcWorkbookChain> &chains,
                                  const QString &junctionRule, const QString &target);
