// Fitting total and single-period formulas to tables: coefficients back from exact tables, the
// statistics of noisy ones against a direct computation, the period conversion of annual-maximum
// sampling, and a failed fit reported as such.
#include "fit/formula_fit.h"

#include "common/app_error.h"
#include "fit_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace FitFixture;

namespace {

bool closeRelative(double actual, double expected, double tolerance) {
  return std::abs(actual - expected) <= tolerance * std::max(1.0, std::abs(expected));
}

} // namespace

class TestFormulaFit : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Published coefficients (the q formulas' 167A1 divided by 167) give their tables, which are
  // fitted back to them.
  void exactTablesGiveTheirCoefficientsBack_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("A1");
    QTest::addColumn<double>("C");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("n");
    QTest::addColumn<int>("unit");
    QTest::newRow("广州中心城区 总公式") << 1 << 13290.630 / 167 << 0.607 << 39.126 << 0.956
                                         << int(TableUnit::LitresPerSecondHectare);
    QTest::newRow("北京 手册公式")
        << 1 << 2001.0 / 167 << 0.811 << 8.0 << 0.711 << int(TableUnit::LitresPerSecondHectare);
    QTest::newRow("海口 经典公式")
        << 1 << 1330.0 / 167 << 0.780 << 7.5 << 0.680 << int(TableUnit::LitresPerSecondHectare);
    QTest::newRow("苏州 市区 总公式")
        << 1 << 17.969 << 1.24 << 18.415 << 0.785 << int(TableUnit::MmPerMinute);
    QTest::newRow("昆明 样式二") << 2 << 15.99 << 11.74 << 16.28 << 0.793
                                 << int(TableUnit::MmPerMinute);
    QTest::newRow("样式二 q") << 2 << 2001.0 / 167 << 1622.811 / 167 << 8.0 << 0.711
                              << int(TableUnit::LitresPerSecondHectare);
  }
  void exactTablesGiveTheirCoefficientsBack() {
    QFETCH(int, style);
    QFETCH(double, A1);
    QFETCH(double, C);
    QFETCH(double, b);
    QFETCH(double, n);
    QFETCH(int, unit);
    const TotalFormula known = style == 1 ? style1(A1, C, b, n) : style2(A1, C, b, n);
    const StormTable table = tableOf(known);
    const TableFit fit = fitTable(table, known.style, TableUnit(unit));
    QVERIFY(fit.converged());
    QVERIFY2(closeRelative(fit.total.A1, A1, 1e-6),
             qPrintable(QString::number(fit.total.A1, 'g', 12)));
    QVERIFY2(closeRelative(fit.total.C, C, 1e-6),
             qPrintable(QString::number(fit.total.C, 'g', 12)));
    QVERIFY2(closeRelative(fit.total.b, b, 1e-6),
             qPrintable(QString::number(fit.total.b, 'g', 12)));
    QVERIFY2(closeRelative(fit.total.n, n, 1e-6),
             qPrintable(QString::number(fit.total.n, 'g', 12)));
    // The written coefficients are the published ones, so the table is met exactly.
    QVERIFY2(
        fit.statistics.meanAbsoluteRms < 1e-9,
        qPrintable(totalFormulaText(fit) + u' ' + QString::number(fit.statistics.meanAbsoluteRms)));
    QVERIFY(fit.statistics.meanRelativeRms < 1e-9);
    QVERIFY(fit.statistics.accepted());
    // Every single-period formula reproduces its own column.
    for (int k = 0; k < table.periodCount(); ++k) {
      const PeriodFormula &p = fit.periodFormulas[k];
      QCOMPARE(p.outcome, FitOutcome::Converged);
      QVERIFY(closeRelative(p.b, b, 1e-6));
      QVERIFY(closeRelative(p.n, n, 1e-6));
      const double expectedA = style == 1 ? A1 * (1 + C * std::log10(table.periods[k]))
                                          : A1 + C * std::log10(table.periods[k]);
      QVERIFY(closeRelative(p.A, expectedA, 1e-6));
    }
  }

  void formulaTextToTheCatalogueDigits() {
    const TableFit q = fitTable(tableOf(style1(13290.630 / 167, 0.607, 39.126, 0.956)),
                                FormulaStyle::Style1, TableUnit::LitresPerSecondHectare);
    QCOMPARE(totalFormulaText(q), QStringLiteral("q=13290.630(1+0.607lgP)/(t+39.126)^0.956"));
    const TableFit i = fitTable(tableOf(style2(15.99, 11.74, 16.28, 0.793)), FormulaStyle::Style2,
                                TableUnit::MmPerMinute);
    QCOMPARE(totalFormulaText(i), QStringLiteral("i=(15.990+11.740lgP)/(t+16.280)^0.793"));
    QCOMPARE(periodFormulaText(i, 0).left(2), QStringLiteral("i="));
    // A depth table gives a formula in mm/min; an mm/h table one in mm/h.
    const TableFit h = fitTable(tableOf(style1(1330.0 / 167, 0.78, 7.5, 0.68)),
                                FormulaStyle::Style1, TableUnit::MmPerHour);
    QCOMPARE(totalFormulaText(h), QStringLiteral("i=477.844(1+0.780lgP)/(t+7.500)^0.680"));
    QCOMPARE(formulaUnitFor(TableUnit::DepthMm), TableUnit::MmPerMinute);
  }

  // Seeded noise of 1 to 3 %: the fit converges from its own starting values, stays near the
  // coefficients, and its statistics are those of a direct computation with the written formula.
  void noisyTablesMatchADirectComputation_data() {
    QTest::addColumn<double>("noise");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("style");
    QTest::newRow("1 %") << 0.01 << 11u << 1;
    QTest::newRow("2 %") << 0.02 << 12u << 1;
    QTest::newRow("3 %") << 0.03 << 13u << 1;
    QTest::newRow("3 % 样式二") << 0.03 << 14u << 2;
  }
  void noisyTablesMatchADirectComputation() {
    QFETCH(double, noise);
    QFETCH(unsigned, seed);
    QFETCH(int, style);
    const TotalFormula known =
        style == 1 ? style1(16.696, 0.954, 18.825, 0.751) : style2(16.696, 15.9, 18.825, 0.751);
    const StormTable table = withNoise(tableOf(known), noise, seed);
    const TableFit fit = fitTable(table, known.style, TableUnit::MmPerMinute);
    QVERIFY(fit.converged());
    QVERIFY(std::abs(fit.total.n - known.n) < 0.05);
    QVERIFY(std::abs(fit.total.b - known.b) < 5);

    // The statistics by hand, with the coefficients as written.
    const double A1 = roundCoefficient(fit.total.A1), b = roundCoefficient(fit.total.b),
                 n = roundCoefficient(fit.total.n), C = roundCoefficient(fit.total.C);
    double sumAbsolute = 0, sumRelative = 0;
    int counted = 0;
    for (int k = 0; k < table.periodCount(); ++k) {
      const double P = table.periods[k];
      double squares = 0, relative = 0;
      for (int j = 0; j < table.durationCount(); ++j) {
        const double top = style == 1 ? A1 * (1 + C * std::log10(P)) : A1 + C * std::log10(P);
        const double d = top / std::pow(table.durations[j] + b, n) - table.intensity[k][j];
        squares += d * d;
        relative += std::pow(d / table.intensity[k][j], 2);
      }
      const double absoluteRms = std::sqrt(squares / table.durationCount());
      QVERIFY(std::abs(fit.statistics.absoluteRms[k] - absoluteRms) < 1e-12);
      if (P >= 2 && P <= 20) {
        sumAbsolute += absoluteRms;
        sumRelative += std::sqrt(relative / table.durationCount());
        ++counted;
      }
    }
    QCOMPARE(fit.statistics.averagedPeriods, counted);
    QVERIFY(std::abs(fit.statistics.meanAbsoluteRms - sumAbsolute / counted) < 1e-12);
    QVERIFY(std::abs(fit.statistics.meanRelativeRms - sumRelative / counted) < 1e-12);
    // Noise of a few per cent keeps the relative deviation near its size.
    QVERIFY(fit.statistics.meanRelativeRms > 0.2 * noise);
    QVERIFY(fit.statistics.meanRelativeRms < noise);
  }

  // A table of annual-maximum periods P_M fitted with the conversion gives the formula in P_E:
  // 海口's total formula I, whose P is P_E = 1/(ln P_M − ln(P_M − 1)).
  void annualMaximumPeriodsConvert() {
    QVERIFY(std::abs(exceedancePeriodFromAnnualMaximum(2) - 1.0 / std::log(2.0)) < 1e-15);
    QVERIFY(std::abs(exceedancePeriodFromAnnualMaximum(10) - 9.4912) < 1e-4);
    for (double pm : {1.5, 2.0, 5.0, 100.0})
      QVERIFY(std::abs(annualMaximumPeriodFromExceedance(exceedancePeriodFromAnnualMaximum(pm)) -
                       pm) < 1e-9 * pm);
    QVERIFY_THROWS_EXCEPTION(AppError, exceedancePeriodFromAnnualMaximum(1));

    const TotalFormula haikou = style1(16.742, 0.490, 19.757, 0.642);
    StormTable table;
    table.periods = {2, 3, 5, 10};
    table.durations = StandardDurations;
    for (double pm : table.periods) {
      QList<double> column;
      for (double t : table.durations)
        column.append(haikou.intensity(exceedancePeriodFromAnnualMaximum(pm), t));
      table.intensity.append(column);
    }
    const TableFit converted = fitTable(table, FormulaStyle::Style1, TableUnit::MmPerMinute,
                                        PeriodBasis::AnnualMaximumToExceedance);
    QVERIFY(converted.converged());
    QVERIFY(closeRelative(converted.total.A1, 16.742, 1e-6));
    QVERIFY(closeRelative(converted.total.C, 0.490, 1e-6));
    QVERIFY(closeRelative(converted.total.b, 19.757, 1e-6));
    QVERIFY(closeRelative(converted.total.n, 0.642, 1e-6));
    QVERIFY(totalFormulaText(converted).contains(QStringLiteral("lgP_E")));
    // Read as P without the conversion, the same table gives other coefficients and errors.
    const TableFit asGiven = fitTable(table, FormulaStyle::Style1, TableUnit::MmPerMinute);
    QVERIFY(std::abs(asGiven.total.C - 0.490) > 0.01);
    QVERIFY(asGiven.statistics.meanAbsoluteRms > converted.statistics.meanAbsoluteRms);
  }

  // A table no formula of the shape can follow (intensity rising with t in one period) ends in a
  // fit that is not reported as converged.
  void aFormulaOutsideItsDomainIsNotReportedAsConverged() {
    StormTable table = tableOf(style1(10, 0.8, 10, 0.7));
    for (int j = 0; j < table.durationCount(); ++j)
      table.intensity[0][j] = 0.5 + 0.1 * j; // rising with t
    const TableFit fit = fitTable(table, FormulaStyle::Style1, TableUnit::MmPerMinute);
    QVERIFY(fit.periodFormulas[0].outcome != FitOutcome::Converged);
    QVERIFY(!fit.converged());
  }
};

LINSUAN_TEST(TestFormulaFit)
#include "test_formula_fit.moc"
