#pragma once
// What every command of linsuan-cli shares: its entry in the command table, the two streams it
// writes, the errors that end it, and the steps several commands take alike (the window's inputs
// for a type, the city's formula list, the PDF options). Each command group lives in a file of
// its own (cli_catalogue, cli_intensity, cli_calc, cli_picture, cli_tools, cli_network) and
// hands its commands to the table in cli_main.cpp.
#include "cli/cli_arguments.h"
#include "cli/cli_session.h"
#include "sheets/title_block.h"

#include <QList>
#include <QString>
#include <QStringList>

void out(const QString &text);
void err(const QString &text);

// A calculation or an input the program refuses: its message goes to standard error, exit 1.
struct InputError {
  QString message;
};

using CommandFunction = int (*)(CliSession &, const Parsed &);

// One command: its name, how many words it takes (itself included), its options (each at most
// once) and what runs it.
struct Command {
  QString name;
  int words;
  QStringList valueOptions;
  QStringList flagOptions;
  CommandFunction run;
};

// The command groups, each from its own file.
QList<Command> catalogueCommands(); // provinces, catalogue, cities, formulas
QList<Command> intensityCommands(); // intensity, table, storm
QList<Command> calcCommands();      // calc
QList<Command> pictureCommands();   // picture
QList<Command> toolCommands();      // pipe, ditch
QList<Command> networkCommands();   // network

// The inputs of the window for a type: its defaults and the captions it shows, with no material
// (the intensity alone needs none, and so never reads the custom pipe file).
CalcInputs typeInputs(CalcType type);

// The same with the material of the window's list: the one named, or the type's default.
CalcInputs windowInputs(CliSession &session, CalcType type, const QString &material);

// Runs the engine and turns a failed run into the program's own message.
CalcOutcome check(CalcOutcome outcome);

// The city change of the window for PROVINCE CITY (with --main-only), then --formula.
void listSession(CliSession &session, const Parsed &p);

// The inputs of an intensity for P and t at the command's city.
CalcInputs intensityInputs(CliSession &session, const Parsed &p, const QString &P,
                           const QString &t);

// The file of --pdf; --project and --designer only go with it.
QString checkedPdfPath(const Parsed &p);

// The title block of a sheet the command line writes, dated today.
TitleBlock pdfTitle(const Parsed &p);
