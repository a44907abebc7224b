#include "session/calc_session.h"

#include "build_settings.h"
#include "checks/standard_checks.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "common/file_saving.h"
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/ditch_hydraulics.h"

#include <utility>

namespace {

QString withTrailingSlash(QString folder) {
  if (!folder.endsWith(u'/'))
    folder += u'/';
  return folder;
}

} // namespace

CalcSession::TempFile::TempFile(const QByteArray &bytes, const QString &folder) {
  try {
    // Files of ours left by programs that were killed are cleared before this one adds its own,
    // and so are the work folders of their exports.
    TemporaryDatabaseFile::removeLeftovers(folder);
    removeStaleWorkFolders(folder.isEmpty() ? TemporaryDatabaseFile::temporaryFolder() : folder);
    file.emplace(bytes, folder);
    path = file->path();
  } catch (const AppError &e) {
    writeError = e.message();
  }
}

CalcSession::CalcSession(Sources sources)
    : m_exeFolder(withTrailingSlash(sources.exeFolder.isEmpty() ? AppFolders::exeFolder()
                                                                : sources.exeFolder)),
      m_userFilesFolder(AppFolders::userFilesFolder(m_exeFolder)),
      m_customFormulaFileName(customFormulaFilePath(m_userFilesFolder)),
      m_key(sources.key.value_or(DatabaseFile::packagedDatabaseKey())),
      m_databaseVersion(
          sources.databaseVersion.value_or(QString::fromUtf8(BuildSettings::DatabaseVersion))),
      m_databaseFile(sources.databaseBytes ? *sources.databaseBytes
                                           : DatabaseFile::packagedDatabase(),
                     sources.temporaryFolder),
      m_pipes(m_db, customPipeFilePath(m_userFilesFolder)), m_designFlow{m_db, m_pipes,
                                                                         sources.measure},
      m_engine(m_state, m_db, std::move(sources.measure)) {
  InstallDesignFlow(m_engine, m_designFlow);
  // The checks read what the sizing found, so they need to know that it ran to its end.
  m_engine.CalcDesignFlow = [this, sizing = std::move(m_engine.CalcDesignFlow)](
                                StormCalcState &state, const CalcInputs &inputs) {
    sizing(state, inputs);
    m_sized = true;
  };
}

CalcSession::~CalcSession() {
  // The records the state points at go before the connection and the file.
  m_state.CurrentFormula = nullptr;
  m_db.close();
}

DatabaseFile::OpenResult CalcSession::open() {
  return DatabaseFile::OpenFormulaDatabase(m_db, m_databaseFile.path, m_key, m_databaseVersion);
}

void CalcSession::openOrThrow() {
  if (m_databaseFile.path.isEmpty() && !m_databaseFile.writeError.isEmpty())
    throw AppError(m_databaseFile.writeError);
  const DatabaseFile::OpenResult opened = open();
  switch (opened.outcome) {
  case DatabaseFile::OpenResult::Opened:
    break;
  case DatabaseFile::OpenResult::WrongVersion:
    throw AppError(Messages::ErrorPrefix + QStringLiteral("公式数据库版本不符"));
  case DatabaseFile::OpenResult::MissingFile:
  case DatabaseFile::OpenResult::ConnectFailed:
    throw AppError(opened.message);
  }
  loadCustomFormulas();
}

bool CalcSession::loadCustomFormulas() {
  return LoadCustomFormulaList(m_customFormulaFileName, m_customFormulas);
}

void CalcSession::close() {
  m_state.CurrentFormula = nullptr;
  if (m_db.isOpen())
    m_db.close();
  m_databaseFile.file.reset();
  m_databaseFile.path.clear();
}

QStringList CalcSession::provinces() {
  return BuildProvinceList(m_db, m_customFormulas.lines);
}

QStringList CalcSession::cities(const QString &province) {
  return BuildCityList(m_db, m_customFormulas.lines, province);
}

CityListOutcome CalcSession::listCity(const QString &province, const QString &city,
                                      bool showMainFormulaOnly) {
  // The records the current formula pointed at go with the rebuild.
  m_state.CurrentFormula = nullptr;
  return BuildCityFormulaList(m_state.FormulaList, m_db, m_customFormulas.lines, province, city,
                              showMainFormulaOnly);
}

CalcOutcome CalcSession::calculate(const CalcInputs &inputs) {
  m_sized = false;
  CalcOutcome outcome = m_engine.MyCalcFuncMain(inputs);
  if (inputs.standardChecks && m_sized && outcome.status == CalcOutcome::Status::Finished)
    outcome.memoText += standardCheckBlock(inputs.calcType, outcome.memoText);
  return outcome;
}

QString CalcSession::standardCheckBlock(CalcType type, const QString &above) {
  const TAllData &d = m_state.AllData;
  StandardChecks::PipeKind pipe;
  // Only the outdoor estimate checks a pipe; the roof types check nothing.
  if (type == CalcType::OutdoorEstimate && !IsDitch(d.A_管道材质)) {
    // The sizing has just read the record; a catalogue that cannot be read now leaves the
    // material's class unknown, which the block says.
    try {
      pipe = StandardChecks::pipeKindOf(m_pipes.GetPipeRecord(d.A_管道材质));
    } catch (const std::exception &) {
    }
  }
  const QString separator = above.isEmpty() || above.endsWith(QStringLiteral("\r\n\r\n"))
                                ? QString()
                                : QStringLiteral("\r\n");
  return separator + StandardChecks::CalcCheckBlock(d, type, pipe);
}

CalcOutcome CalcSession::calculateIntensity(const CalcInputs &inputs) {
  auto sizing = std::exchange(m_engine.CalcDesignFlow, nullptr);
  const CalcOutcome outcome = m_engine.MyCalcFuncMain(inputs);
  m_engine.CalcDesignFlow = std::move(sizing);
  return outcome;
}
