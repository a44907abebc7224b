#pragma once
// The formulas of the current city and the entries of the formula drop-down, without widgets.
// The window mirrors `entries`, `selected` and the flags into ComboBoxFormulaInCity and its
// neighbours; the engine renames the placeholder entry "临时" and selects entries here.
// buildCityFormulaList fills it when a city is chosen; buildProvinceList and buildCityList give
// the names of the two pickers. All three merge the database with the custom formula lines.
#include "catalogue/formula_database.h"
#include "catalogue/formula_object.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct FormulaListEntry {
  QString text;                      // e.g. "公式一 总公式", or "临时"
  TFormulaObject *formula = nullptr; // not owned; none for "临时"
};

struct CityFormulaList {
  // CityFormulas: the records of the current city in list order, owned here.
  std::vector<std::unique_ptr<TFormulaObject>> CityFormulas;
  QList<FormulaListEntry> entries;     // items of ComboBoxFormulaInCity
  int selected = -1;                   // selected entry, -1 for none
  bool dropDownEnabled = true;         // ComboBoxFormulaInCity
  bool commandsEnabled = true;         // ButtonModify, menu_Del, menu_modify
  bool panelVisible = false;           // PanelFormula
  QString notice;                      // caption of Label_Notice
  std::optional<AutoCityRow> autoCity; // the city's visible autocity row, if any
  // Choice kind 4: the return periods of the formulas' conditions, shown in ComboBoxRepeatYear
  // instead of EditRepeatYear; the first is selected and its text put into EditRepeatYear.
  QStringList repeatYears;
  bool showRepeatYearList = false;

  // The record of the selected entry, or none.
  TFormulaObject *selectedFormula() const {
    return selected >= 0 && selected < entries.size() ? entries[selected].formula : nullptr;
  }
};

// Chinese numeral of k for the item numbers: 1 → 一, 11 → 十一, 20 → 二十, 21 → 二十一 (1 to
// 99); other numbers are written in digits.
QString chineseOrdinal(int k);

// What the window does after buildCityFormulaList has filled the list.
enum class CityListResult {
  // No province or city: empty Memo_Result and hide PanelFormula (the list is empty).
  Cleared,
  // The list is ready: run ComboBoxFormulaInCityChange, then show the area picture if asked.
  Listed,
  // The city has no main formula: uncheck chk_ShowMainFOnly without rerunning the city change
  // (the list was already rebuilt as unchecked), run ComboBoxFormulaInCityChange and the area
  // picture as for Listed, then show `message` with the title "注意" and the warning icon.
  MainFormulaOptionCancelled,
  // The main-formula option left no entry: show `message` (the notice) in a plain message box
  // and stop; nothing is calculated.
  NothingLeft,
};

struct CityListOutcome {
  CityListResult result = CityListResult::Cleared;
  QString message;
  bool calculate() const {
    return result == CityListResult::Listed || result == CityListResult::MainFormulaOptionCancelled;
  }
};

namespace CityListTexts {
inline const QString Temporary = QStringLiteral("临时");
inline const QString Custom = QStringLiteral("自定义");
inline const QString MainFormula = QStringLiteral("总公式");
inline const QString AutomaticChoice = QStringLiteral(" [按P-t自动选择]");
} // namespace CityListTexts

// The formula record of a database row: its id, type, coefficients and texts.
std::unique_ptr<TFormulaObject> recordFromRow(const StormRow &row);

// The second half of the city change: rebuilds `list` with the formulas of `city` in `province`
// from the database and the custom formula lines (records by prior; a custom line replaces the
// record of its id and goes to the end, titled "自定义"; ids of the hidden-id line are dropped),
// numbers the entries, writes the notice, marks an automatic-choice city, applies the
// main-formula option and, for choice kind 4, the return periods of the conditions.
// Malformed custom lines are skipped (loading the file reported them). Throws AppError for a
// kind-4 condition that is not "P=" and a number, or a failed query; the list is then left
// partly built, as the window's guard reports the error and the next change rebuilds it.
CityListOutcome buildCityFormulaList(CityFormulaList &list, FormulaDatabase &db,
                                     const QStringList &customFormulaList, const QString &province,
                                     const QString &city, bool showMainFormulaOnly);

// The province names of the picker: the visible database provinces and the provinces of the
// custom formula lines, trimmed, in the Chinese locale's case-insensitive order, each once.
QStringList buildProvinceList(FormulaDatabase &db, const QStringList &customFormulaList);

// The city names of `province` for the picker: the cities of its visible database rows whose
// ids are not hidden, and the cities of its custom formula lines, trimmed, in the same order as
// the provinces, each once.
QStringList buildCityList(FormulaDatabase &db, const QStringList &customFormulaList,
                          const QString &province);

// Sorts and deduplicates names as the pickers list them (Chinese locale, case-insensitive).
class SortedNameList {
public:
  SortedNameList();
  // Inserts `name` in its sorted place unless an equal name (ignoring case) is already listed.
  void add(const QString &name);
  const QStringList &names() const { return m_names; }

private:
  QCollator m_collator;
  QStringList m_names;
};
