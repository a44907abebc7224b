#include "cli/cli_command.h"

#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "hydraulics/ditch_hydraulics.h"
#include "sheets/calc_sheet.h"

#include <cstdio>

void out(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}
void err(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

CalcInputs typeInputs(CalcType type) {
  CalcInputs in = defaultInputs(type);
  // First start of the window: "按内径计算" is checked.
  in.calcByInner = true;
  return in;
}

CalcInputs windowInputs(CliSession &session, CalcType type, const QString &material) {
  CalcInputs in = typeInputs(type);
  const QStringList names = session.pipeNames(type);
  if (const QString problem = session.pipeFileProblem(); !problem.isEmpty())
    err(problem + u'\n');
  in.pipeMaterial = material;
  const int position = defaultMaterialPosition(type);
  if (in.pipeMaterial.isEmpty() && position <= names.size())
    in.pipeMaterial = names[position - 1];
  if (!material.isEmpty() && !names.contains(material))
    throw InputError{Messages::ErrorPrefix + QStringLiteral("没有这种管道材质：") + material};
  in.btn_HengGuanPoDuCaption = slopeCaption(type, isDitchMaterial(in.pipeMaterial));
  return in;
}

CalcOutcome check(CalcOutcome outcome) {
  switch (outcome.status) {
  case CalcOutcome::Status::InputRejected:
    throw InputError{outcome.balloonText};
  case CalcOutcome::Status::Refused:
  case CalcOutcome::Status::Failed:
    throw InputError{outcome.messageText};
  case CalcOutcome::Status::Skipped:
  case CalcOutcome::Status::Finished:
    break;
  }
  return outcome;
}

void listSession(CliSession &session, const Parsed &p) {
  const bool mainOnly = p.flags.contains(QStringLiteral("--main-only"));
  session.listCity(p.positional[1], p.positional[2], mainOnly);
  if (!session.warning().isEmpty())
    err(session.warning() + u'\n');
  if (p.values.contains(QStringLiteral("--formula")))
    session.selectEntry(optionalInt(p, QStringLiteral("--formula"), 1));
}

CalcInputs intensityInputs(CliSession &session, const Parsed &p, const QString &P,
                           const QString &t) {
  CalcInputs in = typeInputs(CalcType::RoofSingle);
  in.EditRepeatYear = P;
  in.EditStormTime = t;
  in.province = p.positional[1];
  in.city = p.positional[2];
  in.showMainFOnly = session.mainOnly();
  return in;
}

QString checkedPdfPath(const Parsed &p) {
  const QString pdfPath = p.values.value(QStringLiteral("--pdf"));
  if (pdfPath.isEmpty() && (p.values.contains(QStringLiteral("--project")) ||
                            p.values.contains(QStringLiteral("--designer"))))
    throw UsageError{QStringLiteral(
        "--project、--designer 须与 --pdf 一起使用 / --project and --designer need --pdf")};
  if (p.values.contains(QStringLiteral("--pdf")) && pdfPath.trimmed().isEmpty())
    throw UsageError{QStringLiteral("缺少 --pdf 的文件名 / --pdf needs a file name")};
  return pdfPath;
}

TitleBlock pdfTitle(const Parsed &p) {
  TitleBlock title;
  title.project = p.values.value(QStringLiteral("--project"));
  title.designer = p.values.value(QStringLiteral("--designer"));
  title.date = todayText();
  return title;
}
