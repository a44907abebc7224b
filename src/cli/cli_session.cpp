#include "cli/cli_session.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_fields.h"
#include "hydraulics/ditch_hydraulics.h"

namespace {

CalcSession::Sources sources(const QString &exeFolder) {
  CalcSession::Sources s;
  s.exeFolder = exeFolder;
  s.measure = &terminalTextWidth;
  return s;
}

} // namespace

CliSession::CliSession(const QString &exeFolder) : m_session(sources(exeFolder)) {
  m_session.openOrThrow();
}

QStringList CliSession::provinces() {
  return m_session.provinces();
}

QStringList CliSession::cities(const QString &province) {
  if (!provinces().contains(province))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("没有这个省份：") + province);
  return m_session.cities(province);
}

void CliSession::requireCity(const QString &province, const QString &city) {
  if (!cities(province).contains(city))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("没有这个城市：") + province +
                   QStringLiteral("-") + city);
}

CityFormulaList &CliSession::listCity(const QString &province, const QString &city, bool mainOnly) {
  requireCity(province, city);
  const CityListOutcome outcome = m_session.listCity(province, city, mainOnly);
  if (outcome.result == CityListResult::NothingLeft)
    throw AppError(outcome.message);
  // The window unchecks the main-formula option, warns, and goes on with the automatic choice.
  const bool cancelled = outcome.result == CityListResult::MainFormulaOptionCancelled;
  m_warning = cancelled ? outcome.message : QString();
  CityFormulaList &list = m_session.state().FormulaList;
  m_automatic = list.autoCity.has_value() && (!mainOnly || cancelled);
  m_mainOnly = mainOnly && !cancelled;
  return list;
}

void CliSession::selectEntry(int k) {
  // An automatic-choice city ignores the drop-down, as the window's disabled list does.
  if (m_automatic)
    return;
  CityFormulaList &list = m_session.state().FormulaList;
  if (k < 1 || k > list.entries.size())
    throw AppError(Messages::ErrorPrefix + QStringLiteral("没有第%1个公式").arg(k));
  list.selected = k - 1;
}

QStringList CliSession::pipeNames(CalcType type) {
  QStringList names = m_session.pipes().pipeNames();
  setDitchKindsInList(names, !offersDitchKinds(type));
  return names;
}

CalcOutcome CliSession::run(const CalcInputs &inputs, bool sizing) {
  return sizing ? m_session.calculate(inputs) : m_session.calculateIntensity(inputs);
}
