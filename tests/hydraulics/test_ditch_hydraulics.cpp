// Ditch kinds, the ditch capacity and the depth search.
#include "hydraulics/ditch_hydraulics.h"

#include "common/number_format.h"

#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
bool showsAs(double actual, double expected, int decimals) {
  return std::abs(actual - expected) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}

struct Section {
  bool open;
  double m, i, n, b;
};

// The depth search as defined: millimetre after millimetre from 1 mm up to 1000 m.
bool depthStepByStep(double flowLs, const Section &s, DitchDepthResult &out) {
  out = DitchDepthResult{};
  DitchFlowResult r;
  double capacity = 0;
  int k = 0;
  while (capacity < flowLs / 1000 && k < MaxDitchDepthMillimetres) {
    ++k;
    if (calcDitchFlow(s.open, s.m, s.i, s.n, k / 1000.0, s.b, r)) {
      capacity = r.flow;
      out.velocity = r.velocity;
    }
  }
  if (capacity < flowLs / 1000) {
    out = DitchDepthResult{};
    return false;
  }
  out.depth = k / 1000.0;
  out.capacity = capacity * 1000;
  return true;
}

double flowAt(const Section &s, double h) {
  DitchFlowResult r;
  return calcDitchFlow(s.open, s.m, s.i, s.n, h, s.b, r) ? r.flow
                                                         : std::numeric_limits<double>::quiet_NaN();
}

const Section OpenRect{true, 0, 0.005, 0.013, 0.4};
const Section CoveredRect{false, 0, 0.005, 0.013, 0.4};
} // namespace

Q_DECLARE_METATYPE(Section)

class TestDitchHydraulics : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void kinds() {
    QCOMPARE(ditchKinds(),
             QStringList({u"矩形明沟"_s, u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s}));
  }

  void names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ditch");
    QTest::addColumn<bool>("trapezoid");
    QTest::addColumn<bool>("rect");
    QTest::addColumn<bool>("open");
    QTest::newRow("矩形明沟") << u"矩形明沟"_s << true << false << true << true;
    QTest::newRow("梯形明沟") << u"梯形明沟"_s << true << true << false << true;
    QTest::newRow("矩形暗沟") << u"矩形暗沟"_s << true << false << true << false;
    QTest::newRow("梯形暗沟") << u"梯形暗沟"_s << true << true << false << false;
    QTest::newRow("梯形明沟(浆砌)") << u"梯形明沟(浆砌)"_s << true << true << false << true;
    QTest::newRow("prefixed: 砖砌矩形暗沟") << u"砖砌矩形暗沟"_s << true << false << true << false;
    QTest::newRow("明沟 alone is no kind") << u"明沟"_s << false << false << false << false;
    QTest::newRow("梯形 without a kind") << u"梯形管"_s << false << false << false << false;
    QTest::newRow("a pipe") << u"PVC-U排水管"_s << false << false << false << false;
    QTest::newRow("empty") << QString() << false << false << false << false;
  }
  void names() {
    QFETCH(QString, name);
    QFETCH(bool, ditch);
    QFETCH(bool, trapezoid);
    QFETCH(bool, rect);
    QFETCH(bool, open);
    QCOMPARE(isDitchMaterial(name), ditch);
    QCOMPARE(isTrapezoidDitch(name), trapezoid);
    QCOMPARE(isRectDitch(name), rect);
    QCOMPARE(isOpenDitch(name), open);
  }

  void kindsInList() {
    const QStringList pipes{u"PVC-U排水管"_s, u"钢管"_s};
    QStringList list = pipes;
    setDitchKindsInList(list, false);
    QCOMPARE(list, pipes + ditchKinds());
    setDitchKindsInList(list, false);
    QCOMPARE(list, pipes + ditchKinds()); // never twice
    setDitchKindsInList(list, true);
    QCOMPARE(list, pipes);
    setDitchKindsInList(list, true); // does not end with 梯形暗沟: unchanged
    QCOMPARE(list, pipes);

    QStringList moved = pipes + ditchKinds();
    moved.move(moved.size() - 1, 0); // no longer the last entry
    const QStringList before = moved;
    setDitchKindsInList(moved, true);
    QCOMPARE(moved, before);

    QStringList empty;
    setDitchKindsInList(empty, true);
    QVERIFY(empty.isEmpty());
    setDitchKindsInList(empty, false);
    QCOMPARE(empty, ditchKinds());
  }

  void flowExamples_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("perimeter");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("flow");
    // B = 0.40 m, h = 0.20 m, n = 0.013, i = 0.005.
    QTest::newRow("open") << true << 0.8 << 0.1 << 1.1719 << 0.093749;
    QTest::newRow("covered") << false << 1.2 << 0.066667 << 0.8943 << 0.071544;
  }
  void flowExamples() {
    QFETCH(bool, open);
    QFETCH(double, perimeter);
    QFETCH(double, radius);
    QFETCH(double, velocity);
    QFETCH(double, flow);
    DitchFlowResult r;
    QVERIFY(calcDitchFlow(open, 0, 0.005, 0.013, 0.2, 0.4, r));
    QVERIFY(showsAs(r.area, 0.08, 12));
    QVERIFY(showsAs(r.wettedPerimeter, perimeter, 12));
    QVERIFY(showsAs(r.hydraulicRadius, radius, 6));
    QVERIFY2(showsAs(r.velocity, velocity, 4), qPrintable(QString::number(r.velocity, 'g', 17)));
    QVERIFY2(showsAs(r.flow, flow, 6), qPrintable(QString::number(r.flow, 'g', 17)));
  }

  void flowFaults_data() {
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("i");
    QTest::addColumn<double>("n");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no depth, no width") << 0.0 << 0.005 << 0.013 << 0.0 << 0.0 << false;
    QTest::newRow("no depth, some width") << 0.0 << 0.005 << 0.013 << 0.0 << 0.4 << true;
    QTest::newRow("zero roughness") << 0.0 << 0.005 << 0.0 << 0.2 << 0.4 << false;
    QTest::newRow("negative gradient") << 0.0 << -0.005 << 0.013 << 0.2 << 0.4 << false;
    QTest::newRow("NaN depth") << 0.0 << 0.005 << 0.013 << std::numeric_limits<double>::quiet_NaN()
                               << 0.4 << false;
    QTest::newRow("triangle (no width)") << 1.0 << 0.005 << 0.013 << 0.2 << 0.0 << true;
  }
  void flowFaults() {
    QFETCH(double, m);
    QFETCH(double, i);
    QFETCH(double, n);
    QFETCH(double, h);
    QFETCH(double, b);
    QFETCH(bool, ok);
    for (bool open : {true, false}) {
      DitchFlowResult r;
      QCOMPARE(calcDitchFlow(open, m, i, n, h, b, r), ok);
      QVERIFY(std::isfinite(r.flow) && std::isfinite(r.velocity) &&
              std::isfinite(r.hydraulicRadius));
    }
  }

  void trapezoidCarriesMore() {
    const Section trapezoid{true, 2, 0.005, 0.013, 0.4};
    QVERIFY(flowAt(trapezoid, 0.2) > flowAt(OpenRect, 0.2));
    const Section coveredTrapezoid{false, 2, 0.005, 0.013, 0.4};
    QVERIFY(flowAt(coveredTrapezoid, 0.2) > flowAt(CoveredRect, 0.2));
  }

  void depthExamples_data() {
    QTest::addColumn<Section>("section");
    QTest::addColumn<double>("flow");
    QTest::addColumn<double>("depth");
    QTest::addColumn<double>("shownCapacity"); // R(2, 2, capacity)
    QTest::newRow("open 0.40, Q 90") << OpenRect << 90.0 << 0.194 << 90.01;
    QTest::newRow("open 0.40, Q 93.7") << OpenRect << 93.7 << 0.200 << 93.75;
    QTest::newRow("open 0.40, Q 0") << OpenRect << 0.0 << 0.0 << 0.0;
    QTest::newRow("covered 0.40, Q 90") << CoveredRect << 90.0 << 0.235 << 90.13;
    QTest::newRow("covered 0.40, Q 93.7") << CoveredRect << 93.7 << 0.242 << 93.96;
  }
  void depthExamples() {
    QFETCH(Section, section);
    QFETCH(double, flow);
    QFETCH(double, depth);
    QFETCH(double, shownCapacity);
    DitchDepthResult r;
    QVERIFY(calcDitchDepth(flow, section.open, section.m, section.i, section.n, section.b, r));
    QCOMPARE(r.depth, depth);
    QCOMPARE(roundSignificant(2, 2, r.capacity), shownCapacity);
    QVERIFY(r.capacity >= flow);
    if (flow > 0) {
      // The millimetre below does not carry the flow.
      QVERIFY(flowAt(section, r.depth - 0.001) * 1000 < flow);
      DitchFlowResult at;
      QVERIFY(calcDitchFlow(section.open, section.m, section.i, section.n, r.depth, section.b, at));
      QCOMPARE(r.velocity, at.velocity);
    } else {
      QCOMPARE(r.velocity, 0.0);
    }
  }

  // The value forms: the section carries the kind, the flow its unit.
  void valueForms() {
    const DitchSection open{u"矩形明沟"_s, 0.4, 0, 0.013, 0.005};
    const DitchSizing byFlow = ditchDepthFor(open, Flow::cubicMetresPerSecond(0.09));
    QVERIFY(byFlow.found);
    QCOMPARE(byFlow.depth, 0.194);
    QCOMPARE(byFlow.section.kind, u"矩形明沟"_s);
    QCOMPARE(byFlow.capacity.unit(), FlowUnit::LitresPerSecond);
    QCOMPARE(roundSignificant(2, 2, byFlow.capacity.ls()), 90.01);

    const DitchSizing atDepth = ditchAtDepth(open, byFlow.depth);
    QVERIFY(atDepth.found);
    QCOMPARE(atDepth.capacity.ls(), flowAt(OpenRect, 0.194) * 1000);
    QCOMPARE(atDepth.velocity, byFlow.velocity);

    // A covered ditch of the same section needs more depth for the same flow.
    DitchSection covered = open;
    covered.kind = u"矩形暗沟"_s;
    QCOMPARE(ditchDepthFor(covered, Flow::litresPerSecond(90)).depth, 0.235);

    // Faults: no roughness, no depth found.
    DitchSection rough = open;
    rough.roughness = 0;
    const DitchSizing fault = ditchAtDepth(rough, 0.2);
    QVERIFY(!fault.found);
    QCOMPARE(fault.capacity.ls(), 0.0);
    QVERIFY(!ditchDepthFor(open, Flow::litresPerSecond(1e12)).found);
  }

  void coveredNeedsMoreDepth_data() {
    QTest::addColumn<double>("m");
    QTest::newRow("rectangle") << 0.0;
    QTest::newRow("trapezoid m 2") << 2.0;
  }
  void coveredNeedsMoreDepth() {
    QFETCH(double, m);
    for (double flow : {5.0, 90.0, 1500.0}) {
      DitchDepthResult open;
      DitchDepthResult covered;
      QVERIFY(calcDitchDepth(flow, true, m, 0.005, 0.013, 0.4, open));
      QVERIFY(calcDitchDepth(flow, false, m, 0.005, 0.013, 0.4, covered));
      QVERIFY(covered.depth > open.depth);
    }
  }

  void depthBeyondLimit_data() {
    QTest::addColumn<Section>("section");
    QTest::addColumn<double>("flow");
    QTest::newRow("flat ditch (i 0)") << Section{true, 0, 0, 0.013, 0.4} << 10.0;
    QTest::newRow("too much for 1000 m") << OpenRect << 1e15;
    QTest::newRow("zero roughness") << Section{true, 0, 0.005, 0, 0.4} << 10.0;
    QTest::newRow("negative gradient") << Section{false, 0, -0.005, 0.013, 0.4} << 10.0;
    QTest::newRow("infinite flow") << OpenRect << std::numeric_limits<double>::infinity();
    QTest::newRow("NaN flow") << OpenRect << std::numeric_limits<double>::quiet_NaN();
  }
  void depthBeyondLimit() {
    QFETCH(Section, section);
    QFETCH(double, flow);
    DitchDepthResult r{1, 2, 3};
    QVERIFY(!calcDitchDepth(flow, section.open, section.m, section.i, section.n, section.b, r));
    QCOMPARE(r.depth, 0.0);
    QCOMPARE(r.velocity, 0.0);
    QCOMPARE(r.capacity, 0.0);
  }

  void depthAtTheLimit() {
    // Exactly the capacity at 1000 m is still found; a little more is not.
    const double atLimit = flowAt(CoveredRect, 1000.0) * 1000;
    DitchDepthResult r;
    QVERIFY(calcDitchDepth(atLimit, false, 0, 0.005, 0.013, 0.4, r));
    QCOMPARE(r.depth, 1000.0);
    QVERIFY(!calcDitchDepth(atLimit * (1 + 1e-9), false, 0, 0.005, 0.013, 0.4, r));
  }

  // The search goes by bisection; it must land on the millimetre the step-by-step search finds.
  void depthEqualsStepByStep_data() {
    QTest::addColumn<Section>("section");
    QTest::addColumn<double>("flow");
    QTest::newRow("open rect, Q 90") << OpenRect << 90.0;
    QTest::newRow("open rect, Q 93.7") << OpenRect << 93.7;
    QTest::newRow("open rect, Q 93.75 (near a millimetre)")
        << OpenRect << flowAt(OpenRect, 0.2) * 1000;
    QTest::newRow("covered rect, Q 90") << CoveredRect << 90.0;
    QTest::newRow("covered rect, tiny flow") << CoveredRect << 1e-6;
    QTest::newRow("open trapezoid m 2") << Section{true, 2, 0.005, 0.013, 0.4} << 250.0;
    QTest::newRow("covered trapezoid m 1.5, n 0.025")
        << Section{false, 1.5, 0.002, 0.025, 0.6} << 800.0;
    QTest::newRow("covered triangle (no width)") << Section{false, 1, 0.003, 0.014, 0} << 40.0;
    QTest::newRow("wide shallow open") << Section{true, 0, 0.0005, 0.02, 30} << 12000.0;
    QTest::newRow("steep narrow covered") << Section{false, 0, 0.2, 0.013, 0.1} << 3000.0;
    QTest::newRow("deep covered, some metres") << Section{false, 0.5, 0.001, 0.013, 0.3} << 60000.0;
    QTest::newRow("cannot carry (flat)") << Section{false, 0, 0, 0.013, 0.4} << 5.0;
    QTest::newRow("cannot carry (too much)") << Section{false, 0, 0.005, 0.013, 0.4} << 1e15;
    QTest::newRow("negative side slope, reachable")
        << Section{false, -0.1, 0.005, 0.013, 1.0} << 2000.0;
    QTest::newRow("negative side slope, beyond the peak")
        << Section{true, -0.1, 0.005, 0.013, 1.0} << 1e9;
  }
  void depthEqualsStepByStep() {
    QFETCH(Section, section);
    QFETCH(double, flow);
    DitchDepthResult expected;
    const bool expectedOk = depthStepByStep(flow, section, expected);
    DitchDepthResult r;
    QCOMPARE(calcDitchDepth(flow, section.open, section.m, section.i, section.n, section.b, r),
             expectedOk);
    QCOMPARE(r.depth, expected.depth);
    QCOMPARE(r.velocity, expected.velocity);
    QCOMPARE(r.capacity, expected.capacity);
  }

  // The bisection rests on the capacity growing with the depth; covered sections included.
  void capacityGrowsWithDepth_data() {
    QTest::addColumn<Section>("section");
    QTest::newRow("covered rect") << CoveredRect;
    QTest::newRow("covered trapezoid m 2") << Section{false, 2, 0.005, 0.013, 0.4};
    QTest::newRow("covered triangle") << Section{false, 3, 0.005, 0.013, 0};
    QTest::newRow("covered wide") << Section{false, 0.25, 0.001, 0.017, 20};
    QTest::newRow("open rect") << OpenRect;
    QTest::newRow("open trapezoid m 1") << Section{true, 1, 0.001, 0.025, 2};
  }
  void capacityGrowsWithDepth() {
    QFETCH(Section, section);
    double previous = 0;
    for (int k = 1; k <= MaxDitchDepthMillimetres; ++k) {
      const double q = flowAt(section, k / 1000.0);
      if (!(q > previous))
        QFAIL(qPrintable(u"capacity does not grow at %1 mm"_s.arg(k)));
      previous = q;
    }
  }
};

LINSUAN_TEST(TestDitchHydraulics)
#include "test_ditch_hydraulics.moc"
