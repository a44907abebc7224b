// The listing commands: provinces, the whole catalogue, a province's cities, a city's formulas.
#include "catalogue/catalogue_listing.h"
#include "catalogue/city_formula_list.h"
#include "cli/cli_command.h"
#include "engine/formula_expression.h"

namespace {

int commandProvinces(CliSession &session, const Parsed &) {
  for (const QString &name : session.provinces())
    out(name + u'\n');
  return 0;
}

int commandCatalogue(CliSession &session, const Parsed &p) {
  const QList<CatalogueListingRow> rows =
      buildCatalogueListing(session.session().database(), session.session().customFormulas().lines,
                            [](TFormulaObject &formula) {
                              buildFormulaText(formula);
                              return formula.A_显示公式;
                            });
  out(p.flags.contains(QStringLiteral("--csv")) ? catalogueListingCsv(rows)
                                                : catalogueListingTable(rows));
  return 0;
}

int commandCities(CliSession &session, const Parsed &p) {
  for (const QString &name : session.cities(p.positional[1]))
    out(name + u'\n');
  return 0;
}

// How an automatic-choice city finds its formula, said in place of the window's placeholder
// entry "临时" (which the window renames to the formula it made or found for each run).
QString automaticChoiceText(const AutoCityRow &row) {
  const QString lead = QStringLiteral("该城市按重现期P和降雨历时t自动选用上列公式");
  const std::optional<AutoChoiceKind> kind = autoChoiceKind(row.calcType);
  if (!kind)
    return QStringLiteral("该城市的自动选择方式（%1）本程序不认识，不计算暴雨强度")
        .arg(row.calcType);
  switch (*kind) {
  case AutoChoiceKind::Interpolated:
    return lead + QStringLiteral("：取适用条件相符的公式，都不相符时按相邻重现期的公式插值");
  case AutoChoiceKind::TableLookup:
    return lead + QStringLiteral("：先查暴雨强度表（整数P、t），表中没有时取适用条件相符的公式");
  case AutoChoiceKind::ByCondition:
  case AutoChoiceKind::ByListedReturnPeriod:
  case AutoChoiceKind::ByConditionOrNotice:
  case AutoChoiceKind::ByConditionNoMain:
    break;
  }
  return lead + QStringLiteral("：取适用条件相符的公式");
}

int commandFormulas(CliSession &session, const Parsed &p) {
  session.listCity(p.positional[1], p.positional[2], false);
  const CityFormulaList &list = session.state().FormulaList;
  bool placeholder = false;
  for (const FormulaListEntry &entry : list.entries) {
    // The placeholder has no formula behind it: it is no formula of the city.
    if (!entry.formula) {
      placeholder = true;
      continue;
    }
    buildFormulaText(*entry.formula);
    out(entry.text + u'\t' + entry.formula->A_显示公式 + u'\t' + entry.formula->A_condition +
        u'\n');
  }
  if (placeholder && list.autoCity)
    out(QStringLiteral("自动选择\t") + automaticChoiceText(*list.autoCity) +
        QStringLiteral("\t\n"));
  return 0;
}

} // namespace

QList<Command> catalogueCommands() {
  return {
      {QStringLiteral("provinces"), 1, {}, {}, commandProvinces},
      {QStringLiteral("catalogue"), 1, {}, {"--csv"}, commandCatalogue},
      {QStringLiteral("cities"), 2, {}, {}, commandCities},
      {QStringLiteral("formulas"), 3, {}, {}, commandFormulas},
  };
}
