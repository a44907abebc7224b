// The calc command: the calculation text of a type, with its checks and its PDF sheet.
#include "cli/cli_command.h"
#include "cli/cli_drawing.h"
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "sheets/calc_sheet.h"

namespace {

int commandCalc(CliSession &session, const Parsed &p) {
  const int typeNumber = optionalInt(p, QStringLiteral("--type"), 0);
  if (typeNumber < 1 || typeNumber > 3)
    throw UsageError{QStringLiteral("calc 需要 --type 1|2|3 / calc needs --type 1|2|3")};
  if (p.flags.contains(QStringLiteral("--inner")) && p.flags.contains(QStringLiteral("--no-inner")))
    throw UsageError{
        QStringLiteral("--inner 与 --no-inner 只能选一个 / choose one of --inner, --no-inner")};
  const CalcType type = CalcType(typeNumber);
  listSession(session, p);
  CalcInputs in = windowInputs(session, type, p.values.value(QStringLiteral("--material")));
  in.province = p.positional[1];
  in.city = p.positional[2];
  in.showMainFOnly = session.mainOnly();
  for (const CalcFieldInfo &field : calcFields())
    if (const QString option = QString::fromLatin1(field.cliOption); p.values.contains(option))
      in.*field.text = p.values[option];
  if (p.flags.contains(QStringLiteral("--no-inner")))
    in.calcByInner = false;
  in.standardChecks = p.flags.contains(QStringLiteral("--check"));
  const QString pdfPath = checkedPdfPath(p);
  const CalcOutcome outcome = session.run(in, true);
  if (outcome.status == CalcOutcome::Status::InputRejected)
    throw InputError{outcome.balloonText};
  // The calculation text as far as it was built goes out first, as the window shows it above
  // its message.
  if (!outcome.memoText.isEmpty()) {
    out(outcome.memoText);
    if (!outcome.memoText.endsWith(u'\n'))
      out(QStringLiteral("\n"));
  }
  if (outcome.status == CalcOutcome::Status::Refused ||
      outcome.status == CalcOutcome::Status::Failed)
    throw InputError{outcome.messageText};
  // A run that found no formula is no success, though nothing failed in it.
  if (!outcome.intensity)
    throw InputError{Messages::ErrorPrefix + CalcMessages::NoFormula};
  if (!pdfPath.isEmpty()) {
    // The text was aligned in terminal columns: the sheet sets it in the monospaced face.
    const QStringList formulaLines =
        sheetFormulaLines(in.province, in.city, &outcome.intensity->formula);
    Drawing::writeCalcSheetPdf(pdfPath, textCalcSheet(pdfTitle(p), textSheetHeading(type),
                                                      formulaLines, outcome.memoText, true));
  }
  return 0;
}

} // namespace

// calc takes one option per input field.
QList<Command> calcCommands() {
  QStringList fieldOptions;
  for (const CalcFieldInfo &field : calcFields())
    fieldOptions.append(QString::fromLatin1(field.cliOption));
  return {
      {QStringLiteral("calc"),
       3,
       QStringList{"--type", "--formula", "--material", "--pdf", "--project", "--designer"} +
           fieldOptions,
       {"--main-only", "--inner", "--no-inner", "--check"},
       commandCalc},
  };
}
