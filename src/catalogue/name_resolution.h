#pragma once
// Finding a province or a city from what a user types when the exact name is not at hand: the
// exact name, the start of a name (广州中) or the start of its pinyin initials (gzzx, as the
// pickers search). When several names fit and the shortest of them begins every other one, the
// shortest is meant (广州中 → 广州中心城区, although 广州中心城区（单一重现期） begins with 广州中
// too); otherwise nothing is chosen and the caller offers the names that fit.
#include <QString>
#include <QStringList>

class FormulaDatabase;

enum class NameMatch {
  Exact,     // the typed text is a name
  Prefix,    // a name begins with it
  Initials,  // a name's pinyin initials begin with its initials
  Ambiguous, // several names fit; see candidates
  Unknown,   // no name fits; candidates are the names that come closest
};

struct NameResolution {
  NameMatch match = NameMatch::Unknown;
  QString name; // the name meant, when found()
  QStringList
      candidates; // Ambiguous: the names that fit; Unknown: the closest names, in list order
  bool found() const {
    return match == NameMatch::Exact || match == NameMatch::Prefix || match == NameMatch::Initials;
  }
};

// Resolves `typed` (trimmed) against `names`, which keep their order in the candidates. For a text
// that fits nothing, the candidates are the names that begin like its longest leading part that
// fits any name, or all names when not even its first character does.
NameResolution resolveName(const QStringList &names, const QString &typed);

// The messages for a name that could not be resolved, without the error prefix:
// "没有这个省份：湖；可选：湖北、湖南" and "没有这个城市：广东-广州；可选：广州从化区、…".
// Without candidates the text ends after the name.
QString unresolvedProvinceText(const QString &typed, const QStringList &candidates);
QString unresolvedCityText(const QString &province, const QString &typed,
                           const QStringList &candidates);

struct ResolvedCity {
  QString province;
  QString city;
  QString error; // the message when a name could not be resolved (without the error prefix)
  bool ok() const { return error.isEmpty(); }
};

// Resolves a province among the picker's provinces and then a city among its cities, both lists
// built as the pickers build them (database and custom formula lines). Throws AppError when a
// query fails or a custom formula line lacks a field the lists need.
ResolvedCity resolveProvinceAndCity(FormulaDatabase &db, const QStringList &customFormulaList,
                                    const QString &province, const QString &city);
