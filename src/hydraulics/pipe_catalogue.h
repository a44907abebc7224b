#pragma once
// The pipe catalogue: the materials the hydraulics size pipes from.
//
// A material comes from the table `pipe` of the formula database or from the user's own file
// 自定义管道.ini beside the executable (written by the pipe parameter editor); a section of the
// file overrides the table row of the same name. Nothing is cached: the file is read again at
// every lookup, so what the editor saves counts at the next calculation.
//
// Database errors propagate as AppError; a missing or unreadable custom file is simply no file.
#include <QString>
#include <QStringList>

class FormulaDatabase;

// The parameters of one material. The two lists are parallel (position i of one belongs to
// position i of the other) and stay texts: the searches convert an entry only when they use it,
// and an entry that is not a number makes that search fail.
struct PipeRecord {
  QStringList diameters;      // nominal diameters, mm, in stored order
  QStringList innerDiameters; // inner diameter belonging to the nominal one at the same position
  QString prefix;             // written before a diameter in every result text (dn, De, DN …)
  double roughness = 0;       // Manning n (column and key CrudeRadio)
  QString pipeType; // "塑料管", "钢管", "铸铁管" …: keys Table_G and the velocity limit
};

// The materials of one program run: the pipe table of `database` and the custom pipe file in
// `exeFolder`. The material list and every sizing reach the pipes through one of these.
struct PipeCatalogue {
  FormulaDatabase &database;
  QString exeFolder;

  QStringList names() const;                      // LoadPipeNames
  PipeRecord record(const QString &name) const;   // GetPipeRecord
};

// The names of the material list (cbb_Pipe): every `pipe` row in stored order, then the custom
// file's new materials (AddCustomPipeNames). The window selects the first entry.
QStringList LoadPipeNames(FormulaDatabase &db, const QString &exeFolder);

// Appends the custom file's section names, going from the last section to the first, skipping
// every name the list already holds (compared without regard to letter case).
void AddCustomPipeNames(QStringList &names, const QString &exeFolder);

// The material's record: the last custom section whose name equals `name` exactly, else the
// `pipe` row of that name, else an empty record (empty lists and texts, roughness 0).
PipeRecord GetPipeRecord(FormulaDatabase &db, const QString &exeFolder, const QString &name);

struct StandpipeResult {
  bool found = false;
  QString text;    // pre + diameter, e.g. dn110; empty when not found
  double flow = 0; // capacity, L/s; 0 when not found
};

// The first Table_G row of the pipe type whose flow reaches `flowLs` rounded to two decimals.
StandpipeResult FindStandpipe(FormulaDatabase &db, const QString &pipeType, double flowLs);

// Reads a diameter back from its displayed text: the run of digits and points from the first
// digit onwards (fromStart) or from the last digit backwards. No digit gives 0; a run that is not
// a number ("1.2.3") throws AppError.
double ExtractNumber(const QString &text, bool fromStart);

// A "|"-separated list as stored in the table and the file; an empty text is an empty list.
QStringList splitPipeList(const QString &text);
