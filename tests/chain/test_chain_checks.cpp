// The outdoor chain checked segment by segment: the block of a calculated chain (values worked
// out by hand: q = 2011(1+0.811 lg P)/(t+8)^0.711, Manning with n = 0.013), the grid's check
// column with its tip, segments not calculated yet, and a table of verdicts at their limits:
// capacity against design flow, the table's slope at the minimum diameter only, and pipes that
// get smaller downstream.
#include "chain/chain_checks.h"
#include "chain/chain_network.h"
#include "chain_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <optional>

using namespace DetailTest;
using StandardChecks::PipeKind;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<TDetailCalcData>)
Q_DECLARE_METATYPE(TDetailCalcData)
Q_DECLARE_METATYPE(StandardChecks::PipeKind)

namespace {

PipeKind concrete() {
  return {QStringLiteral("混凝土管"), {300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}};
}
PipeKind pvc() {
  return {QStringLiteral("塑料管"), {75, 90, 110, 125, 160, 200, 250, 315}};
}

// A pipe segment as a calculation leaves it (values set by hand).
TDetailCalcData pipeResult(const QString &prefix, double diameter, double slope, double velocity,
                           double capacity, double flow) {
  TDetailCalcData d = pipeSegment(1, QStringLiteral("钢筋混凝土管"));
  d.D_管径前缀 = prefix;
  d.D_管径mm = diameter;
  d.D_内径mm = diameter;
  d.D_坡度千分之 = slope;
  d.D_流速_ms = velocity;
  d.D_排水能力_ls = capacity;
  d.D_设计流量_ls = flow;
  return d;
}
TDetailCalcData concretePipe(double diameter, double slope, double capacity = 500,
                             double flow = 400, double velocity = 1.2) {
  return pipeResult(QStringLiteral("d"), diameter, slope, velocity, capacity, flow);
}

} // namespace

class TestDetailChecks : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // 1-2: 1 ha at 5‰, 208.3 L/s → DN500, v = 1.36 m/s. 2-3: 0.5 ha more at 1‰, 307.7 L/s → DN800,
  // v = 0.832 m/s: larger than the minimum diameter, so its velocity governs and the table's 3‰
  // does not apply. 3-4: a rectangular open ditch 0.25 m wide at 5‰, 326.2 L/s → h = 1.036 m,
  // v = 1.26 m/s: too narrow.
  void blockOfACalculatedChain() {
    Fixture f;
    TDetailCalcData first = pipeSegment(1);
    TDetailCalcData second = pipeSegment(0.5);
    second.D_坡度千分之 = 1;
    TDetailCalcData ditch = pipeSegment(0.1, QStringLiteral("矩形明沟"));
    ditch.D_沟底宽_m = 0.25;
    ditch.D_粗糙系数 = 0.013;
    f.detail.DetailCalcList = {first, second, ditch};
    const DetailNetworkOutcome out =
        calcDetailNetwork(f.session, f.detail, f.inputs, ChainPass::Initial);
    QCOMPARE(out.status, DetailNetworkOutcome::Status::Finished);

    const QString block = detailCheckBlock(f.detail, sessionPipeTypes(f.session));
    QCOMPARE(
        block,
        QStringLiteral("[规范校核]\r\n"
                       "  依据 GB 50014-2021《室外排水设计标准》\r\n"
                       "  管段1-2 管道 DN500：符合\r\n"
                       "  管段2-3 管道 DN800：符合\r\n"
                       "  管段3-4 明沟：不符合\r\n"
                       "    × 沟底宽 0.25m < 0.3m（明渠和盖板渠底宽，第5.13.2条）\r\n"
                       "    · 沟渠衬砌类别未注明，未按表5.2.6校核最大设计流速\r\n"
                       "    · 明沟深度不小于 水深1.036m + 超高0.2m = 1.236m（明渠超高不得小于0.2m，"
                       "第5.2.4条）\r\n"
                       "\r\n"));

    // The grid's column says the same, shortly, with the rules in its tip.
    const auto cell = [&f](int i) {
      return detailGridCheckText(
          f.detail.DetailCalcList, i,
          sessionPipeTypes(f.session)(f.detail.DetailCalcList[i].D_管道材质));
    };
    QCOMPARE(cell(0).text, QStringLiteral("符合"));
    QCOMPARE(cell(0).tip, QString());
    QCOMPARE(cell(0).mark, DetailCheckCell::Mark::Fulfilled);
    QCOMPARE(cell(1).text, QStringLiteral("符合"));
    QCOMPARE(cell(2).text, QStringLiteral("1项不符"));
    QCOMPARE(cell(2).mark, DetailCheckCell::Mark::Broken);
    QCOMPARE(cell(2).tip.split(u'\n').size(), 3);
    QVERIFY(cell(2).tip.startsWith(QStringLiteral("× 沟底宽 0.25m < 0.3m")));
  }

  // 复算 with a diameter fixed by hand too small for its flow: the block and the grid's cell say
  // so. 1-2 (DN500, 1.360 m/s) carries 208.30 L/s; 2-3 adds 3 ha at t = 10 + 1.2257 min:
  // Q = 208.30 + 0.65·3·q(11.2257) = 804.62 L/s. DN300 at 5‰ running full carries
  // (1/0.013)·(π/4)·0.3²·0.075^(2/3)·0.005^(1/2) = 68.38 L/s. Being smaller than the DN500 above
  // at the same slope, it breaks the reduction rule too.
  void recalculationWithAPipeFixedByHand() {
    Fixture f;
    f.detail.DetailCalcList = {pipeSegment(1), pipeSegment(3)};
    QCOMPARE(calcDetailNetwork(f.session, f.detail, f.inputs, ChainPass::Initial).status,
             DetailNetworkOutcome::Status::Finished);
    f.detail.DetailCalcList[1].D_管径mm = 300;
    QCOMPARE(calcDetailNetwork(f.session, f.detail, f.inputs, ChainPass::Recalc).status,
             DetailNetworkOutcome::Status::Finished);
    const QString block = detailCheckBlock(f.detail, sessionPipeTypes(f.session));
    QVERIFY2(block.endsWith(u"  管段2-3 管道 DN300：不符合\r\n"
                            "    × 排水能力Q'=68.38L/s 小于设计流量Q=804.62L/s，管径或坡度不足\r\n"
                            "    × 管径由上游DN500减为DN300：坡度未变陡（5‰ → 5‰）（坡度变陡处管径"
                            "可由大变小，但不得超过2级，第5.2.11条）\r\n\r\n"_s),
             qPrintable(block));
    const DetailCheckCell cell =
        detailGridCheckText(f.detail.DetailCalcList, 1, sessionPipeTypes(f.session)(Pipe));
    QCOMPARE(cell.mark, DetailCheckCell::Mark::Overloaded);
  }

  // Segments entered but not calculated (or whose calculation stopped before them) are not
  // checked: an empty cell, and the block says so.
  void segmentsNotCalculated() {
    DetailCalcState detail;
    detail.DetailCalcList = {pipeSegment(1), pipeSegment(1, QStringLiteral("梯形明沟"))};
    for (int i = 0; i < 2; ++i) {
      QVERIFY(!isDetailSegmentCalculated(detail.DetailCalcList[i]));
      const DetailCheckCell cell = detailGridCheckText(detail.DetailCalcList, i, {});
      QVERIFY(cell.text.isEmpty() && cell.tip.isEmpty());
      QCOMPARE(cell.mark, DetailCheckCell::Mark::None);
    }
    QVERIFY(detailCheckBlock(detail, {})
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
    const std::vector<TDetailCalcData> chain{5, d};
    const StandardChecks::ItemCheck item = checkDetailSegment(chain, 4, pvc());
    QCOMPARE(item.subject, QStringLiteral("管段5-6 管道 dn250"));
    QCOMPARE(item.broken.size(), std::size_t(3));
    QCOMPARE(item.broken[0].rule, StandardChecks::Rule::RainPipeMinDiameter);
    QCOMPARE(item.broken[1].rule, StandardChecks::Rule::PlasticPipeMinSlope);
    QCOMPARE(item.broken[2].rule, StandardChecks::Rule::NonMetalPipeMaxVelocity);
    QCOMPARE(detailGridCheckText(chain, 4, pvc()).text, QStringLiteral("3项不符"));
  }

  // Segment 2-3 after the segment above it (none: the first is not calculated) → its lines in
  // the block. The numbers of the first two rows are those of a chain recalculated with a
  // diameter fixed by hand.
  void verdictsAtTheirLimits_data() {
    QTest::addColumn<std::optional<TDetailCalcData>>("upstream");
    QTest::addColumn<TDetailCalcData>("segment");
    QTest::addColumn<PipeKind>("pipe");
    QTest::addColumn<QString>("lines");
    const std::optional<TDetailCalcData> none;
    const auto ok = [](const QString &subject) {
      return QStringLiteral("  管段2-3 ") + subject + QStringLiteral("：符合\r\n");
    };
    const auto broken = [](const QString &subject, const QStringList &findings) {
      QString text = QStringLiteral("  管段2-3 ") + subject + QStringLiteral("：不符合\r\n");
      for (const QString &f : findings)
        text += QStringLiteral("    ") + f + QStringLiteral("\r\n");
      return text;
    };

    // Capacity against design flow.
    QTest::newRow("d600 carrying 894.10 L/s, rated 336.31")
        << none << concretePipe(600, 2.5, 336.31, 894.10) << concrete()
        << broken(
               QStringLiteral("管道 d600"),
               {QStringLiteral("× 排水能力Q'=336.31L/s 小于设计流量Q=894.10L/s，管径或坡度不足")});
    QTest::newRow("d700 carrying 4104.80 L/s, rated 507.30")
        << none << concretePipe(700, 2.5, 507.3, 4104.8) << concrete()
        << broken(
               QStringLiteral("管道 d700"),
               {QStringLiteral("× 排水能力Q'=507.30L/s 小于设计流量Q=4104.80L/s，管径或坡度不足")});
    QTest::newRow("capacity equal to the flow")
        << none << concretePipe(600, 2.5, 336.31, 336.31) << concrete() << ok(u"管道 d600"_s);
    QTest::newRow("capacity a thousandth short shows its digits")
        << none << concretePipe(600, 2.5, 336.309, 336.31) << concrete()
        << broken(QStringLiteral("管道 d600"),
                  {QStringLiteral(
                      "× 排水能力Q'=336.309L/s 小于设计流量Q=336.310L/s，管径或坡度不足")});
    // B = 0.5 m, n = 0.013, 1‰, its depth fixed at 0.3 m: 96.67 L/s at 0.644 m/s; 200 L/s needs
    // 0.536 m.
    TDetailCalcData ditch = pipeSegment(1, QStringLiteral("矩形明沟"));
    ditch.D_沟底宽_m = 0.5;
    ditch.D_粗糙系数 = 0.013;
    ditch.D_坡度千分之 = 1;
    ditch.D_沟深度_m = 0.3;
    ditch.D_流速_ms = 0.6444;
    ditch.D_排水能力_ls = 96.667;
    ditch.D_设计流量_ls = 200;
    const QString ditchNotes =
        QStringLiteral("    · 沟渠衬砌类别未注明，未按表5.2.6校核最大设计流速\r\n"
                       "    · 明沟深度不小于 水深0.3m + 超高0.2m = 0.5m（明渠超高不得小于0.2m，"
                       "第5.2.4条）\r\n");
    QTest::newRow("open ditch of fixed depth overloaded")
        << none << ditch << PipeKind()
        << broken(QStringLiteral("明沟"), {QStringLiteral("× 排水能力Q'=96.67L/s 小于设计流量"
                                                          "Q=200.00L/s，所需有效水深0.536m 大于"
                                                          "沟深0.300m")}) +
               ditchNotes;
    ditch.D_设计流量_ls = 96.667;
    QTest::newRow("open ditch at its capacity")
        << none << ditch << PipeKind() << ok(QStringLiteral("明沟")) + ditchNotes;

    // The table's slope goes with the minimum diameter only.
    QTest::newRow("d700 at 2.5‰") << none << concretePipe(700, 2.5) << concrete()
                                  << ok(u"管道 d700"_s);
    QTest::newRow("d900 at 2.5‰") << none << concretePipe(900, 2.5) << concrete()
                                  << ok(u"管道 d900"_s);
    QTest::newRow("d300 at 3‰") << none << concretePipe(300, 3) << concrete() << ok(u"管道 d300"_s);
    QTest::newRow("d300 at 2.5‰")
        << none << concretePipe(300, 2.5) << concrete()
        << broken(u"管道 d300"_s,
                  {u"× 坡度 2.5‰ < 3‰（雨水管相应最小设计坡度，其他管0.003，表5.2.10）"_s});
    QTest::newRow("dn315 plastic, the series' size at the minimum, at 1.9‰")
        << none << pipeResult(u"dn"_s, 315, 1.9, 1, 100, 90) << pvc()
        << broken(u"管道 dn315"_s,
                  {u"× 坡度 1.9‰ < 2‰（雨水管相应最小设计坡度，塑料管0.002，表5.2.10）"_s});
    QTest::newRow("DN400 plastic at 1.9‰")
        << none << pipeResult(u"DN"_s, 400, 1.9, 1, 100, 90)
        << PipeKind{u"塑料管"_s, {200, 225, 300, 400, 500}} << ok(u"管道 DN400"_s);
    QTest::newRow("d600 at 0.9‰: the commentary's slope as information")
        << none << concretePipe(600, 0.9, 300, 200, 0.8) << concrete()
        << ok(u"管道 d600"_s) +
               u"    · 坡度 0.9‰ < 1‰（d600常用管径的最小设计坡度，钢筋混凝土管非满流，"
               "条文说明表11，仅供参考）\r\n"_s;
    QTest::newRow("d600 at 1‰") << none << concretePipe(600, 1, 300, 200, 0.8) << concrete()
                                << ok(u"管道 d600"_s);

    // Smaller downstream: only where the slope steepens, by two sizes at most.
    QTest::newRow("d900 followed by d400")
        << std::optional(concretePipe(900, 2.5)) << concretePipe(400, 2.5) << concrete()
        << broken(u"管道 d400"_s, {u"× 管径由上游d900减为d400：坡度未变陡（2.5‰ → 2.5‰），"
                                   "减小5级 > 2级（坡度变陡处管径可由大变小，但不得超过2级，"
                                   "第5.2.11条）"_s});
    QTest::newRow("d600 to d400 where it steepens: two sizes")
        << std::optional(concretePipe(600, 2.5)) << concretePipe(400, 4) << concrete()
        << ok(u"管道 d400"_s);
    QTest::newRow("d600 to d300 where it steepens: three sizes")
        << std::optional(concretePipe(600, 2.5)) << concretePipe(300, 4) << concrete()
        << broken(u"管道 d300"_s, {u"× 管径由上游d600减为d300：减小3级 > 2级（坡度变陡处管径"
                                   "可由大变小，但不得超过2级，第5.2.11条）"_s});
    QTest::newRow("d600 to d500 at the same slope")
        << std::optional(concretePipe(600, 4)) << concretePipe(500, 4) << concrete()
        << broken(u"管道 d500"_s, {u"× 管径由上游d600减为d500：坡度未变陡（4‰ → 4‰）（坡度变陡处"
                                   "管径可由大变小，但不得超过2级，第5.2.11条）"_s});
    QTest::newRow("d500 to d600") << std::optional(concretePipe(500, 4)) << concretePipe(600, 2)
                                  << concrete() << ok(u"管道 d600"_s);
    QTest::newRow("sizes of an unknown series are not counted")
        << std::optional(concretePipe(900, 2.5)) << concretePipe(400, 4)
        << PipeKind{u"混凝土管"_s, {}}
        << ok(u"管道 d400"_s) + u"    · 管材规格未知，未校核管径减小的级数（第5.2.11条）\r\n"_s;
    TDetailCalcData upstreamDitch = ditch;
    QTest::newRow("a ditch above a pipe")
        << std::optional(upstreamDitch) << concretePipe(400, 4) << concrete() << ok(u"管道 d400"_s);
  }
  void verdictsAtTheirLimits() {
    QFETCH(std::optional<TDetailCalcData>, upstream);
    QFETCH(TDetailCalcData, segment);
    QFETCH(PipeKind, pipe);
    QFETCH(QString, lines);
    const std::vector<TDetailCalcData> chain{upstream.value_or(pipeSegment()), segment};
    QCOMPARE(detailSegmentCheckText(chain, 1, pipe), lines);
    // The grid's cell: an overload marks the row.
    const DetailCheckCell cell = detailGridCheckText(chain, 1, pipe);
    const bool overloaded = lines.contains(u"排水能力Q'"_s);
    QCOMPARE(cell.mark == DetailCheckCell::Mark::Overloaded, overloaded);
    if (overloaded)
      QCOMPARE(cell.text, QStringLiteral("能力不足"));
  }
};

LINSUAN_TEST(TestDetailChecks)
#include "test_chain_checks.moc"
