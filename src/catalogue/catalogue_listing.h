#pragma once
// The catalogue as a reviewer reads it outside the program: one row per formula that the pickers
// reach, in picker order (province, city, then the city's formula list), with the custom formula
// lines applied as the city's list applies them (replacements, the hidden-id line).
//
// The confidence comes from the source text, which ends with "可信度：高", "可信度：中" or
// "可信度：低" for every shipped formula; a custom formula has none.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class FormulaDatabase;
class TFormulaObject;

struct CatalogueListingRow {
  QString province;
  QString city;
  QString entry;       // the formula's item of the drop-down, e.g. "公式一 总公式"
  QString formulaText; // its display text, e.g. "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"
  QString condition;
  QString source;
  QString confidence; // 高, 中, 低 or empty
};

// The display text of a formula. The catalogue does not build formula texts itself; callers pass
// the formula text builder (buildFormulaText, then A_显示公式).
using FormulaTextOf = std::function<QString(TFormulaObject &)>;

// Throws AppError when a query fails or a custom formula line of a listed city is malformed, as
// the city change does.
QList<CatalogueListingRow> buildCatalogueListing(FormulaDatabase &db,
                                                 const QStringList &customFormulaList,
                                                 const FormulaTextOf &formulaText);

// The confidence named at the end of a source text ("…；可信度：中）" → "中"), or empty.
QString confidenceOfSource(const QString &source);

// The rows as comma-separated values with a header row, lines ended by CR LF. A field holding a
// comma, a double quote or a line break is quoted, its quotes doubled; a field that a spreadsheet
// would run as a formula (beginning with =, +, -, @, a tab or a carriage return) is written with a
// leading apostrophe, so that a name or coefficient from a custom formula file stays text.
QString catalogueListingCsv(const QList<CatalogueListingRow> &rows);

// The rows as tab-separated lines for the terminal, header first, lines ended by LF; tabs and line
// breaks inside a field become blanks.
QString catalogueListingTable(const QList<CatalogueListingRow> &rows);
