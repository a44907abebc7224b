#pragma once
// linsuan-cli's side of the drawing module (cli/drawing_functions.h): whether a command line
// draws, the module loaded from the program's own library folder, and the drawing calls, each
// ending the command with InputError when it fails.
#include "chain/chain_calc_data.h"
#include "chain/profile_layout.h"
#include "engine/formula_expression.h"
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"
#include "sheets/calc_sheet.h"

#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;

namespace Drawing {

// The picture, calc or network with --pdf, network with a --profile that ends in .pdf, and fit
// with --report draw; --help and --version never do.
bool wanted(int argc, char **argv);

// Where the module is looked for, in this order: in the library folder beside the executable's
// folder, as the install rules put it (<prefix>/bin/linsuan-cli, <prefix>/<libdir>/linsuan/
// linsuan-drawing.so; the build folder has the same layout), then beside the executable itself,
// for a program unpacked into a folder of its own. Absolute paths from the executable's own
// file: neither the current folder nor the library search path is ever looked in.
QStringList modulePaths();

// Loads the module and makes the application that draws; throws InputError naming the module
// when it is missing, cannot be loaded or belongs to another build.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv);

// The drawing calls; each throws InputError with the program's message when it fails.
void saveFormulaPicture(const FormulaPanelTexts &texts, const QString &path);
void writeCalcSheetPdf(const QString &path, const CalcSheet &sheet);
void writeChainSheetPdf(const QString &path, const TitleBlock &title, const DetailCalcState &chain,
                        bool calcByInner, const QString &checkBlock = QString());
void writeFitReportPdf(const QString &path, const QString &source, const StormTable &table,
                       TableUnit tableUnit, const TableFit &fit, const FrequencyAnalysis *analysis);
void writeCheckReportPdf(const QString &path, const QString &source, const StormTable &table,
                         TableUnit tableUnit, const QString &formula,
                         const ErrorStatistics &statistics);
void writeProfilePdf(const QString &path, const ProfileDrawing &drawing);

} // namespace Drawing
