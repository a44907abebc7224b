// The grid texts of the segment table and the edits of the chain.
#include "detail/detail_grid.h"
#include "detail_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace DetailTest;

namespace {

TDetailCalcData named(double length) {
  TDetailCalcData d = pipeSegment();
  d.D_管段长度_m = length;
  return d;
}

QList<double> lengths(const DetailCalcState &s) {
  QList<double> out;
  for (const TDetailCalcData &d : s.DetailCalcList)
    out << d.D_管段长度_m;
  return out;
}

} // namespace

class TestDetailGrid : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Columns 17 to 19 by kind: the texts the modify dialog reads back.
  void materialColumns_data() {
    QTest::addColumn<QString>("material");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("trapezoid") << QStringLiteral("梯形明沟") << false << 0.25
                               << QStringList{QStringLiteral("梯形明沟 n=0.013 m=1.50"),
                                              QStringLiteral("0.40"), QStringLiteral("0.40×0.25")};
    QTest::newRow("rectangle, no depth yet")
        << QStringLiteral("矩形暗沟") << false << 0.0
        << QStringList{QStringLiteral("矩形暗沟 n=0.013"), QStringLiteral("0.40"), QString()};
    QTest::newRow("pipe by inner diameter")
        << Pipe << true << 0.0
        << QStringList{Pipe, QStringLiteral("DN300"), QStringLiteral("285.2")};
    QTest::newRow("pipe by nominal diameter")
        << Pipe << false << 0.0
        << QStringList{Pipe, QStringLiteral("DN300"), QStringLiteral("300")};
  }
  void materialColumns() {
    QFETCH(QString, material);
    QFETCH(bool, byInner);
    QFETCH(double, depth);
    QFETCH(QStringList, cells);
    TDetailCalcData d = pipeSegment(1, material);
    d.D_粗糙系数 = 0.0125;
    d.D_沟边坡系数 = 1.5;
    d.D_沟底宽_m = 0.4;
    d.D_沟深度_m = depth;
    if (!IsDetailZero(depth) || material == Pipe) {
      d.D_管径前缀 = material == Pipe ? QStringLiteral("DN") : QString();
      d.D_管径mm = material == Pipe ? 300 : 0;
      d.D_内径mm = material == Pipe ? 285.2 : 0;
    }
    const QStringList row = DetailGridRowTexts(d, byInner);
    QCOMPARE(row.size(), DetailGridColumns - 1);
    QCOMPARE(row.mid(DetailColumn::Material - 1, 3), cells);
    // What the modify dialog reads back from them.
    if (material.contains(QStringLiteral("沟"))) {
      QCOMPARE(ExtractBetween(cells[0], QStringLiteral("n="), QStringLiteral(" ")),
               QStringLiteral("0.013"));
      if (!IsDetailZero(depth))
        QCOMPARE(ExtractBetween(cells[2], QStringLiteral("×"), QStringLiteral(" ")),
                 QStringLiteral("0.25"));
    }
  }

  // Formats, and the cells that stay empty until the segment is calculated.
  void uncalculatedAndCalculatedRows() {
    TDetailCalcData d = pipeSegment(0.0012);
    d.D_管段长度_m = 30.1234;
    d.D_本段径流系数 = 0.6543;
    d.D_重现期_y = 3;
    QStringList row = DetailGridRowTexts(d, false);
    QCOMPARE(row[0], QStringLiteral("30.12"));
    QCOMPARE(row[1], QStringLiteral("0.0012"));
    QCOMPARE(row[2], QStringLiteral("0.654"));
    QCOMPARE(row[3], QString()); // duration
    QCOMPARE(row[9], QString()); // transferred area of an uncalculated first segment
    QCOMPARE(row[10], QStringLiteral("3.0"));
    QCOMPARE(row[14], QStringLiteral("0"));    // additional flow always shown; zero prints as 0
    QCOMPARE(row[15], QString());              // design flow
    QCOMPARE(row[17], QString());              // no diameter yet
    QCOMPARE(row[19], QStringLiteral("5.00")); // slope always shown
    QCOMPARE(row[22], QString());              // fall, until calculated
    for (int c : {5, 6, 7, 8})
      QCOMPARE(row[c], QString()); // no branch

    d.D_暴雨强度_lsha = 320.4652;
    d.D_汇流时间_min = 10;
    d.D_支管汇水面积_ha = 0.5;
    d.D_支管径流系数 = 0.9;
    d.D_支管设计流量_ls = 20;
    row = DetailGridRowTexts(d, false);
    QCOMPARE(row[9], QStringLiteral("0")); // calculated first segment: transferred area 0
    QCOMPARE(row[11], QStringLiteral("320.465"));
    QCOMPARE(row[3], QStringLiteral("10.00"));
    QCOMPARE(row.mid(5, 4), (QStringList{QStringLiteral("0.5000"), QStringLiteral("0.900"),
                                         QStringLiteral("0"), QStringLiteral("20.00")}));
  }

  void headersAndWidths() {
    const auto measure = [](const QString &s) { return int(s.size()); };
    const QStringList plain = DetailGridHeaders(false);
    const QStringList branched = DetailGridHeaders(true);
    QCOMPARE(plain.size(), DetailGridColumns);
    QCOMPARE(plain.mid(2, 2),
             (QStringList{QStringLiteral("汇水面积ha"), QStringLiteral("径流系数")}));
    QCOMPARE(branched.mid(2, 2),
             (QStringList{QStringLiteral("本段面积ha"), QStringLiteral("本段径流系数")}));
    QCOMPARE(plain[19], QStringLiteral("内径mm|沟W×H(m)"));

    const auto w = DetailGridColumnWidths(false, measure);
    const auto wb = DetailGridColumnWidths(true, measure);
    for (int c : {6, 7, 8, 9})
      QCOMPARE(w[c], -1);
    QCOMPARE(wb[6], int(branched[6].size()) + 10);
    QCOMPARE(wb[8], -1);
    QCOMPARE(wb[17], 120);
    QCOMPARE(w[0], int(plain[0].size()) + 10);
  }

  void extractBetween_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    QTest::newRow("side slope at the end")
        << QStringLiteral("梯形明沟 n=0.013 m=2.00") << QStringLiteral("m=") << QStringLiteral(" ")
        << QStringLiteral("2.00");
    QTest::newRow("empty start marker")
        << QStringLiteral("ab cd") << QString() << QStringLiteral(" ") << QStringLiteral("ab");
    QTest::newRow("empty end marker") << QStringLiteral("0.40×0.25") << QStringLiteral("×")
                                      << QString() << QStringLiteral("0.25");
    QTest::newRow("missing start marker")
        << QStringLiteral("矩形明沟 n=0.013") << QStringLiteral("m=") << QStringLiteral(" ")
        << QString();
  }
  void extractBetween() {
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expected);
    QCOMPARE(ExtractBetween(text, start, end), expected);
  }

  void chainEdits() {
    DetailCalcState s;
    for (double l : {1.0, 2.0, 3.0, 4.0})
      s.DetailCalcList.push_back(named(l));
    QVERIFY(s.removeSegment(1));
    QCOMPARE(lengths(s), (QList<double>{1, 3, 4}));
    QVERIFY(!s.moveSegmentUp(0));
    QVERIFY(!s.moveSegmentDown(2));
    QCOMPARE(lengths(s), (QList<double>{1, 3, 4}));
    QVERIFY(s.moveSegmentDown(0));
    QVERIFY(s.moveSegmentUp(2));
    QCOMPARE(lengths(s), (QList<double>{3, 4, 1}));
    QVERIFY(s.insertSegment(1, named(9))); // before the segment 2-3
    QCOMPARE(lengths(s), (QList<double>{3, 9, 4, 1}));
    QVERIFY(!s.removeSegment(4));
    s.DetailCalcList[2].D_支管汇水面积_ha = 0.1;
    QVERIFY(s.HasBranchArea());
    s.TotalAreaNum = QStringLiteral("5.0000");
    s.clearAll();
    QVERIFY(s.DetailCalcList.empty());
    QCOMPARE(s.TotalAreaNum, QStringLiteral("0.0000"));
    QCOMPARE(s.TotalPipeLength, QStringLiteral("0.00"));
    QVERIFY(!s.HasBranchArea());
  }
};

LINSUAN_TEST(TestDetailGrid)
#include "test_detail_grid.moc"
