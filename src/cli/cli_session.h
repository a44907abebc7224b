#pragma once
// The catalogue as the window sees it, for the command line: a CalcSession on the packaged
// database and the custom files beside the executable, with what the command line adds — names
// checked against the pickers' lists, the formula chosen by its number, and widths in terminal
// columns. Nothing here computes on its own; it drives the same core the window drives.
#include "session/calc_session.h"

#include <QString>
#include <QStringList>

class CliSession {
public:
  // Opens the catalogue; throws AppError with the program's message when it cannot.
  explicit CliSession(const QString &exeFolder);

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

  // The malformed lines the custom formula file had, as one warning; empty when none.
  QString customFormulaWarning() { return skippedLinesMessage(m_session.customFormulas()); }

  // The material list of the calculation type; the custom pipe file is read at the first call.
  QStringList pipeNames(CalcType type);
  // Why the custom pipe file could not be read, once read; empty when it could.
  QString pipeFileProblem() { return m_session.pipes().customFileProblem(); }

  // The pipe catalogue, for the pipe tool.
  PipeCatalogue &pipes() { return m_session.pipes(); }

  // One run of the engine with the design-flow sizing (types 1 to 3) or without it.
  CalcOutcome run(const CalcInputs &inputs, bool sizing);

  StormCalcState &state() { return m_session.state(); }
  CalcSession &session() { return m_session; }

private:
  CalcSession m_session;
  bool m_automatic = false;
  bool m_mainOnly = false;
  QString m_warning;
};
