#pragma once
// The formulas of the current city and the entries of the formula drop-down, without widgets.
// The window mirrors `entries`, `selected` and the flags into ComboBoxFormulaInCity and its
// neighbours; the engine renames the placeholder entry "临时" and selects entries here.
#include "catalogue/formula_database.h"
#include "catalogue/formula_object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct FormulaListEntry {
  QString text;                       // e.g. "公式一 总公式", or "临时"
  TFormulaObject *formula = nullptr;  // not owned; none for "临时"
};

struct CityFormulaList {
  // CityFormulas: the records of the current city in list order, owned here.
  std::vector<std::unique_ptr<TFormulaObject>> CityFormulas;
  QList<FormulaListEntry> entries; // items of ComboBoxFormulaInCity
  int selected = -1;               // selected entry, -1 for none
  bool dropDownEnabled = true;     // ComboBoxFormulaInCity
  bool commandsEnabled = true;     // ButtonModify, menu_Del, menu_modify
  bool panelVisible = false;       // PanelFormula
  QString notice;                  // caption of Label_Notice
  std::optional<AutoCityRow> autoCity; // the city's visible autocity row, if any
  // Choice kind 4: the return periods of the formulas' conditions, shown instead of the edit.
  QStringList repeatYears;
  bool showRepeatYearList = false;

  // The record of the selected entry, or none.
  TFormulaObject *selectedFormula() const {
    return selected >= 0 && selected < entries.size() ? entries[selected].formula : nullptr;
  }
};
