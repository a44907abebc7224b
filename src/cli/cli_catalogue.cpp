// The listing commands: provinces, the whole catalogue, a province's cities, a city's formulas.
#include "catalogue/catalogue_listing.h"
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

int commandFormulas(CliSession &session, const Parsed &p) {
  session.listCity(p.positional[1], p.positional[2], false);
  for (const FormulaListEntry &entry : session.state().FormulaList.entries) {
    QString display, condition;
    if (entry.formula) {
      buildFormulaText(*entry.formula);
      display = entry.formula->A_显示公式;
      condition = entry.formula->A_condition;
    }
    out(entry.text + u'\t' + display + u'\t' + condition + u'\n');
  }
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
