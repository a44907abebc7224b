#pragma once
// A reader of SWMM 5 input files written for the tests from the format's description (the
// input file appendix of the SWMM 5 user's manual): sections in brackets, one object a line,
// fields separated by blanks, ";" to the end of the line a comment, "" an empty field. It checks
// what the program's own reader would refuse: an unknown section, a line with too few or too
// many fields, a number field that is no number, an id used twice, and references to objects
// that are not defined (the nodes of conduits, outlets, rain gages, time series, sections).
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SwmmInp {

struct File {
  QMap<QString, QList<QStringList>> sections; // upper-case name → lines of fields
  QStringList order;
  QStringList problems;

  const QList<QStringList> &lines(const QString &section) const {
    static const QList<QStringList> none;
    const auto it = sections.find(section);
    return it == sections.end() ? none : *it;
  }
  // The line of `section` whose first field is `id`.
  QStringList find(const QString &section, const QString &id) const {
    for (const QStringList &f : lines(section))
      if (!f.isEmpty() && f[0] == id)
        return f;
    return {};
  }
};

// Fields of one line, comments removed; a quoted field keeps what is inside the quotes.
inline QStringList tokens(const QString &line) {
  QStringList out;
  QString current;
  bool quoted = false;
  bool any = false;
  for (const QChar c : line) {
    if (quoted) {
      if (c == u'"')
        quoted = false;
      else
        current += c;
      continue;
    }
    if (c == u';')
      break;
    if (c == u'"') {
      quoted = true;
      any = true;
      continue;
    }
    if (c.isSpace()) {
      if (any || !current.isEmpty())
        out << current;
      current.clear();
      any = false;
      continue;
    }
    current += c;
  }
  if (any || !current.isEmpty())
    out << current;
  return out;
}

struct FieldRule {
  int minFields;
  int maxFields;
  QList<int> numbers; // fields (0-based) that must be numbers
};

inline const QHash<QString, FieldRule> &rules() {
  static const QHash<QString, FieldRule> table = {
      {QStringLiteral("TITLE"), {0, 1000, {}}},
      {QStringLiteral("OPTIONS"), {2, 2, {}}},
      {QStringLiteral("EVAPORATION"), {2, 13, {}}},
      {QStringLiteral("RAINGAGES"), {6, 6, {3}}},
      {QStringLiteral("TIMESERIES"), {3, 4, {}}},
      {QStringLiteral("SUBCATCHMENTS"), {7, 9, {3, 4, 5, 6}}},
      {QStringLiteral("SUBAREAS"), {7, 8, {1, 2, 3, 4, 5}}},
      {QStringLiteral("INFILTRATION"), {6, 7, {1, 2, 3, 4, 5}}},
      {QStringLiteral("JUNCTIONS"), {2, 6, {1, 2, 3, 4, 5}}},
      {QStringLiteral("OUTFALLS"), {3, 5, {1}}},
      {QStringLiteral("CONDUITS"), {7, 9, {3, 4, 5, 6, 7}}},
      {QStringLiteral("XSECTIONS"), {3, 8, {2, 3, 4, 5, 6}}},
      {QStringLiteral("INFLOWS"), {7, 8, {4, 5, 6}}},
      {QStringLiteral("REPORT"), {2, 1000, {}}},
      {QStringLiteral("MAP"), {2, 5, {}}},
      {QStringLiteral("COORDINATES"), {3, 3, {1, 2}}},
      {QStringLiteral("POLYGONS"), {3, 3, {1, 2}}},
  };
  return table;
}

inline bool isNumber(const QString &text) {
  bool ok = false;
  text.toDouble(&ok);
  return ok;
}

inline File parse(const QString &text) {
  File file;
  QString section;
  int lineNumber = 0;
  for (const QString &raw : text.split(u'\n')) {
    ++lineNumber;
    const QString line = QString(raw).remove(u'\r');
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[')) {
      section = trimmed.mid(1, trimmed.indexOf(u']') - 1).toUpper();
      if (!rules().contains(section))
        file.problems
            << QStringLiteral("line %1: unknown section [%2]").arg(lineNumber).arg(section);
      if (file.sections.contains(section))
        file.problems << QStringLiteral("line %1: section [%2] twice").arg(lineNumber).arg(section);
      file.sections[section];
      file.order << section;
      continue;
    }
    if (section == QStringLiteral("TITLE"))
      continue;
    const QStringList f = tokens(line);
    if (f.isEmpty())
      continue;
    if (section.isEmpty()) {
      file.problems << QStringLiteral("line %1: data before any section").arg(lineNumber);
      continue;
    }
    const FieldRule rule = rules().value(section, {0, 1000, {}});
    if (f.size() < rule.minFields || f.size() > rule.maxFields)
      file.problems << QStringLiteral("line %1: [%2] has %3 fields, expected %4–%5")
                           .arg(lineNumber)
                           .arg(section)
                           .arg(f.size())
                           .arg(rule.minFields)
                           .arg(rule.maxFields);
    for (const int i : rule.numbers)
      if (i < f.size() && !isNumber(f[i]))
        file.problems << QStringLiteral("line %1: [%2] field %3 \"%4\" is no number")
                             .arg(lineNumber)
                             .arg(section)
                             .arg(i + 1)
                             .arg(f[i]);
    file.sections[section] << f;
  }

  const auto ids = [&file](const QStringList &sections, const QString &kind) {
    QSet<QString> seen;
    for (const QString &s : sections)
      for (const QStringList &f : file.lines(s)) {
        if (seen.contains(f[0]))
          file.problems << QStringLiteral("%1 id %2 used twice").arg(kind, f[0]);
        seen.insert(f[0]);
      }
    return seen;
  };
  const QSet<QString> nodes =
      ids({QStringLiteral("JUNCTIONS"), QStringLiteral("OUTFALLS")}, QStringLiteral("node"));
  const QSet<QString> links = ids({QStringLiteral("CONDUITS")}, QStringLiteral("link"));
  const QSet<QString> catchments =
      ids({QStringLiteral("SUBCATCHMENTS")}, QStringLiteral("subcatchment"));
  const QSet<QString> gages = ids({QStringLiteral("RAINGAGES")}, QStringLiteral("rain gage"));
  QSet<QString> series;
  for (const QStringList &f : file.lines(QStringLiteral("TIMESERIES")))
    series.insert(f[0]);
  const auto need = [&file](const QSet<QString> &set, const QString &id, const QString &what) {
    if (!set.contains(id))
      file.problems << QStringLiteral("%1 %2 is not defined").arg(what, id);
  };
  for (const QStringList &f : file.lines(QStringLiteral("CONDUITS"))) {
    need(nodes, f.value(1), QStringLiteral("node"));
    need(nodes, f.value(2), QStringLiteral("node"));
  }
  QSet<QString> sectioned;
  for (const QStringList &f : file.lines(QStringLiteral("XSECTIONS"))) {
    need(links, f[0], QStringLiteral("link"));
    sectioned.insert(f[0]);
  }
  for (const QString &l : links)
    need(sectioned, l, QStringLiteral("cross-section of link"));
  for (const QStringList &f : file.lines(QStringLiteral("RAINGAGES")))
    if (f.value(4).compare(QStringLiteral("TIMESERIES"), Qt::CaseInsensitive) == 0)
      need(series, f.value(5), QStringLiteral("time series"));
  QSet<QString> subareas, infiltration;
  for (const QStringList &f : file.lines(QStringLiteral("SUBAREAS")))
    subareas.insert(f[0]);
  for (const QStringList &f : file.lines(QStringLiteral("INFILTRATION")))
    infiltration.insert(f[0]);
  for (const QStringList &f : file.lines(QStringLiteral("SUBCATCHMENTS"))) {
    need(gages, f.value(1), QStringLiteral("rain gage"));
    need(nodes, f.value(2), QStringLiteral("outlet node"));
    need(subareas, f[0], QStringLiteral("subareas of"));
    need(infiltration, f[0], QStringLiteral("infiltration of"));
  }
  for (const QStringList &f : file.lines(QStringLiteral("INFLOWS")))
    need(nodes, f[0], QStringLiteral("inflow node"));
  QSet<QString> placed;
  for (const QStringList &f : file.lines(QStringLiteral("COORDINATES")))
    placed.insert(f[0]);
  for (const QString &n : nodes)
    need(placed, n, QStringLiteral("coordinates of node"));
  return file;
}

} // namespace SwmmInp
