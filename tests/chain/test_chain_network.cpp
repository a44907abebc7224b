// The network calculation of the outdoor chain against values worked out by hand from the formulas
// (q = 2011(1+0.811 lg P)/(t+8)^0.711; Manning for full pipes with n = 0.013 and for the ditch):
// accumulation down the chain, branches, default slopes, the stops and the error guard.
#include "chain/chain_grid.h"
#include "chain/chain_network.h"
#include "chain_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace DetailTest;
using Status = DetailNetworkOutcome::Status;

namespace {

// The tolerance is relative, 1e-9 of |expected|, with a floor of 1e-9 absolute for values below 1;
// for an expected 320.465 it allows about 3.2e-7.
bool near(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

// On failure, both numbers print with 17 significant digits, so a difference in the last bits is
// visible.
#define QNEAR(actual, expected)                                                                    \
  QVERIFY2(near((actual), (expected)),                                                             \
           qPrintable(                                                                             \
               QStringLiteral("%1 != %2").arg((actual), 0, 'g', 17).arg((expected), 0, 'g', 17)))

// Maps the flag to 复算 (Recalc) or 初算 (Initial). The chain in f.detail is updated in place, so the
// tests read their results from it afterwards.
DetailNetworkOutcome run(Fixture &f, bool recalc) {
  return calcDetailNetwork(f.session, f.detail, f.inputs,
                           recalc ? ChainPass::Recalc : ChainPass::Initial);
}

} // namespace

class TestDetailNetwork : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Three 1-ha pipe segments: each adds its own rain flow at its own duration (not 0.65 × 3 × q3).
  void threePipeSegmentsAccumulate_data() {
    // Each list holds one value per segment, in chain order: duration t, intensity q, design flow
    // Q, chosen diameter, velocity and capacity.
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<QList<double>>("t");
    QTest::addColumn<QList<double>>("q");
    QTest::addColumn<QList<double>>("Q");
    QTest::addColumn<QList<double>>("diameter");
    QTest::addColumn<QList<double>>("velocity");
    QTest::addColumn<QList<double>>("capacity");
    // Trace: Q1 = 0.65 × 1 ha × 320.465 = 208.302. t2 = 10 + 100 m / 1.35982 / 60 = 11.2257. Q2 =
    // 208.302 + 0.65 × 305.802 = 407.074. Each chosen diameter carries more than its Q, for
    // example 434.17 > 407.07.
    QTest::newRow("by nominal diameter")
        << false << QList<double>{10, 11.225651754056683, 12.311026203458376}
        << QList<double>{320.4652485612506, 305.8019501258354, 294.09140714743853}
        << QList<double>{208.30241156481287, 407.07367914660585, 598.233093792441}
        << QList<double>{500, 600, 800}
        << QList<double>{1.359820733051053, 1.5355683631445425, 1.8602085962476598}
        << QList<double>{267.0001765720172, 434.17172598658186, 935.0428256185969};
    // By inner diameter the velocities, and so the pipe times and later flows, differ. The second
    // segment needs 800 here instead of 600.
    QTest::newRow("by inner diameter")
        << true << QList<double>{10, 11.259465481157878, 12.186589927039467}
        << QList<double>{320.4652485612506, 305.4201211226852, 295.37921179315276}
        << QList<double>{208.30241156481287, 406.8254902945582, 598.8219779601075}
        << QList<double>{500, 800, 800}
        << QList<double>{1.3233127001896319, 1.7976730891631918, 1.7976730891631918}
        << QList<double>{239.4610247415064, 815.5071687760344, 815.5071687760344};
  }
  void threePipeSegmentsAccumulate() {
    QFETCH(bool, byInner);
    QFETCH(QList<double>, t);
    QFETCH(QList<double>, q);
    QFETCH(QList<double>, Q);
    QFETCH(QList<double>, diameter);
    QFETCH(QList<double>, velocity);
    QFETCH(QList<double>, capacity);
    Fixture f;
    f.inputs.calcByInner = byInner;
    // Three fixture segments whose totals read 300.00 m and 3.0000 ha.
    for (int i = 0; i < 3; ++i)
      f.detail.DetailCalcList.push_back(pipeSegment());

    const DetailNetworkOutcome out = run(f, false);
    QCOMPARE(out.status, Status::Finished);
    QVERIFY(out.refreshGrid);
    QCOMPARE(f.detail.totalPipeLengthText(), QStringLiteral("300.00"));
    QCOMPARE(f.detail.totalAreaText(), QStringLiteral("3.0000"));
    for (int k = 0; k < 3; ++k) {
      const TDetailCalcData &s = f.detail.DetailCalcList[k];
      // The transferred area of segment k is the k upstream hectares.
      QCOMPARE(s.D_转输汇水面积_ha, double(k));
      QNEAR(s.D_综合径流系数, 0.65);
      QNEAR(s.D_汇流时间_min, t[k]);
      QNEAR(s.D_暴雨强度_lsha, q[k]);
      QNEAR(s.D_设计流量_ls, Q[k]);
      QNEAR(s.D_单位流量lsha, Q[k] / (k + 1));
      QCOMPARE(s.D_管径mm, diameter[k]);
      QCOMPARE(s.D_管径前缀, QStringLiteral("DN"));
      QNEAR(s.D_流速_ms, velocity[k]);
      QNEAR(s.D_排水能力_ls, capacity[k]);
      // The pipe time is the 100 m length over the velocity, in minutes. The fall is 100 m at 5‰,
      // which is 0.5 m.
      QNEAR(s.D_管内时间_min, 100 / velocity[k] / 60);
      QNEAR(s.D_管道坡降_m, 0.5);
    }
    // Re-calculation of the same chain keeps the diameters and gives the same sections' numbers.
    const std::vector<TDetailCalcData> first = f.detail.DetailCalcList;
    // 复算 sizes nothing again; it recomputes on the stored diameters.
    QCOMPARE(run(f, true).status, Status::Finished);
    for (int k = 0; k < 3; ++k) {
      QCOMPARE(f.detail.DetailCalcList[k].D_管径mm, first[k].D_管径mm);
      QNEAR(f.detail.DetailCalcList[k].D_流速_ms, first[k].D_流速_ms);
      QNEAR(f.detail.DetailCalcList[k].D_排水能力_ls, first[k].D_排水能力_ls);
      QNEAR(f.detail.DetailCalcList[k].D_设计流量_ls, first[k].D_设计流量_ls);
    }
  }

  // A branch adds its flow only with a positive area; its area goes into the unit flow of its own
  // segment and into the transferred area of the next, not into its segment's mean coefficient.
  void branches_data() {
    QTest::addColumn<double>("branchArea");
    QTest::addColumn<double>("Q1");
    QTest::addColumn<double>("unit1");
    QTest::addColumn<double>("T2");
    QTest::addColumn<double>("psiM2");
    QTest::addColumn<QString>("totalArea");
    // own is the design flow of a lone 1-ha first segment, from threePipeSegmentsAccumulate.
    const double own = 208.30241156481287;
    // The 20 L/s is added to Q1, and the unit flow divides by 1.5 ha (own plus branch). The next
    // segment's mean is (0.65 × 1 + 0.65 × 1.5) / 2.5 = 0.65, so the branch's 0.9 does not enter
    // it.
    QTest::newRow("0.5 ha with 20 L/s") << 0.5 << own + 20 << (own + 20) / 1.5 << 1.5
                                        << (0.65 + 0.65 * 1.5) / 2.5 << QStringLiteral("2.5000");
    // With an area of 0, the entered 20 L/s is ignored and the total stays at 2 ha.
    QTest::newRow("area 0 with a flow entered")
        << 0.0 << own << own << 1.0 << 0.65 << QStringLiteral("2.0000");
  }
  void branches() {
    QFETCH(double, branchArea);
    QFETCH(double, Q1);
    QFETCH(double, unit1);
    QFETCH(double, T2);
    QFETCH(double, psiM2);
    QFETCH(QString, totalArea);
    Fixture f;
    TDetailCalcData first = pipeSegment();
    first.D_支管汇水面积_ha = branchArea;
    first.D_支管径流系数 = 0.9;
    first.D_支管设计流量_ls = 20;
    f.detail.DetailCalcList = {first, pipeSegment()};
    QCOMPARE(run(f, false).status, Status::Finished);
    const TDetailCalcData &s1 = f.detail.DetailCalcList[0];
    const TDetailCalcData &s2 = f.detail.DetailCalcList[1];
    QNEAR(s1.D_设计流量_ls, Q1);
    QNEAR(s1.D_单位流量lsha, unit1);
    QNEAR(s1.D_综合径流系数, 0.65);
    QNEAR(s2.D_转输汇水面积_ha, T2);
    QNEAR(s2.D_综合径流系数, psiM2);
    QCOMPARE(f.detail.totalAreaText(), totalArea);
  }

  // A segment without a slope takes the default and keeps it when the default changes later.
  void defaultSlopeStaysWithTheSegment() {
    Fixture f;
    TDetailCalcData s = pipeSegment();
    s.D_坡度千分之 = 0;
    f.detail.DetailCalcList = {pipeSegment(), s};
    // Only the second segment has a slope of 0, so only it takes 7‰, giving a fall of 100 × 7‰ =
    // 0.7 m. The first keeps the fixture's 5‰.
    f.inputs.EditHengGuanPoDu = QStringLiteral("7");
    QCOMPARE(run(f, false).status, Status::Finished);
    QCOMPARE(f.detail.DetailCalcList[0].D_坡度千分之, 5.0);
    QCOMPARE(f.detail.DetailCalcList[1].D_坡度千分之, 7.0);
    QNEAR(f.detail.DetailCalcList[1].D_管道坡降_m, 0.7);
    // The 7‰ was written into the segment, so a new default of 9 no longer reaches it.
    f.inputs.EditHengGuanPoDu = QStringLiteral("9");
    QCOMPARE(run(f, false).status, Status::Finished);
    QCOMPARE(f.detail.DetailCalcList[1].D_坡度千分之, 7.0);
  }

  // An open rectangular ditch 0.4 m wide at 5‰ with n = 0.013: the smallest whole millimetre of
  // depth that carries the flow, and 复算 of that depth gives the same velocity and capacity.
  void ditchDepthAndRecalculation() {
    Fixture f;
    TDetailCalcData s = pipeSegment(1, QStringLiteral("矩形明沟"));
    s.D_沟底宽_m = 0.4;
    s.D_粗糙系数 = 0.013;
    f.detail.DetailCalcList = {s};
    QCOMPARE(run(f, false).status, Status::Finished);
    const TDetailCalcData &d = f.detail.DetailCalcList[0];
    // Check: 1.39722 m/s × 0.4 m × 0.373 m = 0.20847 m³/s, which is 208.47 L/s and just above the
    // 208.30 L/s design flow.
    QCOMPARE(d.D_沟深度_m, 0.373);
    QNEAR(d.D_流速_ms, 1.3972189060500617);
    QNEAR(d.D_排水能力_ls, 208.46506078266921);
    QNEAR(d.D_管内时间_min, 1.192845773450299);
    QVERIFY(d.D_管径前缀.isEmpty());
    // d still refers to the same list element, since the list is not resized, so it shows the 复算
    // results.
    QCOMPARE(run(f, true).status, Status::Finished);
    QNEAR(d.D_流速_ms, 1.3972189060500617);
    QNEAR(d.D_排水能力_ls, 208.46506078266921);
  }

  // The segment messages stop the chain: the segments before are computed, the failing one has
  // its flow, later ones keep what they had; the grid is refreshed.
  void stopsNameTheSegment_data() {
    QTest::addColumn<bool>("recalc");
    QTest::addColumn<QString>("material");
    QTest::addColumn<double>("bottomWidth");
    QTest::addColumn<QString>("message");
    // 复算 of a ditch that has no depth yet stops; a pipe with no diameter stops in the same way.
    QTest::newRow("复算 of an uncalculated ditch")
        << true << QStringLiteral("梯形明沟") << 0.4
        << QStringLiteral("在管段\"2-3\"发现错误有效水深，请检查或先初算");
    QTest::newRow("复算 of a pipe never sized")
        << true << Pipe << 0.0 << QStringLiteral("管段\"2-3\"还没有管径，请先初算或者填写管径！");
    QTest::newRow("初算 with a material of no catalogue")
        << false << QStringLiteral("小管") << 0.0
        << QStringLiteral("管段\"2-3\"的管材“小管”在管材库中没有（未知管材，或本机没有这种"
                          "自定义管道），\r\n请更换管材，或者用“编辑管道参数”添加该管材！");
  }
  void stopsNameTheSegment() {
    QFETCH(bool, recalc);
    QFETCH(QString, material);
    QFETCH(double, bottomWidth);
    QFETCH(QString, message);
    Fixture f;
    TDetailCalcData first = pipeSegment();
    // With a diameter of 500, the first segment passes in both passes. The failing segment is
    // index 1, named 2-3.
    first.D_管径mm = 500;
    TDetailCalcData failing = pipeSegment(1, material);
    failing.D_沟底宽_m = bottomWidth;
    failing.D_粗糙系数 = 0.013;
    failing.D_沟边坡系数 = 1.5;
    TDetailCalcData last = pipeSegment();
    // 12345 marks the last segment, so the test can see that the stop left it alone.
    last.D_设计流量_ls = 12345;
    f.detail.DetailCalcList = {first, failing, last};

    const DetailNetworkOutcome out = run(f, recalc);
    QCOMPARE(out.status, Status::Stopped);
    QCOMPARE(out.messageText, message);
    QVERIFY(out.refreshGrid);
    QCOMPARE(out.stoppedAt, 1);
    // The first segment's velocity and the failing segment's flow equal the values of the
    // three-segment chain.
    QNEAR(f.detail.DetailCalcList[0].D_流速_ms, 1.359820733051053);
    QNEAR(f.detail.DetailCalcList[1].D_设计流量_ls, 407.07367914660585);
    QCOMPARE(f.detail.DetailCalcList[2].D_设计流量_ls, 12345.0);
    QCOMPARE(f.detail.DetailCalcList[2].D_转输汇水面积_ha, 2.0); // preparation covers all
  }

  void errorsEndTheRunWithoutRefresh_data() {
    QTest::addColumn<double>("firstArea");
    QTest::addColumn<QString>("defaultSlope");
    QTest::addColumn<QString>("message");
    QTest::newRow("default slope not a number")
        << 1.0 << QStringLiteral("5.5.") << QStringLiteral("出错：“5.5.”不是有效的数值");
  }
  void errorsEndTheRunWithoutRefresh() {
    QFETCH(double, firstArea);
    QFETCH(QString, defaultSlope);
    QFETCH(QString, message);
    Fixture f;
    TDetailCalcData second = pipeSegment();
    second.D_坡度千分之 = 0;
    // The second segment has a slope of 0, so the default is parsed. Its text 5.5. fails, the
    // status is Failed and the grid is not refreshed.
    f.detail.DetailCalcList = {pipeSegment(firstArea), second};
    f.inputs.EditHengGuanPoDu = defaultSlope;
    const DetailNetworkOutcome out = run(f, false);
    QCOMPARE(out.status, Status::Failed);
    QCOMPARE(out.messageText, message);
    QVERIFY(!out.refreshGrid);
  }

  // Inputs the hydraulics cannot work with, an unknown material, a diameter 复算 cannot use and
  // results beyond the range of numbers stop the chain at the segment, named with the field, in
  // Chinese, before any arithmetic fault could speak for them.
  void badSegmentInputsAreNamed_data() {
    QTest::addColumn<bool>("recalc");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("stoppedAt");
    QTest::addColumn<QString>("message");
    const QString unknown = QStringLiteral(
        "管段\"2-3\"的管材“没有的管”在管材库中没有（未知管材，或本机没有这种自定义管道），\r\n"
        "请更换管材，或者用“编辑管道参数”添加该管材！");
    QTest::newRow("初算, unknown material")
        << false << QStringLiteral("unknown") << 0.0 << 1 << unknown;
    QTest::newRow("复算, unknown material")
        << true << QStringLiteral("unknown") << 0.0 << 1 << unknown;
    QTest::newRow("复算, a diameter of no size of the material")
        << true << QStringLiteral("diameter") << 650.0 << 1
        << QStringLiteral("管段\"2-3\"的管径650不是管材“测试钢管”的规格，\r\n"
                          "请改用该管材的管径或者先初算！");
    const QString slope = QStringLiteral("管段\"2-3\"的坡度-5‰无效，应大于0！");
    QTest::newRow("初算, negative slope") << false << QStringLiteral("slope") << -5.0 << 1 << slope;
    QTest::newRow("复算, negative slope") << true << QStringLiteral("slope") << -5.0 << 1 << slope;
    const QString roughness = QStringLiteral("管段\"2-3\"的粗糙系数n=0无效，应大于0！");
    QTest::newRow("初算, ditch n = 0")
        << false << QStringLiteral("roughness") << 0.0 << 1 << roughness;
    QTest::newRow("复算, ditch n = 0")
        << true << QStringLiteral("roughness") << 0.0 << 1 << roughness;
    QTest::newRow("rectangular ditch 0 m wide")
        << false << QStringLiteral("width") << 0.0 << 1
        << QStringLiteral("管段\"2-3\"的沟底宽0m无效，应大于0！");
    QTest::newRow("trapezoidal ditch without width or side slope")
        << false << QStringLiteral("trapezoidWidth") << 0.0 << 1
        << QStringLiteral("管段\"2-3\"的沟底宽0m无效，边坡系数为0时应大于0！");
    QTest::newRow("trapezoidal ditch, negative side slope")
        << false << QStringLiteral("sideSlope") << -1.0 << 1
        << QStringLiteral("管段\"2-3\"的边坡系数m=-1无效，应不小于0！");
    QTest::newRow("flows beyond the range of numbers")
        << false << QStringLiteral("additional") << 1.7e308 << 1
        << QStringLiteral("管段\"2-3\"的设计流量超出可计算的范围，请检查汇水面积、附加流量和"
                          "支管流量！");
    QTest::newRow("no area at all")
        << false << QStringLiteral("area") << 0.0 << 0
        << QStringLiteral("管段\"1-2\"及其上游的汇水面积都为0，无法计算平均径流系数和单位面积"
                          "流量，请检查汇水面积！");
  }
  void badSegmentInputsAreNamed() {
    QFETCH(bool, recalc);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(int, stoppedAt);
    QFETCH(QString, message);
    Fixture f;
    TDetailCalcData first = pipeSegment();
    first.D_管径mm = 500;
    TDetailCalcData failing = pipeSegment();
    failing.D_管径mm = 600;
    // Both width and trapezoidWidth contain idth. The trapezoid is used for the side-slope and
    // trapezoid-width rows, the rectangle for the others.
    if (field == u"roughness" || field.contains(u"idth") || field == u"sideSlope") {
      failing.D_管道材质 = field == u"sideSlope" || field == u"trapezoidWidth"
                               ? QStringLiteral("梯形明沟")
                               : QStringLiteral("矩形明沟");
      failing.D_沟底宽_m = field.contains(u"idth") ? value : 0.5;
      failing.D_粗糙系数 = field == u"roughness" ? value : 0.013;
      failing.D_沟边坡系数 = field == u"sideSlope" ? value : 0;
      // A depth is given because 复算 of a ditch without a depth stops with a different message, as
      // stopsNameTheSegment shows.
      failing.D_沟深度_m = 0.5;
    } else if (field == u"unknown") {
      failing.D_管道材质 = QStringLiteral("没有的管");
    } else if (field == u"diameter") {
      // 650 is not a size of the material in the catalogue, while the 600 set above passes 复算 in
      // the other rows.
      failing.D_管径mm = value;
    } else if (field == u"slope") {
      failing.D_坡度千分之 = value;
    } else if (field == u"additional") {
      // The two flows of 1.7e308 add up to 3.4e308. That exceeds the largest double, so the design
      // flow is no longer finite.
      failing.D_附加流量_ls = value;
      failing.D_支管汇水面积_ha = 0.1;
      failing.D_支管径流系数 = 0.65;
      failing.D_支管设计流量_ls = value;
    } else if (field == u"area") {
      // With no area at the first segment, the stop comes at index 0 (1-2). The first segment's
      // velocity is then not checked.
      first.D_本段汇水面积_ha = 0;
    }
    f.detail.DetailCalcList = {first, failing};

    const DetailNetworkOutcome out = run(f, recalc);
    QCOMPARE(out.status, Status::Stopped);
    QCOMPARE(out.messageText, message);
    QCOMPARE(out.stoppedAt, stoppedAt);
    QVERIFY(out.refreshGrid);
    if (stoppedAt > 0)
      QNEAR(f.detail.DetailCalcList[0].D_流速_ms, 1.359820733051053);
  }

  // The reason of an error is put after the segment's name with one "出错：", however many the
  // layers below put in front of it.
  void segmentErrorsHaveOnePrefix() {
    // The two 出错： prefixes collapse into one, which moves in front of the segment's name.
    QCOMPARE(DetailMessages::segmentError(QStringLiteral("1-2"),
                                          QStringLiteral("出错：出错：公式系数“(LGP)”无法计算")),
             QStringLiteral("出错：管段\"1-2\"：公式系数“(LGP)”无法计算"));
    QCOMPARE(DetailMessages::segmentError(QStringLiteral("1-2"), QStringLiteral("除数为零")),
             QStringLiteral("出错：管段\"1-2\"：除数为零"));
  }

  // Inputs the intensity driver refuses stop the chain at that segment instead of sizing it with
  // the previous segment's intensity.
  void refusedIntensityStops() {
    Fixture f;
    TDetailCalcData second = pipeSegment();
    // A return period of 0 is refused. The second segment keeps an intensity and flow of 0 instead
    // of taking the first's, and the message carries 出错： only once.
    second.D_重现期_y = 0;
    f.detail.DetailCalcList = {pipeSegment(), second};
    const DetailNetworkOutcome out = run(f, false);
    QCOMPARE(out.status, Status::Stopped);
    QVERIFY2(out.messageText.startsWith(QStringLiteral("出错：管段\"2-3\"：")),
             qPrintable(out.messageText));
    QVERIFY2(!out.messageText.contains(QStringLiteral("出错：出错：")) &&
                 !out.messageText.mid(9).contains(QStringLiteral("出错：")),
             qPrintable(out.messageText));
    QVERIFY(out.refreshGrid);
    QCOMPARE(f.detail.DetailCalcList[1].D_暴雨强度_lsha, 0.0);
    QCOMPARE(f.detail.DetailCalcList[1].D_设计流量_ls, 0.0);
    QNEAR(f.detail.DetailCalcList[0].D_设计流量_ls, 208.30241156481287);
  }

  // A t1 the driver would refuse is reported on its edit before anything changes.
  void invalidT1ChangesNothing() {
    Fixture f;
    f.detail.DetailCalcList = {pipeSegment()};
    // A t1 of 0 is rejected before the run, so the totals are not set either and still read 0.00.
    f.inputs.EditStormTime = QStringLiteral("0");
    const DetailNetworkOutcome out = run(f, false);
    QCOMPARE(out.status, Status::InputRejected);
    QCOMPARE(out.balloonEdit, std::optional<CalcEdit>(CalcEdit::EditStormTime));
    QVERIFY(out.balloonText.startsWith(QStringLiteral("出错：[")));
    QCOMPARE(f.detail.DetailCalcList[0].D_暴雨强度_lsha, 0.0);
    QCOMPARE(f.detail.totalPipeLengthText(), QStringLiteral("0.00"));
  }

  // The chain computes from values: the session's record, the formula list's selection and the
  // text of the window's last calculation stay as they were, whichever pass runs.
  void sessionStateUntouched_data() {
    QTest::addColumn<bool>("recalc");
    QTest::newRow("初算") << false;
    QTest::newRow("复算") << true;
  }
  void sessionStateUntouched() {
    QFETCH(bool, recalc);
    Fixture f;
    f.detail.DetailCalcList = {pipeSegment(), pipeSegment()};
    f.detail.DetailCalcList[0].D_管径mm = 600;
    f.detail.DetailCalcList[1].D_管径mm = 800;
    // These values are sentinels; after either pass they must be unchanged, which shows the chain
    // does not write into the session's record.
    StormCalcState &state = f.session.state();
    TAllData &d = state.AllData;
    d.A_重现期 = 7;
    d.A_降雨历时 = 33;
    d.A_暴雨强度_LSha = 1.5;
    d.A_横管管径 = 123;
    d.A_汇水面积 = 4567;
    state.CalcText = QStringLiteral("计算过程：之前的计算");
    const int selected = state.FormulaList.selected;
    const TFormulaObject *current = state.CurrentFormula;
    QCOMPARE(calcDetailNetwork(f.session, f.detail, f.inputs,
                               recalc ? ChainPass::Recalc : ChainPass::Initial)
                 .status,
             Status::Finished);
    QVERIFY(f.detail.DetailCalcList[1].D_暴雨强度_lsha > 0);
    QCOMPARE(d.A_重现期, 7.0);
    QCOMPARE(d.A_降雨历时, 33.0);
    QCOMPARE(d.A_暴雨强度_LSha, 1.5);
    QCOMPARE(d.A_横管管径, 123.0);
    QCOMPARE(d.A_汇水面积, 4567.0);
    QCOMPARE(state.CalcText, QStringLiteral("计算过程：之前的计算"));
    QCOMPARE(state.FormulaList.selected, selected);
    QCOMPARE(state.CurrentFormula, current);
  }

  // A chain with no segments ends with Empty and does nothing more.
  void emptyChainDoesNothing() {
    Fixture f;
    QCOMPARE(run(f, false).status, Status::Empty);
  }
};

LINSUAN_TEST(TestDetailNetwork)
#include "test_chain_network.moc"
