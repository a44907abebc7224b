// The intensity table and the Chicago design storm against the published formulas, computed
// here from their coefficients without the engine: the storm's steps against the instantaneous
// Keifer–Chu intensity integrated numerically over each step.
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"
#include "storm/design_storm.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Province = u"江苏"_s;
// q = 2001(1+0.811 lgP)/(t+8)^0.711, L/(s·ha)
const QString QCity = u"甲市"_s;
// i = (10+8 lgP)/(t+10)^0.7, mm/min
const QString MmMinCity = u"乙市"_s;
// i = 500(1+0.9 lnP)/(t+2.5)^0.8, mm/h
const QString MmHCity = u"丙市"_s;
// i = 500(1+0.9 lnP)/(t-2.5)^0.8, mm/h: no intensity below t = 2.5
const QString NegativeBCity = u"己市"_s;
// Free form: q = 1000(1+lgP)/(t^0.7 + 3)
const QString FreeCity = u"丁市"_s;
// Automatic choice by condition: the Q formula for P ≤ 10, none above.
const QString AutoCity = u"戊市"_s;
// Intensities from the table for whole P and t (only P = 2, t = 10 is listed), else the Q formula.
const QString TableCity = u"庚市"_s;

constexpr int TypeQ =
    FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10;
constexpr int TypeMmMin =
    FormulaType::GivesI | FormulaType::UnitMmMin | FormulaType::Style2 | FormulaType::Log10;
constexpr int TypeMmH =
    FormulaType::GivesI | FormulaType::UnitMmH | FormulaType::Style1 | FormulaType::LogE;

// The published formulas as i in mm/min at P, written out here.
double AOf(const QString &city, double P) {
  if (city == QCity || city == AutoCity)
    return 2001 * (1 + 0.811 * std::log10(P)) * 60 / 10000;
  if (city == MmMinCity)
    return 10 + 8 * std::log10(P);
  // The evaluator's "e" is 2.71828, so every intensity of the program takes ln to that base.
  return 500 * (1 + 0.9 * std::log(P) / std::log(2.71828)) / 60;
}
double bOf(const QString &city) {
  if (city == QCity || city == AutoCity)
    return 8;
  if (city == MmMinCity)
    return 10;
  return city == MmHCity ? 2.5 : -2.5;
}
double nOf(const QString &city) {
  if (city == QCity || city == AutoCity)
    return 0.711;
  return city == MmMinCity ? 0.7 : 0.8;
}
double iMmMin(const QString &city, double P, double t) {
  return AOf(city, P) / std::pow(t + bOf(city), nOf(city));
}

// Keifer–Chu instantaneous intensity (mm/min) at minute s of a storm of T minutes peaking at r·T.
double chicagoIntensity(const QString &city, double P, double T, double r, double s) {
  const double A = AOf(city, P), b = bOf(city), n = nOf(city);
  const double tp = r * T;
  const double x = s <= tp ? (tp - s) / r : (s - tp) / (1 - r);
  return A * ((1 - n) * x + b) / std::pow(x + b, n + 1);
}

// Simpson's rule over one step.
double integrate(const QString &city, double P, double T, double r, double from, double to) {
  const int m = 400;
  const double h = (to - from) / m;
  double sum = chicagoIntensity(city, P, T, r, from) + chicagoIntensity(city, P, T, r, to);
  for (int k = 1; k < m; ++k)
    sum += (k % 2 ? 4 : 2) * chicagoIntensity(city, P, T, r, from + k * h);
  return sum * h / 3;
}

TestCatalogue::Catalogue catalogue() {
  TestCatalogue::Catalogue cat;
  cat.storm << TestCatalogue::storm(u"1"_s, Province, QCity, TypeQ, u"2001"_s, u"0.811"_s, {},
                                    u"8"_s, u"0.711"_s, u"总公式"_s);
  cat.storm << TestCatalogue::storm(u"2"_s, Province, MmMinCity, TypeMmMin, u"10"_s, {}, u"8"_s,
                                    u"10"_s, u"0.7"_s, u"总公式"_s);
  cat.storm << TestCatalogue::storm(u"3"_s, Province, MmHCity, TypeMmH, u"500"_s, u"0.9"_s, {},
                                    u"2.5"_s, u"0.8"_s, u"总公式"_s);
  cat.storm << TestCatalogue::storm(u"6"_s, Province, NegativeBCity, TypeMmH, u"500"_s, u"0.9"_s,
                                    {}, u"-2.5"_s, u"0.8"_s, u"总公式"_s);
  cat.storm << TestCatalogue::storm(u"4"_s, Province, FreeCity, TypeQ, u"@"_s, u"1000*(1+lgP)"_s,
                                    u"(t^0.7+3)"_s, u"0"_s, u"0"_s, u"总公式"_s);
  cat.storm << TestCatalogue::storm(u"5"_s, Province, AutoCity, TypeQ, u"2001"_s, u"0.811"_s, {},
                                    u"8"_s, u"0.711"_s, u"分段"_s, u"P≤10"_s);
  cat.autocity << TestCatalogue::AutoCity{AutoCity, Province, int(AutoChoiceKind::ByCondition), 9,
                                          QString()};
  cat.storm << TestCatalogue::storm(u"7"_s, Province, TableCity, TypeQ, u"2001"_s, u"0.811"_s, {},
                                    u"8"_s, u"0.711"_s, u"总公式"_s);
  cat.autocity << TestCatalogue::AutoCity{TableCity, Province, int(AutoChoiceKind::TableLookup), 10,
                                          QString()};
  cat.substorm << SubStormRow{10, 2, 10, FormulaType::UnitLSha, 300};
  return cat;
}

} // namespace

class TestDesignStorm : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<CalcSession> m_session;

  FormulaSource select(const QString &city) {
    m_session->listCity(Province, city, false);
    return {Province, city, false};
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_session =
        std::make_unique<CalcSession>(TestCatalogue::sessionSources(m_dir.path(), catalogue()));
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  void shapeOfEachFormulaKind_data() {
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("P");
    QTest::newRow("q, style 1, lg") << QCity << u"3"_s;
    QTest::newRow("i mm/min, style 2, lg") << MmMinCity << u"20"_s;
    QTest::newRow("i mm/h, style 1, ln") << MmHCity << u"5"_s;
    QTest::newRow("signed b") << NegativeBCity << u"5"_s;
  }
  void shapeOfEachFormulaKind() {
    QFETCH(QString, city);
    QFETCH(QString, P);
    const StormShape shape = stormShapeAt(*m_session, select(city), P, 120);
    const double p = P.toDouble();
    QVERIFY(qAbs(shape.A - AOf(city, p)) <= 1e-12 * AOf(city, p));
    QVERIFY(qAbs(shape.b - bOf(city)) <= 1e-9);
    QVERIFY(qAbs(shape.n - nOf(city)) <= 1e-12);
  }

  void stepsAreTheKeiferChuIntensityIntegrated_data() {
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("dt");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("peakStep");
    // The peak at r·T lies inside the step of that index.
    QTest::newRow("q, T 120, dt 5, r 0.4") << QCity << 120.0 << 5.0 << 0.4 << 9;
    QTest::newRow("q, T 130, dt 10, r 0.5") << QCity << 130.0 << 10.0 << 0.5 << 6;
    QTest::newRow("mm/min, T 180, dt 1, r 0.4") << MmMinCity << 180.0 << 1.0 << 0.4 << 72;
    QTest::newRow("mm/h, T 60, dt 2, r 0.3") << MmHCity << 60.0 << 2.0 << 0.3 << 9;
  }
  void stepsAreTheKeiferChuIntensityIntegrated() {
    QFETCH(QString, city);
    QFETCH(double, T);
    QFETCH(double, dt);
    QFETCH(double, r);
    QFETCH(int, peakStep);
    const double P = 5;
    const DesignStorm storm =
        buildDesignStorm(*m_session, select(city), u"5"_s, T, dt, r, Extrapolation::Refuse);
    const size_t steps = size_t(T / dt);
    QCOMPARE(storm.depthMm.size(), steps);
    // The total is the formula's depth for T: i(T)·T.
    const double total = iMmMin(city, P, T) * T;
    QVERIFY2(qAbs(storm.totalDepth - total) <= 1e-9 * total,
             qPrintable(u"%1 vs %2"_s.arg(storm.totalDepth).arg(total)));
    QVERIFY(qAbs(storm.cumulativeMm.back() - total) <= 1e-9 * total);
    double sum = 0;
    for (size_t k = 0; k < steps; ++k) {
      const double expected = integrate(city, P, T, r, double(k) * dt, double(k + 1) * dt);
      QVERIFY2(qAbs(storm.depthMm[k] - expected) <= 1e-7 * total,
               qPrintable(u"step %1: %2 vs %3"_s.arg(k).arg(storm.depthMm[k]).arg(expected)));
      QVERIFY(qAbs(storm.intensityMmH[k] - storm.depthMm[k] / dt * 60) <= 1e-12 * total);
      QCOMPARE(storm.endMinutes[k], double(k + 1) * dt);
      sum += storm.depthMm[k];
      QVERIFY(qAbs(storm.cumulativeMm[k] - sum) <= 1e-9 * total);
    }
    QCOMPARE(storm.peakStep, peakStep);
    QCOMPARE(storm.peakIntensityMmH, storm.intensityMmH[size_t(peakStep)]);
    if (r == 0.5)
      for (size_t k = 0; k < steps; ++k)
        QVERIFY(qAbs(storm.depthMm[k] - storm.depthMm[steps - 1 - k]) <= 1e-9 * total);
  }

  void badStormInputsRefused_data() {
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("dt");
    QTest::addColumn<double>("r");
    QTest::addColumn<QString>("message");
    QTest::newRow("dt does not divide T")
        << 120.0 << 7.0 << 0.4 << u"不是时间步长Δt（7分钟）的整数倍"_s;
    QTest::newRow("dt longer than T")
        << 5.0 << 10.0 << 0.4 << u"不是时间步长Δt（10分钟）的整数倍"_s;
    QTest::newRow("r = 0") << 120.0 << 5.0 << 0.0 << u"雨峰位置系数r应在0与1之间"_s;
    QTest::newRow("r = 1") << 120.0 << 5.0 << 1.0 << u"雨峰位置系数r应在0与1之间"_s;
    QTest::newRow("r < 0") << 120.0 << 5.0 << -0.2 << u"雨峰位置系数r应在0与1之间"_s;
    QTest::newRow("T = 0") << 0.0 << 5.0 << 0.4 << u"降雨总历时T应大于0"_s;
    QTest::newRow("dt = 0") << 120.0 << 0.0 << 0.4 << u"时间步长Δt应为正整数分钟"_s;
    QTest::newRow("dt fractional") << 120.0 << 0.5 << 0.4 << u"时间步长Δt应为正整数分钟"_s;
  }
  void badStormInputsRefused() {
    QFETCH(double, T);
    QFETCH(double, dt);
    QFETCH(double, r);
    QFETCH(QString, message);
    try {
      buildDesignStorm(*m_session, select(QCity), u"5"_s, T, dt, r, Extrapolation::Refuse);
      QFAIL("no error");
    } catch (const AppError &e) {
      QVERIFY2(e.message().startsWith(u"出错："_s) && e.message().contains(message),
               qPrintable(e.message()));
    }
  }

  void formulasWithoutAbnRefused() {
    try {
      buildDesignStorm(*m_session, select(FreeCity), u"5"_s, 120, 5, 0.4, Extrapolation::Refuse);
      QFAIL("a free-form formula gave a storm");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(u"i=A/(t+b)^n"_s), qPrintable(e.message()));
    }
    // Below t = −b the formula has no intensity, and the storm's peak needs every τ down to 0.
    try {
      buildDesignStorm(*m_session, select(NegativeBCity), u"5"_s, 60, 1, 0.4,
                       Extrapolation::Refuse);
      QFAIL("a formula with b < 0 gave a storm");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(u"b = -2.5"_s), qPrintable(e.message()));
    }
    // The automatic choice has no formula above P = 10.
    try {
      buildDesignStorm(*m_session, select(AutoCity), u"50"_s, 120, 5, 0.4, Extrapolation::Refuse);
      QFAIL("no formula, yet a storm");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(u"没有对应的公式"_s), qPrintable(e.message()));
    }
    const StormShape chosen = stormShapeAt(*m_session, select(AutoCity), u"5"_s, 120);
    QVERIFY2(chosen.formulaSource.startsWith(u"自动选择"_s), qPrintable(chosen.formulaSource));
  }

  void tableCellsInEveryUnit_data() {
    QTest::addColumn<int>("unit");
    QTest::newRow("q") << int(IntensityUnit::LSha);
    QTest::newRow("mm/min") << int(IntensityUnit::MmMin);
    QTest::newRow("mm/h") << int(IntensityUnit::MmH);
    QTest::newRow("depth") << int(IntensityUnit::DepthMm);
  }
  void tableCellsInEveryUnit() {
    QFETCH(int, unit);
    const IntensityTable table =
        buildIntensityTable(*m_session, select(AutoCity), defaultTablePeriods(),
                            defaultTableDurations(), IntensityUnit(unit));
    QCOMPARE(table.cells.size(), 11);
    for (qsizetype r = 0; r < table.durations.size(); ++r) {
      QCOMPARE(table.cells[r].size(), 9);
      const double t = table.durations[r].toDouble();
      for (qsizetype c = 0; c < table.periods.size(); ++c) {
        const double P = table.periods[c].toDouble();
        const IntensityTableCell &cell = table.cells[r][c];
        if (P > 10) {
          QVERIFY(!cell.computed);
          QVERIFY2(cell.reason.contains(u"没有对应的公式"_s), qPrintable(cell.reason));
          continue;
        }
        QVERIFY(cell.computed);
        const double i = iMmMin(AutoCity, P, t);
        const double expected = unit == int(IntensityUnit::LSha)    ? i * 10000 / 60
                                : unit == int(IntensityUnit::MmMin) ? i
                                : unit == int(IntensityUnit::MmH)   ? i * 60
                                                                    : i * t;
        QVERIFY2(qAbs(cell.value - expected) <= 1e-9 * expected,
                 qPrintable(u"t %1 P %2: %3 vs %4"_s.arg(t).arg(P).arg(cell.value).arg(expected)));
        QVERIFY(cell.formula.startsWith(u"q=2001(1+0.811lgP)/(t+8)^0.711"_s));
      }
    }
    // Empty cells stay empty in the copied text.
    const QStringList lines = intensityTableText(table, u'\t', 3).split(u"\r\n"_s);
    QCOMPARE(lines[0], u"t\t1\t2\t3\t5\t10\t20\t30\t50\t100"_s);
    QVERIFY2(lines[1].startsWith(u"5\t"_s) && lines[1].endsWith(u"\t\t\t\t"_s),
             qPrintable(lines[1]));
  }

  // A cell read from the table says so, whatever formula an earlier cell used.
  void tableCellsNameTheTable() {
    const IntensityTable table = buildIntensityTable(
        *m_session, select(TableCity), {u"3"_s, u"2"_s}, {u"10"_s}, IntensityUnit::LSha);
    const IntensityTableCell &formula = table.cells[0][0];
    const IntensityTableCell &fromTable = table.cells[0][1];
    QVERIFY(formula.computed && fromTable.computed);
    QVERIFY2(formula.formula.startsWith(u"q=2001(1+0.811lgP)/(t+8)^0.711"_s),
             qPrintable(formula.formula));
    QCOMPARE(fromTable.value, 300.0);
    QCOMPARE(fromTable.formula, u"暴雨强度表查值"_s);
  }

  void runsLeaveTheWindowStateAlone() {
    select(QCity);
    CalcInputs in = defaultInputs(CalcType::RoofSingle);
    in.province = Province;
    in.city = QCity;
    in.EditRepeatYear = u"2"_s;
    in.EditStormTime = u"10"_s;
    QVERIFY(m_session->calculateIntensity(in).intensityComputed);
    const double q = m_session->state().AllData.A_暴雨强度_LSha;
    const QString text = m_session->state().CalcText;
    const TFormulaObject *current = m_session->state().CurrentFormula;
    buildIntensityTable(*m_session, {Province, QCity, false}, {u"50"_s}, {u"120"_s},
                        IntensityUnit::LSha);
    buildDesignStorm(*m_session, {Province, QCity, false}, u"100"_s, 60, 5, 0.4,
                     Extrapolation::Refuse);
    QCOMPARE(m_session->state().AllData.A_暴雨强度_LSha, q);
    QCOMPARE(m_session->state().CalcText, text);
    QCOMPARE(m_session->state().CurrentFormula, current);
  }

  void csvAndSwmmReadBack() {
    const DesignStorm storm =
        buildDesignStorm(*m_session, select(QCity), u"5"_s, 120, 5, 0.4, Extrapolation::Refuse);
    const QStringList csv = designStormCsv(storm).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(csv.size(), 25);
    QCOMPARE(csv[0].split(u','),
             (QStringList{u"时间(min)"_s, u"雨强(mm/h)"_s, u"降雨量(mm)"_s, u"累计降雨量(mm)"_s}));
    double sum = 0;
    for (int k = 1; k < csv.size(); ++k) {
      const QStringList f = csv[k].split(u',');
      QCOMPARE(f.size(), 4);
      QCOMPARE(f[0].toDouble(), 5.0 * k);
      QVERIFY(qAbs(f[1].toDouble() - storm.intensityMmH[size_t(k - 1)]) <= 0.0005);
      sum += f[2].toDouble();
      QVERIFY(qAbs(f[3].toDouble() - storm.cumulativeMm[size_t(k - 1)]) <= 0.0005);
    }
    QVERIFY(qAbs(sum - storm.totalDepth) <= 24 * 0.0005);

    // SWMM: sections by [NAME], ';' comments, whitespace-separated tokens.
    const QString swmm = designStormSwmm(storm, u"P 5 年"_s);
    QString section;
    QList<QStringList> gages, series;
    for (const QString &line : swmm.split(u'\n')) {
      const QString text = line.section(u';', 0, 0).trimmed();
      if (text.isEmpty())
        continue;
      if (text.startsWith(u'[')) {
        section = text;
        continue;
      }
      const QStringList tokens = text.split(QRegularExpression(u"\\s+"_s));
      (section == u"[RAINGAGES]"_s ? gages : series).append(tokens);
    }
    QCOMPARE(gages.size(), 1);
    QCOMPARE(gages[0], (QStringList{u"RG_P_5_年"_s, u"INTENSITY"_s, u"0:05"_s, u"1.0"_s,
                                    u"TIMESERIES"_s, u"P_5_年"_s}));
    QCOMPARE(series.size(), 25);
    double depth = 0;
    for (int k = 0; k < series.size(); ++k) {
      QCOMPARE(series[k].size(), 3);
      QCOMPARE(series[k][0], u"P_5_年"_s);
      const QStringList hm = series[k][1].split(u':');
      QCOMPARE(hm[0].toInt() * 60 + hm[1].toInt(), 5 * k);
      QCOMPARE(hm[1].size(), 2);
      if (k < 24) {
        QVERIFY(qAbs(series[k][2].toDouble() - storm.intensityMmH[size_t(k)]) <= 0.0005);
        depth += series[k][2].toDouble() * 5 / 60;
      } else {
        QCOMPARE(series[k][2].toDouble(), 0.0);
      }
    }
    QVERIFY(qAbs(depth - storm.totalDepth) <= 0.01);
    QCOMPARE(swmmTime(1440), u"24:00"_s);
    QCOMPARE(swmmTime(65), u"1:05"_s);
  }

  void numberLists() {
    QCOMPARE(parseNumberList(u" 1, 2，3、5 10"_s, u"P"_s),
             (QStringList{u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"10"_s}));
    for (const QString &bad : {u""_s, u"1,x"_s, u"1,-2"_s, u"0"_s}) {
      try {
        parseNumberList(bad, u"重现期"_s);
        QFAIL(qPrintable(u"accepted: "_s + bad));
      } catch (const AppError &e) {
        QVERIFY(e.message().contains(u"重现期"_s));
      }
    }
  }
};

LINSUAN_TEST(TestDesignStorm)
#include "test_design_storm.moc"
