#pragma once
// The name lists behind the province and city pickers (ProvincePairs, CityPairs): each name with
// its pinyin initials, in the order the picker lists them. A typed search narrows the picker to
// the names whose initials begin with the search key; the pairs themselves always keep every name.
#include <QList>
#include <QString>
#include <QStringList>

class PickerPairs {
public:
  struct Pair {
    QString initials; // getPinyinInitials of the name
    QString name;
  };

  // Replaces the pairs by `names`, in their order, each with its initials.
  void assign(const QStringList &names);
  void clear() { m_pairs.clear(); }

  const QList<Pair> &pairs() const { return m_pairs; }
  QStringList names() const;
  bool containsName(const QString &name) const;

  // The names whose initials begin with `key` (exact, case-sensitive), in list order. An empty
  // key matches every name.
  QStringList namesMatching(const QString &key) const;

  // The search key of a typed text: the trimmed text with a–z made capitals (every other
  // character unchanged), turned into initials. "gd" → "GD", "广" → "G".
  static QString searchKey(const QString &typedText);

private:
  QList<Pair> m_pairs;
};
