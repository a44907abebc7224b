#include "catalogue/picker_pairs.h"

#include "catalogue/pinyin_initials.h"

void PickerPairs::assign(const QStringList &names) {
  m_pairs.clear();
  m_pairs.reserve(names.size());
  for (const QString &name : names)
    m_pairs.append({getPinyinInitials(name), name});
}

QStringList PickerPairs::names() const {
  QStringList result;
  result.reserve(m_pairs.size());
  for (const Pair &pair : m_pairs)
    result.append(pair.name);
  return result;
}

bool PickerPairs::containsName(const QString &name) const {
  for (const Pair &pair : m_pairs)
    if (pair.name == name)
      return true;
  return false;
}

QStringList PickerPairs::namesMatching(const QString &key) const {
  QStringList result;
  for (const Pair &pair : m_pairs)
    if (pair.initials.startsWith(key, Qt::CaseSensitive))
      result.append(pair.name);
  return result;
}

QString PickerPairs::searchKey(const QString &typedText) {
  // Only a–z are raised: QString::toUpper would also change full-width letters and ß, whose
  // initials the key must not differ in.
  QString text = typedText.trimmed();
  for (QChar &c : text)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - u'a' + u'A');
  return getPinyinInitials(text);
}
