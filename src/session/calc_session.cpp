#include "session/calc_session.h"

#include "catalogue/validity_range.h"

#include "build_settings.h"
#include "checks/standard_checks.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "common/file_saving.h"
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/ditch_hydraulics.h"

#include <utility>

namespace {

// The record's inputs and intensity as the sizing takes them: the one place the window's record
// is read for the sizing.
DesignFlowInputs designFlowInputsOf(const TAllData &d, CalcType type) {
  DesignFlowInputs in;
  in.type = type;
  in.periodYears = d.A_重现期;
  in.durationMin = d.A_降雨历时;
  in.catchment.areaM2 = d.A_汇水面积;
  in.catchment.runoff = d.A_综合径流系数;
  in.catchment.correction = d.A_流量校正系数;
  in.catchment.count = d.A_管道数量;
  in.material = d.A_管道材质;
  in.byInner = d.A_按内径计算;
  in.slopePermille = d.A_横管坡度;
  in.suspendedSlopePermille = d.A_悬吊管坡度;
  in.ditchWidth = d.A_明沟宽_m;
  in.ditchRoughness = d.A_明沟粗糙系数;
  in.ditchSideSlope = d.A_明沟边坡系数;
  return in;
}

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
      m_pipes(m_db, customPipeFilePath(m_userFilesFolder)), m_measure(sources.measure),
      m_engine(m_state, m_db, std::move(sources.measure)) {
  m_engine.designFlowStep = [this](StormCalcState &state, const CalcInputs &inputs,
                                   const Intensity &intensity) {
    sizeDesignFlow(state, inputs.calcType, intensity);
  };
}

void CalcSession::sizeDesignFlow(StormCalcState &state, CalcType type, const Intensity &intensity) {
  Sizing run;
  run.inputs = designFlowInputsOf(state.AllData, type);
  run.rain = intensity;
  run.flow = designFlow(run.rain.q, run.inputs.catchment);
  m_lastFlowPerPipe = run.flow.perPipe;
  run.sized = ::sizeDesignFlow(run.inputs, run.flow.perPipe, m_db, m_pipes);
  state.CalcText += designFlowText(run.inputs, run.rain, run.flow, run.sized, m_measure);
  // The checks judge what was sized, so only a sizing that went to its end is kept.
  m_lastSizing = std::move(run);
}

CalcSession::~CalcSession() {
  // The records the state points at go before the connection and the file.
  m_state.CurrentFormula = nullptr;
  m_db.close();
}

DatabaseFile::OpenResult CalcSession::open() {
  return DatabaseFile::openFormulaDatabase(m_db, m_databaseFile.path, m_key, m_databaseVersion);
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
  return loadCustomFormulaList(m_customFormulaFileName, m_customFormulas);
}

void CalcSession::close() {
  m_state.CurrentFormula = nullptr;
  if (m_db.isOpen())
    m_db.close();
  m_databaseFile.file.reset();
  m_databaseFile.path.clear();
}

QStringList CalcSession::provinces() {
  return buildProvinceList(m_db, m_customFormulas.lines);
}

QStringList CalcSession::cities(const QString &province) {
  return buildCityList(m_db, m_customFormulas.lines, province);
}

CityListOutcome CalcSession::listCity(const QString &province, const QString &city,
                                      bool showMainFormulaOnly) {
  // The records the current formula pointed at go with the rebuild.
  m_state.CurrentFormula = nullptr;
  return buildCityFormulaList(m_state.FormulaList, m_db, m_customFormulas.lines, province, city,
                              showMainFormulaOnly);
}

CalcOutcome CalcSession::calculate(const CalcInputs &inputs) {
  m_lastSizing.reset();
  CalcOutcome outcome = m_engine.MyCalcFuncMain(inputs);
  m_rangeWarnings.clear();
  if (outcome.intensity && outcome.intensity->source == Intensity::Source::Formula)
    m_rangeWarnings = ValidityRanges::warnings(outcome.intensity->formula.range,
                                               outcome.intensity->P, outcome.intensity->t);
  if (inputs.standardChecks && m_lastSizing && outcome.status == CalcOutcome::Status::Finished)
    outcome.memoText += standardCheckBlock(outcome.memoText);
  return outcome;
}

QString CalcSession::standardCheckBlock(const QString &above) {
  if (!m_lastSizing)
    return {};
  const Sizing &run = *m_lastSizing;
  StandardChecks::ItemCheck outfall;
  // Only the outdoor estimate checks its pipe or ditch; the roof types check nothing.
  if (run.inputs.type == CalcType::OutdoorEstimate) {
    if (run.sized.ditch) {
      outfall = StandardChecks::checkSizedDitch(*run.sized.ditch);
    } else if (run.sized.outfallPipe) {
      StandardChecks::PipeKind kind;
      // The sizing has just read the record; a catalogue that cannot be read now leaves the
      // material's class unknown, which the block says.
      try {
        kind = StandardChecks::pipeKindOf(m_pipes.GetPipeRecord(run.inputs.material));
      } catch (const std::exception &) {
      }
      outfall = StandardChecks::checkSizedPipe(*run.sized.outfallPipe, kind);
    }
  }
  const QString separator = above.isEmpty() || above.endsWith(QStringLiteral("\r\n\r\n"))
                                ? QString()
                                : QStringLiteral("\r\n");
  return separator + StandardChecks::calcCheckBlock(run.inputs.type, outfall, m_rangeWarnings);
}

CalcOutcome CalcSession::calculateIntensity(const CalcInputs &inputs) {
  m_lastSizing.reset();
  auto sizing = std::exchange(m_engine.designFlowStep, nullptr);
  const CalcOutcome outcome = m_engine.MyCalcFuncMain(inputs);
  m_engine.designFlowStep = std::move(sizing);
  return outcome;
}
