// The intensity table's CSV and the curves' axes describe themselves: place, formulas, unit and
// return periods in the file; round numbers on the axes.
#include "storm/intensity_export.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
IntensityTableCell cell(double value, const QString &formula) {
  IntensityTableCell c;
  c.computed = true;
  c.value = value;
  c.formula = formula;
  return c;
}
IntensityTableCell empty() {
  IntensityTableCell c;
  c.reason = u"没有对应的公式"_s;
  return c;
}
} // namespace

class TestIntensityExport : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void csvDescribesItself() {
    IntensityTable table;
    table.periods = {u"1"_s, u"2"_s, u"50"_s};
    table.durations = {u"5"_s, u"10"_s};
    table.unit = IntensityUnit::MmH;
    // Two formulas (one with a comma, as a piecewise text may have), P = 50 beyond both.
    const QString low = u"q=2001(1+0.811lgP)/(t+8)^0.711"_s;
    const QString high = u"q=167A/(t+b)^n, A=12.3"_s;
    table.cells = {{cell(99.25, low), cell(127.7, high), empty()},
                   {cell(83.697, low), cell(107.683, high), empty()}};
    const QStringList lines =
        intensityExportCsv(table, {u"安徽"_s, u"合肥"_s, true}, 3).split(u"\r\n"_s);
    QCOMPARE(lines, (QStringList{u"暴雨强度查算表,安徽 合肥（总公式优先）"_s,
                                 u"公式,"_s + low + u",P=1年"_s,
                                 u"公式,\"q=167A/(t+b)^n, A=12.3\",P=2年"_s, u"单位,i (mm/h)"_s,
                                 QString(), u"t(min),P=1年 i(mm/h),P=2年 i(mm/h),P=50年 i(mm/h)"_s,
                                 u"5,99.250,127.700,"_s, u"10,83.697,107.683,"_s, QString()}));
    // Cells outside their formula's range: each warning once, above the table.
    const QString tLine = u"注意：降雨历时t=10分钟超出公式适用范围（5～8分钟），结果仅供参考"_s;
    const QString pLine = u"注意：重现期P=2年超出公式适用范围（1～1.5年），结果仅供参考"_s;
    IntensityTable outside = table;
    outside.cells[1][0].rangeWarnings = {tLine};
    outside.cells[1][1].rangeWarnings = {pLine, tLine};
    const QStringList noted =
        intensityExportCsv(outside, {u"安徽"_s, u"合肥"_s, true}, 3).split(u"\r\n"_s);
    QCOMPARE(noted.mid(3, 4),
             (QStringList{u"单位,i (mm/h)"_s, u"注意,"_s + tLine, u"注意,"_s + pLine, QString()}));
    QCOMPARE(noted.mid(7), lines.mid(5));
    // The clipboard gets the same header, tab-separated, without the notes above it.
    QCOMPARE(intensityTableClipboardText(table, 3).section(u"\r\n"_s, 0, 0),
             u"t(min)\tP=1年 i(mm/h)\tP=2年 i(mm/h)\tP=50年 i(mm/h)"_s);
    table.unit = IntensityUnit::LSha;
    QCOMPARE(intensityTableHeader(table, u','),
             u"t(min),P=1年 q(L/(s·ha)),P=2年 q(L/(s·ha)),P=50年 q(L/(s·ha))"_s);
    // The title names the place and follows the unit.
    const QString title = intensityChartTitle({u"北京"_s, u"北京"_s, false}, IntensityUnit::MmMin);
    QVERIFY2(title.startsWith(u"北京 "_s) && !title.contains(u"北京 北京"_s) &&
                 title.endsWith(u"i (mm/min)"_s),
             qPrintable(title));
  }

  void roundAxes_data() {
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("step");
    // The old axis ran to 354.25 in four steps of 88.5625 (labels 70.8509, 141.702 … before).
    QTest::newRow("intensity in L/(s·ha)") << 354.25 << 400.0 << 50.0;
    QTest::newRow("durations up to 180 min") << 180.0 << 200.0 << 25.0;
    QTest::newRow("durations up to 120 min") << 126.0 << 140.0 << 20.0;
    QTest::newRow("exactly on a step") << 25.0 << 25.0 << 5.0;
    QTest::newRow("just above a step") << 9.0 << 10.0 << 2.0;
    QTest::newRow("mm/min") << 4.61 << 5.0 << 1.0;
    QTest::newRow("below one") << 1.0 << 1.0 << 0.2;
    QTest::newRow("nothing to show") << 0.0 << 1.0 << 1.0;
  }
  void roundAxes() {
    QFETCH(double, maximum);
    QFETCH(double, top);
    QFETCH(double, step);
    const RoundAxis axis = roundAxisFromZero(maximum);
    QCOMPARE(axis.top, top);
    QCOMPARE(axis.step, step);
    QCOMPARE(axis.ticks, qRound(top / step) + 1);
    QVERIFY(axis.ticks <= 9);
  }
};

LINSUAN_TEST(TestIntensityExport)
#include "test_intensity_export.moc"
