// The intensity window's table equals `linsuan-cli table` cell by cell, and `linsuan-cli storm`
// prints the storm the core builds, with its errors and exit codes.
#include "common/number_format.h"
#include "program_run.h"
#include "session/calc_session.h"
#include "storm/design_storm.h"
#include "test_registry.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using TestProcess::Run;

class TestCliStorm : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;
  std::unique_ptr<CalcSession> m_session; // the shipped catalogue, no custom files

  Run run(const QStringList &args) { return TestProcess::runProgram(m_program, args); }

private Q_SLOTS:
  void initTestCase() {
    m_program = m_dir.filePath(u"linsuan-cli"_s);
    QVERIFY(TestProcess::copyCliProgram(m_program));
    CalcSession::Sources sources;
    sources.exeFolder = m_dir.path();
    sources.measure = TestSupport::simpleMeasurer();
    m_session = std::make_unique<CalcSession>(sources);
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  void tableEqualsTheCommandLine_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("unitValue");
    QTest::newRow("北京, q") << u"北京"_s << u"北京"_s << u"q"_s << int(IntensityUnit::LSha);
    QTest::newRow("北京, mm/h") << u"北京"_s << u"北京"_s << u"mmh"_s << int(IntensityUnit::MmH);
    QTest::newRow("automatic choice, depth")
        << u"广东"_s << u"广州中心城区"_s << u"mm"_s << int(IntensityUnit::DepthMm);
    QTest::newRow("interpolated periods, mm/min")
        << u"广东"_s << u"广州中心城区（单一重现期）"_s << u"mmmin"_s << int(IntensityUnit::MmMin);
  }
  void tableEqualsTheCommandLine() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, unit);
    QFETCH(int, unitValue);
    const QStringList periods = defaultTablePeriods();
    const QStringList durations = defaultTableDurations();
    const Run cli = run({u"table"_s, province, city, u"--P"_s, periods.join(u','), u"--t"_s,
                         durations.join(u','), u"--unit"_s, unit});
    QVERIFY2(cli.exitCode == 0, qPrintable(cli.err));
    m_session->listCity(province, city, false);
    const IntensityTable table = buildIntensityTable(*m_session, {province, city, false}, periods,
                                                     durations, IntensityUnit(unitValue));
    QString mine = intensityTableText(table, u'\t', 3);
    mine.replace(u"\r\n"_s, u"\n"_s);
    // The command line marks the cells outside the formula's range; the values are the same.
    QCOMPARE(mine, QString(cli.out).remove(u'*'));
    const QStringList rows = cli.out.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype r = 0; r < table.durations.size(); ++r)
      for (qsizetype c = 0; c < table.periods.size(); ++c)
        QCOMPARE(rows[r + 1].split(u'\t')[c + 1].endsWith(u'*'),
                 !table.cells[r][c].rangeWarnings.isEmpty());
  }

  void stormInEachFormat() {
    m_session->listCity(u"北京"_s, u"北京"_s, false);
    const DesignStorm storm = buildDesignStorm(*m_session, {u"北京"_s, u"北京"_s, false}, u"5"_s,
                                               120, 5, 0.4, Extrapolation::Refuse);
    const QStringList base{u"storm"_s,      u"北京"_s, u"北京"_s,   u"--P"_s, u"5"_s,
                           u"--duration"_s, u"120"_s,  u"--step"_s, u"5"_s};
    const Run table = run(base);
    QCOMPARE(table.exitCode, 0);
    QCOMPARE(table.out, designStormTable(storm));
    QVERIFY2(table.err.contains(storm.shape.formula) &&
                 table.err.contains(u"total_mm\t"_s + QString::number(storm.totalDepth, 'f', 3)),
             qPrintable(table.err));
    const Run csv = run(base + QStringList{u"--format"_s, u"csv"_s, u"--peak"_s, u"0.4"_s});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out, designStormCsv(storm));
    const Run swmm = run(base + QStringList{u"--format"_s, u"swmm"_s});
    QCOMPARE(swmm.exitCode, 0);
    QVERIFY2(swmm.out.startsWith(u"[RAINGAGES]"_s) && swmm.out.contains(u"[TIMESERIES]"_s),
             qPrintable(swmm.out));
  }

  // Without --peak the city's published r for the duration is used and named; --peak wins.
  void publishedPeakByDefault() {
    m_session->listCity(u"河南"_s, u"郑州"_s, false);
    const FormulaSource source{u"河南"_s, u"郑州"_s, false};
    const DesignStorm published =
        buildDesignStorm(*m_session, source, u"5"_s, 120, 5, 0.433, Extrapolation::Refuse);
    const DesignStorm usual =
        buildDesignStorm(*m_session, source, u"5"_s, 120, 5, 0.4, Extrapolation::Refuse);
    const QStringList base{u"storm"_s,      u"河南"_s, u"郑州"_s,   u"--P"_s, u"5"_s,
                           u"--duration"_s, u"120"_s,  u"--step"_s, u"5"_s};
    const Run byDefault = run(base);
    QCOMPARE(byDefault.exitCode, 0);
    QCOMPARE(byDefault.out, designStormTable(published));
    QVERIFY2(byDefault.err.contains(u"peak\tr=0.433（郑州市2023年发布）\n"_s),
             qPrintable(byDefault.err));
    const Run given = run(base + QStringList{u"--peak"_s, u"0.4"_s});
    QCOMPARE(given.exitCode, 0);
    QCOMPARE(given.out, designStormTable(usual));
    QVERIFY2(!given.err.contains(u"peak\t"_s), qPrintable(given.err));
    QVERIFY(given.out != byDefault.out);
  }

  // A storm as long as the longest formula of the city holds for is made without a word; one
  // minute more is refused unless --allow-extrapolation, which then warns.
  void durationRefusedBeyondEveryFormula() {
    m_session->listCity(u"北京"_s, u"北京"_s, false);
    const std::optional<ValidityRange> longest =
        longestDurationRange(m_session->state().FormulaList);
    QVERIFY(longest);
    const QString atEnd = formatGeneral(longest->tMax);
    const QString beyond = formatGeneral(longest->tMax + 1);
    const auto storm = [&](const QString &T, const QStringList &more = {}) {
      return run(QStringList{u"storm"_s, u"北京"_s, u"北京"_s, u"--P"_s, u"5"_s, u"--duration"_s, T,
                             u"--step"_s, u"1"_s} +
                 more);
    };
    const Run inside = storm(atEnd);
    QCOMPARE(inside.exitCode, 0);
    QVERIFY2(!inside.err.contains(u"超出"_s), qPrintable(inside.err));
    const Run refused = storm(beyond);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(
                 u"降雨总历时T=%1分钟超出该城市各公式的适用范围（最长为%2～%3分钟）"_s.arg(
                     beyond, formatGeneral(longest->tMin), atEnd)) &&
                 refused.err.contains(u"--allow-extrapolation"_s),
             qPrintable(refused.err));
    const Run allowed = storm(beyond, {u"--allow-extrapolation"_s});
    QCOMPARE(allowed.exitCode, 0);
    QCOMPARE(allowed.out.count(u'\n'), int(longest->tMax + 2)); // header and one line a minute
    QVERIFY2(allowed.err.contains(u"注意：降雨历时t=%1分钟超出公式适用范围"_s.arg(beyond)) &&
                 allowed.err.contains(u"结果仅供参考\n"_s),
             qPrintable(allowed.err));
  }

  void stormErrors_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("step does not divide")
        << QStringList{u"--duration"_s, u"120"_s, u"--step"_s, u"7"_s} << 1 << u"整数倍"_s;
    QTest::newRow("peak outside") << QStringList{u"--duration"_s, u"120"_s,    u"--step"_s,
                                                 u"5"_s,          u"--peak"_s, u"1"_s}
                                  << 1 << u"雨峰位置系数r"_s;
    QTest::newRow("no duration") << QStringList{u"--step"_s, u"5"_s} << 2 << u"--duration"_s;
    QTest::newRow("step not a number")
        << QStringList{u"--duration"_s, u"120"_s, u"--step"_s, u"x"_s} << 2 << u"--step"_s;
    QTest::newRow("unknown format")
        << QStringList{u"--duration"_s, u"120"_s, u"--step"_s, u"5"_s, u"--format"_s, u"xls"_s} << 2
        << u"xls"_s;
  }
  void stormErrors() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run r = run(QStringList{u"storm"_s, u"北京"_s, u"北京"_s, u"--P"_s, u"5"_s} + options);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
  }
};

LINSUAN_TEST(TestCliStorm)
#include "test_cli_storm.moc"
