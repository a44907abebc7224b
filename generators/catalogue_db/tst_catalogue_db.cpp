// Tests of the catalogue generator: faults in the text tables stop it with the file and line, and
// the database it writes holds the rows as the program reads them and opens only with the key.

#include "catalogue_database.h"
#include "catalogue_tables.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace CatalogueDb;

namespace {

// Passed to readCatalogue as the expected version; the "database version differs" case expects the
// message to quote this value when options.tsv gives another.
const QString Version = QStringLiteral("2.35");
// Password for writeDatabase and query; writesEncryptedDatabase changes only its last character to
// get a key that must fail.
const QByteArray Key = QByteArrayLiteral("霖算测试密码ab12cd34");

// A small catalogue that passes every check: a classic city with a hidden row, a city whose two
// P-band formulas are chosen by condition, and a city of single-return-period formulas.
// The storm text with the range columns after the others: the header names them, a row of the
// sixteen older fields gets them empty (no range stated), a row that gives them keeps them.
QByteArray withRangeColumns(const QByteArray &storm) {
  // Splitting and joining on '\n' keeps the trailing newline as an empty last element, which
  // neither branch changes because it has no tabs.
  QList<QByteArray> lines = storm.split('\n');
  for (QByteArray &line : lines) {
    // The header is widened only if it does not already name p_min, so a second pass leaves it
    // alone. A row of exactly 15 tabs has the sixteen older fields and gains five empty ones,
    // giving the header's 21. A row that already has 20 tabs, or a short row of 14 tabs, is left
    // unchanged.
    if (line.startsWith("id\t") && !line.contains("p_min"))
      line += "\tp_min\tp_max\tt_min\tt_max\trange_basis";
    else if (line.count('\t') == 15)
      line += "\t\t\t\t\t";
  }
  return lines.join('\n');
}

QHash<QString, QByteArray> validCatalogue() {
  return {
      {QStringLiteral("storm"),
       withRangeColumns(
           "id\tprovince\tcity\ttype\ta1\tc\ta1c\tb\tn\tarea\tsource\ttitle\tcondition\thide\tprior"
           "\tno"
           "tes\n"
           "1001\t北京\t北京\t4369\t2001\t0.811\t\t8\t0.711\t\t手册\t总公式\t\t\t1\t\n"
           "1002\t北京\t北京\t4369\t3064\t0.74\t\t7.0\t0.912\t\t草稿\t式A\t\t低可信度\t2\t备注\n"
           "2001\t广东\t甲城\t8465\t167*(56.414+21.398ln(P-0.509))\t0\t\t(24.898+4.496ln(P-0.836))"
           "\t"
           "(0.934-0.004ln(P-0.099))\t\t报告\t区间公式 1≤P<10年\tP≥1|P<10\t\t1\t\n"
           "2002\t广东\t甲城\t8465\t167*(65.165+21.450ln(P-4.527))\t0\t\t(32.014+3.805ln(P-7.842))"
           "\t"
           "(0.921-0.002ln(P-0.103))\t\t报告\t区间公式 10≤P≤100年\tP≥10|P≤100\t\t2\t\n"
           "2011\t广东\t甲城（单一重现期）\t4369\t6879.231\t0\t\t16.770\t0.934\t\t报告\tP=1年\tP="
           "1\t\t1\t\n"
           "2012\t广东\t甲城（单一重现期）\t4369\t10848.487\t0\t\t25.581\t0.931\t\t报告\tP=2年\tP="
           "2\t\t2\t\t1\t100\t5\t180\tstated\n")},
      {QStringLiteral("autocity"), "city\tprovince\tdeleted\tcalc_type\tautocityid\n"
                                   "甲城\t广东\t\t5\t1\n"
                                   "甲城（单一重现期）\t广东\t\t1\t2\n"},
      {QStringLiteral("substorm"), "autocityid\trepeatyear\tstormtime\ttype\tstorm\n"
                                   "1\t2\t5\t17\t300.5\n"},
      {QStringLiteral("options"), "name\tvalue\n"
                                  "DatabaseVersion\t2.35\n"
                                  "DatabaseUpdateDate\t2026/12/16\n"},
      {QStringLiteral("pipe"), "PipeName\tPipeType\tDiamter\tInnerDiamter\tPrefix\tCrudeRadio\n"
                               "管1\t铸铁管\t75|100\t76|103\tDN\t0.013\n"
                               "管2\t钢管\t108|133\t100|125\tD\t0.012\n"
                               "管3\t塑料管\t75|90\t69|83\tdn\t0.011\n"
                               "管4\t塑料管\t75|110\t70.4|103.6\tdn\t0.011\n"
                               "管5\t塑料管\t200|300\t200|300\tDN\t0.011\n"
                               "管6\t塑料管\t200|300\t200|300\tDN\t0.011\n"
                               "管7\t铸铁管\t100|150\t100|150\tDN\t0.011\n"
                               "管8\t混凝土管\t300|400\t300|400\td\t0.013\n"},
      {QStringLiteral("Table_G"), "pipename\tpre\tdiameter\tflow\n"
                                  "塑料管\tdn\t110×3.2\t12.80\n"},
  };
}

const QByteArray DeleteLine = QByteArrayLiteral("<delete>");

// Replaces (or with DeleteLine removes) one line, counted from 1, of one table's text.
QByteArray withLine(const QByteArray &text, int line, const QByteArray &replacement) {
  QList<QByteArray> lines = text.split('\n');
  if (replacement == DeleteLine)
    lines.removeAt(line - 1);
  else
    lines[line - 1] = replacement;
  return lines.join('\n');
}

// Each table is written to <key>.tsv in the directory; a failed open or short write fails the
// running test through QVERIFY/QCOMPARE.
void writeFiles(const QString &directory, const QHash<QString, QByteArray> &tables) {
  for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
    QFile file(QDir(directory).filePath(it.key() + QStringLiteral(".tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(it.value()), it.value().size());
  }
}

// Ties the handle's lifetime to query's scope, so every return closes it. sqlite3_open_v2 can hand
// back a handle even when it fails, and sqlite3_close_v2 accepts a null one.
struct Connection {
  sqlite3 *db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};

// Runs one query and returns its rows, each field as text ("NULL" for NULL); an empty list and
// the error text in *error when the database cannot be read.
QList<QStringList> query(const QString &path, const QByteArray *key, const char *sql,
                         QString *error = nullptr) {
  // Opened read-only, so a missing file makes the open fail and query returns no rows, without
  // creating the file.
  Connection c;
  QList<QStringList> rows;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK)
    return rows;
  // The key has to be applied before the first statement. Without a key, an encrypted file fails
  // at prepare with SQLite's "not a database" error, which the tests look for.
  if (key)
    sqlite3_key(c.db, key->constData(), int(key->size()));
  sqlite3_stmt *statement = nullptr;
  // Resetting rc to SQLITE_OK after each row keeps the loop stepping. It ends on SQLITE_DONE, or
  // on the error code from prepare or step; after a failed prepare, statement stays null and
  // finalizing it does nothing.
  int rc = sqlite3_prepare_v2(c.db, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    QStringList row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
      row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
    }
    rows << row;
    rc = SQLITE_OK;
  }
  // The error text is filled in only on a real error; rows read before a failing step are still
  // returned.
  if (rc != SQLITE_DONE && rc != SQLITE_OK && error)
    *error = QString::fromUtf8(sqlite3_errmsg(c.db));
  sqlite3_finalize(statement);
  return rows;
}

} // namespace

// Each private slot is one test; rejectsFaultyCatalogue_data supplies the rows that QFETCH reads
// in rejectsFaultyCatalogue.
class TestCatalogueDb : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void readsValidCatalogue();
  void rejectsFaultyCatalogue_data();
  void rejectsFaultyCatalogue();
  void writesEncryptedDatabase();
  void rawKeyBelongsToItsFile();
  void rawKeyNeedsTheSalt();
};

void TestCatalogueDb::readsValidCatalogue() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  writeFiles(dir.path(), validCatalogue());

  const Catalogue catalogue = readCatalogue(dir.path(), Version);
  // All six files are read, one Table each.
  QCOMPARE(catalogue.tables.size(), std::size_t(6));
  const Table &storm = catalogue.table(QStringLiteral("storm"));
  QCOMPARE(storm.rows.size(), std::size_t(6));
  QCOMPARE(storm.lines.at(1), 3);
  const std::vector<Field> &hidden = storm.rows.at(1);
  // The written form "7.0" is kept as text rather than turned into 7.
  QCOMPARE(hidden.at(storm.columnIndex(QStringLiteral("b"))), Field(QStringLiteral("7.0")));
  // An empty field becomes a default Field, which writesEncryptedDatabase later reads back as
  // NULL.
  QCOMPARE(hidden.at(storm.columnIndex(QStringLiteral("a1c"))), Field());
  // A row without a range leaves its columns NULL; a row with one gives them.
  QCOMPARE(hidden.at(storm.columnIndex(QStringLiteral("p_min"))), Field());
  // Row index 5 is id 2012, the only row with a range; its t_max keeps "180".
  QCOMPARE(storm.rows.at(5).at(storm.columnIndex(QStringLiteral("t_max"))),
           Field(QStringLiteral("180")));
  QCOMPARE(storm.columns.at(storm.columnIndex(QStringLiteral("p_max"))).type, ColumnType::Real);
  QCOMPARE(storm.columns.at(storm.columnIndex(QStringLiteral("type"))).type, ColumnType::Integer);
  QCOMPARE(storm.columns.at(storm.columnIndex(QStringLiteral("notes"))).type, ColumnType::Text);
  const Table &pipe = catalogue.table(QStringLiteral("pipe"));
  // The lookup spells "crudeRadio" while the header says CrudeRadio, so this passes only if
  // columnIndex ignores case.
  QCOMPARE(pipe.columns.at(pipe.columnIndex(QStringLiteral("crudeRadio"))).type, ColumnType::Real);
}

// Columns: the table to change, the line counted from 1 (0 removes the file), the replacement, the
// expected start of the message after the temporary directory, and a text the message must
// contain.
void TestCatalogueDb::rejectsFaultyCatalogue_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<int>("line");
  QTest::addColumn<QByteArray>("replacement");
  QTest::addColumn<QString>("where");
  QTest::addColumn<QString>("what");

  const QByteArray row1001 =
      "1001\t北京\t北京\t4369\t2001\t0.811\t\t8\t0.711\t\t手册\t总公式\t\t\t1\t";
  const auto storm1001 = [&row1001](const char *from, const char *to) {
    QByteArray row = row1001;
    return row.replace(from, to);
  };
  const QByteArray row2001 =
      "2001\t广东\t甲城\t8465\t167*(56.414+21.398ln(P-0.509))\t0\t\t(24.898+4.496ln(P-0.836))\t"
      "(0.934-0.004ln(P-0.099))\t\t报告\t区间公式 1≤P<10年\tP≥1|P<10\t\t1\t";
  const auto storm2001 = [&row2001](const char *from, const char *to) {
    QByteArray row = row2001;
    return row.replace(from, to);
  };

  // chopped(1) drops the last tab, leaving 15 fields and 14 tabs; withRangeColumns then skips the
  // row, so the field count stays short.
  QTest::newRow("row with a field missing") << "storm" << 2 << row1001.chopped(1) << "storm.tsv:2:"
                                            << "fields";
  QTest::newRow("empty line between rows") << "storm" << 3 << QByteArray() << "storm.tsv:3:"
                                           << "empty";
  QTest::newRow("id not an integer")
      << "storm" << 2 << storm1001("1001\t", "10a1\t") << "storm.tsv:2:"
      << "id \"10a1\" must be a whole number";
  QTest::newRow("id 50000 belongs to user formulas")
      << "storm" << 2 << storm1001("1001\t", "50000\t") << "storm.tsv:2:"
      << "id \"50000\" must be a whole number";
  QTest::newRow("id repeated")
      << "storm" << 3
      << QByteArray("1001\t北京\t北京\t4369\t3064\t0.74\t\t7.0\t0.912\t\t草稿\t式A\t\t低\t2\t")
      << "storm.tsv:3:"
      << "repeats the id of line 2";
  QTest::newRow("type written in hex")
      << "storm" << 2 << storm1001("\t4369\t", "\t0x1111\t") << "storm.tsv:2:"
      << "\"type\" must be an integer";
  QTest::newRow("type without style bit")
      << "storm" << 2 << storm1001("\t4369\t", "\t4113\t") << "storm.tsv:2:"
      << "style bit";
  QTest::newRow("q with a unit of i")
      << "storm" << 2 << storm1001("\t4369\t", "\t4401\t") << "storm.tsv:2:"
      << "either q";
  // The header lacks "prior" but still starts with "id\t" and has no p_min, so withRangeColumns
  // appends the range names to it.
  QTest::newRow("header without prior") << "storm" << 1
                                        << QByteArray("id\tprovince\tcity\ttype\ta1\tc\ta1c\tb\tn\t"
                                                      "area\tsource\ttitle\tcondition\thide\tnotes")
                                        << "storm.tsv:1:"
                                        << "\"prior\" is missing";
  // The byte 0xFF never occurs in UTF-8, so the row cannot be decoded.
  QTest::newRow("invalid UTF-8") << "storm" << 2 << storm1001("北京\t4369", "\xff\t4369")
                                 << "storm.tsv:2:"
                                 << "UTF-8";
  QTest::newRow("blank before city")
      << "storm" << 2 << storm1001("北京\t北京", "北京\t 北京") << "storm.tsv:2:"
      << "blanks";
  QTest::newRow("source missing") << "storm" << 2 << storm1001("手册", "") << "storm.tsv:2:"
                                  << "\"source\" must not be empty";
  // Conditions are written with ≥ and ≤; the ASCII form ">=" is rejected as a single piece.
  QTest::newRow("condition written <=")
      << "storm" << 4 << storm2001("P≥1|P<10", "P>=1|P<10") << "storm.tsv:4:"
      << "condition piece \"P>=1\"";
  QTest::newRow("P in b that the program would not evaluate")
      << "storm" << 4 << storm2001("(24.898+4.496ln(P-0.836))", "24.898+4.496lnP") << "storm.tsv:4:"
      << "must each contain \"(\"";
  QTest::newRow("logarithm without a factor before it")
      << "storm" << 4 << storm2001("(24.898+4.496ln(P-0.836))", "(ln(P-0.836)+24.898)")
      << "storm.tsv:4:"
      << "must follow a number";
  QTest::newRow("number directly before a bracket")
      << "storm" << 4 << storm2001("167*(56.414", "167(56.414") << "storm.tsv:4:"
      << "needs a \"*\"";
  // The range: all four bounds or none, rising within bounds, a known basis, agreeing with the
  // condition (2001 is the band P≥1|P<10).
  const QByteArray row2001Range = row2001 + "\t";
  QTest::newRow("range with a bound missing") << "storm" << 4 << row2001Range + "1\t10\t5\t\tstated"
                                              << "storm.tsv:4:"
                                              << "go together";
  QTest::newRow("range falling") << "storm" << 4 << row2001Range + "1\t10\t180\t5\tstated"
                                 << "storm.tsv:4:"
                                 << "must rise";
  QTest::newRow("P beyond 1000 years") << "storm" << 4 << row2001Range + "1\t2000\t5\t180\tstated"
                                       << "storm.tsv:4:"
                                       << "must rise within 0.25-1000";
  // 2001's condition ends below 10, so a P range up to 100 reaches past it.
  QTest::newRow("range wider than the condition")
      << "storm" << 4 << row2001Range + "1\t100\t5\t180\tstated"
      << "storm.tsv:4:"
      << "disagrees with the condition";
  // 2011's condition is P=1 but its range starts at 2, so its own period lies outside it.
  QTest::newRow("period outside the range")
      << "storm" << 6
      << QByteArray(
             "2011\t广东\t甲城（单一重现期）\t4369\t6879.231\t0\t\t16.770\t0.934\t\t报告\tP=1年"
             "\tP=1\t\t1\t\t2\t100\t5\t180\tstated")
      << "storm.tsv:6:"
      << "disagrees with the condition";
  QTest::newRow("unknown basis") << "storm" << 4 << row2001Range + "1\t10\t5\t180\tsource"
                                 << "storm.tsv:4:"
                                 << "none of stated, partly, default";
  QTest::newRow("same prior twice in one city")
      << "storm" << 5
      << QByteArray("2002\t广东\t甲城\t8465\t167*(65.165+21.450ln(P-4.527))\t0\t\t(32.014+3.805ln("
                    "P-7.842))\t"
                    "(0.921-0.002ln(P-0.103))\t\t报告\t区间公式 10≤P≤100年\tP≥10|P≤100\t\t1\t")
      << "storm.tsv:5:"
      << "prior 1 repeats line 4";
  QTest::newRow("interpolated periods not ascending")
      << "storm" << 7
      << QByteArray("2012\t广东\t甲城（单一重现期）\t4369\t10848.487\t0\t\t25.581\t0."
                    "931\t\t报告\tP=2年\tP=0.5\t\t2\t")
      << "storm.tsv:7:"
      << "does not rise";
  // A single-period row needs a plain number in a1, so wrapping it in brackets is refused.
  QTest::newRow("interpolated coefficient not a number")
      << "storm" << 6
      << QByteArray("2011\t广东\t甲城（单一重现期）\t4369\t(6879.231)\t0\t\t16.770\t0."
                    "934\t\t报告\tP=1年\tP=1\t\t1\t")
      << "storm.tsv:6:"
      << "plain number";
  // The named city has no row in storm, so automatic choice has nothing to pick.
  QTest::newRow("automatic choice for a city without formulas")
      << "autocity" << 2 << QByteArray("乙城\t广东\t\t5\t1") << "autocity.tsv:2:"
      << "no visible formula";
  QTest::newRow("calc_type outside 1 to 6")
      << "autocity" << 2 << QByteArray("甲城\t广东\t\t7\t1") << "autocity.tsv:2:"
      << "calc_type 7";
  // autocity holds ids 1 and 2 only, so id 9 has no city.
  QTest::newRow("table value of an unknown city")
      << "substorm" << 2 << QByteArray("9\t2\t5\t17\t300.5") << "substorm.tsv:2:"
      << "no row in autocity";
  QTest::newRow("database version differs")
      << "options" << 2 << QByteArray("DatabaseVersion\t2.34") << "options.tsv:2:"
      << "\"2.35\"";
  QTest::newRow("update date with dashes")
      << "options" << 3 << QByteArray("DatabaseUpdateDate\t2026-12-16") << "options.tsv:3:"
      << "yyyy/MM/dd";
  QTest::newRow("inner diameters missing one")
      << "pipe" << 2 << QByteArray("管1\t铸铁管\t75|100\t76\tDN\t0.013") << "pipe.tsv:2:"
      << "InnerDiamter 1";
  QTest::newRow("diameters falling")
      << "pipe" << 2 << QByteArray("管1\t铸铁管\t100|75\t103|76\tDN\t0.013") << "pipe.tsv:2:"
      << "must rise";
  QTest::newRow("only seven materials") << "pipe" << 9 << DeleteLine << "pipe.tsv: error:"
                                        << "at least 8";
  QTest::newRow("flow with a decimal comma")
      << "Table_G" << 2 << QByteArray("塑料管\tdn\t110×3.2\t12,80") << "Table_G.tsv:2:"
      << "\"flow\" must be a number";
  QTest::newRow("table file missing") << "Table_G" << 0 << DeleteLine << "Table_G.tsv: error:"
                                      << "cannot be read";
}

void TestCatalogueDb::rejectsFaultyCatalogue() {
  QFETCH(QString, table);
  QFETCH(int, line);
  QFETCH(QByteArray, replacement);
  QFETCH(QString, where);
  QFETCH(QString, what);

  // validCatalogue's storm is already widened, so the pass below only widens the replaced line: a
  // header without p_min, or a row of exactly sixteen fields. The contains check keeps operator[]
  // from adding a storm entry that was removed.
  QHash<QString, QByteArray> tables = validCatalogue();
  if (line == 0)
    tables.remove(table);
  else
    tables[table] = withLine(tables.value(table), line, replacement);
  if (table == QLatin1String("storm") && tables.contains(table))
    tables[table] = withRangeColumns(tables[table]);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  writeFiles(dir.path(), tables);

  try {
    readCatalogue(dir.path(), Version);
    QFAIL("the faulty catalogue was accepted");
  } catch (const CatalogueError &error) {
    const QString message = QString::fromStdString(error.what());
    // The message must begin with the file's full path and location, for example
    // "<dir>/storm.tsv:2:".
    QVERIFY2(message.startsWith(QDir(dir.path()).filePath(where)), qPrintable(message));
    QVERIFY2(message.contains(what), qPrintable(message));
  }
}

void TestCatalogueDb::writesEncryptedDatabase() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  writeFiles(dir.path(), validCatalogue());
  const Catalogue catalogue = readCatalogue(dir.path(), Version);
  const QString path = QDir(dir.path()).filePath(QStringLiteral("storm.db"));
  const QByteArray rawKey = writeDatabase(catalogue, path, Key);

  QVERIFY(QFile::exists(path));
  // No file named path + ".part" may be left behind once writeDatabase returns.
  QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // A plain SQLite file begins with "SQLite format 3"; an encrypted one must not.
  QVERIFY(!file.read(16).startsWith("SQLite format 3"));
  file.close();

  // Exactly the six tables, sorted by name.
  QCOMPARE(query(path, &Key, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
           (QList<QStringList>{
               {"Table_G"}, {"autocity"}, {"options"}, {"pipe"}, {"storm"}, {"substorm"}}));
  QCOMPARE(query(path, &Key, "SELECT value FROM options ORDER BY rowid"),
           (QList<QStringList>{{"2.35"}, {"2026/12/16"}}));
  // Coefficients keep their written form, empty fields are NULL and ids read back as their text.
  QCOMPARE(query(path, &Key,
                 "SELECT id, typeof(id), b, typeof(b), a1c, hide, typeof(type) FROM storm WHERE id "
                 "= '1002'"),
           (QList<QStringList>{{"1002", "text", "7.0", "text", "NULL", "低可信度", "integer"}}));
  // Neither band formula of that city has a hide value, so both rows come back, ordered by prior.
  QCOMPARE(query(path, &Key,
                 "SELECT city FROM storm WHERE (hide IS NULL OR hide = '') AND province = '广东' "
                 "AND city = '甲城' ORDER BY prior"),
           (QList<QStringList>{{"甲城"}, {"甲城"}}));
  // Each page read is decrypted: one city's formulas and the lists of places come from the place
  // index, not from a pass over every row.
  for (const char *lookup :
       {"EXPLAIN QUERY PLAN SELECT title FROM storm WHERE city = '甲城' AND province = '广东'",
        "EXPLAIN QUERY PLAN SELECT province FROM storm WHERE hide IS NULL GROUP BY province",
        "EXPLAIN QUERY PLAN SELECT city, id FROM storm WHERE province = '广东' GROUP BY city, "
        "id"}) {
    QStringList plan;
    for (const QStringList &step : query(path, &Key, lookup))
      plan << step.join(u' ');
    QVERIFY2(plan.join(u'\n').contains(u"USING COVERING INDEX storm_place") ||
                 plan.join(u'\n').contains(u"USING INDEX storm_place"),
             qPrintable(plan.join(u'\n')));
  }
  // Rows keep the file's order, and CrudeRadio is stored as real in every pipe row checked.
  const QList<QStringList> pipes =
      query(path, &Key, "SELECT PipeName, typeof(CrudeRadio) FROM pipe ORDER BY rowid");
  QCOMPARE(pipes.size(), 8);
  QCOMPARE(pipes.at(3), (QStringList{"管4", "real"}));
  QCOMPARE(pipes.at(7), (QStringList{"管8", "real"}));

  QString error;
  // Without a key, and with a key one character away from the right one, the file reads as "not a
  // database".
  QVERIFY(query(path, nullptr, "SELECT count(*) FROM sqlite_master", &error).isEmpty());
  QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
  error.clear();
  const QByteArray wrongKey = QByteArrayLiteral("霖算测试密码ab12cd35");
  QVERIFY(query(path, &wrongKey, "SELECT count(*) FROM sqlite_master", &error).isEmpty());
  QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));

  // The raw key is SQLCipher's key text and reads the same rows as the password.
  QVERIFY2(QRegularExpression(QStringLiteral("^x'[0-9a-f]{64}'$"))
               .match(QString::fromLatin1(rawKey))
               .hasMatch(),
           rawKey.constData());
  QCOMPARE(query(path, &rawKey, "SELECT id, b FROM storm ORDER BY rowid"),
           query(path, &Key, "SELECT id, b FROM storm ORDER BY rowid"));
  QByteArray wrongRawKey = rawKey;
  // Index 2 is the first hex digit after "x'"; swapping it between '0' and '1' gives a key of the
  // same form but a different value.
  wrongRawKey[2] = wrongRawKey[2] == '0' ? '1' : '0';
  error.clear();
  QVERIFY(query(path, &wrongRawKey, "SELECT count(*) FROM sqlite_master", &error).isEmpty());
  QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
}

// Every database gets its own salt, so its raw key is derived from the file, never carried over.
void TestCatalogueDb::rawKeyBelongsToItsFile() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  writeFiles(dir.path(), validCatalogue());
  const Catalogue catalogue = readCatalogue(dir.path(), Version);
  const QString first = QDir(dir.path()).filePath(QStringLiteral("first.db"));
  const QString second = QDir(dir.path()).filePath(QStringLiteral("second.db"));
  const QByteArray firstKey = writeDatabase(catalogue, first, Key);
  const QByteArray secondKey = writeDatabase(catalogue, second, Key);
  QVERIFY(firstKey != secondKey);
  // deriveRawKey, given only the file and the password, rebuilds the key that writeDatabase
  // returned for that file.
  QCOMPARE(deriveRawKey(second, Key), secondKey);
  QString error;
  // The first file's raw key does not open the second file.
  QVERIFY(query(second, &firstKey, "SELECT count(*) FROM sqlite_master", &error).isEmpty());
  QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
  // The options table holds its two rows.
  QCOMPARE(query(second, &secondKey, "SELECT count(*) FROM options"), (QList<QStringList>{{"2"}}));
}

// A ten-byte file and a missing file both make deriveRawKey throw DatabaseError, and the message
// must name the path.
void TestCatalogueDb::rawKeyNeedsTheSalt() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString shortFile = QDir(dir.path()).filePath(QStringLiteral("short.db"));
  QFile file(shortFile);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("0123456789");
  file.close();
  for (const QString &path : {shortFile, QDir(dir.path()).filePath(QStringLiteral("none.db"))}) {
    try {
      deriveRawKey(path, Key);
      QFAIL(qPrintable(path + QStringLiteral(" gave a raw key")));
    } catch (const DatabaseError &error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
    }
  }
}

// Runs every slot under a QCoreApplication without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCatalogueDb)
#include "tst_catalogue_db.moc"
