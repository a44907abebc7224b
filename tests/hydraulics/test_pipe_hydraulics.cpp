// Circular pipes by Manning's formula and the three catalogue searches, on records given directly.
#include "hydraulics/flow.h"
#include "hydraulics/pipe_hydraulics.h"

#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
// True when `actual` shows as `expected` at `decimals` decimals.
bool showsAs(double actual, double expected, int decimals) {
  return std::abs(actual - expected) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}

PipeRecord record(const QString &diameters, const QString &inner, double n, const QString &type,
                  const QString &prefix = u"DN"_s) {
  PipeRecord r;
  r.diameters = splitPipeList(diameters);
  r.innerDiameters = splitPipeList(inner);
  r.roughness = n;
  r.pipeType = type;
  r.prefix = prefix;
  return r;
}

double fullFlow(double d, double slope, double n) {
  CircularPipeFlow f;
  if (!calcCircularPipe(d, 1, slope, n, f))
    return std::numeric_limits<double>::quiet_NaN();
  return f.flow;
}

const QString Concrete = u"混凝土管"_s;
} // namespace

class TestPipeHydraulics : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void circularPipeExamples_data() {
    QTest::addColumn<double>("fill");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("perimeter"); // < 0: not checked
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("flow");
    // d = 300 mm, s = 3‰, n = 0.013, to the digits the worked examples give.
    QTest::newRow("full") << 1.0 << 0.070686 << -1.0 << 0.075 << 0.7493 << 0.05297;
    QTest::newRow("fill 0.8") << 0.8 << 0.060622 << 0.66429 << 0.091258 << 0.8540 << 0.05177;
  }
  void circularPipeExamples() {
    QFETCH(double, fill);
    QFETCH(double, area);
    QFETCH(double, perimeter);
    QFETCH(double, radius);
    QFETCH(double, velocity);
    QFETCH(double, flow);
    CircularPipeFlow r;
    QVERIFY(calcCircularPipe(300, fill, 3, 0.013, r));
    QVERIFY2(showsAs(r.area, area, 6), qPrintable(QString::number(r.area, 'g', 17)));
    if (perimeter > 0)
      QVERIFY2(showsAs(r.wettedPerimeter, perimeter, 5),
               qPrintable(QString::number(r.wettedPerimeter, 'g', 17)));
    QVERIFY2(showsAs(r.hydraulicRadius, radius, 6),
             qPrintable(QString::number(r.hydraulicRadius, 'g', 17)));
    QVERIFY2(showsAs(r.velocity, velocity, 4), qPrintable(QString::number(r.velocity, 'g', 17)));
    QVERIFY2(showsAs(r.flow, flow, 5), qPrintable(QString::number(r.flow, 'g', 17)));
    QCOMPARE(r.flow, r.area * r.velocity);
  }

  void fullAndNearlyFull() {
    CircularPipeFlow full;
    CircularPipeFlow partial;
    QVERIFY(calcCircularPipe(300, 1, 3, 0.013, full));
    QVERIFY(calcCircularPipe(300, 0.999999, 3, 0.013, partial));
    // Exactly 1 takes the whole circle; 0.999999 the segment formula, leaving out the top sliver.
    QCOMPARE(full.wettedPerimeter, std::numbers::pi * 0.3);
    QVERIFY(partial.wettedPerimeter < full.wettedPerimeter);
    QVERIFY(partial.area < full.area);
    QVERIFY(partial.flow != full.flow);
    QVERIFY(std::abs(partial.flow - full.flow) / full.flow < 1e-3);
  }

  void circularPipeFaults_data() {
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("fill");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("n");
    QTest::addColumn<bool>("ok");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("fill 0") << 300.0 << 0.0 << 3.0 << 0.013 << false;
    QTest::newRow("fill above 1") << 300.0 << 1.2 << 3.0 << 0.013 << false;
    QTest::newRow("negative fill") << 300.0 << -0.1 << 3.0 << 0.013 << false;
    QTest::newRow("zero diameter, full") << 0.0 << 1.0 << 3.0 << 0.013 << false;
    QTest::newRow("zero diameter, partial") << 0.0 << 0.5 << 3.0 << 0.013 << false;
    QTest::newRow("negative diameter") << -300.0 << 1.0 << 3.0 << 0.013 << false;
    QTest::newRow("zero roughness") << 300.0 << 1.0 << 3.0 << 0.0 << false;
    QTest::newRow("negative slope") << 300.0 << 1.0 << -1.0 << 0.013 << false;
    QTest::newRow("NaN slope") << 300.0 << 1.0 << nan << 0.013 << false;
    QTest::newRow("zero slope carries nothing") << 300.0 << 1.0 << 0.0 << 0.013 << true;
    QTest::newRow("half full") << 300.0 << 0.5 << 3.0 << 0.013 << true;
  }
  void circularPipeFaults() {
    QFETCH(double, d);
    QFETCH(double, fill);
    QFETCH(double, slope);
    QFETCH(double, n);
    QFETCH(bool, ok);
    CircularPipeFlow r;
    QCOMPARE(calcCircularPipe(d, fill, slope, n, r), ok);
    QVERIFY(std::isfinite(r.area) && std::isfinite(r.wettedPerimeter) &&
            std::isfinite(r.hydraulicRadius) && std::isfinite(r.velocity) && std::isfinite(r.flow));
    if (ok && slope == 0)
      QCOMPARE(r.flow, 0.0);
  }

  void findDiameter_data() {
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("calcDiameter");
    const double cap300 = fullFlow(300, 3, 0.013);
    const double cap400inner = fullFlow(380, 3, 0.013);
    QTest::newRow("exactly the 300 capacity takes 300")
        << false << cap300 << true << 300.0 << 300.0;
    QTest::newRow("a hair above takes 400")
        << false << std::nextafter(cap300, 1.0) << true << 400.0 << 400.0;
    QTest::newRow("small flow takes the first") << false << 0.001 << true << 200.0 << 200.0;
    QTest::newRow("by inner: 285 mm cannot, 380 mm can")
        << true << cap300 << true << 400.0 << 380.0;
    QTest::newRow("by inner: exactly the 380 capacity")
        << true << cap400inner << true << 400.0 << 380.0;
    QTest::newRow("too much: outputs of the largest tried")
        << false << 10.0 << false << 400.0 << 400.0;
    QTest::newRow("too much by inner") << true << 10.0 << false << 400.0 << 380.0;
  }
  void findDiameter() {
    QFETCH(bool, byInner);
    QFETCH(double, target);
    QFETCH(bool, ok);
    QFETCH(double, diameter);
    QFETCH(double, calcDiameter);
    const PipeRecord r = record(u"200|300|400"_s, u"190|285|380"_s, 0.013, Concrete);
    PipeSizing out;
    QCOMPARE(findPipeDiameter(r, byInner, 3, 1, target, out), ok);
    QCOMPARE(out.diameter, diameter);
    QCOMPARE(out.calcDiameter, calcDiameter);
    QCOMPARE(out.prefix, u"DN"_s);
    CircularPipeFlow expected;
    QVERIFY(calcCircularPipe(calcDiameter, 1, 3, 0.013, expected));
    QCOMPARE(out.flow, expected.flow);
    QCOMPARE(out.velocity, expected.velocity);
  }

  // The value searches say what they were asked and what they found, in one PipeSizing.
  void valueSearches_data() {
    QTest::addColumn<int>("search"); // 0 smallest pipe, 1 flattest slope, 2 capacity
    QTest::addColumn<double>("flowLs");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("foundDiameter");
    QTest::addColumn<double>("foundSlope");
    // Just below the capacity of 300 at 3‰ (its capacity at 2‰ is 18 % lower).
    const double cap300Ls = fullFlow(300, 3, 0.013) * 1000 * 0.99;
    QTest::newRow("smallest pipe for the 300 capacity")
        << 0 << cap300Ls << 3.0 << 0.0 << true << 300.0 << 3.0;
    QTest::newRow("smallest pipe, too much flow")
        << 0 << 10000.0 << 3.0 << 0.0 << false << 400.0 << 3.0;
    QTest::newRow("flattest slope of 300 for its 3‰ capacity")
        << 1 << cap300Ls << 0.0 << 300.0 << true << 300.0 << 3.0;
    QTest::newRow("flattest slope, unlisted diameter")
        << 1 << cap300Ls << 0.0 << 250.0 << false << 0.0 << 0.0;
    QTest::newRow("capacity of 400 at 3‰") << 2 << 0.0 << 3.0 << 400.0 << true << 400.0 << 3.0;
    QTest::newRow("capacity, unlisted diameter") << 2 << 0.0 << 3.0 << 250.0 << false << 0.0 << 3.0;
  }
  void valueSearches() {
    QFETCH(int, search);
    QFETCH(double, flowLs);
    QFETCH(double, slope);
    QFETCH(double, diameter);
    QFETCH(bool, found);
    QFETCH(double, foundDiameter);
    QFETCH(double, foundSlope);
    const PipeRecord r = record(u"200|300|400"_s, u"190|285|380"_s, 0.013, Concrete);
    PipeRequest request;
    // The flow in m³/h: the search must convert it, not take the number as it stands.
    request.flow = Flow::litresPerSecond(flowLs).to(FlowUnit::CubicMetresPerHour);
    request.slopePermille = slope;
    request.diameterMm = diameter;
    request.fillRatio = 1;
    const PipeSizing s = search == 0   ? smallestPipe(r, request)
                         : search == 1 ? flattestSlope(r, request)
                                       : pipeCapacity(r, request);
    QCOMPARE(s.found, found);
    QCOMPARE(s.diameter, foundDiameter);
    QCOMPARE(s.slope, foundSlope);
    QCOMPARE(s.fillRatio, 1.0);
    QCOMPARE(s.prefix, u"DN"_s);
    if (found) {
      CircularPipeFlow expected;
      QVERIFY(calcCircularPipe(foundDiameter, 1, foundSlope, 0.013, expected));
      QCOMPARE(s.capacity().m3s(), expected.flow);
      QCOMPARE(s.capacity().ls(), expected.flow * 1000);
      QCOMPARE(s.velocity, expected.velocity);
      if (search != 2)
        QVERIFY(s.capacity().ls() >= flowLs * (1 - 1e-12));
    }
  }

  void findDiameterBadRecords_data() {
    QTest::addColumn<QString>("diameters");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<double>("n");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("ok");
    const double between = (fullFlow(200, 3, 0.013) + fullFlow(300, 3, 0.013)) / 2;
    QTest::newRow("empty lists") << QString() << QString() << 0.013 << false << 0.001 << false;
    QTest::newRow("not a number before the size")
        << u"200|x|400"_s << u"190|285|380"_s << 0.013 << false << between << false;
    QTest::newRow("not a number after the size is never read")
        << u"200|300|x"_s << u"190|285|380"_s << 0.013 << false << between << true;
    QTest::newRow("inner list shorter, by nominal")
        << u"200|300|400"_s << u"190"_s << 0.013 << false << between << false;
    QTest::newRow("inner list shorter, reached first size only")
        << u"200|300|400"_s << u"190"_s << 0.013 << false << 0.001 << true;
    QTest::newRow("decimal comma is not a number")
        << u"200|300,5"_s << u"190|285"_s << 0.013 << false << between << false;
    QTest::newRow("roughness 0 carries nothing")
        << u"200|300|400"_s << u"190|285|380"_s << 0.0 << false << 0.001 << false;
  }
  void findDiameterBadRecords() {
    QFETCH(QString, diameters);
    QFETCH(QString, inner);
    QFETCH(double, n);
    QFETCH(bool, byInner);
    QFETCH(double, target);
    QFETCH(bool, ok);
    PipeSizing out;
    out.flow = 99; // a stale value from an earlier search must not pass as a capacity
    QCOMPARE(findPipeDiameter(record(diameters, inner, n, Concrete), byInner, 3, 1, target, out),
             ok);
  }

  void slopeSearchVelocityLimit_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("ok");
    QTest::newRow("塑料管 stops at 5 m/s") << u"塑料管"_s << false;
    QTest::newRow("钢管 goes on to 10 m/s") << u"钢管"_s << true;
    QTest::newRow("铸铁管 goes on to 10 m/s") << u"铸铁管"_s << true;
    QTest::newRow("混凝土管 is held at 5 m/s") << u"混凝土管"_s << false;
    QTest::newRow("no type is held at 5 m/s") << QString() << false;
  }
  void slopeSearchVelocityLimit() {
    QFETCH(QString, type);
    QFETCH(bool, ok);
    // 110 mm at n = 0.009 needs about 7 m/s for this flow.
    const PipeRecord r = record(u"75|110|160"_s, u"70|103.6|152"_s, 0.009, type, u"dn"_s);
    CircularPipeFlow at7;
    QVERIFY(calcCircularPipe(110, 1, 478, 0.009, at7));
    QVERIFY(at7.velocity > 6.9 && at7.velocity < 7.1);
    PipeSizing out;
    QCOMPARE(findPipeSlope(r, false, 110, 1, at7.flow, out), ok);
    QCOMPARE(out.calcDiameter, 110.0);
    QCOMPARE(out.prefix, u"dn"_s);
    if (ok) {
      QVERIFY(out.flow >= at7.flow);
      QVERIFY(out.velocity <= 10);
    } else {
      QVERIFY(out.velocity > 5 && out.velocity < 5.1);
      QVERIFY(out.flow < at7.flow);
    }
  }

  void slopeSearchWholePermille_data() {
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("byInner");
    QTest::newRow("tiny flow: 2‰") << 0.0001 << false;
    QTest::newRow("flow 0: 2‰") << 0.0 << false;
    QTest::newRow("moderate") << 0.012 << false;
    QTest::newRow("moderate by inner") << 0.012 << true;
    QTest::newRow("exact capacity at 7‰") << fullFlow(160, 7, 0.013) << false;
    QTest::newRow("large") << 0.05 << false;
  }
  void slopeSearchWholePermille() {
    QFETCH(double, target);
    QFETCH(bool, byInner);
    const PipeRecord r = record(u"110|160|200"_s, u"103.6|152|190"_s, 0.013, u"钢管"_s);
    PipeSizing out;
    QVERIFY(findPipeSlope(r, byInner, 160, 1, target, out));
    QCOMPARE(out.slope, std::floor(out.slope));
    QVERIFY(out.slope >= 2);
    QCOMPARE(out.calcDiameter, byInner ? 152.0 : 160.0);
    QVERIFY(out.flow >= target);
    if (out.slope > 2) // the slope one ‰ lower does not carry the flow: it is the smallest
      QVERIFY(fullFlow(out.calcDiameter, out.slope - 1, 0.013) < target);
  }

  void slopeSearchPositions() {
    const PipeRecord r = record(u"110|160|200"_s, u"103.6|152|190"_s, 0.013, u"钢管"_s);
    PipeSizing out;
    QVERIFY(findPipeSlope(r, true, 200, 1, 0.001, out));
    QCOMPARE(out.diameter, 200.0);
    QCOMPARE(out.calcDiameter, 190.0);
    // A diameter that is not in the list, and none chosen (0), have no slope: not the largest's.
    QVERIFY(!findPipeSlope(r, true, 125, 1, 0.001, out));
    QVERIFY(!findPipeSlope(r, false, 0, 1, 0.001, out));
    // Nothing to take a position from.
    QVERIFY(!findPipeSlope(PipeRecord{}, false, 110, 1, 0.001, out));
    QVERIFY(!findPipeSlope(record(u"110|x"_s, u"100|y"_s, 0.013, u"钢管"_s), false, 160, 1, 0.001,
                           out));
    QVERIFY(
        !findPipeSlope(record(u"110|160"_s, u"100"_s, 0.013, u"钢管"_s), true, 160, 1, 0.001, out));
    QVERIFY(
        findPipeSlope(record(u"110|160"_s, u"100"_s, 0.013, u"钢管"_s), false, 160, 1, 0.001, out));
    QVERIFY(!findPipeSlope(record(u"110"_s, u"100"_s, 0.0, u"钢管"_s), false, 110, 1, 0.001, out));
  }

  void slopeSearchOutOfSteps() {
    // A 2 mm pipe never gets near the velocity limit, so the steps run out: no slope found.
    const PipeRecord r = record(u"2"_s, u"2"_s, 0.013, u"钢管"_s);
    PipeSizing out;
    QVERIFY(!findPipeSlope(r, false, 2, 1, 0.01, out));
    QCOMPARE(out.slope, 10001.0);
    QVERIFY(out.flow < 0.01);
  }

  void byDiameter_data() {
    QTest::addColumn<double>("d");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("calcDiameter");
    QTest::newRow("nominal") << 300.0 << false << true << 300.0;
    QTest::newRow("inner") << 300.0 << true << true << 285.0;
    QTest::newRow("not a catalogue size") << 250.0 << false << false << 0.0;
    QTest::newRow("not a catalogue size by inner") << 250.0 << true << false << 0.0;
  }
  void byDiameter() {
    QFETCH(double, d);
    QFETCH(bool, byInner);
    QFETCH(bool, ok);
    QFETCH(double, calcDiameter);
    const PipeRecord r = record(u"200|300|400"_s, u"190|285|380"_s, 0.013, Concrete);
    PipeSizing out;
    QCOMPARE(calcPipeByDiameter(r, byInner, d, 0.8, 4, out), ok);
    QCOMPARE(out.prefix, u"DN"_s);
    if (!ok)
      return;
    QCOMPARE(out.diameter, d);
    QCOMPARE(out.calcDiameter, calcDiameter);
    CircularPipeFlow expected;
    QVERIFY(calcCircularPipe(calcDiameter, 0.8, 4, 0.013, expected));
    QCOMPARE(out.flow, expected.flow);
    QCOMPARE(out.velocity, expected.velocity);
  }

  void byDiameterFormulaFault() {
    // The diameter is in the list, so the search succeeds even though the pipe formula cannot
    // run; the capacity it reports is then nothing.
    PipeSizing out;
    out.flow = 99;
    QVERIFY(calcPipeByDiameter(record(u"200|300"_s, u"190|285"_s, 0.0, Concrete), false, 300, 1, 3,
                               out));
    QCOMPARE(out.flow, 0.0);
    QCOMPARE(out.velocity, 0.0);
    QVERIFY(!calcPipeByDiameter(PipeRecord{}, false, 300, 1, 3, out));
  }
};

LINSUAN_TEST(TestPipeHydraulics)
#include "test_pipe_hydraulics.moc"
