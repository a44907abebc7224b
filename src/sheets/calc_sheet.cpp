/*
 * Builds a CalcSheet, the content of a printable calculation sheet, from a title block and either
 * a calculation text or a computed outdoor chain; laying out pages is left to the renderer.
 * textCalcSheet and chainCalcSheet each throw AppError when there is nothing to show, so callers
 * get either a complete sheet or an exception. The small helpers supply the date, the page number,
 * the formula block and the heading text that the sheet's fields or the renderer use.
 */
#include "sheets/calc_sheet.h"

#include "chain/chain_elevation_columns.h"
#include "chain/chain_grid.h"
#include "chain/chain_summary.h"
#include "common/app_error.h"
#include "common/text_file.h"

#include <QDate>

QString todayText() {
  return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
}

QString sheetPageNumber(int page, int pageCount) {
  return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount);
}

QStringList sheetFormulaLines(const QString &province, const QString &city,
                              const TFormulaObject *formula) {
  QStringList lines;
  // The city line appears when either part is set; trimmed drops the joining blank when one part
  // is empty, so an empty province and city "X" give "城市：X".
  if (!province.isEmpty() || !city.isEmpty())
    lines << QStringLiteral("城市：") + (province + QLatin1Char(' ') + city).trimmed();
  const TFormulaObject *f = formula;
  // Without a formula or its display text only the city line is returned; the source, area and
  // condition lines are each added only when not blank.
  if (!f || f->A_显示公式.trimmed().isEmpty())
    return lines;
  lines << QStringLiteral("暴雨强度公式：") + f->A_显示公式;
  if (!f->A_source.trimmed().isEmpty())
    lines << QStringLiteral("公式出处：") + f->A_source;
  if (!f->A_Area.trimmed().isEmpty())
    lines << QStringLiteral("适用地区：") + f->A_Area;
  if (!f->A_condition.trimmed().isEmpty())
    lines << QStringLiteral("适用条件：") + f->A_condition;
  return lines;
}

QString textSheetHeading(CalcType type) {
  QString name;
  switch (type) {
  case CalcType::RoofSingle:
    name = QStringLiteral("屋面单斗重力流");
    break;
  case CalcType::RoofMulti:
    name = QStringLiteral("屋面多斗重力流");
    break;
  case CalcType::OutdoorEstimate:
    name = QStringLiteral("室外估算");
    break;
  // The chain type takes the chain heading as it stands instead of wrapping a type name into the
  // text heading.
  case CalcType::OutdoorDetail:
    return SheetTexts::ChainHeading;
  }
  return SheetTexts::TextHeading + QStringLiteral("（") + name + QStringLiteral("）");
}

CalcSheet textCalcSheet(const TitleBlock &title, const QString &heading,
                        const QStringList &formulaLines, const QString &calcText,
                        bool monospaceText) {
  // Blank text is refused here, so no sheet without a body reaches the painter.
  if (calcText.trimmed().isEmpty())
    throw AppError(SheetTexts::NothingToPrint);
  CalcSheet sheet;
  sheet.kind = CalcSheet::Kind::Text;
  sheet.title = title;
  sheet.heading = heading;
  sheet.formulaLines = formulaLines;
  sheet.textLines = splitLines(calcText);
  // The text ends with a line end; the empty line after it is no line of the sheet.
  while (!sheet.textLines.isEmpty() && sheet.textLines.constLast().trimmed().isEmpty())
    sheet.textLines.removeLast();
  sheet.monospaceText = monospaceText;
  return sheet;
}

CalcSheet chainCalcSheet(const TitleBlock &title, const DetailCalcState &chain, bool calcByInner,
                         const QString &checkBlock) {
  if (chain.DetailCalcList.empty())
    throw AppError(SheetTexts::NoSegments);
  if (!chain.computed)
    throw AppError(ChainTexts::NotComputed);
  CalcSheet sheet;
  sheet.kind = CalcSheet::Kind::ChainTable;
  sheet.title = title;
  sheet.heading = SheetTexts::ChainHeading;
  sheet.formulaLines = chainFormulaLines(chain);

  const bool branches = chain.HasBranchArea();
  // The same predicate filters both the headers and every row, so the cells stay under their
  // headers.
  const auto shown = [branches](int column) { return detailColumnShown(column, branches); };
  const QStringList headers = detailGridHeaders(branches);
  for (int c = 0; c < DetailGridColumns; ++c)
    if (shown(c))
      sheet.headers << headers[c];
  // A chain with elevation inputs has its elevation columns after the grid's.
  const bool elevations = hasElevationData(chain.DetailCalcList, chain.elevation);
  const ElevationTable elevation = elevations ? elevationTable(chain) : ElevationTable();
  if (elevations)
    sheet.headers += elevationGridHeaders();

  sheet.rows.reserve(static_cast<qsizetype>(chain.DetailCalcList.size()));
  for (std::size_t i = 0; i < chain.DetailCalcList.size(); ++i) {
    const QStringList cells = detailGridRowTexts(chain.DetailCalcList[i], calcByInner);
    QStringList row;
    row.reserve(sheet.headers.size());
    // Column 0 is always the segment name from its index; cells[c - 1] is used because the row
    // texts start at grid column 1.
    row << segmentName(static_cast<int>(i));
    for (int c = 1; c < DetailGridColumns; ++c)
      if (shown(c))
        row << cells[c - 1];
    if (elevations)
      row += elevation.rows.value(qsizetype(i));
    sheet.rows << row;
  }
  sheet.totals << QStringLiteral("管(沟)总长(不含支管)：") + chain.totalPipeLengthText() +
                      QStringLiteral(" m")
               << QStringLiteral("总汇水面积：") + chain.totalAreaText() + QStringLiteral(" ha");
  // Line ends are normalized before splitting so "\r\n" leaves no stray '\r', and trailing empty
  // lines are dropped: "a\n" yields just ["a"].
  if (!checkBlock.isEmpty()) {
    QString block = checkBlock;
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    sheet.checkLines = block.split(u'\n');
    while (!sheet.checkLines.isEmpty() && sheet.checkLines.back().isEmpty())
      sheet.checkLines.removeLast();
  }
  return sheet;
}
