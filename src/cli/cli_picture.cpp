// The picture command: the formula picture the window saves.
#include "cli/cli_command.h"
#include "cli/cli_drawing.h"
#include "common/app_error.h"
#include "engine/calc_messages.h"

#include <QFileInfo>

namespace {

// The formula the window's panel shows after the city change and a calculation with the
// window's defaults (or the P and t given), drawn as its 保存公式图片 draws it.
int commandPicture(CliSession &session, const Parsed &p) {
  const QString path = p.positional[3];
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") &&
      suffix != QLatin1String("bmp"))
    throw UsageError{
        QStringLiteral("图片须为 .png、.jpg 或 .bmp / the picture must be .png, .jpg or .bmp")};
  listSession(session, p);
  CalcInputs in = typeInputs(CalcType::RoofSingle);
  in.province = p.positional[1];
  in.city = p.positional[2];
  in.showMainFOnly = session.mainOnly();
  if (p.values.contains(QStringLiteral("--P")))
    in.EditRepeatYear = p.values[QStringLiteral("--P")];
  if (p.values.contains(QStringLiteral("--t")))
    in.EditStormTime = p.values[QStringLiteral("--t")];
  check(session.run(in, false));
  const FormulaPanelState &panel = session.state().Panel;
  if (!panel.formulaVisible || panel.texts.top.isEmpty())
    throw InputError{Messages::ErrorPrefix + CalcMessages::NoFormula};
  Drawing::saveFormulaPicture(panel.texts, path);
  return 0;
}

} // namespace

QList<Command> pictureCommands() {
  return {
      {QStringLiteral("picture"), 4, {"--formula", "--P", "--t"}, {"--main-only"}, commandPicture},
  };
}
