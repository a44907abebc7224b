// Networks of chains against values worked out by hand from the formulas of the test catalogue
// (q = 2011(1+0.811 lg P)/(t+8)^0.711 L/(s·ha); Manning for full pipes, n = 0.013, by nominal
// diameter): a T-shaped network and a two-level tree, their junctions (durations, areas, mean
// runoff coefficients, flows, sizing), 复算 of the whole network, and the junctions that cannot be
// followed.
#include "chain/network_model.h"
#include "chain_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace DetailTest;
using Status = DetailNetworkOutcome::Status;

namespace {

bool near(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

#define QNEAR(actual, expected)                                                                    \
  QVERIFY2(near((actual), (expected)),                                                             \
           qPrintable(                                                                             \
               QStringLiteral("%1 != %2").arg((actual), 0, 'g', 17).arg((expected), 0, 'g', 17)))

// The hand calculation: one segment at a time, as a designer does it on paper.
namespace Hand {

double intensity(double P, double t) {
  return 2011 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711);
}

double velocity(double diameterMm, double slopePermille) {
  const double r = diameterMm / 1000 / 4; // hydraulic radius of a full pipe
  return 1 / 0.013 * std::pow(r, 2.0 / 3) * std::sqrt(slopePermille / 1000);
}

double capacityLs(double diameterMm, double slopePermille) {
  const double d = diameterMm / 1000;
  return velocity(diameterMm, slopePermille) * M_PI * d * d / 4 * 1000;
}

double diameterFor(double flowLs, double slopePermille) {
  for (const double d : {300.0, 400.0, 500.0, 600.0, 800.0, 1000.0})
    if (capacityLs(d, slopePermille) >= flowLs)
      return d;
  return 0;
}

// What the hand calculation keeps of a segment.
struct Segment {
  double t = 0, transferred = 0, psi = 0, q = 0, Q = 0, D = 0, tEnd = 0;
};

// A segment of `length` m and `area` ha at ψ `psi`, P = 2, 5‰, whose upstream manhole receives
// `arriving` (the segments that end there) and the typed branch `branchArea`/`branchFlow`.
Segment segment(double t1, const std::vector<Segment> &arriving,
                const std::vector<double> &arrivingArea, double length, double area, double psi,
                double branchArea = 0, double branchPsi = 0, double branchFlow = 0) {
  Segment s;
  s.t = t1;
  double psiF = psi * area + branchPsi * branchArea;
  double flowIn = 0;
  for (size_t i = 0; i < arriving.size(); ++i) {
    s.t = std::max(s.t, arriving[i].tEnd);
    s.transferred += arrivingArea[i];
    psiF += arriving[i].psi * arrivingArea[i];
    flowIn += arriving[i].Q;
  }
  const double drained = area + s.transferred + branchArea;
  s.psi = arriving.empty() ? psi : psiF / drained;
  s.q = intensity(2, s.t);
  s.Q = flowIn + psi * s.q * area + (branchArea > 0 ? branchFlow : 0);
  s.D = diameterFor(s.Q, 5);
  s.tEnd = s.t + length / velocity(s.D, 5) / 60;
  return s;
}

} // namespace Hand

TDetailCalcData seg(double length, double area, double psi = 0.65) {
  TDetailCalcData d = pipeSegment(area);
  d.D_管段长度_m = length;
  d.D_本段径流系数 = psi;
  return d;
}

NetworkChain chain(const QString &name, std::vector<TDetailCalcData> segments,
                   std::optional<ChainJunction> junction = std::nullopt) {
  NetworkChain c;
  c.name = name;
  c.state.DetailCalcList = std::move(segments);
  c.junction = junction;
  return c;
}

void compareSegment(const TDetailCalcData &s, const Hand::Segment &h, const char *where) {
  const QByteArray at(where);
  QVERIFY2(near(s.D_汇流时间_min, h.t), at + " t");
  QVERIFY2(near(s.D_转输汇水面积_ha, h.transferred), at + " transferred area");
  QVERIFY2(near(s.D_综合径流系数, h.psi), at + " mean runoff coefficient");
  QVERIFY2(near(s.D_暴雨强度_lsha, h.q), at + " q");
  QVERIFY2(near(s.D_设计流量_ls, h.Q), at + QByteArray(" Q ") +
                                           QByteArray::number(s.D_设计流量_ls, 'g', 17) +
                                           " != " + QByteArray::number(h.Q, 'g', 17));
  QVERIFY2(s.D_管径mm == h.D, at + " diameter");
  QVERIFY2(near(s.D_汇流时间_min + s.D_管内时间_min, h.tEnd), at + " t at its end");
}

} // namespace

class TestNetworkCalc : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // 主线 1-2-3, 支线A (three longer segments) joining manhole 2: the branch's duration is the
  // longer one there, and everything it drains goes on down 主线 2-3. 复算 of the whole network
  // with the diameters 初算 chose gives the same numbers.
  void tShapedNetwork() {
    Fixture f;
    ChainNetwork net;
    net.chains.push_back(chain(QStringLiteral("主线"), {seg(100, 1), seg(100, 1)}));
    net.chains.push_back(
        chain(QStringLiteral("支线A"), {seg(150, 0.5), seg(150, 0.5, 0.9)}, ChainJunction{0, 2}));
    QCOMPARE(calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial).status,
             Status::Finished);

    using Hand::segment;
    const Hand::Segment a1 = segment(10, {}, {}, 150, 0.5, 0.65);
    const Hand::Segment a2 = segment(10, {a1}, {0.5}, 150, 0.5, 0.9);
    const Hand::Segment m1 = segment(10, {}, {}, 100, 1, 0.65);
    const Hand::Segment m2 = segment(10, {m1, a2}, {1, 1.0}, 100, 1, 0.65);
    QVERIFY(a2.tEnd > m1.tEnd); // the branch's path decides the duration at the junction
    compareSegment(net.chains[1].state.DetailCalcList[0], a1, "支线A 1-2");
    compareSegment(net.chains[1].state.DetailCalcList[1], a2, "支线A 2-3");
    compareSegment(net.chains[0].state.DetailCalcList[0], m1, "主线 1-2");
    compareSegment(net.chains[0].state.DetailCalcList[1], m2, "主线 2-3");
    QNEAR(net.chains[0].state.DetailCalcList[1].D_汇流时间_min, a2.tEnd);
    QNEAR(net.chains[0].state.DetailCalcList[1].D_单位流量lsha, m2.Q / 3);
    QVERIFY(net.computed());
    QCOMPARE(net.chains[0].state.totalAreaText(), QStringLiteral("2.0000"));
    QCOMPARE(net.chains[1].state.totalPipeLengthText(), QStringLiteral("300.00"));
    QNEAR(net.totalArea(), 3.0);
    QNEAR(net.totalPipeLength(), 500.0);
    QCOMPARE(net.junctionText(1), QStringLiteral("支线A → 主线 2"));

    const ChainNetwork first = net;
    QCOMPARE(calcChainNetwork(f.session, net, f.inputs, ChainPass::Recalc).status,
             Status::Finished);
    for (size_t c = 0; c < 2; ++c)
      for (size_t k = 0; k < 2; ++k) {
        const TDetailCalcData &s = net.chains[c].state.DetailCalcList[k];
        const TDetailCalcData &was = first.chains[c].state.DetailCalcList[k];
        QCOMPARE(s.D_管径mm, was.D_管径mm);
        QNEAR(s.D_设计流量_ls, was.D_设计流量_ls);
        QNEAR(s.D_汇流时间_min, was.D_汇流时间_min);
      }
  }

  // A two-level tree: 支线A1 joins 支线A at its manhole 2, 支线A joins 主线 at manhole 3, and the
  // short 支线B joins 主线 at manhole 2, where 主线's own path is the longer. 主线 2-3 also has a
  // branch typed by hand (0.3 ha, ψ 0.5, 20 L/s), which still counts.
  void twoLevelTree() {
    Fixture f;
    ChainNetwork net;
    TDetailCalcData withTyped = seg(120, 0.8);
    withTyped.D_支管汇水面积_ha = 0.3;
    withTyped.D_支管径流系数 = 0.5;
    withTyped.D_支管设计流量_ls = 20;
    net.chains.push_back(
        chain(QStringLiteral("主线"), {seg(200, 1.2), withTyped, seg(100, 0.6), seg(80, 0.4)}));
    net.chains.push_back(
        chain(QStringLiteral("支线A"), {seg(90, 0.7), seg(110, 0.9, 0.8)}, ChainJunction{0, 3}));
    net.chains.push_back(
        chain(QStringLiteral("支线A1"), {seg(250, 1.5, 0.55)}, ChainJunction{1, 2}));
    net.chains.push_back(chain(QStringLiteral("支线B"), {seg(20, 0.2, 0.9)}, ChainJunction{0, 2}));
    QCOMPARE(calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial).status,
             Status::Finished);

    using Hand::segment;
    const Hand::Segment a1 = segment(10, {}, {}, 250, 1.5, 0.55);
    const Hand::Segment b = segment(10, {}, {}, 20, 0.2, 0.9);
    const Hand::Segment aFirst = segment(10, {}, {}, 90, 0.7, 0.65);
    const Hand::Segment aSecond = segment(10, {aFirst, a1}, {0.7, 1.5}, 110, 0.9, 0.8);
    const Hand::Segment m1 = segment(10, {}, {}, 200, 1.2, 0.65);
    const Hand::Segment m2 = segment(10, {m1, b}, {1.2, 0.2}, 120, 0.8, 0.65, 0.3, 0.5, 20);
    const Hand::Segment m3 =
        segment(10, {m2, aSecond}, {1.2 + 0.2 + 0.8 + 0.3, 0.7 + 1.5 + 0.9}, 100, 0.6, 0.65);
    const Hand::Segment m4 = segment(10, {m3}, {2.5 + 3.1 + 0.6}, 80, 0.4, 0.65);
    QVERIFY(m1.tEnd > b.tEnd); // 主线's own path decides at manhole 2
    compareSegment(net.chains[2].state.DetailCalcList[0], a1, "支线A1 1-2");
    compareSegment(net.chains[3].state.DetailCalcList[0], b, "支线B 1-2");
    compareSegment(net.chains[1].state.DetailCalcList[0], aFirst, "支线A 1-2");
    compareSegment(net.chains[1].state.DetailCalcList[1], aSecond, "支线A 2-3");
    compareSegment(net.chains[0].state.DetailCalcList[0], m1, "主线 1-2");
    compareSegment(net.chains[0].state.DetailCalcList[1], m2, "主线 2-3");
    compareSegment(net.chains[0].state.DetailCalcList[2], m3, "主线 3-4");
    compareSegment(net.chains[0].state.DetailCalcList[3], m4, "主线 4-5");
    // Everything upstream arrives at the last segment: 主线 3.3 ha (typed branch included), 支线A
    // 1.6, 支线A1 1.5, 支线B 0.2.
    QNEAR(net.chains[0].state.DetailCalcList[3].D_转输汇水面积_ha + 0.4, 3.3 + 1.6 + 1.5 + 0.2);
    QCOMPARE(net.displayOrder(), (std::vector<int>{0, 3, 1, 2}));
  }

  // Junctions that cannot be followed stop the run before anything changes; a segment that
  // stops names its chain.
  void brokenJunctions_data() {
    QTest::addColumn<int>("toChain");
    QTest::addColumn<int>("toNode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such manhole") << 0 << 3 << QStringLiteral("检查井3不存在");
    QTest::newRow("manhole 0") << 0 << 0 << QStringLiteral("检查井0不存在");
    QTest::newRow("no such chain") << 5 << 1 << QStringLiteral("接入管线不存在");
    QTest::newRow("into itself") << 1 << 1 << QStringLiteral("接入管线不存在");
  }
  void brokenJunctions() {
    QFETCH(int, toChain);
    QFETCH(int, toNode);
    QFETCH(QString, message);
    Fixture f;
    ChainNetwork net;
    net.chains.push_back(chain(QStringLiteral("主线"), {seg(100, 1), seg(100, 1)}));
    net.chains.push_back(
        chain(QStringLiteral("支线A"), {seg(100, 1)}, ChainJunction{toChain, toNode}));
    const DetailNetworkOutcome out = calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial);
    QCOMPARE(out.status, Status::Failed);
    QVERIFY2(out.messageText.contains(message), qPrintable(out.messageText));
    QCOMPARE(net.chains[0].state.DetailCalcList[0].D_设计流量_ls, 0.0);
  }

  void circleAndNamesRefused() {
    Fixture f;
    ChainNetwork net;
    net.chains.push_back(chain(QStringLiteral("主线"), {seg(100, 1)}));
    net.chains.push_back(
        chain(QStringLiteral("支线A"), {seg(100, 1), seg(100, 1)}, ChainJunction{2, 1}));
    net.chains.push_back(
        chain(QStringLiteral("支线B"), {seg(100, 1), seg(100, 1)}, ChainJunction{1, 2}));
    QVERIFY(net.problem().contains(QStringLiteral("环路")));
    QCOMPARE(calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial).status, Status::Failed);
    net.chains[2].junction = ChainJunction{0, 1};
    QVERIFY(net.problem().isEmpty());
    net.chains[2].name = QStringLiteral("支线A");
    QVERIFY(net.problem().contains(QStringLiteral("重复")));
  }

  // A segment that cannot be sized stops the network naming its chain and segment.
  void stopNamesTheChain() {
    Fixture f;
    ChainNetwork net;
    net.chains.push_back(chain(QStringLiteral("主线"), {seg(100, 1), seg(100, 1)}));
    TDetailCalcData flat = seg(100, 1);
    flat.D_坡度千分之 = -1;
    net.chains.push_back(chain(QStringLiteral("支线A"), {seg(100, 1), flat}, ChainJunction{0, 2}));
    const DetailNetworkOutcome out = calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial);
    QCOMPARE(out.status, Status::Stopped);
    QCOMPARE(out.stoppedChain, 1);
    QCOMPARE(out.stoppedAt, 1);
    QVERIFY2(out.messageText.contains(QStringLiteral("\"支线A 2-3\"的坡度")),
             qPrintable(out.messageText));
    QVERIFY(!net.computed());
  }
};

LINSUAN_TEST(TestNetworkCalc)
#include "test_network_calc.moc"
