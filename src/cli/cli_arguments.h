#pragma once
// The words of linsuan-cli's command line as a command reads them: the words that are no options
// (the command first), the options with their values, and the flags. Header-only and QtCore
// only, so that what reads the command line can be exercised without the program around it.
#include "common/number_format.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

struct UsageError {
  QString message;
};

struct Parsed {
  QStringList positional;
  QHash<QString, QString> values;
  QSet<QString> flags;
};

// Reads `args` for a command of `words` words (itself included) with the given options, each at
// most once. Throws UsageError for an unknown option, one given twice, an option without its
// value, or the wrong number of words.
inline Parsed parseArguments(const QStringList &args, int words, const QStringList &valueOptions,
                             const QStringList &flagOptions) {
  Parsed p;
  QSet<QString> given;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (!a.startsWith(QStringLiteral("--"))) {
      p.positional.append(a);
      continue;
    }
    const bool takesValue = valueOptions.contains(a);
    if (!takesValue && !flagOptions.contains(a))
      throw UsageError{QStringLiteral("未知选项 / unknown option: %1").arg(a)};
    // A second value would silently replace the first.
    if (given.contains(a))
      throw UsageError{QStringLiteral("选项重复 / option given twice: %1").arg(a)};
    given.insert(a);
    if (!takesValue) {
      p.flags.insert(a);
      continue;
    }
    if (i + 1 >= args.size())
      throw UsageError{QStringLiteral("缺少 %1 的值 / missing value of %1").arg(a)};
    p.values.insert(a, args[++i]);
  }
  if (p.positional.size() != words)
    throw UsageError{QStringLiteral("参数个数不对 / wrong number of arguments")};
  return p;
}

// The integer value of option `name`, or `fallback` when it was not given.
inline int optionalInt(const Parsed &p, const QString &name, int fallback) {
  if (!p.values.contains(name))
    return fallback;
  bool ok = false;
  const int v = p.values[name].toInt(&ok);
  if (!ok)
    throw UsageError{QStringLiteral("%1 需要整数 / %1 needs an integer").arg(name)};
  return v;
}

// A comma-separated list of numbers, each trimmed; throws UsageError naming `name` for an item
// that is not a number or an empty list.
inline QStringList numberList(const QString &text, const QString &name) {
  QStringList items = text.split(u',', Qt::SkipEmptyParts);
  for (QString &item : items) {
    item = item.trimmed();
    double v = 0;
    if (!parseNumber(item, v))
      throw UsageError{QStringLiteral("%1 的值不是数 / %1: not a number: %2").arg(name, item)};
  }
  if (items.isEmpty())
    throw UsageError{QStringLiteral("缺少 %1 的值 / missing value of %1").arg(name)};
  return items;
}
