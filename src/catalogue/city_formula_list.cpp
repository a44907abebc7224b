#include "catalogue/city_formula_list.h"

#include "catalogue/custom_formula_file.h"
#include "common/app_error.h"
#include "common/number_format.h"

#include <QLocale>
#include <algorithm>

QString chineseOrdinal(int k) {
  static const QString digits = QStringLiteral("一二三四五六七八九十");
  if (k < 1 || k > 99)
    return QString::number(k);
  if (k <= 10)
    return digits.at(k - 1);
  const int tens = k / 10;
  const int ones = k % 10;
  QString text = tens == 1 ? QString() : QString(digits.at(tens - 1));
  text += digits.at(9);
  if (ones != 0)
    text += digits.at(ones - 1);
  return text;
}

SortedNameList::SortedNameList() : m_collator(QLocale(QLocale::Chinese, QLocale::China)) {
  m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void SortedNameList::add(const QString &name) {
  const auto less = [this](const QString &a, const QString &b) {
    return m_collator.compare(a, b) < 0;
  };
  const auto it = std::lower_bound(m_names.begin(), m_names.end(), name, less);
  if (it != m_names.end() && m_collator.compare(*it, name) == 0)
    return;
  m_names.insert(it, name);
}

QStringList buildProvinceList(FormulaDatabase &db, const QStringList &customFormulaList) {
  SortedNameList provinces;
  for (const QString &province : db.visibleProvinces())
    provinces.add(province.trimmed());
  for (int i = 0; i < customFormulaList.size(); ++i) {
    const CustomFormulaLine line(customFormulaList[i], i + 1);
    if (line.isFormula())
      provinces.add(line.province());
  }
  return provinces.names();
}

QStringList buildCityList(FormulaDatabase &db, const QStringList &customFormulaList,
                          const QString &province) {
  const QStringList hidden = hiddenFormulaIds(customFormulaList);
  SortedNameList cities;
  for (const auto &[city, id] : db.visibleCities(province))
    if (!hidden.contains(id))
      cities.add(city.trimmed());
  for (int i = 0; i < customFormulaList.size(); ++i) {
    const CustomFormulaLine line(customFormulaList[i], i + 1);
    if (line.isFormula() && line.province() == province)
      cities.add(line.city());
  }
  return cities.names();
}

std::unique_ptr<TFormulaObject> recordFromRow(const StormRow &row) {
  auto f = std::make_unique<TFormulaObject>();
  f->id = row.id;
  f->Formula_Type = row.type;
  f->a1 = row.a1;
  f->c = row.c;
  f->a1c = row.a1c;
  f->b = row.b;
  f->n = row.n;
  f->A_Area = row.area;
  f->A_source = row.source;
  f->A_title = row.title;
  f->A_condition = row.condition;
  f->range = row.range;
  return f;
}

namespace {

std::unique_ptr<TFormulaObject> recordFromLine(const CustomFormulaLine &line) {
  line.requireFormulaFields();
  auto f = std::make_unique<TFormulaObject>();
  f->id = line.id();
  f->Formula_Type = line.type();
  f->a1 = line.field(4);
  f->c = line.field(5);
  f->a1c = line.field(6);
  f->b = line.field(7);
  f->n = line.field(8);
  f->A_title = CityListTexts::Custom;
  f->range = customFormulaRange(line);
  return f;
}

void removeRecords(CityFormulaList &list, const QString &id) {
  auto &records = list.CityFormulas;
  records.erase(
      std::remove_if(records.begin(), records.end(), [&id](const auto &f) { return f->id == id; }),
      records.end());
}

// The return period of a kind-4 condition "P=10.0": the text from its third character, which
// must be a number.
QString repeatYearOf(const TFormulaObject &f) {
  double value = 0;
  const QString text = f.A_condition.mid(2);
  if (!parseNumber(text, value))
    throw AppError(QStringLiteral("公式\"%1\"的适用条件\"%2\"不是\"P=\"后接重现期数值")
                       .arg(f.A_title, f.A_condition));
  return formatGeneral(value);
}

} // namespace

CityListOutcome buildCityFormulaList(CityFormulaList &list, FormulaDatabase &db,
                                     const QStringList &customFormulaList, const QString &province,
                                     const QString &city, bool showMainFormulaOnly) {
  // The entries point into the records, so both go together.
  list.entries.clear();
  list.selected = -1;
  list.CityFormulas.clear();
  list.notice.clear();
  list.autoCity.reset();
  list.repeatYears.clear();
  list.showRepeatYearList = false;

  if (province.isEmpty() || city.isEmpty()) {
    list.panelVisible = false;
    // Nothing listed: nothing to choose, modify or delete.
    list.dropDownEnabled = false;
    list.commandsEnabled = false;
    return {CityListResult::Cleared, QString()};
  }
  list.panelVisible = true;

  for (const StormRow &row : db.cityFormulas(city, province))
    list.CityFormulas.push_back(recordFromRow(row));

  // A custom line replaces the record of its id and moves to the end.
  for (int i = 0; i < customFormulaList.size(); ++i) {
    const CustomFormulaLine line(customFormulaList[i], i + 1);
    if (!line.isFormula() || line.province() != province || line.city() != city)
      continue;
    auto record = recordFromLine(line);
    removeRecords(list, record->id);
    list.CityFormulas.push_back(std::move(record));
  }

  for (const QString &id : hiddenFormulaIds(customFormulaList))
    removeRecords(list, id);

  for (std::size_t k = 0; k < list.CityFormulas.size(); ++k) {
    TFormulaObject *f = list.CityFormulas[k].get();
    list.entries.append({QStringLiteral("公式") + chineseOrdinal(static_cast<int>(k) + 1) +
                             QLatin1Char(' ') + f->A_title,
                         f});
  }

  list.dropDownEnabled = true;
  list.commandsEnabled = true;
  list.notice = QStringLiteral("[%1-%2] 共包括%3个公式")
                    .arg(province, city)
                    .arg(static_cast<qulonglong>(list.CityFormulas.size()));

  list.autoCity = db.autoCity(city, province);
  if (list.autoCity) {
    list.notice += CityListTexts::AutomaticChoice;
    list.entries.append({CityListTexts::Temporary, nullptr});
    list.dropDownEnabled = false;

    if (!showMainFormulaOnly) {
      list.commandsEnabled = false;
    } else {
      const std::optional<AutoChoiceKind> kind = autoChoiceKind(list.autoCity->calcType);
      if (kind && !hasMainFormula(*kind)) {
        // These kinds have no main formula: the option is cancelled and the list is the
        // ordinary automatic-choice list.
        CityListOutcome outcome =
            buildCityFormulaList(list, db, customFormulaList, province, city, false);
        outcome.result = CityListResult::MainFormulaOptionCancelled;
        outcome.message = province + QLatin1Char('-') + city +
                          QStringLiteral(" 不包含总公式!\n总公式优先选项已取消！");
        return outcome;
      }

      auto &entries = list.entries;
      for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const FormulaListEntry &e = entries[i];
        if (e.text.trimmed().contains(CityListTexts::Temporary) ||
            (e.formula && e.formula->n.trimmed().contains(u'P')))
          entries.removeAt(i);
      }
      const auto isMain = [](const FormulaListEntry &e) {
        return e.text.trimmed().contains(CityListTexts::MainFormula);
      };
      if (std::any_of(entries.cbegin(), entries.cend(), isMain))
        entries.removeIf([&isMain](const FormulaListEntry &e) { return !isMain(e); });
      list.dropDownEnabled = true;
      if (entries.isEmpty())
        return {CityListResult::NothingLeft, list.notice};
      list.commandsEnabled = false;
    }
  }

  if (list.autoCity &&
      autoChoiceKind(list.autoCity->calcType) == AutoChoiceKind::ByListedReturnPeriod) {
    for (const auto &f : list.CityFormulas)
      list.repeatYears.append(repeatYearOf(*f));
    list.showRepeatYearList = true;
  }

  if (!list.entries.isEmpty())
    list.selected = 0;
  return {CityListResult::Listed, QString()};
}
