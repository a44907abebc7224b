#include "shell/ui/formula_box.h"

#include "catalogue/city_formula_list.h"
#include "catalogue/ui/pinyin_picker.h"
#include "common/ui/elided_label.h"
#include "common/ui/wide_popup_combo.h"
#include "presentation/condition_text.h"
#include "presentation/ui/formula_panel.h"
#include "session/calc_session.h"
#include "shell/ui/live_commands.h"
#include "shell/ui/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int BoxHeight = 141;
constexpr int RowHeight = 25;
} // namespace

FormulaBox::FormulaBox(QWidget *window, QMenu *panelMenu) : QGroupBox(window) {
  setObjectName(QStringLiteral("GroupBox1"));
  setFixedHeight(BoxHeight);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(6, 6, 6, 5);
  box->setSpacing(3);
  buildPickers(box);
  buildFormula(box, panelMenu);
  buildList(box);
  buildNotice(box);
}

void FormulaBox::guarded(const std::function<void()> &handler) {
  runGuarded(window(), handler);
}

// Province and city, and the custom formula commands.
void FormulaBox::buildPickers(QVBoxLayout *box) {
  auto *pickers = new QHBoxLayout;
  pickers->setSpacing(4);
  auto *provinceLabel = new QLabel(QStringLiteral("省/直辖市："), this);
  provinceLabel->setObjectName(QStringLiteral("LabelProvince"));
  cbb_Province = new PinyinPicker(this);
  cbb_Province->setObjectName(QStringLiteral("cbb_Province"));
  auto *cityLabel = new QLabel(QStringLiteral("市/地："), this);
  cityLabel->setObjectName(QStringLiteral("LabelCity"));
  cbb_City = new PinyinPicker(this);
  cbb_City->setObjectName(QStringLiteral("cbb_City"));
  for (PinyinPicker *picker : {cbb_Province, cbb_City}) {
    picker->setFixedHeight(RowHeight);
    picker->setMinimumWidth(60);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Enabled once start-up has listed the provinces.
    picker->setEnabled(false);
  }
  buttonAdd = new QPushButton(QStringLiteral("添加"), this);
  buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
  ButtonModify = new QPushButton(QStringLiteral("修改"), this);
  ButtonModify->setObjectName(QStringLiteral("ButtonModify"));
  for (QPushButton *button : {buttonAdd, ButtonModify}) {
    button->setFixedSize(44, RowHeight);
    LiveCommands::setEnabled(button, true);
  }
  provinceLabel->setBuddy(cbb_Province);
  cityLabel->setBuddy(cbb_City);
  pickers->addWidget(provinceLabel);
  pickers->addWidget(cbb_Province, 1);
  pickers->addSpacing(4);
  pickers->addWidget(cityLabel);
  pickers->addWidget(cbb_City, 1);
  pickers->addSpacing(4);
  pickers->addWidget(buttonAdd);
  pickers->addWidget(ButtonModify);
  box->addLayout(pickers);

  connect(buttonAdd, &QPushButton::clicked, this,
          [this] { Q_EMIT formulaCommandRequested(FormulaCommand::Add); });
  connect(ButtonModify, &QPushButton::clicked, this,
          [this] { Q_EMIT formulaCommandRequested(FormulaCommand::Modify); });
  connect(cbb_Province, &PinyinPicker::changed, this,
          [this] { guarded([this] { cbb_ProvinceChange(); }); });
  connect(cbb_Province, &PinyinPicker::aboutToDropDown, this, [this] { cbb_ProvinceDropDown(); });
  connect(cbb_City, &PinyinPicker::changed, this,
          [this] { guarded([this] { cbb_CityChange(); }); });
  connect(cbb_City, &PinyinPicker::aboutToDropDown, this, [this] { cbb_CityDropDown(); });
  connect(cbb_Province, &PinyinPicker::searchAbandoned, this,
          [this] { provinceSearchAbandoned(); });
  connect(cbb_City, &PinyinPicker::searchAbandoned, this, [this] { citySearchAbandoned(); });
}

// The formula.
void FormulaBox::buildFormula(QVBoxLayout *box, QMenu *panelMenu) {
  auto *formula = new QHBoxLayout;
  formula->setSpacing(2);
  LabelFormulaTitle = new QLabel(QStringLiteral("暴雨强度："), this);
  LabelFormulaTitle->setObjectName(QStringLiteral("LabelFormulaTitle"));
  PanelFormula = new FormulaPanel(this);
  PanelFormula->setFixedHeight(48);
  PanelFormula->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  PanelFormula->setPopupMenu(panelMenu);
  formula->addWidget(LabelFormulaTitle, 0, Qt::AlignVCenter);
  formula->addWidget(PanelFormula, 1);
  box->addLayout(formula);
}

// The city's formulas and the main-formula option.
void FormulaBox::buildList(QVBoxLayout *box) {
  auto *list = new QHBoxLayout;
  list->setSpacing(6);
  ComboBoxFormulaInCity = new WidePopupComboBox(this);
  ComboBoxFormulaInCity->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
  ComboBoxFormulaInCity->setFixedHeight(23);
  ComboBoxFormulaInCity->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ComboBoxFormulaInCity->setMinimumContentsLength(8);
  ComboBoxFormulaInCity->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  chk_ShowMainFOnly = new QCheckBox(QStringLiteral("总公式优先，取消自动选择"), this);
  chk_ShowMainFOnly->setObjectName(QStringLiteral("chk_ShowMainFOnly"));
  chk_ShowMainFOnly->setToolTip(QStringLiteral("优先显示主公式，取消根据P-t自动选择"));
  list->addWidget(ComboBoxFormulaInCity, 1);
  list->addWidget(chk_ShowMainFOnly);
  box->addLayout(list);

  connect(ComboBoxFormulaInCity, &QComboBox::activated, this, [this](int index) {
    m_session->state().FormulaList.selected = index;
    guarded([this] { ComboBoxFormulaInCityChange(); });
  });
  connect(chk_ShowMainFOnly, &QCheckBox::clicked, this,
          [this] { guarded([this] { chk_ShowMainFOnlyClick(); }); });
  chk_ShowMainFOnly->installEventFilter(this);
}

// How many formulas the city has, and the link to share a formula.
void FormulaBox::buildNotice(QVBoxLayout *box) {
  auto *notice = new QHBoxLayout;
  notice->setSpacing(6);
  Label_Notice = new ElidedLabel(this);
  Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
  Label_Notice->setFrameShape(QFrame::Panel);
  Label_Notice->setFrameShadow(QFrame::Sunken);
  Label_Notice->setFixedHeight(20);
  Label_Notice->setTextFormat(Qt::PlainText);
  LabelGoShare = new QLabel(this);
  LabelGoShare->setObjectName(QStringLiteral("LabelGoShare"));
  LabelGoShare->setTextFormat(Qt::RichText);
  // Not a link until sharing is built: a disabled link would still look like one.
  LabelGoShare->setText(LiveCommands::isLive(LabelGoShare)
                            ? QStringLiteral("<a href=\"share\"> 我有新公式 </a>")
                            : QStringLiteral(" 我有新公式 "));
  LabelGoShare->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  LiveCommands::setEnabled(LabelGoShare, true);
  notice->addWidget(Label_Notice, 1);
  notice->addWidget(LabelGoShare);
  connect(LabelGoShare, &QLabel::linkActivated, this, [this] { Q_EMIT shareLinkActivated(); });
  box->addLayout(notice);
}

bool FormulaBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == chk_ShowMainFOnly && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
      guarded([this] { chk_ShowMainFOnlyKeyDown(); });
  }
  return QGroupBox::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Pickers

void FormulaBox::fillProvinces() {
  ProvincePairs.assign(m_session->provinces());
  cbb_Province->setNamesSelectFirst(ProvincePairs.names());
  if (cbb_Province->count() > 0)
    cbb_ProvinceChange();
}

void FormulaBox::reloadKeeping(const QString &province, const QString &city) {
  ProvincePairs.assign(m_session->provinces());
  if (!selectProvinceNamed(province)) {
    cbb_Province->setNamesSelectFirst(ProvincePairs.names());
    if (cbb_Province->count() > 0)
      cbb_ProvinceChange();
    else
      cbb_CityChange();
    return;
  }
  // selectProvinceNamed listed the province's first city; the city in use comes back if it is
  // still there.
  if (!city.isEmpty() && CurrentCity != city.trimmed())
    selectCityNamed(city);
}

void FormulaBox::enablePickers() {
  cbb_Province->setEnabled(true);
  cbb_City->setEnabled(true);
}

void FormulaBox::LoadCityList(const QString &province) {
  if (cbb_Province->count() == 0)
    return;
  const QStringList cities = m_session->cities(province);
  CityPairs.assign(cities);
  m_cityListProvince = province;
  cbb_City->setNamesSelectFirst(cities);
}

void FormulaBox::cbb_ProvinceChange() {
  CurrentProvince.clear();
  CurrentCity.clear();
  const int selected = cbb_Province->selectedIndex();
  if (selected < 0) {
    // Typed text: narrow the list to the names whose initials begin with it, or list every
    // name again when the text was cleared. The city picker and the formula list stay.
    const QString typed = cbb_Province->currentText().trimmed();
    cbb_Province->setNamesKeepTyped(
        typed.isEmpty() ? ProvincePairs.names()
                        : ProvincePairs.namesMatching(PickerPairs::searchKey(typed)));
    window()->unsetCursor();
    return;
  }
  cbb_Province->selectSilently(selected);
  const QString province = cbb_Province->itemText(selected).trimmed();
  if (ProvincePairs.containsName(province))
    CurrentProvince = province;
  LoadCityList(province);
  cbb_CityChange();
}

void FormulaBox::cbb_ProvinceDropDown() {
  if (cbb_Province->selectedIndex() < 0)
    return;
  const QString selected = cbb_Province->selectedText();
  // Opening the list undoes a narrowing search; the chosen province stays chosen.
  const QStringList names = ProvincePairs.names();
  if (cbb_Province->items() == names)
    return;
  const QString text = cbb_Province->currentText();
  cbb_Province->setNamesSelectFirst(names);
  cbb_Province->selectSilently(names.indexOf(selected));
  cbb_Province->setEditText(text);
}

void FormulaBox::cbb_CityDropDown() {
  if (cbb_City->selectedIndex() < 0)
    return;
  const QString selected = cbb_City->selectedText();
  const QStringList names = CityPairs.names();
  if (cbb_City->items() == names)
    return;
  const QString text = cbb_City->currentText();
  cbb_City->setNamesSelectFirst(names);
  cbb_City->selectSilently(names.indexOf(selected));
  cbb_City->setEditText(text);
}

void FormulaBox::provinceSearchAbandoned() {
  // The cities listed, and the formulas with them, still belong to the province they were
  // loaded for: that is the province in use again.
  cbb_Province->restoreChoice(ProvincePairs.names(), m_cityListProvince);
  CurrentProvince = ProvincePairs.containsName(m_cityListProvince) ? m_cityListProvince : QString();
  const QString city = cbb_City->selectedText().trimmed();
  CurrentCity = CityPairs.containsName(city) ? city : QString();
}

void FormulaBox::citySearchAbandoned() {
  // A city search never changed the city in use.
  cbb_City->restoreChoice(CityPairs.names(), CurrentCity);
}

void FormulaBox::cbb_CityChange() {
  const int selected = cbb_City->selectedIndex();
  if (selected < 0) {
    const QString typed = cbb_City->currentText().trimmed();
    // A province without cities goes on below with no city: the formula list, the panel, the
    // notice and the calculation text of the city shown before go.
    if (typed.isEmpty() && !CityPairs.names().isEmpty()) {
      cbb_City->setNamesKeepTyped(CityPairs.names());
      window()->unsetCursor();
      return;
    }
    // While the user types, the list is rebuilt for the city chosen before.
    cbb_City->setNamesKeepTyped(CityPairs.namesMatching(PickerPairs::searchKey(typed)));
    window()->unsetCursor();
  } else {
    cbb_City->selectSilently(selected);
    CurrentCity = cbb_City->itemText(selected).trimmed();
    // With a search typed into the province picker no province is selected there; the cities
    // listed are still those of the province they were loaded for.
    const int province = cbb_Province->selectedIndex();
    CurrentProvince =
        province >= 0 ? cbb_Province->itemText(province).trimmed() : m_cityListProvince;
    if (!CityPairs.containsName(CurrentCity))
      CurrentCity.clear();
  }
  cityChangeSecondHalf();
}

void FormulaBox::cityChangeSecondHalf() {
  m_listProvince = CurrentProvince;
  m_listCity = CurrentCity;
  CityListOutcome outcome;
  try {
    outcome = m_session->listCity(CurrentProvince, CurrentCity, chk_ShowMainFOnly->isChecked());
  } catch (...) {
    // The drop-down must not keep entries whose records are gone.
    mirrorFormulaList();
    throw;
  }
  mirrorFormulaList();

  switch (outcome.result) {
  case CityListResult::Cleared:
    m_host.hideRepeatYearList();
    m_host.clearMemo();
    return;
  case CityListResult::NothingLeft:
    m_host.hideRepeatYearList();
    showMessage(window(), outcome.message);
    return;
  case CityListResult::MainFormulaOptionCancelled:
    // The list was built as if unchecked; the check box follows.
    chk_ShowMainFOnly->setFocus();
    {
      const QSignalBlocker blocker(chk_ShowMainFOnly);
      chk_ShowMainFOnly->setChecked(false);
    }
    break;
  case CityListResult::Listed:
    break;
  }

  m_host.hideRepeatYearList();
  if (const CityFormulaList &list = m_session->state().FormulaList; list.showRepeatYearList)
    m_host.showRepeatYearList(list.repeatYears);
  ComboBoxFormulaInCityChange();
  Q_EMIT cityListed(CurrentProvince, CurrentCity);

  if (outcome.result == CityListResult::MainFormulaOptionCancelled)
    showWarning(window(), outcome.message, QStringLiteral("注意"));
}

void FormulaBox::mirrorFormulaList() {
  const CityFormulaList &list = m_session->state().FormulaList;
  {
    const QSignalBlocker blocker(ComboBoxFormulaInCity);
    if (ComboBoxFormulaInCity->count() != list.entries.size()) {
      ComboBoxFormulaInCity->clear();
      for (const FormulaListEntry &entry : list.entries)
        ComboBoxFormulaInCity->addItem(entry.text);
    } else {
      // Same entries, perhaps one renamed (the placeholder "临时"): keep the open list as it is.
      for (int i = 0; i < list.entries.size(); ++i)
        if (ComboBoxFormulaInCity->itemText(i) != list.entries[i].text)
          ComboBoxFormulaInCity->setItemText(i, list.entries[i].text);
    }
    ComboBoxFormulaInCity->setCurrentIndex(list.selected < list.entries.size() ? list.selected
                                                                               : -1);
  }
  ComboBoxFormulaInCity->setEnabled(list.dropDownEnabled);
  LiveCommands::setEnabled(ButtonModify, list.commandsEnabled);
  Q_EMIT commandsEnabledChanged(list.commandsEnabled);
  Label_Notice->setText(list.notice);
  PanelFormula->setVisible(list.panelVisible);
}

void FormulaBox::ComboBoxFormulaInCityChange() {
  if (ComboBoxFormulaInCity->count() == 0)
    return;
  ComboBoxFormulaInCity->setToolTip(ComboBoxFormulaInCity->currentText());
  m_host.calculate();
}

void FormulaBox::chk_ShowMainFOnlyClick() {
  cbb_CityChange();
}

void FormulaBox::chk_ShowMainFOnlyKeyDown() {
  cbb_CityChange();
}

// ---------------------------------------------------------------------------------------------
// The calculation

void FormulaBox::readInputs(CalcInputs &in) const {
  in.showMainFOnly = chk_ShowMainFOnly->isChecked();
  // While a search is typed into a picker nothing is selected there; the formula list still
  // belongs to the province and city it was built for, and the calculation must use them too
  // (an automatic-choice city would otherwise be calculated with its first formula).
  in.province = cbb_Province->selectedIndex() >= 0 ? cbb_Province->selectedText() : m_listProvince;
  in.city = cbb_City->selectedIndex() >= 0 ? cbb_City->selectedText() : m_listCity;
}

void FormulaBox::showFormulaLabels() {
  // A run that finds no formula hides the formula again and writes its caption instead.
  FormulaPanelState &panel = m_session->state().Panel;
  panel.formulaVisible = true;
  panel.caption.clear();
  PanelFormula->setFormulaVisible(true);
  PanelFormula->setCaption(QString());
}

void FormulaBox::mirrorFormulaPanel() {
  const FormulaPanelState &panel = m_session->state().Panel;
  PanelFormula->setTexts(panel.texts);
  PanelFormula->setFormulaVisible(panel.formulaVisible);
  PanelFormula->setCaption(panel.caption);
  // Where the formula shown applies, written for reading ("1 ≤ P < 10", not "P≥1|P<10").
  QStringList tip;
  if (const TFormulaObject *f = m_session->state().CurrentFormula; f && panel.formulaVisible) {
    if (!f->A_condition.trimmed().isEmpty())
      tip << QStringLiteral("适用条件：") + readableCondition(f->A_condition);
    if (!f->A_Area.trimmed().isEmpty())
      tip << QStringLiteral("适用地区：") + f->A_Area.trimmed();
  }
  PanelFormula->setToolTip(tip.join(u'\n'));
}

// ---------------------------------------------------------------------------------------------
// Choosing by name (settings, custom formulas)

namespace {
int indexOfName(const QStringList &items, const QString &name, Qt::CaseSensitivity cs) {
  const QString wanted = name.trimmed();
  for (int i = 0; i < items.size(); ++i)
    if (items[i].trimmed().compare(wanted, cs) == 0)
      return i;
  return -1;
}
} // namespace

bool FormulaBox::selectProvinceNamed(const QString &name, Qt::CaseSensitivity cs) {
  // A search may have narrowed the list: look among every province.
  const int index = indexOfName(ProvincePairs.names(), name, cs);
  if (index < 0)
    return false;
  if (cbb_Province->items() != ProvincePairs.names())
    cbb_Province->setNamesSelectFirst(ProvincePairs.names());
  cbb_Province->selectSilently(index);
  cbb_ProvinceChange();
  return true;
}

bool FormulaBox::selectCityNamed(const QString &name, Qt::CaseSensitivity cs) {
  const int index = indexOfName(CityPairs.names(), name, cs);
  if (index < 0)
    return false;
  if (cbb_City->items() != CityPairs.names())
    cbb_City->setNamesSelectFirst(CityPairs.names());
  cbb_City->selectSilently(index);
  cbb_CityChange();
  return true;
}

void FormulaBox::selectFirstProvince() {
  cbb_Province->setNamesSelectFirst(ProvincePairs.names());
  cbb_ProvinceChange();
}

void FormulaBox::selectFirstCity() {
  cbb_City->setNamesSelectFirst(CityPairs.names());
  cbb_CityChange();
}

void FormulaBox::selectFormulaEntry(int index) {
  CityFormulaList &list = m_session->state().FormulaList;
  list.selected = index >= 0 && index < list.entries.size() ? index : -1;
  const QSignalBlocker blocker(ComboBoxFormulaInCity);
  ComboBoxFormulaInCity->setCurrentIndex(list.selected);
}

bool FormulaBox::selectFormulaWithId(const QString &id) {
  const CityFormulaList &list = m_session->state().FormulaList;
  for (int i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].formula && list.entries[i].formula->id == id) {
      selectFormulaEntry(i);
      ComboBoxFormulaInCityChange();
      return true;
    }
  }
  return false;
}

int FormulaBox::selectedFormulaEntry() const {
  return ComboBoxFormulaInCity->currentIndex();
}

QString FormulaBox::selectedFormulaText() const {
  return ComboBoxFormulaInCity->currentText();
}

bool FormulaBox::showMainFormulaOnly() const {
  return chk_ShowMainFOnly->isChecked();
}

bool FormulaBox::setShowMainFormulaOnly(bool checked) {
  if (chk_ShowMainFOnly->isChecked() == checked)
    return false;
  {
    const QSignalBlocker blocker(chk_ShowMainFOnly);
    chk_ShowMainFOnly->setChecked(checked);
  }
  chk_ShowMainFOnlyClick();
  return true;
}
