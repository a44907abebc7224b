// The main window's settings file: SaveSettings at shutdown, RestoreSettings at the end of
// start-up (while IsInitializing keeps the handlers it fires from calculating).
#include "shell/settings_file.h"
#include "shell/ui/calculation_box.h"
#include "shell/ui/form_storm_calc.h"
#include "shell/ui/formula_box.h"
#include "shell/window_placement.h"

#include <QAction>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QScreen>

namespace {
Q_LOGGING_CATEGORY(lcSettings, "linsuan.settings")

// The edits restored only when a value was stored, in the order they are restored.
struct StoredEdit {
  CalcEdit edit;
  QString StoredSettings::*value;
};
constexpr StoredEdit OptionalEdits[] = {
    {CalcEdit::EditStormTime, &StoredSettings::stormTime},
    {CalcEdit::EditFlowK, &StoredSettings::flowK},
    {CalcEdit::EditFlowArea, &StoredSettings::flowArea},
    {CalcEdit::EditRunoffCoefficient, &StoredSettings::runoffCoefficient},
    {CalcEdit::EditHengGuanPoDu, &StoredSettings::hengGuanPoDu},
    {CalcEdit::EditXuanDiaoGuanPoDu, &StoredSettings::xuanDiaoGuanPoDu},
    {CalcEdit::EditPipeNum, &StoredSettings::pipeNum},
    {CalcEdit::EditBianPoXiShu, &StoredSettings::sideSlope},
};
} // namespace

void TFormStormCalc::SaveSettings() {
  if (!m_settingsRestored || m_settingsSaved)
    return;
  m_settingsSaved = true;

  StoredSettings s;
  s.showAreaDefine = menu_ShowAreaDefine->isChecked();
  s.scrollCalcBookToBottom = menu_ScrollCalcBookToBotoom->isChecked();
  s.standardChecks = menu_StandardChecks->isChecked();
  s.calcType = GroupBox2->checkedTypeTag();
  s.showMainFOnly = GroupBox1->showMainFormulaOnly();
  s.calcByInner = GroupBox2->calcByInner();
  // With a search typed into a picker nothing is selected there; the place the formula list
  // belongs to is what the user last chose.
  CalcInputs place;
  GroupBox1->readInputs(place);
  s.province = place.province;
  s.city = place.city;
  s.formulaIndex = GroupBox1->selectedFormulaEntry();
  s.repeatYear = GroupBox2->editText(CalcEdit::EditRepeatYear);
  for (const StoredEdit &field : OptionalEdits)
    s.*field.value = GroupBox2->editText(field.edit);
  s.pipeIndex = GroupBox2->pipeIndex();
  s.gouKuan = GroupBox2->editText(CalcEdit::EditGouKuan);
  s.gouCuCaoXiShu = GroupBox2->editText(CalcEdit::EditGouCuCaoXiShu);
  try {
    writeSettingsFile(SettingsFileName, s);
  } catch (const std::exception &e) {
    // The window is going away (perhaps with the session): no box can show this any more.
    qCWarning(lcSettings, "%s", e.what());
  }
  SaveWindowPlacement();
}

namespace {
// Room for the window manager's frame: the title bar above all stays on the screen.
const QMargins FrameAllowance(8, 32, 8, 8);
} // namespace

void TFormStormCalc::SaveWindowPlacement() {
  using namespace WindowKeys;
  // The size it has when not maximised, and whether it was.
  const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  if (normal.isEmpty())
    return;
  try {
    writeSettingsTexts(SettingsFileName, Section,
                       {{Left, QString::number(normal.left())},
                        {Top, QString::number(normal.top())},
                        {Width, QString::number(normal.width())},
                        {Height, QString::number(normal.height())},
                        {Maximized, isMaximized() ? QStringLiteral("1") : QStringLiteral("0")}});
  } catch (const std::exception &e) {
    qCWarning(lcSettings, "%s", e.what());
  }
}

void TFormStormCalc::RestoreWindowPlacement() {
  using namespace WindowKeys;
  const auto number = [this](const QString &key, bool &ok) {
    bool good = false;
    const int value = readSettingsText(SettingsFileName, Section, key).trimmed().toInt(&good);
    ok = ok && good;
    return value;
  };
  bool ok = true;
  const QRect saved(number(Left, ok), number(Top, ok), number(Width, ok), number(Height, ok));
  bool maximizedOk = true;
  const bool maximized = number(Maximized, maximizedOk) != 0 && maximizedOk;
  QList<QRect> screens;
  if (QScreen *primary = QGuiApplication::primaryScreen())
    screens.append(primary->availableGeometry());
  for (QScreen *screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen())
      screens.append(screen->availableGeometry());
  const std::optional<QRect> placed = placeOnScreens(
      ok ? std::optional<QRect>(saved) : std::nullopt, screens, minimumSize(), FrameAllowance);
  if (!placed)
    return;
  setGeometry(*placed);
  if (maximized)
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormStormCalc::RestoreSettings() {
  const StoredSettings s = readSettingsFile(SettingsFileName);

  menu_ShowAreaDefine->setChecked(s.showAreaDefine);
  menu_ScrollCalcBookToBotoom->setChecked(s.scrollCalcBookToBottom);
  menu_StandardChecks->setChecked(s.standardChecks);

  if (s.calcType >= 1 && s.calcType <= 4) {
    QRadioButton *button = GroupBox2->typeButton(static_cast<CalcType>(s.calcType));
    RadioButton1Click(button);
  }

  // A change reruns the city change of the city shown now.
  GroupBox1->setShowMainFormulaOnly(s.showMainFOnly);

  if (GroupBox2->calcByInner() != s.calcByInner) {
    GroupBox2->setCalcByInner(s.calcByInner);
    cbb_PipeChange();
  }

  // Only the emptiness test trims: a value is restored as it was stored.
  if (!s.repeatYear.trimmed().isEmpty()) {
    GroupBox2->setEditText(CalcEdit::EditRepeatYear, s.repeatYear);
    GroupBox2->selectRepeatYearItem(s.repeatYear);
  }
  for (const StoredEdit &field : OptionalEdits)
    if (const QString &value = s.*field.value; !value.trimmed().isEmpty())
      GroupBox2->setEditText(field.edit, value);
  GroupBox2->setEditText(CalcEdit::EditGouKuan, s.gouKuan);
  GroupBox2->setEditText(CalcEdit::EditGouCuCaoXiShu, s.gouCuCaoXiShu);

  // A material index beyond the list (custom pipes removed since) keeps the type's material.
  if (s.pipeIndex != -1 && GroupBox2->selectPipeIndex(s.pipeIndex))
    cbb_PipeChange();

  // The place last: a city of one formula per return period then puts its first period into
  // EditRepeatYear over the stored one. A place no longer listed falls back to the first.
  if (s.province.trimmed().isEmpty()) {
    cbb_ProvinceChange();
  } else if (!GroupBox1->selectProvinceNamed(s.province, Qt::CaseInsensitive)) {
    GroupBox1->selectFirstProvince();
    return;
  }
  if (s.city.trimmed().isEmpty()) {
    cbb_CityChange();
  } else if (!GroupBox1->selectCityNamed(s.city)) {
    GroupBox1->selectFirstCity();
    return;
  }
  // The calculation after the restore uses this entry.
  GroupBox1->selectFormulaEntry(s.formulaIndex);
}
