// Reading a table of intensities (the CSV linsuan-cli table writes, pasted spreadsheet ranges),
// units, the cell named in every refusal, and the verdict against the limits at its edges.
#include "fit/fit_statistics.h"
#include "fit/intensity_table.h"

#include "common/app_error.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

namespace {

QString refusal(const QString &text) {
  try {
    parseIntensityTable(text, TableUnit::MmPerMinute);
  } catch (const AppError &e) {
    return e.message();
  }
  return QStringLiteral("(accepted)");
}

const QString GoodTable = QStringLiteral("t,2,5,10\n"
                                         "5,2.0,2.5,3.0\n"
                                         "10,1.6,2.0,2.4\n"
                                         "20,1.2,1.5,1.8\n"
                                         "30,1.0,1.2,1.5\n");

} // namespace

class TestIntensityTable : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void readsTheCsvOfTheTableCommand() {
    // Exactly what `linsuan-cli table 北京 北京 --P 2,5,10 --t 5,10,20,30 --csv` prints, in q.
    const QString csv = QStringLiteral("t,2,5,10\n5,361.8,439.5,498.3\n10,300.6,365.1,414.0\n"
                                       "20,226.6,275.2,312.1\n30,183.0,222.3,252.0\n");
    const StormTable table = parseIntensityTable(csv, TableUnit::LitresPerSecondHectare);
    QCOMPARE(table.periods, (QList<double>{2, 5, 10}));
    QCOMPARE(table.durations, (QList<double>{5, 10, 20, 30}));
    QCOMPARE(table.intensity[1][2], 275.2 / 167);
    // The same table pasted from a spreadsheet: tabs, CRLF, a byte-order mark, padding cells.
    QString pasted = csv;
    pasted.replace(u',', u'\t').replace(QStringLiteral("\n"), QStringLiteral("\t\t\r\n"));
    const StormTable same =
        parseIntensityTable(QChar(0xFEFF) + pasted, TableUnit::LitresPerSecondHectare);
    QCOMPARE(same.intensity, table.intensity);
    // Written back as CSV in q it reads the same.
    QCOMPARE(parseIntensityTable(intensityTableCsv(table, TableUnit::LitresPerSecondHectare, 6),
                                 TableUnit::LitresPerSecondHectare)
                 .intensity,
             table.intensity);
  }

  void unitsConvertToMillimetresPerMinute_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("mmPerMinute");
    QTest::newRow("q") << int(TableUnit::LitresPerSecondHectare) << 334.0 << 10.0 << 2.0;
    QTest::newRow("mm/min") << int(TableUnit::MmPerMinute) << 2.0 << 10.0 << 2.0;
    QTest::newRow("mm/h") << int(TableUnit::MmPerHour) << 120.0 << 10.0 << 2.0;
    QTest::newRow("depth") << int(TableUnit::DepthMm) << 20.0 << 10.0 << 2.0;
  }
  void unitsConvertToMillimetresPerMinute() {
    QFETCH(int, unit);
    QFETCH(double, value);
    QFETCH(double, t);
    QFETCH(double, mmPerMinute);
    QCOMPARE(toMmPerMinute(value, TableUnit(unit), t), mmPerMinute);
    QCOMPARE(fromMmPerMinute(mmPerMinute, TableUnit(unit), t), value);
    TableUnit back{};
    QVERIFY(unitFromOptionName(unitOptionName(TableUnit(unit)), back));
    QCOMPARE(back, TableUnit(unit));
  }

  void badCellsAreRefusedByName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QString missing = GoodTable;
    missing.replace(QStringLiteral("10,1.6,2.0,2.4"), QStringLiteral("10,1.6,,2.4"));
    QTest::newRow("a missing cell") << missing << QStringLiteral("第3行第3列为空");
    QString word = GoodTable;
    word.replace(QStringLiteral("1.5,1.8"), QStringLiteral("1.5,abc"));
    QTest::newRow("not a number") << word << QStringLiteral("第4行第4列的“abc”不是数");
    QString rising = GoodTable;
    rising.replace(QStringLiteral("30,1.0,1.2"), QStringLiteral("30,1.0,1.6"));
    QTest::newRow("not falling with t")
        << rising << QStringLiteral("第5行第3列：暴雨强度应随降雨历时");
    QString flat = GoodTable;
    flat.replace(QStringLiteral("20,1.2,1.5"), QStringLiteral("20,1.2,1.2"));
    QTest::newRow("not rising with P") << flat << QStringLiteral("第4行第3列：暴雨强度应随重现期");
    QString periods = GoodTable;
    periods.replace(QStringLiteral("t,2,5,10"), QStringLiteral("t,2,5,5"));
    QTest::newRow("periods not increasing") << periods << QStringLiteral("第1行第4列：重现期");
    QString durations = GoodTable;
    durations.replace(QStringLiteral("20,1.2"), QStringLiteral("10,1.2"));
    QTest::newRow("durations not increasing")
        << durations << QStringLiteral("第4行第1列：降雨历时");
    QString extra = GoodTable;
    extra.replace(QStringLiteral("5,2.0,2.5,3.0"), QStringLiteral("5,2.0,2.5,3.0,3.5"));
    QTest::newRow("a cell beyond the periods") << extra << QStringLiteral("第2行第5列多出一格");
    QTest::newRow("two periods") << QStringLiteral("t,2,5\n5,2,3\n10,1.5,2\n20,1,1.5\n30,0.8,1\n")
                                 << QStringLiteral("只有2个重现期");
    QTest::newRow("three durations")
        << QStringLiteral("t,2,5,10\n5,2,3,4\n10,1.5,2,3\n20,1,1.5,2\n")
        << QStringLiteral("只有3个降雨历时");
    QTest::newRow("zero intensity")
        << QString(GoodTable).replace(QStringLiteral("1.0,1.2"), QStringLiteral("0,1.2"))
        << QStringLiteral("第5行第2列：暴雨强度应大于 0");
    QTest::newRow("empty") << QStringLiteral("\n\n") << QStringLiteral("表格是空的");
  }
  void badCellsAreRefusedByName() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    const QString message = refusal(text);
    QVERIFY2(message.contains(named), qPrintable(message));
  }

  // The limits hold "not above": a deviation exactly on a limit keeps it. Absolute deviations are
  // tried on small intensities (0.05 mm/min is above 5 % of them), relative ones on larger
  // intensities (5 % of them is above 0.05 mm/min), so that each case tests one limit.
  void verdictAtTheLimits_data() {
    QTest::addColumn<double>("added");    // mm/min on every cell
    QTest::addColumn<double>("relative"); // on every cell
    QTest::addColumn<bool>("absoluteKept");
    QTest::addColumn<bool>("relativeKept");
    QTest::newRow("on the absolute limit") << 0.05 << 0.0 << true << false;
    QTest::newRow("above the absolute limit") << 0.0501 << 0.0 << false << false;
    QTest::newRow("on the relative limit") << 0.0 << 0.05 << false << true;
    QTest::newRow("above the relative limit") << 0.0 << 0.0501 << false << false;
    QTest::newRow("both kept") << 0.0 << 0.01 << true << true;
  }
  void verdictAtTheLimits() {
    QFETCH(double, added);
    QFETCH(double, relative);
    QFETCH(bool, absoluteKept);
    QFETCH(bool, relativeKept);
    const QString small = QStringLiteral("t,2,5,10\n5,0.6,0.7,0.8\n10,0.5,0.6,0.7\n"
                                         "20,0.4,0.5,0.6\n30,0.3,0.4,0.5\n");
    const StormTable table =
        parseIntensityTable(added > 0 ? small : GoodTable, TableUnit::MmPerMinute);
    QList<QList<double>> computed = table.intensity;
    for (QList<double> &column : computed)
      for (double &value : column)
        value = value * (1 + relative) + added;
    const ErrorStatistics s = compareWithTable(table, computed);
    if (added > 0)
      QVERIFY(std::abs(s.meanAbsoluteRms - added) < 1e-12);
    QCOMPARE(s.absoluteWithinLimit, absoluteKept);
    QCOMPARE(s.relativeWithinLimit, relativeKept);
    QCOMPARE(s.accepted(), absoluteKept || relativeKept);
    QVERIFY(verdictText(s).contains(s.accepted() ? QStringLiteral("结论：满足精度要求")
                                                 : QStringLiteral("结论：不满足精度要求")));
  }

  // Only the periods of 2 to 20 years count; a table without any is averaged over all and says so.
  void theAverageIsOverTwoToTwentyYears() {
    StormTable table = parseIntensityTable(GoodTable, TableUnit::MmPerMinute);
    QList<QList<double>> computed = table.intensity;
    computed[2][0] += 1.0; // P = 10
    const ErrorStatistics s = compareWithTable(table, computed);
    QCOMPARE(s.averagedPeriods, 3);
    QVERIFY(std::abs(s.meanAbsoluteRms - std::sqrt(1.0 / 4) / 3) < 1e-12);
    table.periods = {30, 50, 100};
    const ErrorStatistics outside = compareWithTable(table, computed);
    QVERIFY(!outside.averagedOverVerdictPeriods);
    QVERIFY(verdictText(outside).contains(QStringLiteral("无2～20年者")));
  }
};

LINSUAN_TEST(TestIntensityTable)
#include "test_intensity_table.moc"
