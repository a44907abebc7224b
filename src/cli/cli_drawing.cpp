#include "cli/cli_drawing.h"

#include "cli/cli_command.h"
#include "cli/drawing_functions.h"
#include "common/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstring>
#include <span>

namespace Drawing {

namespace {

const DrawingFunctions *loaded = nullptr;

InputError moduleError(const QString &path, const QString &why) {
  return InputError{
      Messages::ErrorPrefix +
      QStringLiteral("无法载入绘图模块 %1（%2）；输出图片和 PDF 需要它，请重新安装霖算"
                     " / cannot load the drawing module that pictures and PDF sheets "
                     "need: reinstall the program")
          .arg(path, why)};
}

const DrawingFunctions &functions() {
  if (!loaded)
    throw moduleError(modulePaths().front(), QStringLiteral("未载入 / not loaded"));
  return *loaded;
}

void throwIfFailed(const QString &error) {
  if (!error.isEmpty())
    throw InputError{error};
}

} // namespace

bool wanted(int argc, char **argv) {
  if (argc < 2)
    return false;
  const std::span<char *> words(argv + 1, std::size_t(argc - 1));
  const auto given = [&words](const char *option) {
    return std::any_of(words.begin(), words.end(),
                       [option](const char *word) { return std::strcmp(word, option) == 0; });
  };
  if (given("--help") || given("-h") || given("--version"))
    return false;
  if (std::strcmp(argv[1], "picture") == 0)
    return true;
  if (std::strcmp(argv[1], "fit") == 0)
    return given("--report");
  if (std::strcmp(argv[1], "network") == 0) {
    // The profile's file is the word after --profile; only its PDF is drawn here.
    const auto profile = std::find_if(words.begin(), words.end(), [](const char *word) {
      return std::strcmp(word, "--profile") == 0;
    });
    if (profile != words.end() && profile + 1 != words.end() &&
        QString::fromLocal8Bit(*(profile + 1))
            .endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
      return true;
  }
  return (std::strcmp(argv[1], "calc") == 0 || std::strcmp(argv[1], "network") == 0) &&
         given("--pdf");
}

QStringList modulePaths() {
  // The executable itself, not argv[0]: a relative or PATH-found name says nothing of its folder,
  // and there is no application yet to ask.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const QString folder = QFileInfo(exe).absolutePath() + u'/';
  return {QDir::cleanPath(folder + QStringLiteral(LINSUAN_DRAWING_MODULE_FROM_BIN)),
          folder + QStringLiteral("linsuan-drawing.so")};
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv) {
  const QStringList paths = modulePaths();
  const auto found = std::find_if(paths.cbegin(), paths.cend(),
                                  [](const QString &path) { return QFileInfo(path).isFile(); });
  if (found == paths.cend())
    throw moduleError(paths.front(), QStringLiteral("文件不存在 / not found"));
  // Never unloaded: the application and the fonts live in it until the program ends.
  QLibrary library(*found);
  if (!library.load())
    throw moduleError(*found, library.errorString());
  const auto entry = reinterpret_cast<DrawingEntry>(library.resolve(DrawingEntryName));
  const DrawingFunctions *table = entry ? entry() : nullptr;
  if (!table || table->revision != DrawingFunctions::CurrentRevision ||
      table->size != sizeof(DrawingFunctions))
    throw moduleError(*found, QStringLiteral("与程序的版本不符 / it belongs to another build"));
  loaded = table;
  return std::unique_ptr<QCoreApplication>(loaded->makeApplication(argc, argv));
}

void saveFormulaPicture(const FormulaPanelTexts &texts, const QString &path) {
  throwIfFailed(functions().saveFormulaPicture(texts, path));
}

void writeCalcSheetPdf(const QString &path, const CalcSheet &sheet) {
  throwIfFailed(functions().writeCalcSheetPdf(path, sheet));
}

void writeChainSheetPdf(const QString &path, const TitleBlock &title, const DetailCalcState &chain,
                        bool calcByInner, const QString &checkBlock) {
  throwIfFailed(functions().writeChainSheetPdf(path, title, chain, calcByInner, checkBlock));
}

void writeFitReportPdf(const QString &path, const QString &source, const StormTable &table,
                       TableUnit tableUnit, const TableFit &fit,
                       const FrequencyAnalysis *analysis) {
  throwIfFailed(functions().writeFitReportPdf(path, source, table, tableUnit, fit, analysis));
}

void writeCheckReportPdf(const QString &path, const QString &source, const StormTable &table,
                         TableUnit tableUnit, const QString &formula,
                         const ErrorStatistics &statistics) {
  throwIfFailed(
      functions().writeCheckReportPdf(path, source, table, tableUnit, formula, statistics));
}

void writeProfilePdf(const QString &path, const ProfileDrawing &drawing) {
  throwIfFailed(functions().writeProfilePdf(path, drawing));
}

} // namespace Drawing
