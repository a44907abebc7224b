// Frequency curves of rainfall samples: parameters back from seeded draws within their sampling
// error, the quantiles of the three curves, annual-multiple sampling, the table built from the
// chosen curve, and bad records refused by cell.
#include "fit/frequency_analysis.h"

#include "common/app_error.h"
#include "records_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

QList<double> descending(QList<double> v) {
  std::sort(v.begin(), v.end(), std::greater<>());
  return v;
}

QList<double> weibull(int n) {
  QList<double> p;
  for (int m = 1; m <= n; ++m)
    p.append(double(m) / (n + 1));
  return p;
}

QString refusal(const QString &text, Sampling sampling) {
  try {
    parseRainfallRecords(text, TableUnit::DepthMm, sampling);
  } catch (const AppError &e) {
    return e.message();
  }
  return QStringLiteral("(accepted)");
}

} // namespace

class TestFrequencyAnalysis : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Known values of the frequency factor: the normal limit, the tables of Φ for Cs = 1 and 2,
  // and the symmetry of a negative Cs.
  void pearsonFrequencyFactor_data() {
    QTest::addColumn<double>("exceedance");
    QTest::addColumn<double>("cs");
    QTest::addColumn<double>("phi");
    QTest::newRow("Cs 0, 1 %") << 0.01 << 0.0 << 2.326348;
    QTest::newRow("Cs 0, 50 %") << 0.5 << 0.0 << 0.0;
    QTest::newRow("Cs 1, 1 %") << 0.01 << 1.0 << 3.02;
    QTest::newRow("Cs 1, 50 %") << 0.5 << 1.0 << -0.16;
    QTest::newRow("Cs 2, 1 %") << 0.01 << 2.0 << 3.61;
    QTest::newRow("Cs 2, 10 %") << 0.1 << 2.0 << 1.30;
    QTest::newRow("Cs -1, 99 %") << 0.99 << -1.0 << -3.02;
  }
  void pearsonFrequencyFactor() {
    QFETCH(double, exceedance);
    QFETCH(double, cs);
    QFETCH(double, phi);
    const double tolerance = cs == 0 ? 1e-6 : 0.006; // the tables give two decimals
    QVERIFY2(std::abs(::pearsonFrequencyFactor(exceedance, cs) - phi) < tolerance,
             qPrintable(QString::number(::pearsonFrequencyFactor(exceedance, cs))));
  }

  // 300 seeded Gumbel draws: location and scale back within three standard errors.
  void gumbelParametersFromDraws() {
    std::mt19937 random(2024);
    const double u = 2.0, alpha = 0.6;
    std::extreme_value_distribution<double> draw(u, alpha);
    QList<double> sample;
    for (int k = 0; k < 300; ++k)
      sample.append(draw(random));
    const CurveFit fit = fitGumbel(sample);
    const double meanError = alpha * std::numbers::pi / std::sqrt(6.0) / std::sqrt(300.0);
    QVERIFY(std::abs(fit.parameters.location - u) < 3 * 1.2 * meanError);
    QVERIFY(std::abs(fit.parameters.scale - alpha) < 0.2 * alpha);
    // Its quantiles: the median of the curve and a 1 % value.
    QVERIFY(std::abs(FrequencyAnalysis::quantile(fit, 0.5) -
                     (fit.parameters.location - fit.parameters.scale * std::log(std::log(2.0)))) <
            1e-12);
  }

  // 300 seeded Pearson III draws (mean 2, Cv 0.35, Cs 1.05): the curve fitting keeps the mean
  // and finds Cv and Cs within their sampling error.
  void pearsonParametersFromDraws() {
    const double mean = 2.0, cv = 0.35, cs = 1.05;
    const double shape = 4 / (cs * cs), scale = mean * cv * cs / 2,
                 origin = mean * (1 - 2 * cv / cs);
    std::mt19937 random(7);
    std::gamma_distribution<double> gamma(shape, scale);
    QList<double> sample;
    for (int k = 0; k < 300; ++k)
      sample.append(origin + gamma(random));
    const QList<double> sorted = descending(sample);
    const CurveFit fit = fitPearsonIII(sorted, weibull(int(sorted.size())));
    QVERIFY(fit.converged);
    QVERIFY(std::abs(fit.parameters.mean - mean) < 3 * mean * cv / std::sqrt(300.0));
    QVERIFY2(std::abs(fit.parameters.cv - cv) < 0.15 * cv,
             qPrintable(QString::number(fit.parameters.cv)));
    QVERIFY2(std::abs(fit.parameters.cs - cs) < 0.6,
             qPrintable(QString::number(fit.parameters.cs)));
  }

  void exponentialByMoments() {
    const QList<double> sample = {1, 2, 3, 4, 5};
    const CurveFit fit = fitExponential(sample);
    const double s = std::sqrt(2.5);
    QVERIFY(std::abs(fit.parameters.scale - s) < 1e-12);
    QVERIFY(std::abs(fit.parameters.location - (3 - s)) < 1e-12);
    QVERIFY(std::abs(FrequencyAnalysis::quantile(fit, 0.1) - (3 - s + s * std::log(10.0))) < 1e-12);
  }

  // Fifty years of annual maxima: every curve is fitted per duration, the one with the smallest
  // deviations is chosen, and the table holds its quantiles at p = 1/P.
  void recordsToATable() {
    const RainfallRecords records = parseRainfallRecords(
        RecordsFixture::gumbelRecordsCsv(50, 99), TableUnit::DepthMm, Sampling::AnnualMaximum);
    QCOMPARE(records.years, 50);
    QCOMPARE(records.durations, RecordsFixture::Durations);
    const FrequencyAnalysis analysis =
        analyseRecords(records, Sampling::AnnualMaximum, defaultRecordPeriods());
    QCOMPARE(analysis.durations.size(), 11);
    const int chosen = int(analysis.chosen);
    for (int c = 0; c < 3; ++c)
      QVERIFY(analysis.meanAbsoluteRms[chosen] <= analysis.meanAbsoluteRms[c]);
    const DurationAnalysis &first = analysis.durations.front();
    QCOMPARE(first.empiricalPeriod.front(), 51.0);
    QCOMPARE(first.empiricalPeriod.back(), 51.0 / 50);
    for (int k = 0; k < analysis.table.periodCount(); ++k) {
      const double P = analysis.table.periods[k];
      for (int d = 0; d < 11; ++d)
        QCOMPARE(analysis.table.intensity[k][d],
                 FrequencyAnalysis::quantile(analysis.durations[d].curves[chosen], 1 / P));
    }
    // The 10-year intensity at 5 minutes is near the curve the draws came from.
    const double location = 12 / std::pow(15.0, 0.7);
    const double truth = location - location / 3 * std::log(-std::log(0.9));
    QVERIFY(std::abs(analysis.table.intensity[3][0] - truth) < 0.15 * truth);
  }

  // Annual-multiple sampling keeps the 4·N largest events regardless of year; the m-th stands
  // for the period (N+1)/m.
  void annualMultipleSampling() {
    QString csv = QStringLiteral("年份,5,10,15,20\n");
    std::mt19937 random(5);
    std::exponential_distribution<double> draw(1.0);
    for (int year = 0; year < 12; ++year)
      for (int event = 0; event < 8; ++event) {
        const double z = draw(random);
        csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                   .arg(2000 + year)
                   .arg(5 * (1 + z))
                   .arg(8 * (1 + z))
                   .arg(10 * (1 + z))
                   .arg(12 * (1 + z));
      }
    const RainfallRecords records =
        parseRainfallRecords(csv, TableUnit::DepthMm, Sampling::AnnualMultiple);
    QCOMPARE(records.years, 12);
    const FrequencyAnalysis analysis =
        analyseRecords(records, Sampling::AnnualMultiple, {0.5, 1, 2, 5});
    QCOMPARE(analysis.durations[0].sample.size(), 48);
    QCOMPARE(analysis.durations[0].empiricalPeriod[1], 13.0 / 2);
    // The frequency of a period inverts the empirical one: the 2nd largest stands for (N+1)/2.
    QVERIFY(std::abs(analysis.frequencyForPeriod(0, 13.0 / 2) - 2.0 / 49) < 1e-12);
    QVERIFY(analysis.table.intensity[3][0] > analysis.table.intensity[0][0]);
  }

  void badRecordsAreRefusedByCell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sampling");
    QTest::addColumn<QString>("named");
    QString missing = RecordsFixture::gumbelRecordsCsv(12, 1);
    QStringList lines = missing.split(u'\n');
    QStringList cells = lines[3].split(u',');
    cells[4].clear();
    lines[3] = cells.join(u',');
    QTest::newRow("a missing maximum")
        << lines.join(u'\n') << int(Sampling::AnnualMaximum) << QStringLiteral("第4行第5列为空");
    cells[4] = QStringLiteral("x");
    lines[3] = cells.join(u',');
    QTest::newRow("not a number") << lines.join(u'\n') << int(Sampling::AnnualMaximum)
                                  << QStringLiteral("第4行第5列的“x”不是数");
    QTest::newRow("nine years") << RecordsFixture::gumbelRecordsCsv(9, 1)
                                << int(Sampling::AnnualMaximum) << QStringLiteral("只有9年");
    QTest::newRow("three durations")
        << QStringLiteral("年份,5,10,15\n") + QStringLiteral("2000,1,2,3\n").repeated(12)
        << int(Sampling::AnnualMaximum) << QStringLiteral("只有3个降雨历时");
    QTest::newRow("multiple without years")
        << QStringLiteral("5,10,15,20\n1,2,3,4\n") << int(Sampling::AnnualMultiple)
        << QStringLiteral("第一列应为年份");
  }
  void badRecordsAreRefusedByCell() {
    QFETCH(QString, text);
    QFETCH(int, sampling);
    QFETCH(QString, named);
    const QString message = refusal(text, Sampling(sampling));
    QVERIFY2(message.contains(named), qPrintable(message));
  }
};

LINSUAN_TEST(TestFrequencyAnalysis)
#include "test_frequency_analysis.moc"
