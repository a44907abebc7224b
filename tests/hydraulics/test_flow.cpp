// A flow keeps its unit and converts only when asked, with the program's one set of factors.
#include "hydraulics/flow.h"

#include "test_registry.h"

#include <QTest>

Q_DECLARE_METATYPE(FlowUnit)

class TestFlow : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void conversions_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<FlowUnit>("unit");
    QTest::addColumn<double>("ls");
    QTest::addColumn<double>("m3s");
    QTest::addColumn<double>("m3h");
    QTest::newRow("L/s") << 25.0 << FlowUnit::LitresPerSecond << 25.0 << 0.025 << 90.0;
    QTest::newRow("m³/s") << 0.5 << FlowUnit::CubicMetresPerSecond << 500.0 << 0.5 << 1800.0;
    QTest::newRow("m³/h") << 36.0 << FlowUnit::CubicMetresPerHour << 10.0 << 0.01 << 36.0;
    QTest::newRow("nothing") << 0.0 << FlowUnit::CubicMetresPerHour << 0.0 << 0.0 << 0.0;
    QTest::newRow("negative") << -3.6 << FlowUnit::CubicMetresPerHour << -1.0 << -0.001 << -3.6;
  }
  void conversions() {
    QFETCH(double, value);
    QFETCH(FlowUnit, unit);
    QFETCH(double, ls);
    QFETCH(double, m3s);
    QFETCH(double, m3h);
    const Flow f(value, unit);
    QCOMPARE(f.unit(), unit);
    QCOMPARE(f.value(), value);
    QCOMPARE(f.ls(), ls);
    QCOMPARE(f.m3s(), m3s);
    QCOMPARE(f.m3h(), m3h);
    // Stated again in another unit, the flow reads the same in every unit.
    const Flow inLs = f.to(FlowUnit::LitresPerSecond);
    QCOMPARE(inLs.unit(), FlowUnit::LitresPerSecond);
    QCOMPARE(inLs.value(), ls);
    QCOMPARE(inLs.m3h(), m3h);
  }

  // The value given comes back exactly in its own unit: a capacity in m³/s is not rounded by a
  // trip through L/s, and the calculation text's digits are those of the old conversions.
  void ownUnitIsExact() {
    const double awkward = 0.1 + 0.2;
    QCOMPARE(Flow::cubicMetresPerSecond(awkward).m3s(), awkward);
    QCOMPARE(Flow::cubicMetresPerHour(awkward).m3h(), awkward);
    QCOMPARE(Flow::litresPerSecond(awkward).ls(), awkward);
    QCOMPARE(Flow::cubicMetresPerSecond(awkward).ls(), awkward * 1000);
    QCOMPARE(Flow::litresPerSecond(awkward).m3h(), awkward * 3600 / 1000);
    QVERIFY(Flow::litresPerSecond(1) == Flow::litresPerSecond(1));
    QVERIFY(!(Flow::litresPerSecond(1000) == Flow::cubicMetresPerSecond(1)));
    QCOMPARE(flowUnitSymbol(FlowUnit::CubicMetresPerHour), QStringLiteral("m³/h"));
  }
};

LINSUAN_TEST(TestFlow)
#include "test_flow.moc"
