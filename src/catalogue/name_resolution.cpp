#include "catalogue/name_resolution.h"

#include "catalogue/city_formula_list.h"
#include "catalogue/picker_pairs.h"
#include "catalogue/pinyin_initials.h"

#include <algorithm>

namespace {

// The names that begin with `text`, in list order.
QStringList namesByText(const QStringList &names, const QString &text) {
  QStringList fit;
  for (const QString &name : names)
    if (name.startsWith(text, Qt::CaseInsensitive))
      fit.append(name);
  return fit;
}

// The names whose initials (`initials`, one per name) begin with the initials of `text`.
QStringList namesByInitials(const QStringList &names, const QStringList &initials,
                            const QString &text) {
  QStringList fit;
  const QString key = PickerPairs::searchKey(text);
  if (key.isEmpty())
    return fit;
  for (qsizetype i = 0; i < names.size(); ++i)
    if (initials[i].startsWith(key, Qt::CaseInsensitive))
      fit.append(names[i]);
  return fit;
}

// The one name meant among several that fit: the shortest, when every other begins with it.
QString dominantName(const QStringList &fit) {
  const auto shortest =
      std::min_element(fit.begin(), fit.end(),
                       [](const QString &a, const QString &b) { return a.size() < b.size(); });
  for (const QString &name : fit)
    if (!name.startsWith(*shortest))
      return QString();
  return *shortest;
}

NameResolution decide(const QStringList &fit, NameMatch how) {
  NameResolution result;
  result.name = fit.size() == 1 ? fit.front() : dominantName(fit);
  if (!result.name.isEmpty()) {
    result.match = how;
  } else {
    result.match = NameMatch::Ambiguous;
    result.candidates = fit;
  }
  return result;
}

QString withCandidates(QString text, const QStringList &candidates) {
  if (!candidates.isEmpty())
    text += QStringLiteral("；可选：") + candidates.join(u'、');
  return text;
}

} // namespace

NameResolution resolveName(const QStringList &names, const QString &typed) {
  const QString text = typed.trimmed();
  NameResolution result;
  if (text.isEmpty()) {
    result.candidates = names;
    return result;
  }
  if (names.contains(text)) {
    result.match = NameMatch::Exact;
    result.name = text;
    return result;
  }
  QStringList initials;
  initials.reserve(names.size());
  for (const QString &name : names)
    initials.append(getPinyinInitials(name));

  if (const QStringList fit = namesByText(names, text); !fit.isEmpty())
    return decide(fit, NameMatch::Prefix);
  if (const QStringList fit = namesByInitials(names, initials, text); !fit.isEmpty())
    return decide(fit, NameMatch::Initials);

  // Nothing fits: offer what fits the longest leading part of the text ("广州市" → the 广州 names).
  // Typed hanzi are compared as hanzi here: one initial letter alone would offer names that
  // merely sound alike at their start (上海 → 深圳…).
  for (qsizetype length = text.size() - 1; length > 0; --length) {
    const QString part = text.left(length);
    QStringList fit = namesByText(names, part);
    const bool letters =
        std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (fit.isEmpty() && letters)
      fit = namesByInitials(names, initials, part);
    if (!fit.isEmpty()) {
      result.candidates = fit;
      return result;
    }
  }
  result.candidates = names;
  return result;
}

QString unresolvedProvinceText(const QString &typed, const QStringList &candidates) {
  return withCandidates(QStringLiteral("没有这个省份：") + typed.trimmed(), candidates);
}

QString unresolvedCityText(const QString &province, const QString &typed,
                           const QStringList &candidates) {
  return withCandidates(QStringLiteral("没有这个城市：") + province + u'-' + typed.trimmed(),
                        candidates);
}

ResolvedCity resolveProvinceAndCity(FormulaDatabase &db, const QStringList &customFormulaList,
                                    const QString &province, const QString &city) {
  ResolvedCity resolved;
  const NameResolution p = resolveName(buildProvinceList(db, customFormulaList), province);
  if (!p.found()) {
    resolved.error = unresolvedProvinceText(province, p.candidates);
    return resolved;
  }
  resolved.province = p.name;
  const NameResolution c = resolveName(buildCityList(db, customFormulaList, p.name), city);
  if (!c.found()) {
    resolved.error = unresolvedCityText(p.name, city, c.candidates);
    return resolved;
  }
  resolved.city = c.name;
  return resolved;
}
