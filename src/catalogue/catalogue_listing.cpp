#include "catalogue/catalogue_listing.h"

#include "catalogue/city_formula_list.h"

#include <QRegularExpression>

namespace {

const QStringList &headerFields() {
  static const QStringList header = {QStringLiteral("省/直辖市"), QStringLiteral("市/地"),
                                     QStringLiteral("公式"),      QStringLiteral("公式文本"),
                                     QStringLiteral("适用条件"),  QStringLiteral("出处"),
                                     QStringLiteral("可信度")};
  return header;
}

QStringList fieldsOf(const CatalogueListingRow &row) {
  return {row.province,  row.city,   row.entry,     row.formulaText,
          row.condition, row.source, row.confidence};
}

QString csvField(const QString &field) {
  QString text = field;
  // A spreadsheet runs a cell that begins like a formula; the apostrophe keeps it text.
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  if (!text.isEmpty() && formulaStarts.contains(text.front()))
    text.prepend(u'\'');
  if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    text = u'"' + text + u'"';
  }
  return text;
}

QString tableField(QString field) {
  for (QChar &c : field)
    if (c == u'\t' || c == u'\n' || c == u'\r')
      c = u' ';
  return field;
}

} // namespace

QList<CatalogueListingRow> buildCatalogueListing(FormulaDatabase &db,
                                                 const QStringList &customFormulaList,
                                                 const FormulaTextOf &formulaText) {
  QList<CatalogueListingRow> rows;
  CityFormulaList list;
  for (const QString &province : buildProvinceList(db, customFormulaList)) {
    for (const QString &city : buildCityList(db, customFormulaList, province)) {
      buildCityFormulaList(list, db, customFormulaList, province, city, false);
      for (const FormulaListEntry &entry : list.entries) {
        if (!entry.formula) // the placeholder of an automatic-choice city
          continue;
        CatalogueListingRow row;
        row.province = province;
        row.city = city;
        row.entry = entry.text;
        // The builder writes into the record; the list is rebuilt for the next city anyway.
        row.formulaText = formulaText(*entry.formula);
        row.condition = entry.formula->A_condition;
        row.source = entry.formula->A_source;
        row.confidence = confidenceOfSource(row.source);
        rows.append(row);
      }
    }
  }
  return rows;
}

QString confidenceOfSource(const QString &source) {
  static const QRegularExpression marker(QStringLiteral("可信度：([高中低])[）)]?\\s*$"));
  const QRegularExpressionMatch match = marker.match(source);
  return match.hasMatch() ? match.captured(1) : QString();
}

QString catalogueListingCsv(const QList<CatalogueListingRow> &rows) {
  const auto line = [](const QStringList &fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
      quoted.append(csvField(field));
    return quoted.join(u',') + QStringLiteral("\r\n");
  };
  QString text = line(headerFields());
  for (const CatalogueListingRow &row : rows)
    text += line(fieldsOf(row));
  return text;
}

QString catalogueListingTable(const QList<CatalogueListingRow> &rows) {
  const auto line = [](const QStringList &fields) {
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString &field : fields)
      cleaned.append(tableField(field));
    return cleaned.join(u'\t') + u'\n';
  };
  QString text = line(headerFields());
  for (const CatalogueListingRow &row : rows)
    text += line(fieldsOf(row));
  return text;
}
