// The main window: province and city pickers, the city's formula list and the return-period list.
#include "shell/ui/form_storm_calc.h"

#include "catalogue/city_formula_list.h"
#include "catalogue/ui/pinyin_picker.h"
#include "presentation/ui/formula_panel.h"
#include "shell/ui/numeric_edit.h"
#include "shell/ui/repeat_year_combo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

void TFormStormCalc::LoadCityList(const QString &province) {
  if (cbb_Province->count() == 0)
    return;
  const QStringList cities = m_session->cities(province);
  CityPairs.assign(cities);
  m_cityListProvince = province;
  cbb_City->setNamesSelectFirst(cities);
}

void TFormStormCalc::cbb_ProvinceChange() {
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
    unsetCursor();
    return;
  }
  cbb_Province->selectSilently(selected);
  const QString province = cbb_Province->itemText(selected).trimmed();
  if (ProvincePairs.containsName(province))
    CurrentProvince = province;
  LoadCityList(province);
  cbb_CityChange();
}

void TFormStormCalc::cbb_ProvinceDropDown() {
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

void TFormStormCalc::cbb_CityDropDown() {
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

void TFormStormCalc::cbb_CityChange() {
  const int selected = cbb_City->selectedIndex();
  if (selected < 0) {
    const QString typed = cbb_City->currentText().trimmed();
    if (typed.isEmpty()) {
      cbb_City->setNamesKeepTyped(CityPairs.names());
      unsetCursor();
      return;
    }
    // While the user types, the list is rebuilt for the city chosen before.
    cbb_City->setNamesKeepTyped(CityPairs.namesMatching(PickerPairs::searchKey(typed)));
    unsetCursor();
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

void TFormStormCalc::cityChangeSecondHalf() {
  m_listProvince = CurrentProvince;
  m_listCity = CurrentCity;
  CityListOutcome outcome;
  try {
    outcome =
        m_session->listCity(CurrentProvince, CurrentCity, chk_ShowMainFOnly->isChecked());
  } catch (...) {
    // The drop-down must not keep entries whose records are gone.
    mirrorFormulaList();
    throw;
  }
  mirrorFormulaList();

  switch (outcome.result) {
  case CityListResult::Cleared:
    Memo_Result->clear();
    return;
  case CityListResult::NothingLeft:
    hideRepeatYearList();
    showMessage(outcome.message);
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

  hideRepeatYearList();
  if (const CityFormulaList &list = m_session->state().FormulaList; list.showRepeatYearList)
    showRepeatYearList(list.repeatYears);
  ComboBoxFormulaInCityChange();
  if (menu_ShowAreaDefine->isChecked())
    Q_EMIT areaDefineRequested(CurrentProvince, CurrentCity);

  if (outcome.result == CityListResult::MainFormulaOptionCancelled) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("注意"), outcome.message, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("WarningBox"));
    box.exec();
  }
}

void TFormStormCalc::mirrorFormulaList() {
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
  ButtonModify->setEnabled(list.commandsEnabled);
  menu_Del->setEnabled(list.commandsEnabled);
  menu_modify->setEnabled(list.commandsEnabled);
  Label_Notice->setText(list.notice);
  PanelFormula->setVisible(list.panelVisible);
}

void TFormStormCalc::ComboBoxFormulaInCityChange() {
  if (ComboBoxFormulaInCity->count() == 0)
    return;
  ComboBoxFormulaInCity->setToolTip(ComboBoxFormulaInCity->currentText());
  MyCalcFuncMain();
}

void TFormStormCalc::showRepeatYearList(const QStringList &repeatYears) {
  {
    const QSignalBlocker blocker(ComboBoxRepeatYear);
    ComboBoxRepeatYear->clear();
    ComboBoxRepeatYear->addItems(repeatYears);
    ComboBoxRepeatYear->setCurrentIndex(repeatYears.isEmpty() ? -1 : 0);
  }
  if (!repeatYears.isEmpty())
    EditRepeatYear->setText(repeatYears.front());
  // The list stands exactly where the edit stood (same grid cell).
  ComboBoxRepeatYear->show();
  EditRepeatYear->hide();
}

void TFormStormCalc::hideRepeatYearList() {
  ComboBoxRepeatYear->hide();
  EditRepeatYear->show();
}

void TFormStormCalc::ComboBoxRepeatYearChange() {
  EditRepeatYear->setText(ComboBoxRepeatYear->currentText());
  MyCalcFuncMain();
}

void TFormStormCalc::chk_ShowMainFOnlyClick() {
  cbb_CityChange();
}

void TFormStormCalc::chk_ShowMainFOnlyKeyDown() {
  cbb_CityChange();
}
