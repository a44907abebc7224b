#pragma once
// The calculation workbook of the outdoor chain (室外详算结果.xlsx): the hydraulic calculation
// sheet of the rain-water network, as a spreadsheet.
//
// The workbook is not written from scratch. The program carries a template package (the resource
// CALCBOOK, packed at build time from resources/workbook/) whose shared strings and sheet hold
// placeholders, written as XML comments, and two row-template fragments; the export unpacks it
// into a work folder, fills the placeholders by text substitution — one string triple and one
// sheet row per segment —, packs the folder again and puts the result in the place of the target.
//
// Everything here works on the texts the grid shows (nothing is recomputed), so the window, the
// command line and the tests all export the same thing from the same rows. Nothing here shows a
// message: the texts come back to the caller.
#include "detail/detail_calc_data.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CalcWorkbookMessages {
inline const QString NoResults = QStringLiteral("没有计算结果可以输出！");
inline const QString NotCalculated = QStringLiteral("请先计算，然后再输出结果！");
inline const QString CannotReplace = QStringLiteral("创建文件不成功，请确定文件是否被占用！");
} // namespace CalcWorkbookMessages

// What the export takes from the window (or from a command line run).
struct CalcWorkbookData {
  // The grid's segment rows, each with the texts of grid columns 0 to 23 as they are shown.
  QList<QStringList> gridRows;
  double returnPeriod = 0; // AllData.A_重现期 after the calculation
  QString formulaText;     // the display text A_显示公式 of the current formula
  QString province;
  QString city;
  QString defaultMaterial; // the main window's selected material
};

// The grid rows of a chain, as the grid shows them (column 0 the segment number, 1 to 23 the
// columns of DetailGridRowTexts).
QList<QStringList> CalcWorkbookGridRows(const DetailCalcState &state, bool calcByInner);

// The refusal before anything is asked: NoResults without a segment row, NotCalculated when the
// last row's flow time (column 5) is blank; empty when the rows can be exported.
QString CheckCalcWorkbookRows(const QList<QStringList> &gridRows);

// The 20 exported texts of one grid row: columns 0 to 5 and 10 to 23 (the branch columns 6 to 9
// are not part of the sheet). Missing columns give empty texts.
QStringList CalcWorkbookExportRow(const QStringList &gridRow);

// The file name the save dialog proposes: "广东-广州 室外详算结果.xlsx".
QString CalcWorkbookProposedName(const QString &province, const QString &city);

// The chosen file name with the extension ".xlsx" (added when the name has another one or none).
QString CalcWorkbookTargetName(const QString &chosen);

// Text for an XML part: & < > and both quotes as entities; characters XML cannot carry at all
// (control characters other than tab, line feed and carriage return) are left out.
QByteArray XmlEscaped(const QString &text);

// Writes the workbook to `target`. The new package is written first, beside the target; only
// when it is complete does an existing target go to the recycle bin (CannotReplace when that
// fails) and the new file take its name, so a failure never leaves half a workbook nor loses the
// old one. Returns an empty text on success, else the text to show.
QString ExportCalcWorkbook(const CalcWorkbookData &data, const QString &target);
