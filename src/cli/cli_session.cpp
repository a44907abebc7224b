#include "cli/cli_session.h"

#include "build_settings.h"
#include "catalogue/city_formula_list.h"
#include "common/app_error.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_catalogue.h"
#include "shell/app_startup.h"

CliSession::CliSession(const QString &exeFolder) : m_exeFolder(exeFolder) {
  // Files of ours left by programs that were killed are cleared before this run adds its own.
  TemporaryDatabaseFile::removeLeftovers();
  m_databaseFile.emplace(AppStartup::packagedDatabase());
  const auto opened = AppStartup::OpenFormulaDatabase(
      m_db, m_databaseFile->path(), QByteArray(BuildSettings::DatabasePassword),
      QString::fromUtf8(BuildSettings::DatabaseVersion));
  switch (opened.outcome) {
  case AppStartup::OpenResult::Opened:
    break;
  case AppStartup::OpenResult::WrongVersion:
    throw AppError(Messages::ErrorPrefix + QStringLiteral("公式数据库版本不符"));
  case AppStartup::OpenResult::MissingFile:
  case AppStartup::OpenResult::ConnectFailed:
    throw AppError(opened.message);
  }
  LoadCustomFormulaList(AppStartup::customFormulaFileName(m_exeFolder), m_custom);
  m_designFlow = std::make_unique<DesignFlowContext>(
      DesignFlowContext{m_db, m_exeFolder, &CliSession::terminalWidth});
  m_engine = std::make_unique<StormEngine>(m_state, m_db, &CliSession::terminalWidth);
}

CliSession::~CliSession() {
  m_engine.reset();
  m_db.close();
}

int CliSession::terminalWidth(const QString &text) {
  int columns = 0;
  for (QChar c : text)
    columns += c.unicode() < 0x1100 ? 1 : 2;
  return columns * 6;
}

QStringList CliSession::provinces() { return BuildProvinceList(m_db, m_custom.lines); }

QStringList CliSession::cities(const QString &province) {
  if (!provinces().contains(province))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("没有这个省份：") + province);
  return BuildCityList(m_db, m_custom.lines, province);
}

void CliSession::requireCity(const QString &province, const QString &city) {
  if (!cities(province).contains(city))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("没有这个城市：") + province +
                   QStringLiteral("-") + city);
}

CityFormulaList &CliSession::listCity(const QString &province, const QString &city,
                                      bool mainOnly) {
  requireCity(province, city);
  m_state.CurrentFormula = nullptr;
  const CityListOutcome outcome =
      BuildCityFormulaList(m_state.FormulaList, m_db, m_custom.lines, province, city, mainOnly);
  if (outcome.result == CityListResult::NothingLeft)
    throw AppError(outcome.message);
  // The window unchecks the main-formula option, warns, and goes on with the automatic choice.
  const bool cancelled = outcome.result == CityListResult::MainFormulaOptionCancelled;
  m_warning = cancelled ? outcome.message : QString();
  m_automatic = m_state.FormulaList.autoCity.has_value() && (!mainOnly || cancelled);
  m_mainOnly = mainOnly && !cancelled;
  return m_state.FormulaList;
}

void CliSession::selectEntry(int k) {
  // An automatic-choice city ignores the drop-down, as the window's disabled list does.
  if (m_automatic)
    return;
  if (k < 1 || k > m_state.FormulaList.entries.size())
    throw AppError(Messages::ErrorPrefix + QStringLiteral("没有第%1个公式").arg(k));
  m_state.FormulaList.selected = k - 1;
}

QStringList CliSession::pipeNames(CalcType type) {
  QStringList names = LoadPipeNames(m_db, m_exeFolder);
  SetDitchKindsInList(names, !(type == CalcType::OutdoorEstimate || type == CalcType::OutdoorDetail));
  return names;
}

CalcOutcome CliSession::run(const CalcInputs &inputs, bool sizing) {
  if (sizing)
    InstallDesignFlow(*m_engine, *m_designFlow);
  else
    m_engine->CalcDesignFlow = nullptr;
  return m_engine->MyCalcFuncMain(inputs);
}
