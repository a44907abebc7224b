// The drawing module of linsuan-cli: the render layer behind the table of drawing_functions.h.
// Everything in it is hidden but that table's entry.
#include "cli/drawing_functions.h"
#include "common/app_error.h"
#include "fit/render/fit_report_pdf.h"
#include "presentation/render/formula_picture.h"
#include "sheets/render/calc_sheet_pdf.h"
#include "sheets/render/profile_pdf.h"

#include <QGuiApplication>
#include <exception>

namespace {

QCoreApplication *makeApplication(int &argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  return new QGuiApplication(argc, argv);
}

QString savePicture(const FormulaPanelTexts &texts, const QString &path) {
  QString error;
  if (saveFormulaPicture(texts, path, &error))
    return {};
  return Messages::ErrorPrefix + error;
}

// The sheets throw AppError (missing fonts, a file that cannot be written): its text goes back.
template <typename Write> QString caught(Write write) {
  try {
    write();
    return {};
  } catch (const std::exception &e) {
    const QString m = errorMessage(e);
    return m.startsWith(Messages::ErrorPrefix) ? m : Messages::ErrorPrefix + m;
  }
}

QString writeCalcSheet(const QString &path, const CalcSheet &sheet) {
  return caught([&] { writeCalcSheetPdf(path, sheet); });
}

QString writeChainSheet(const QString &path, const TitleBlock &title, const DetailCalcState &chain,
                        bool calcByInner, const QString &checkBlock) {
  return caught([&] { writeChainSheetPdf(path, title, chain, calcByInner, checkBlock); });
}

QString writeFitReport(const QString &path, const QString &source, const StormTable &table,
                       TableUnit tableUnit, const TableFit &fit,
                       const FrequencyAnalysis *analysis) {
  return caught([&] { writeFitReportPdf(path, source, table, tableUnit, fit, analysis); });
}

QString writeCheckReport(const QString &path, const QString &source, const StormTable &table,
                         TableUnit tableUnit, const QString &formula,
                         const ErrorStatistics &statistics) {
  return caught([&] { writeCheckReportPdf(path, source, table, tableUnit, formula, statistics); });
}

QString writeProfile(const QString &path, const ProfileDrawing &drawing) {
  return caught([&] { writeProfilePdf(path, drawing); });
}

const DrawingFunctions functions = [] {
  DrawingFunctions f;
  f.makeApplication = makeApplication;
  f.saveFormulaPicture = savePicture;
  f.writeCalcSheetPdf = writeCalcSheet;
  f.writeChainSheetPdf = writeChainSheet;
  f.writeFitReportPdf = writeFitReport;
  f.writeCheckReportPdf = writeCheckReport;
  f.writeProfilePdf = writeProfile;
  return f;
}();

} // namespace

extern "C" Q_DECL_EXPORT const DrawingFunctions *linsuan_drawing_functions() {
  return &functions;
}
