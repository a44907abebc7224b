// The outdoor chain checked segment by segment: the block of a calculated chain (values worked
// out by hand: q = 2011(1+0.811 lg P)/(t+8)^0.711, Manning with n = 0.013), the grid's check
// column with its tip, and segments not calculated yet.
#include "detail/detail_checks.h"
#include "detail/detail_network.h"
#include "detail_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace DetailTest;

class TestDetailChecks : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // 1-2: 1 ha at 5‰, 208.3 L/s → DN500, v = 1.36 m/s. 2-3: 0.5 ha more at 1‰, 307.7 L/s → DN800,
  // v = 0.832 m/s: its slope is below the 3‰ of a steel pipe. 3-4: a rectangular open ditch
  // 0.25 m wide at 5‰, 326.2 L/s → h = 1.036 m, v = 1.26 m/s: too narrow.
  void blockOfACalculatedChain() {
    Fixture f;
    TDetailCalcData first = pipeSegment(1);
    TDetailCalcData second = pipeSegment(0.5);
    second.D_坡度千分之 = 1;
    TDetailCalcData ditch = pipeSegment(0.1, QStringLiteral("矩形明沟"));
    ditch.D_沟底宽_m = 0.25;
    ditch.D_粗糙系数 = 0.013;
    f.detail.DetailCalcList = {first, second, ditch};
    f.session.state().AllData.A_是复算 = false;
    const DetailNetworkOutcome out = CalcDetailNetwork(f.session, f.detail, f.inputs);
    QCOMPARE(out.status, DetailNetworkOutcome::Status::Finished);

    const QString block = DetailCheckBlock(f.detail, [&f](const QString &material) {
      return f.session.pipes().GetPipeRecord(material).pipeType;
    });
    QCOMPARE(
        block,
        QStringLiteral("[规范校核]\r\n"
                       "  依据 GB 50014-2021《室外排水设计标准》\r\n"
                       "  管段1-2 管道 DN500：符合\r\n"
                       "  管段2-3 管道 DN800：不符合\r\n"
                       "    × 坡度 1‰ < 3‰（雨水管相应最小设计坡度，其他管0.003，表5.2.10）\r\n"
                       "  管段3-4 明沟：不符合\r\n"
                       "    × 沟底宽 0.25m < 0.3m（明渠和盖板渠底宽，第5.13.2条）\r\n"
                       "    · 沟渠衬砌类别未注明，未按表5.2.6校核最大设计流速\r\n"
                       "    · 明沟深度不小于 水深1.036m + 超高0.2m = 1.236m（明渠超高不得小于0.2m，"
                       "第5.2.4条）\r\n"
                       "\r\n"));

    // The grid's column says the same, shortly, with the rules in its tip.
    const auto cell = [&f](int i) {
      return DetailGridCheckText(f.detail.DetailCalcList[i], i, QStringLiteral("钢管"));
    };
    QCOMPARE(cell(0).text, QStringLiteral("符合"));
    QCOMPARE(cell(0).tip, QString());
    QCOMPARE(cell(1).text, QStringLiteral("1项不符"));
    QCOMPARE(cell(1).tip,
             QStringLiteral("× 坡度 1‰ < 3‰（雨水管相应最小设计坡度，其他管0.003，表5.2.10）"));
    QCOMPARE(cell(2).text, QStringLiteral("1项不符"));
    QCOMPARE(cell(2).tip.split(u'\n').size(), 3);
    QVERIFY(cell(2).tip.startsWith(QStringLiteral("× 沟底宽 0.25m < 0.3m")));
  }

  // Segments entered but not calculated (or whose calculation stopped before them) are not
  // checked: an empty cell, and the block says so.
  void segmentsNotCalculated() {
    DetailCalcState detail;
    detail.DetailCalcList = {pipeSegment(1), pipeSegment(1, QStringLiteral("梯形明沟"))};
    for (int i = 0; i < 2; ++i) {
      QVERIFY(!IsDetailSegmentCalculated(detail.DetailCalcList[i]));
      const DetailCheckCell cell = DetailGridCheckText(detail.DetailCalcList[i], i, {});
      QVERIFY(cell.text.isEmpty() && cell.tip.isEmpty());
    }
    QVERIFY(DetailCheckBlock(detail, {})
                .endsWith(QStringLiteral("  管段1-2 管道：未选定尺寸，未校核\r\n"
                                         "  管段2-3 明沟：未选定尺寸，未校核\r\n\r\n")));
  }

  // A plastic pipe of the chain by hand: three rules broken at once, in the order of the table.
  void plasticPipeSegmentBreakingEveryPipeRule() {
    TDetailCalcData d = pipeSegment(1, QStringLiteral("塑料管B"));
    d.D_管径前缀 = QStringLiteral("dn");
    d.D_管径mm = 250;
    d.D_坡度千分之 = 1.5;
    d.D_流速_ms = 5.6;
    const StandardChecks::ItemCheck item = CheckDetailSegment(d, 4, QStringLiteral("塑料管"));
    QCOMPARE(item.subject, QStringLiteral("管段5-6 管道 dn250"));
    QCOMPARE(item.broken.size(), std::size_t(3));
    QCOMPARE(item.broken[0].rule, StandardChecks::Rule::RainPipeMinDiameter);
    QCOMPARE(item.broken[1].rule, StandardChecks::Rule::PlasticPipeMinSlope);
    QCOMPARE(item.broken[2].rule, StandardChecks::Rule::NonMetalPipeMaxVelocity);
    QCOMPARE(DetailGridCheckText(d, 4, QStringLiteral("塑料管")).text, QStringLiteral("3项不符"));
  }
};

LINSUAN_TEST(TestDetailChecks)
#include "test_detail_checks.moc"
