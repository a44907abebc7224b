#pragma once
// The drawing of linsuan-cli (the formula picture and the PDF sheets) lives in a module of its own,
// built from cli/render/ and loaded only by the commands that draw, so that the commands that
// only compute never load QtGui with its fonts, X11, EGL and D-Bus libraries. This is the table
// of functions the module hands the program: plain functions on the core's own types. They
// return the text of an error rather than throw it across the module's edge; empty is success.
#include "chain/chain_calc_data.h"
#include "chain/profile_layout.h"
#include "engine/formula_expression.h"
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"
#include "sheets/calc_sheet.h"
#include "sheets/title_block.h"

#include <QString>
#include <cstddef>

class QCoreApplication;

struct DrawingFunctions {
  // Raised whenever a function below changes; the program refuses a module of another revision.
  static constexpr int CurrentRevision = 3;
  int revision = CurrentRevision;
  std::size_t size = sizeof(DrawingFunctions);

  // The application that draws: a QGuiApplication, on the offscreen platform unless
  // QT_QPA_PLATFORM names another (drawing needs fonts, not a screen).
  QCoreApplication *(*makeApplication)(int &argc, char **argv) = nullptr;
  QString (*saveFormulaPicture)(const FormulaPanelTexts &texts, const QString &path) = nullptr;
  QString (*writeCalcSheetPdf)(const QString &path, const CalcSheet &sheet) = nullptr;
  QString (*writeChainSheetPdf)(const QString &path, const TitleBlock &title,
                                const DetailCalcState &chain, bool calcByInner,
                                const QString &checkBlock) = nullptr;
  // The reports of linsuan-cli fit: a compilation, and a check of a formula against a table.
  QString (*writeFitReportPdf)(const QString &path, const QString &source, const StormTable &table,
                               TableUnit tableUnit, const TableFit &fit,
                               const FrequencyAnalysis *analysis) = nullptr;
  QString (*writeCheckReportPdf)(const QString &path, const QString &source,
                                 const StormTable &table, TableUnit tableUnit,
                                 const QString &formula,
                                 const ErrorStatistics &statistics) = nullptr;
  // The longitudinal profile drawing as PDF (A3 landscape, a page per sheet).
  QString (*writeProfilePdf)(const QString &path, const ProfileDrawing &drawing) = nullptr;
};

// The one symbol the module exports: extern "C" const DrawingFunctions
// *linsuan_drawing_functions().
inline constexpr char DrawingEntryName[] = "linsuan_drawing_functions";
using DrawingEntry = const DrawingFunctions *(*)();
