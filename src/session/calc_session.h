#pragma once
// CalcSession: one calculation session without widgets. The window, linsuan-cli, the tests and
// the benchmarks each own one instead of wiring the pieces up themselves; later features (the
// outdoor chain, the tools, the settings, the pictures) take the session, never the window.
//
// It owns, in the order they are made:
//  - the temporary copy of the packaged formula database (written when the session is made,
//    removed when it ends, and also when making the session fails after the file was written)
//    and the one connection to it;
//  - the custom formula list (the lines of 自定义暴雨强度公式.txt beside the executable);
//  - the pipe catalogue (the pipe table and the custom pipe file), the one way to the pipes;
//  - the calculation state, the engine and the design-flow sizing plugged into it. The sizing
//    works on values: the engine hands it the intensity it found, the session reads the inputs
//    from the state's record, computes the design flow and keeps it with what was sized
//    (lastSizing) for the checks; nothing is written back.
// Opening the database is a step of its own, so the window can show itself first and report a
// database it cannot open its own way.
#include "catalogue/city_formula_list.h"
#include "catalogue/custom_formula_file.h"
#include "catalogue/database_file.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "designflow/design_flow.h"
#include "engine/storm_calc_state.h"
#include "engine/storm_engine.h"
#include "hydraulics/pipe_catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class CalcSession {
public:
  struct Sources {
    // The executable's folder, with a trailing "/"; empty: the running executable's. The custom
    // files lie there when it can be written, else in the per-user settings folder.
    QString exeFolder;
    std::optional<QByteArray> databaseBytes; // default: the packaged database
    std::optional<QByteArray> key; // default: the packaged raw key (a password also opens it)
    std::optional<QString> databaseVersion; // the version opening expects; default: the build's
    // Where the temporary database goes; empty: the system's temporary folder.
    QString temporaryFolder;
    // Width of a text in the font the calculation text is shown in, for its aligned columns.
    TextWidthMeasurer measure;
  };

  // Writes the temporary database file. When it cannot be written the session still stands,
  // without a file: open() then reports the file as missing, openOrThrow() the write error.
  explicit CalcSession(Sources sources);
  ~CalcSession();
  CalcSession(const CalcSession &) = delete;
  CalcSession &operator=(const CalcSession &) = delete;

  // Connects, checks the version and reads the counts; for any outcome but Opened the
  // connection stays closed.
  DatabaseFile::OpenResult open();
  // open() for callers without a window of their own: throws AppError with the message the
  // program gives (the write error, the open error, "出错：公式数据库版本不符"), then reads the
  // custom formula file.
  void openOrThrow();
  // Reads the custom formula file; when it does not exist the lines read before stay (false). A
  // file that exists but cannot be read throws AppError.
  bool loadCustomFormulas();
  // Closes the connection and removes the temporary database file; the session cannot open
  // again after that.
  void close();

  // The catalogue as the pickers list it: provinces, then the cities of one.
  QStringList provinces();
  QStringList cities(const QString &province);
  // The second half of the city change: forgets the current formula and rebuilds the formula
  // list of `city` (buildCityFormulaList with the custom formula lines).
  CityListOutcome listCity(const QString &province, const QString &city, bool showMainFormulaOnly);

  // One complete calculation, with the pipe and ditch sizing. With inputs.standardChecks the
  // "[规范校核]" block of what was sized follows the calculation text in memoText (CalcText itself
  // stays as the engine wrote it).
  CalcOutcome calculate(const CalcInputs &inputs);
  // The "[规范校核]" block of what the last run sized, as calculate() adds it below `above` (the
  // text of that run): with an empty line before it where the text does not end with one. Empty
  // when the last run sized nothing.
  QString standardCheckBlock(const QString &above);
  // The intensity alone: the same run without the sizing.
  CalcOutcome calculateIntensity(const CalcInputs &inputs);

  const QString &exeFolder() const { return m_exeFolder; }
  // Where the custom formula and pipe files are read and written.
  const QString &userFilesFolder() const { return m_userFilesFolder; }
  const QString &databaseFileName() const { return m_databaseFile.path; }
  // Why the temporary database could not be written (folder and system reason); empty when it was.
  const QString &databaseWriteError() const { return m_databaseFile.writeError; }
  const QString &customFormulaFileName() const { return m_customFormulaFileName; }
  FormulaDatabase &database() { return m_db; }
  CustomFormulaList &customFormulas() { return m_customFormulas; }
  PipeCatalogue &pipes() { return m_pipes; }
  StormCalcState &state() { return m_state; }
  const StormCalcState &state() const { return m_state; }
  StormEngine &engine() { return m_engine; }

  // What one run's sizing was given and found.
  struct Sizing {
    DesignFlowInputs inputs;
    Intensity rain;
    DesignFlow flow;
    DesignFlowSizing sized;
  };
  // The sizing of the last run, when it went to its end; empty after a run that stopped before
  // it or did not size (the intensity alone, the outdoor chain).
  const std::optional<Sizing> &lastSizing() const { return m_lastSizing; }
  // The flow per pipe or ditch (Q/n) of the last run that computed one (a roof type or the
  // outdoor estimate whose design flow could be computed, sized or not); runs that compute no
  // flow (the intensity alone, the outdoor chain) leave it. Empty before the first.
  const std::optional<Flow> &lastFlowPerPipe() const { return m_lastFlowPerPipe; }

private:
  // The temporary database file: written on construction, removed on destruction.
  struct TempFile {
    std::optional<TemporaryDatabaseFile> file;
    QString path;
    QString writeError; // why there is no file
    TempFile(const QByteArray &bytes, const QString &folder);
  };

  QString m_exeFolder;
  QString m_userFilesFolder; // AppFolders::userFilesFolder
  QString m_customFormulaFileName;
  QByteArray m_key;
  QString m_databaseVersion;
  TempFile m_databaseFile; // before the connection, which must close before the file goes
  FormulaDatabase m_db;
  CustomFormulaList m_customFormulas;
  PipeCatalogue m_pipes;
  StormCalcState m_state;
  TextWidthMeasurer m_measure;
  StormEngine m_engine;
  std::optional<Sizing> m_lastSizing;
  QStringList m_rangeWarnings; // of the last calculate(): its formula used outside its range
  std::optional<Flow> m_lastFlowPerPipe;

  // The engine's last step for the roof types and the outdoor estimate: the design flow of the
  // intensity found, then the sizing.
  void sizeDesignFlow(StormCalcState &state, CalcType type, const Intensity &intensity);
};
