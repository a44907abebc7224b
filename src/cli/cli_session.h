#pragma once
// The catalogue as the window sees it, for the command line: the packaged database in its
// temporary file, the custom formula file and the custom pipe file beside the executable, and
// the calculation engine with the design-flow sizing. Nothing here computes on its own; it drives
// the same core the window drives.
#include "catalogue/custom_formula_file.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "designflow/design_flow.h"
#include "engine/storm_calc_state.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CliSession {
public:
  // Opens the catalogue; throws AppError with the program's message when it cannot.
  explicit CliSession(const QString &exeFolder);
  ~CliSession();
  CliSession(const CliSession &) = delete;
  CliSession &operator=(const CliSession &) = delete;

  QStringList provinces();
  QStringList cities(const QString &province);
  // Checks that the province and the city are listed (throws naming the unknown one).
  void requireCity(const QString &province, const QString &city);

  // Rebuilds the formula list of the city as the city change does; throws when nothing is left.
  CityFormulaList &listCity(const QString &province, const QString &city, bool mainOnly);
  // Selects the k-th entry (1-based) of the list when the window would use the selected entry.
  void selectEntry(int k);
  // The main-formula option as it stands after listCity (cancelled for cities without one).
  bool mainOnly() const { return m_mainOnly; }
  // The warning the window would show after listCity, or empty.
  const QString &warning() const { return m_warning; }

  QStringList pipeNames(CalcType type);

  // One run of the engine with the design-flow sizing (types 1 to 3) or without it.
  CalcOutcome run(const CalcInputs &inputs, bool sizing);

  StormCalcState &state() { return m_state; }
  FormulaDatabase &database() { return m_db; }
  const QString &exeFolder() const { return m_exeFolder; }

  // Terminal columns stand in for pixels: 6 "pixels" a column, a CJK character two columns.
  static int terminalWidth(const QString &text);

private:
  QString m_exeFolder;
  // Before the database: it is closed before its file goes, also when the constructor throws.
  std::optional<TemporaryDatabaseFile> m_databaseFile;
  FormulaDatabase m_db;
  CustomFormulaList m_custom;
  StormCalcState m_state;
  std::unique_ptr<DesignFlowContext> m_designFlow;
  std::unique_ptr<StormEngine> m_engine;
  bool m_automatic = false;
  bool m_mainOnly = false;
  QString m_warning;
};
