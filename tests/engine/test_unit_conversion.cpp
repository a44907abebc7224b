#include "common/app_error.h"
#include "engine/unit_conversion.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

class TestUnitConversion : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void intensity_data() {
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("iMin");
    QTest::addColumn<double>("iH");
    QTest::newRow("from q") << 500.0 << 0.0 << 0.0;
    QTest::newRow("from mm/min") << 0.0 << 3.0 << 0.0;
    QTest::newRow("from mm/h") << 0.0 << 0.0 << 180.0;
  }
  void intensity() {
    QFETCH(double, q);
    QFETCH(double, iMin);
    QFETCH(double, iH);
    convertIntensityUnits(q, iMin, iH);
    // i (mm/min) = q × 60 ÷ 10000; i (mm/h) = 60 × i (mm/min).
    QVERIFY(std::fabs(iMin - q * 60 / 10000) < 1e-12);
    QVERIFY(std::fabs(iH - iMin * 60) < 1e-9);
    QVERIFY(q > 0);
  }
  void intensityAllZeroUnchanged() {
    double q = 0, iMin = 0, iH = 0;
    convertIntensityUnits(q, iMin, iH);
    QCOMPARE(q + iMin + iH, 0.0);
  }
  void intensityFirstNonZeroWins() {
    double q = 500, iMin = 99, iH = 99;
    convertIntensityUnits(q, iMin, iH);
    QCOMPARE(iMin, 3.0);
    QCOMPARE(iH, 180.0);
  }

  void flow_data() {
    QTest::addColumn<double>("ls");
    QTest::addColumn<double>("m3s");
    QTest::addColumn<double>("m3h");
    QTest::newRow("from L/s") << 10.0 << 0.0 << 0.0;
    QTest::newRow("from m3/h") << 0.0 << 0.0 << 36.0;
    QTest::newRow("from m3/s") << 0.0 << 0.01 << 0.0;
  }
  void flow() {
    QFETCH(double, ls);
    QFETCH(double, m3s);
    QFETCH(double, m3h);
    convertFlowUnits(ls, m3s, m3h);
    QVERIFY(std::fabs(ls - 10) < 1e-12);
    QVERIFY(std::fabs(m3s - 0.01) < 1e-15);
    QVERIFY(std::fabs(m3h - 36) < 1e-12);
  }
  void flowOrderIsLsThenM3hThenM3s() {
    double ls = 0, m3s = 5, m3h = 36;
    convertFlowUnits(ls, m3s, m3h);
    QCOMPARE(ls, 10.0);
    QCOMPARE(m3s, 0.01);
  }

  void peToPm_data() {
    QTest::addColumn<double>("pe");
    QTest::addColumn<double>("pm");
    QTest::newRow("0.5") << 0.5 << 1.157;
    QTest::newRow("1") << 1.0 << 1.582;
    QTest::newRow("2") << 2.0 << 2.541;
    QTest::newRow("5") << 5.0 << 5.517;
    QTest::newRow("10") << 10.0 << 10.508;
    QTest::newRow("50") << 50.0 << 50.502;
    QTest::newRow("very long period") << 1e16 << 1e16 + 0.5;
  }
  void peToPm() {
    QFETCH(double, pe);
    QFETCH(double, pm);
    QCOMPARE(convertPEToPM(pe), pm);
  }
  void peMustBePositive_data() {
    QTest::addColumn<double>("pe");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
    QTest::newRow("nan") << std::nan("");
  }
  void peMustBePositive() {
    QFETCH(double, pe);
    try {
      convertPEToPM(pe);
      QFAIL("no error");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), QStringLiteral("PE必须大于0"));
    }
  }
};

LINSUAN_TEST(TestUnitConversion)
#include "test_unit_conversion.moc"
