#pragma once
// The pipe catalogue: the materials the hydraulics size pipes from.
//
// A material comes from the table `pipe` of the formula database or from the user's own file
// 自定义管道.ini beside the executable (written by the pipe parameter editor); a section of the
// file overrides the table row of the same name.
//
// PipeCatalogue reads both once and indexes them: the table at first use (the packaged database
// never changes during a run), the custom file at first use and again only when its size or
// modification time changed, so that what the editor saves counts at the next calculation
// without the file being parsed at every keystroke. Nothing is read before a pipe is asked for.
//
// Database errors propagate as AppError; a missing custom file is simply no file, and a custom
// file that cannot be read or decoded counts as none, with its problem kept for the caller to
// report. A custom material whose data cannot be used (roughness not above 0, diameter lists
// empty, not numbers, not above 0 or of unequal length) stays in the list and is refused when
// used: its record carries the reason, and the searches fail on it.
#include "common/text_file.h"

#include <QHash>
#include <QString>
#include <QStringList>

class FormulaDatabase;
struct CustomPipeSection;

// The parameters of one material. The two lists are parallel (position i of one belongs to
// position i of the other) and stay texts: the searches convert an entry only when they use it,
// and an entry that is not a number makes that search fail.
struct PipeRecord {
  QStringList diameters;      // nominal diameters, mm, in stored order
  QStringList innerDiameters; // inner diameter belonging to the nominal one at the same position
  QString prefix;             // written before a diameter in every result text (dn, De, DN …)
  double roughness = 0;       // Manning n (column and key CrudeRadio)
  QString pipeType; // "塑料管", "钢管", "铸铁管" …: keys Table_G and the velocity limit
  // Why a custom material's data cannot be used, as the calculation text shows it
  // ("自定义管道“X”的数据有误：粗糙系数必须大于0"); empty when it can.
  QString dataProblem;
};

class PipeCatalogue {
public:
  // Reads nothing yet. `customFilePath` is the custom pipe file (customPipeFilePath(ExeFolder)).
  PipeCatalogue(FormulaDatabase &db, QString customFilePath);
  PipeCatalogue(const PipeCatalogue &) = delete;
  PipeCatalogue &operator=(const PipeCatalogue &) = delete;

  // The names of the material list (cbb_Pipe, LoadPipeNames): every `pipe` row in stored order,
  // then the custom file's new materials (addCustomPipeNames). The window selects the first.
  QStringList pipeNames();

  // The material's record: the last custom section whose name equals `name` exactly, else the
  // first `pipe` row of that name, else an empty record (empty lists and texts, roughness 0).
  PipeRecord GetPipeRecord(const QString &name);

  // Why the custom file could not be read or decoded (a message naming it), as of its last
  // reading; empty when it was read or does not exist.
  QString customFileProblem();
  // The encoding the custom file was read in, so that a writer can keep it.
  TextEncoding customFileEncoding();
  bool customFileByteOrderMark();
  const QString &customFilePath() const { return m_customFilePath; }

  // Makes the next use read the custom file again, whatever its time stamp says: for a writer in
  // this program, whose save may keep the size and fall within the file system's time stamp.
  void invalidate() { m_customRead = false; }

  // While a hold lives, the custom file is looked at once, when the hold begins, and not again:
  // a calculation over many segments sees one state of the file and asks the file system once
  // instead of once per segment. Holds nest.
  class Hold {
  public:
    explicit Hold(PipeCatalogue &catalogue);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

  private:
    PipeCatalogue &m_catalogue;
  };

private:
  void ensureTable();
  void refreshCustomFile();

  FormulaDatabase &m_db;
  QString m_customFilePath;

  bool m_tableRead = false;
  QStringList m_tableNames;
  QHash<QString, PipeRecord> m_tableRecords; // first row of each name

  bool m_customRead = false;
  int m_holds = 0;
  bool m_customExists = false;
  qint64 m_customSize = -1;
  qint64 m_customModified = 0;                // ms since the epoch
  QStringList m_sectionNames;                 // in file order
  QHash<QString, PipeRecord> m_customRecords; // last section of each exact name
  QString m_customProblem;
  TextEncoding m_customEncoding = TextEncoding::Gb18030;
  bool m_customByteOrderMark = false;

  QStringList m_names; // pipeNames, rebuilt after the custom file was read again
  bool m_namesCurrent = false;
};

// Appends the section names (in file order) going from the last to the first, skipping every
// name the list already holds, compared without regard to letter case. Linear in both lists.
void addCustomPipeNames(QStringList &names, const QStringList &sectionNames);

struct StandpipeResult {
  bool found = false;
  QString text;    // pre + diameter, e.g. dn110; empty when not found
  double flow = 0; // capacity, L/s; 0 when not found
};

// The first Table_G row of the pipe type whose flow reaches `flowLs` rounded to two decimals.
StandpipeResult findStandpipe(FormulaDatabase &db, const QString &pipeType, double flowLs);

// Reads a diameter back from its displayed text: the run of digits and points from the first
// digit onwards (fromStart) or from the last digit backwards. No digit gives 0; a run that is not
// a number ("1.2.3") throws AppError.
double extractNumber(const QString &text, bool fromStart);

// A "|"-separated list as stored in the table and the file; an empty text is an empty list.
QStringList splitPipeList(const QString &text);
