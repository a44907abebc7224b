#include "catalogue_tables.h"

#include "catalogue/formula_object.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace CatalogueDb {

namespace {

const QRegularExpression &identifierPattern() {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return re;
}

const QRegularExpression &integerPattern() {
  static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
  return re;
}

const QRegularExpression &realPattern() {
  static const QRegularExpression re(
      QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  return re;
}

// A number as the condition reader and the pipe lists take it: digits with an optional fraction.
const QRegularExpression &decimalPattern() {
  static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
  return re;
}

const QRegularExpression &plainNumberPattern() {
  static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  return re;
}

[[noreturn]] void fail(const Table &table, std::size_t row, const QString &message) {
  throw CatalogueError(table.filePath, table.lines.at(row), message);
}

QString text(const Table &table, std::size_t row, const char *column) {
  const int index = table.columnIndex(QString::fromLatin1(column));
  const Field &field = table.rows.at(row).at(index);
  return field ? *field : QString();
}

qint64 integer(const Table &table, std::size_t row, const char *column) {
  return text(table, row, column).toLongLong();
}

double real(const Table &table, std::size_t row, const char *column) {
  return text(table, row, column).toDouble();
}

bool isVisible(const Table &table, std::size_t row, const char *flagColumn) {
  return text(table, row, flagColumn).isEmpty();
}

QString cityKey(const Table &table, std::size_t row) {
  return text(table, row, "province") + u'-' + text(table, row, "city");
}

Table readTable(const QString &directory, const TableSchema &rule) {
  Table table;
  table.name = QString::fromLatin1(rule.name);
  table.filePath = QDir(directory).filePath(table.name + QStringLiteral(".tsv"));

  QFile file(table.filePath);
  if (!file.open(QIODevice::ReadOnly))
    throw CatalogueError(table.filePath, 0,
                         QStringLiteral("cannot be read: ") + file.errorString());
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QList<QByteArray> rawLines = bytes.split('\n');
  if (!rawLines.isEmpty() && rawLines.constLast().isEmpty())
    rawLines.removeLast(); // the newline that ends the last record
  if (rawLines.isEmpty())
    throw CatalogueError(table.filePath, 0,
                         QStringLiteral("is empty; its first line must name the columns"));

  std::vector<bool> notNull;
  for (qsizetype i = 0; i < rawLines.size(); ++i) {
    const int lineNumber = int(i) + 1;
    QByteArray raw = rawLines.at(i);
    if (raw.endsWith('\r'))
      raw.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString line = decoder.decode(raw);
    if (decoder.hasError())
      throw CatalogueError(table.filePath, lineNumber, QStringLiteral("is not valid UTF-8"));

    if (lineNumber == 1) {
      QSet<QString> seen;
      for (const QString &name : line.split(u'\t')) {
        if (!identifierPattern().match(name).hasMatch())
          throw CatalogueError(
              table.filePath, 1,
              QStringLiteral("column name \"%1\" is not a plain identifier (letters, digits, _)")
                  .arg(name));
        if (seen.contains(name.toLower()))
          throw CatalogueError(table.filePath, 1,
                               QStringLiteral("column \"%1\" is named twice").arg(name));
        seen.insert(name.toLower());
        Column column{name, ColumnType::Text};
        bool required = false;
        for (const ColumnSchema &columnRule : rule.columns) {
          if (name.compare(QLatin1StringView(columnRule.name), Qt::CaseInsensitive) == 0) {
            column.type = columnRule.type;
            required = columnRule.notNull;
          }
        }
        table.columns.push_back(column);
        notNull.push_back(required);
      }
      for (const ColumnSchema &columnRule : rule.columns) {
        if (table.columnIndex(QString::fromLatin1(columnRule.name)) < 0)
          throw CatalogueError(table.filePath, 1,
                               QStringLiteral("the column \"%1\" is missing; the program reads it")
                                   .arg(QLatin1StringView(columnRule.name)));
      }
      continue;
    }

    if (line.isEmpty())
      throw CatalogueError(table.filePath, lineNumber,
                           QStringLiteral("is empty; every line after the header is one record"));
    const QStringList fields = line.split(u'\t');
    if (fields.size() != qsizetype(table.columns.size()))
      throw CatalogueError(
          table.filePath, lineNumber,
          QStringLiteral("has %1 tab-separated fields, the header names %2 columns")
              .arg(fields.size())
              .arg(table.columns.size()));
    std::vector<Field> row;
    for (qsizetype j = 0; j < fields.size(); ++j) {
      const QString &value = fields.at(j);
      const Column &column = table.columns.at(j);
      if (value.isEmpty()) {
        if (notNull.at(j))
          throw CatalogueError(table.filePath, lineNumber,
                               QStringLiteral("column \"%1\" must not be empty").arg(column.name));
        row.emplace_back(std::nullopt);
        continue;
      }
      // Names are compared trimmed on one side and as stored on the other, so a stray blank
      // would make a city that lists no formulas.
      if (value.front().isSpace() || value.back().isSpace())
        throw CatalogueError(
            table.filePath, lineNumber,
            QStringLiteral("column \"%1\" has blanks at its start or end").arg(column.name));
      bool ok = true;
      if (column.type == ColumnType::Integer) {
        ok = integerPattern().match(value).hasMatch();
        if (ok)
          value.toLongLong(&ok);
      } else if (column.type == ColumnType::Real) {
        ok = realPattern().match(value).hasMatch();
        if (ok) {
          const double number = value.toDouble(&ok);
          ok = ok && std::isfinite(number);
        }
      }
      if (!ok)
        throw CatalogueError(table.filePath, lineNumber,
                             QStringLiteral("column \"%1\" must be %2, not \"%3\"")
                                 .arg(column.name,
                                      column.type == ColumnType::Integer
                                          ? QStringLiteral("an integer")
                                          : QStringLiteral("a number"),
                                      value));
      row.emplace_back(value);
    }
    table.rows.push_back(std::move(row));
    table.lines.push_back(lineNumber);
  }
  return table;
}

// --- table storm -------------------------------------------------------------------------------

// The bits are the program's own (catalogue/formula_object.h); the two fields it tests whole are
// named here.
using FormulaType::GivesI;
using FormulaType::GivesQ;
using FormulaType::Style1;
using FormulaType::Style2;
constexpr qint64 UnitField = FormulaType::UnitMask;
constexpr qint64 UnitLsha = FormulaType::UnitLSha;
constexpr qint64 UnitMmMin = FormulaType::UnitMmMin;
constexpr qint64 UnitMmH = FormulaType::UnitMmH;
constexpr qint64 StyleField = FormulaType::Style1 | FormulaType::Style2;
constexpr qint64 LogField = FormulaType::Log10 | FormulaType::LogE;
constexpr qint64 KnownTypeBits = 0x3 | UnitField | StyleField | LogField;

void checkFormulaType(const Table &storm, std::size_t row, bool freeForm) {
  const qint64 type = integer(storm, row, "type");
  if (type < 0 || (type & ~KnownTypeBits) != 0)
    fail(storm, row, QStringLiteral("type %1 holds bits that are not formula type bits").arg(type));
  const qint64 result = type & 0x3;
  const qint64 unit = type & UnitField;
  const bool unitFits = (result == GivesQ && unit == UnitLsha) ||
                        (result == GivesI && (unit == UnitMmMin || unit == UnitMmH));
  if (!unitFits)
    fail(storm, row,
         QStringLiteral("type %1 must give either q (0x1 with unit 0x10, L/(s·ha)) or i (0x2 with "
                        "unit 0x20, mm/min, or 0x30, mm/h)")
             .arg(type));
  if ((type & LogField) == LogField)
    fail(storm, row, QStringLiteral("type %1 names both logarithms (0x1000 and 0x2000)").arg(type));
  const qint64 style = type & StyleField;
  if (!freeForm && style != Style1 && style != Style2)
    fail(storm, row,
         QStringLiteral("type %1 needs exactly one style bit, 0x100 or 0x200").arg(type));
}

// Coefficients go through two readers: the formula text builder places them into the formula as
// they stand, and the interval-variable step evaluates those that depend on P by upper-casing
// them, writing LN as *eg and LG as *10g and putting the numbers of P and t in. Both only work for
// the shapes checked here.
void checkCoefficientText(const Table &storm, std::size_t row, const char *name,
                          const QString &value, bool evaluatedAlone) {
  QString letters = value;
  letters.remove(QStringLiteral("ln"), Qt::CaseInsensitive);
  letters.remove(QStringLiteral("lg"), Qt::CaseInsensitive);
  static const QRegularExpression allowed(QStringLiteral("^[0-9.+\\-*/^()PpTt]*$"));
  if (!allowed.match(letters).hasMatch())
    fail(storm, row,
         QStringLiteral("coefficient %1 \"%2\" holds characters other than numbers, P, t, lg, ln, "
                        "+ - * / ^ and brackets")
             .arg(QLatin1StringView(name), value));

  int depth = 0;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value.at(i) == u'(')
      ++depth;
    else if (value.at(i) == u')' && --depth < 0)
      break;
  }
  if (depth != 0)
    fail(storm, row,
         QStringLiteral("coefficient %1 \"%2\" has unbalanced brackets")
             .arg(QLatin1StringView(name), value));

  if (!evaluatedAlone)
    return;
  const auto isFactorEnd = [](QChar c) { return c.isDigit() || c == u'.' || c == u')'; };
  for (qsizetype i = 0; i + 1 < value.size(); ++i) {
    const QString pair = value.mid(i, 2).toLower();
    if ((pair == u"ln" || pair == u"lg") && (i == 0 || !isFactorEnd(value.at(i - 1))))
      fail(storm, row,
           QStringLiteral("coefficient %1 \"%2\": %3 must follow a number or \")\" (write "
                          "1.5ln(P-1), not ln(P-1)), because it is evaluated as a product")
               .arg(QLatin1StringView(name), value, value.mid(i, 2)));
    if (value.at(i + 1) == u'(' && (value.at(i).isDigit() || value.at(i) == u'.'))
      fail(storm, row,
           QStringLiteral("coefficient %1 \"%2\" needs a \"*\" between a number and \"(\"; the "
                          "evaluator reads 2(3) as 0")
               .arg(QLatin1StringView(name), value));
  }
}

void checkCoefficients(const Table &storm, std::size_t row) {
  const QString a1 = text(storm, row, "a1");
  const QString c = text(storm, row, "c");
  const QString a1c = text(storm, row, "a1c");
  const QString b = text(storm, row, "b");
  const QString n = text(storm, row, "n");

  if (a1 == u"@") {
    if (c.isEmpty() || a1c.isEmpty())
      fail(storm, row,
           QStringLiteral("a free-form formula (a1 \"@\") needs its numerator in c and its "
                          "denominator in a1c"));
    checkCoefficientText(storm, row, "c", c, false);
    checkCoefficientText(storm, row, "a1c", a1c, false);
    return;
  }

  const qint64 style = integer(storm, row, "type") & StyleField;
  if (b.isEmpty() || n.isEmpty())
    fail(storm, row, QStringLiteral("b and n must not be empty"));
  if (style == Style1 && c.isEmpty())
    fail(storm, row,
         QStringLiteral(
             "a style-1 formula (type bit 0x100) needs c; write 0 when it has no lgP term"));
  if (style == Style2 && a1c.isEmpty())
    fail(storm, row, QStringLiteral("a style-2 formula (type bit 0x200) needs a1c"));

  // The program evaluates coefficient expressions only when a1, b and n all contain "(";
  // otherwise a P in a coefficient reaches the formula text unevaluated and gives a wrong value.
  const bool interval = a1.contains(u'(') && b.contains(u'(') && n.contains(u'(');
  const std::pair<const char *, QString> coefficients[] = {
      {"a1", a1}, {"c", c}, {"a1c", a1c}, {"b", b}, {"n", n}};
  for (const auto &[name, value] : coefficients) {
    if (value.isEmpty())
      continue;
    if (!interval && value.contains(u'P', Qt::CaseInsensitive))
      fail(storm, row,
           QStringLiteral("coefficient %1 \"%2\" depends on P, so a1, b and n must each contain "
                          "\"(\" for the program to evaluate them as interval variables")
               .arg(QLatin1StringView(name), value));
    checkCoefficientText(storm, row, name, value, interval);
  }
}

void checkCondition(const Table &storm, std::size_t row) {
  const QString condition = text(storm, row, "condition");
  if (condition.isEmpty())
    return;
  static const QString comparisons = QStringLiteral("=><\u2265\u2264");
  for (const QString &piece : condition.split(u'|')) {
    const QString upper = piece.toUpper();
    const bool ok = upper.size() >= 3 && (upper.at(0) == u'P' || upper.at(0) == u'T') &&
                    comparisons.contains(upper.at(1)) &&
                    decimalPattern().match(upper.mid(2)).hasMatch();
    if (!ok)
      fail(storm, row,
           QStringLiteral("condition piece \"%1\" is not P or T, one of = > < \u2265 \u2264, and "
                          "a number (for example P\u226410 or T>120; pieces are joined by |)")
               .arg(piece));
  }
}

// The bounds one variable of a condition puts on it: closed at both ends (P<10 bounds P by 10), or
// one value for "=".
struct ConditionBounds {
  double low = -INFINITY;
  double high = INFINITY;
  std::optional<double> equal;
};

ConditionBounds conditionBounds(const QString &condition, QChar variable) {
  ConditionBounds bounds;
  if (condition.isEmpty())
    return bounds;
  for (const QString &piece : condition.split(u'|')) {
    const QString upper = piece.toUpper();
    if (upper.at(0) != variable)
      continue;
    const double value = upper.mid(2).toDouble();
    const QChar op = upper.at(1);
    if (op == u'=')
      bounds.equal = value;
    else if (op == u'>' || op == u'\u2265')
      bounds.low = std::max(bounds.low, value);
    else
      bounds.high = std::min(bounds.high, value);
  }
  return bounds;
}

// The validity range: all four bounds or none; within P 0.25–1000 years and t 1–2880 min, the
// lower below the upper; a basis the program knows; and agreeing with the row's condition: a
// period of "P=5" lies inside the range, any other bound of the condition encloses it.
void checkRange(const Table &storm, std::size_t row) {
  static const char *const bounds[] = {"p_min", "p_max", "t_min", "t_max"};
  int given = 0;
  for (const char *name : bounds)
    given += text(storm, row, name).isEmpty() ? 0 : 1;
  const QString basis = text(storm, row, "range_basis");
  if (given == 0 && basis.isEmpty())
    return;
  if (given != 4)
    fail(storm, row,
         QStringLiteral("p_min, p_max, t_min and t_max go together: give all four or "
                        "none (none: the short-duration defaults P 1-100, t 5-180)"));
  static const QStringList bases = {QStringLiteral("stated"), QStringLiteral("partly"),
                                    QStringLiteral("default")};
  if (!bases.contains(basis))
    fail(storm, row,
         QStringLiteral("range_basis \"%1\" is none of stated, partly, default").arg(basis));
  const struct {
    QChar variable;
    const char *minName;
    const char *maxName;
    double floor;
    double ceiling;
  } variables[] = {{u'P', "p_min", "p_max", 0.25, 1000}, {u'T', "t_min", "t_max", 1, 2880}};
  for (const auto &v : variables) {
    const double low = real(storm, row, v.minName);
    const double high = real(storm, row, v.maxName);
    if (!(low >= v.floor && high <= v.ceiling && low < high))
      fail(storm, row,
           QStringLiteral("%1 %2 and %3 %4 must rise within %5-%6")
               .arg(QLatin1StringView(v.minName))
               .arg(low)
               .arg(QLatin1StringView(v.maxName))
               .arg(high)
               .arg(v.floor)
               .arg(v.ceiling));
    const ConditionBounds c = conditionBounds(text(storm, row, "condition"), v.variable);
    const bool agrees =
        c.equal ? *c.equal >= low && *c.equal <= high : low >= c.low && high <= c.high;
    if (!agrees)
      fail(storm, row,
           QStringLiteral("the range %1 %2-%3 disagrees with the condition \"%4\"")
               .arg(v.variable)
               .arg(low)
               .arg(high)
               .arg(text(storm, row, "condition")));
  }
}

void checkStorm(const Table &storm) {
  QHash<qint64, int> idLines;
  QHash<QString, QHash<double, int>> priorLines;
  for (std::size_t row = 0; row < storm.rows.size(); ++row) {
    static const QRegularExpression idPattern(QStringLiteral("^[1-9][0-9]{0,4}$"));
    const QString idText = text(storm, row, "id");
    if (!idPattern.match(idText).hasMatch() || idText.toLongLong() >= 50000)
      fail(storm, row,
           QStringLiteral("id \"%1\" must be a whole number from 1 to 49999 without leading zeros "
                          "(ids from 50001 up are the user's own formulas, and 0 marks the user's "
                          "list of hidden formulas)")
               .arg(idText));
    const qint64 id = idText.toLongLong();
    if (idLines.contains(id))
      fail(storm, row,
           QStringLiteral("id %1 repeats the id of line %2; ids are unique and never reused")
               .arg(id)
               .arg(idLines.value(id)));
    idLines.insert(id, storm.lines.at(row));

    checkFormulaType(storm, row, text(storm, row, "a1") == u"@");
    checkCoefficients(storm, row);
    checkCondition(storm, row);
    checkRange(storm, row);

    if (!isVisible(storm, row, "hide"))
      continue;
    QHash<double, int> &priors = priorLines[cityKey(storm, row)];
    const double prior = real(storm, row, "prior");
    if (priors.contains(prior))
      fail(storm, row,
           QStringLiteral("prior %1 repeats line %2 of %3; the order of the city's formulas "
                          "would be undefined")
               .arg(prior)
               .arg(priors.value(prior))
               .arg(cityKey(storm, row)));
    priors.insert(prior, storm.lines.at(row));
  }
}

// --- tables autocity and substorm --------------------------------------------------------------

void checkAutocity(const Table &autocity, const Table &storm) {
  QHash<QString, std::vector<std::size_t>> visibleFormulas;
  for (std::size_t row = 0; row < storm.rows.size(); ++row) {
    if (isVisible(storm, row, "hide"))
      visibleFormulas[cityKey(storm, row)].push_back(row);
  }
  for (auto &rows : visibleFormulas) {
    std::sort(rows.begin(), rows.end(), [&storm](std::size_t a, std::size_t b) {
      return real(storm, a, "prior") < real(storm, b, "prior");
    });
  }

  static const QRegularExpression periodCondition(QStringLiteral("^[Pp]=([0-9]+(\\.[0-9]+)?)$"));
  QHash<qint64, int> idLines;
  QHash<QString, int> cityLines;
  for (std::size_t row = 0; row < autocity.rows.size(); ++row) {
    const qint64 calcType = integer(autocity, row, "calc_type");
    // The program's own reading of the column decides what a kind is.
    const std::optional<AutoChoiceKind> kind =
        calcType >= 0 && calcType <= 100 ? autoChoiceKind(int(calcType)) : std::nullopt;
    if (!kind)
      fail(autocity, row,
           QStringLiteral("calc_type %1 is not one of the kinds 1 to 6").arg(calcType));
    const qint64 id = integer(autocity, row, "autocityid");
    if (idLines.contains(id))
      fail(autocity, row,
           QStringLiteral("autocityid %1 repeats line %2").arg(id).arg(idLines.value(id)));
    idLines.insert(id, autocity.lines.at(row));
    if (!isVisible(autocity, row, "deleted"))
      continue;

    const QString key = cityKey(autocity, row);
    if (cityLines.contains(key))
      fail(
          autocity, row,
          QStringLiteral("%1 already has an automatic-choice row at line %2; the program reads one")
              .arg(key)
              .arg(cityLines.value(key)));
    cityLines.insert(key, autocity.lines.at(row));
    const std::vector<std::size_t> formulas = visibleFormulas.value(key);
    if (formulas.empty())
      fail(autocity, row, QStringLiteral("%1 has no visible formula in storm.tsv").arg(key));

    const bool interpolated = kind == AutoChoiceKind::Interpolated;
    if (!interpolated && kind != AutoChoiceKind::ByListedReturnPeriod)
      continue;
    // Kinds 1 and 4 read the return period of each formula from its condition.
    double previous = -1;
    for (std::size_t formula : formulas) {
      const QString condition = text(storm, formula, "condition");
      const auto match = periodCondition.match(condition);
      if (!match.hasMatch())
        fail(storm, formula,
             QStringLiteral("%1 chooses its formula by return period (calc_type %2), so the "
                            "condition must be P= and a number, not \"%3\"")
                 .arg(key)
                 .arg(calcType)
                 .arg(condition));
      if (!interpolated)
        continue;
      const double period = match.captured(1).toDouble();
      if (period <= previous)
        fail(storm, formula,
             QStringLiteral("return period %1 does not rise above %2 of the formula before it (by "
                            "prior); interpolation needs the periods in ascending order")
                 .arg(period)
                 .arg(previous));
      previous = period;
      for (const char *name : {"a1", "c", "b", "n"}) {
        if (!plainNumberPattern().match(text(storm, formula, name)).hasMatch())
          fail(storm, formula,
               QStringLiteral("%1 is interpolated (calc_type 1), so coefficient %2 must be a "
                              "plain number, not \"%3\"")
                   .arg(key, QLatin1StringView(name), text(storm, formula, name)));
      }
    }
    if (interpolated && formulas.size() < 2)
      fail(autocity, row,
           QStringLiteral("%1 interpolates between formulas (calc_type 1) but has only one")
               .arg(key));
  }
}

void checkSubstorm(const Table &substorm, const Table &autocity) {
  QSet<qint64> cities;
  for (std::size_t row = 0; row < autocity.rows.size(); ++row)
    cities.insert(integer(autocity, row, "autocityid"));
  QHash<QString, int> keyLines;
  for (std::size_t row = 0; row < substorm.rows.size(); ++row) {
    const qint64 id = integer(substorm, row, "autocityid");
    if (!cities.contains(id))
      fail(substorm, row, QStringLiteral("autocityid %1 has no row in autocity.tsv").arg(id));
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(id)
                            .arg(integer(substorm, row, "repeatyear"))
                            .arg(integer(substorm, row, "stormtime"));
    if (keyLines.contains(key))
      fail(substorm, row,
           QStringLiteral("autocityid, repeatyear and stormtime repeat line %1")
               .arg(keyLines.value(key)));
    keyLines.insert(key, substorm.lines.at(row));
    if ((integer(substorm, row, "type") & UnitField) == 0)
      fail(substorm, row, QStringLiteral("type has no unit field (0x10, 0x20 or 0x30)"));
    if (!(real(substorm, row, "storm") > 0))
      fail(substorm, row, QStringLiteral("storm must be above 0"));
  }
}

// --- tables options, pipe and Table_G ----------------------------------------------------------

void checkOptions(const Table &options, const QString &databaseVersion) {
  if (options.rows.size() != 2)
    throw CatalogueError(options.filePath, options.rows.size() > 2 ? options.lines.at(2) : 0,
                         QStringLiteral("must hold exactly two rows, DatabaseVersion and then "
                                        "DatabaseUpdateDate; the program reads them by position"));
  if (text(options, 0, "name") != u"DatabaseVersion" ||
      text(options, 0, "value") != databaseVersion)
    fail(options, 0,
         QStringLiteral(
             "the first row must be DatabaseVersion with the value \"%1\" that the program "
             "accepts (build setting LINSUAN_DATABASE_VERSION), not %2 \"%3\"")
             .arg(databaseVersion, text(options, 0, "name"), text(options, 0, "value")));
  static const QRegularExpression datePattern(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
  const QString date = text(options, 1, "value");
  if (text(options, 1, "name") != u"DatabaseUpdateDate" || !datePattern.match(date).hasMatch() ||
      !QDate::fromString(date, QStringLiteral("yyyy/MM/dd")).isValid())
    fail(options, 1,
         QStringLiteral("the second row must be DatabaseUpdateDate with a date written yyyy/MM/dd, "
                        "not %1 \"%2\"")
             .arg(text(options, 1, "name"), date));
}

void checkPipe(const Table &pipe) {
  if (pipe.rows.size() < 8)
    throw CatalogueError(
        pipe.filePath, 0,
        QStringLiteral("holds %1 materials; the program selects the 4th for the roof "
                       "types and the 8th for the outdoor types, so it needs at least 8")
            .arg(pipe.rows.size()));
  QHash<QString, int> nameLines;
  for (std::size_t row = 0; row < pipe.rows.size(); ++row) {
    const QString name = text(pipe, row, "PipeName");
    if (nameLines.contains(name.toLower()))
      fail(pipe, row,
           QStringLiteral("PipeName \"%1\" repeats line %2")
               .arg(name)
               .arg(nameLines.value(name.toLower())));
    nameLines.insert(name.toLower(), pipe.lines.at(row));

    std::vector<double> lists[2];
    const char *columns[2] = {"Diamter", "InnerDiamter"};
    for (int k = 0; k < 2; ++k) {
      for (const QString &entry : text(pipe, row, columns[k]).split(u'|')) {
        if (!decimalPattern().match(entry).hasMatch() || !(entry.toDouble() > 0))
          fail(pipe, row,
               QStringLiteral("%1 entry \"%2\" is not a diameter above 0 (entries are separated "
                              "by |)")
                   .arg(QLatin1StringView(columns[k]), entry));
        lists[k].push_back(entry.toDouble());
      }
    }
    if (lists[0].size() != lists[1].size())
      fail(pipe, row,
           QStringLiteral(
               "Diamter has %1 entries and InnerDiamter %2; they belong together by position")
               .arg(lists[0].size())
               .arg(lists[1].size()));
    for (std::size_t i = 1; i < lists[0].size(); ++i) {
      if (!(lists[0][i] > lists[0][i - 1]))
        fail(pipe, row,
             QStringLiteral("Diamter must rise from entry to entry (%1 follows %2); the sizing "
                            "takes the first diameter that carries the flow")
                 .arg(lists[0][i])
                 .arg(lists[0][i - 1]));
    }
    const double roughness = real(pipe, row, "CrudeRadio");
    if (!(roughness > 0 && roughness < 0.1))
      fail(pipe, row,
           QStringLiteral("CrudeRadio %1 is not a Manning roughness (0 < n < 0.1)").arg(roughness));
  }
}

void checkTableG(const Table &tableG) {
  for (std::size_t row = 0; row < tableG.rows.size(); ++row) {
    if (!(real(tableG, row, "flow") > 0))
      fail(tableG, row, QStringLiteral("flow must be above 0"));
  }
}

} // namespace

CatalogueError::CatalogueError(const QString &file, int line, const QString &message)
    : std::runtime_error((line > 0
                              ? QStringLiteral("%1:%2: error: %3").arg(file).arg(line).arg(message)
                              : QStringLiteral("%1: error: %2").arg(file, message))
                             .toStdString()),
      m_file(file), m_line(line), m_message(message) {}

Catalogue readCatalogue(const QString &directory, const QString &databaseVersion) {
  Catalogue catalogue;
  for (const TableSchema &rule : schema())
    catalogue.tables.push_back(readTable(directory, rule));

  const Table &storm = catalogue.table(QStringLiteral("storm"));
  const Table &autocity = catalogue.table(QStringLiteral("autocity"));
  checkStorm(storm);
  checkAutocity(autocity, storm);
  checkSubstorm(catalogue.table(QStringLiteral("substorm")), autocity);
  checkOptions(catalogue.table(QStringLiteral("options")), databaseVersion);
  checkPipe(catalogue.table(QStringLiteral("pipe")));
  checkTableG(catalogue.table(QStringLiteral("Table_G")));
  return catalogue;
}

} // namespace CatalogueDb
