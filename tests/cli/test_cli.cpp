#include "build_settings.h"
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "designflow/design_flow.h"
#include "engine/storm_calc_state.h"
#include "shell/app_startup.h"
#include "test_registry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <optional>

namespace {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Terminal columns, 6 "pixels" each, a CJK character two columns: what the program pads with.
int columnsWidth(const QString &text) {
  int columns = 0;
  for (QChar c : text)
    columns += c.unicode() < 0x1100 ? 1 : 2;
  return columns * 6;
}

} // namespace

class TestCli : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;
  std::optional<TemporaryDatabaseFile> m_dbCopy;
  QString m_dbFile;
  FormulaDatabase m_db;

  Run run(const QStringList &args) {
    QProcess p;
    p.start(m_program, args);
    if (!p.waitForFinished(60000))
      qFatal("linsuan-cli did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // The same calculation through the widget-free engine in this process.
  QString engineText(const CalcInputs &in) {
    StormCalcState state;
    BuildCityFormulaList(state.FormulaList, m_db, {}, in.province, in.city, false);
    StormEngine engine(state, m_db, columnsWidth);
    const DesignFlowContext context{m_db, m_dir.path() + u'/', columnsWidth};
    InstallDesignFlow(engine, context);
    const CalcOutcome outcome = engine.MyCalcFuncMain(in);
    return outcome.memoText;
  }

private Q_SLOTS:
  void initTestCase() {
    // A copy beside which no custom files lie, so the shipped catalogue alone counts.
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(QFile::copy(QStringLiteral(LINSUAN_CLI_PATH), m_program));
    QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_dbCopy.emplace(AppStartup::packagedDatabase());
    m_dbFile = m_dbCopy->path();
    m_db.open(m_dbFile, QByteArray(BuildSettings::DatabasePassword));
  }
  void cleanupTestCase() {
    m_db.close();
    m_dbCopy.reset();
  }

  void provincesAndCitiesInThePickersOrder() {
    const Run provinces = run({"provinces"});
    QCOMPARE(provinces.exitCode, 0);
    QCOMPARE(provinces.out, BuildProvinceList(m_db, {}).join(u'\n') + u'\n');
    QVERIFY(provinces.out.contains(QStringLiteral("北京\n")));
    const Run cities = run({"cities", QStringLiteral("广东")});
    QCOMPARE(cities.exitCode, 0);
    QCOMPARE(cities.out, BuildCityList(m_db, {}, QStringLiteral("广东")).join(u'\n') + u'\n');
  }

  void formulasAsTheDropDownListsThem() {
    const Run r = run({"formulas", QStringLiteral("北京"), QStringLiteral("北京")});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    const QStringList first = lines.front().split(u'\t');
    QCOMPARE(first.size(), 3);
    QVERIFY(first[0].startsWith(QStringLiteral("公式一 ")));
    QCOMPARE(first[1], QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));
  }

  void intensityOfTheClassicBeijingFormula() {
    const Run r = run({"intensity", QStringLiteral("北京"), QStringLiteral("北京"), "--P", "5", "--t", "5"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith(QStringLiteral("q\t")));
    // q = 2001(1 + 0.811 lg 5)/(5 + 8)^0.711, with the evaluator's own constants.
    const double q = lines[0].mid(2).toDouble();
    QVERIFY(std::fabs(q - 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(13.0, 0.711)) < 1e-9);
    QCOMPARE(lines[1].section(u'\t', 1).toDouble(), q * 60 / 10000);
    QVERIFY(lines[3].startsWith(QStringLiteral("formula\tq=2001(1+0.811lgP)")));
    QVERIFY(lines[4].startsWith(QStringLiteral("entry\t公式一")));
  }

  void intensityOfAnAutomaticChoiceCity() {
    // 广州中心城区 chooses its band formula by P; P = 10 takes the upper band.
    const Run r = run({"intensity", QStringLiteral("广东"), QStringLiteral("广州中心城区"), "--P", "10",
                       "--t", "60"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("entry\t公式二")), qPrintable(r.out));
  }

  void tableRowsAndUnits() {
    const Run r = run({"table", QStringLiteral("北京"), QStringLiteral("北京"), "--P", "2,5", "--t",
                       "5,10", "--digits", "2"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("t\t2\t5"));
    QCOMPARE(lines[1], QStringLiteral("5\t%1\t%2").arg(
                           2001 * (1 + 0.811 * std::log10(2.0)) / std::pow(13.0, 0.711), 0, 'f', 2)
                           .arg(2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(13.0, 0.711), 0, 'f', 2));
    const Run depth = run({"table", QStringLiteral("北京"), QStringLiteral("北京"), "--P", "5", "--t",
                           "10", "--unit", "mm", "--csv"});
    QCOMPARE(depth.exitCode, 0);
    const double i = 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711) * 60 / 10000;
    QCOMPARE(depth.out, QStringLiteral("t,5\n10,%1\n").arg(i * 10, 0, 'f', 3));
  }

  void calcGivesTheMemoText_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("edits"); // P, t, F, ψ, k, n, slope, slope2
    QTest::addColumn<QString>("material");
    QTest::newRow("single roof, defaults")
        << QStringList{"--type", "1"} << 1
        << QStringList{"5", "5", "500", "1.00", "1.0", "1", "10.0", "10.0"} << QString();
    QTest::newRow("multi roof, inputs given")
        << QStringList{"--type", "2", "--F", "1200", "--slope2", "8", "--n", "2", "--no-inner"} << 2
        << QStringList{"5", "5", "1200", "1.00", "1.0", "2", "10.0", "8"} << QString();
    QTest::newRow("outdoor, open trapezoid ditch")
        << QStringList{"--type", "3", "--material", QStringLiteral("梯形明沟"), "--P", "2", "--F", "20000"}
        << 3 << QStringList{"2", "20", "20000", "0.65", "1.0", "1", "5.0", "10.0"}
        << QStringLiteral("梯形明沟");
  }
  void calcGivesTheMemoText() {
    QFETCH(QStringList, args);
    QFETCH(int, type);
    QFETCH(QStringList, edits);
    QFETCH(QString, material);
    const Run r = run(QStringList{"calc", QStringLiteral("北京"), QStringLiteral("北京")} + args);
    QCOMPARE(r.exitCode, 0);

    CalcInputs in;
    in.calcType = CalcType(type);
    in.EditRepeatYear = edits[0];
    in.EditStormTime = edits[1];
    in.EditFlowArea = edits[2];
    in.EditRunoffCoefficient = edits[3];
    in.EditFlowK = edits[4];
    in.EditPipeNum = edits[5];
    in.EditHengGuanPoDu = edits[6];
    in.EditXuanDiaoGuanPoDu = edits[7];
    in.EditGouKuan = QStringLiteral("0.40");
    in.EditGouCuCaoXiShu = QStringLiteral("0.013");
    in.EditBianPoXiShu = QStringLiteral("2.0");
    const QList<PipeRow> pipes = m_db.pipes();
    in.pipeMaterial = material.isEmpty() ? pipes[type == 3 ? 7 : 3].pipeName : material;
    in.calcByInner = !args.contains(QStringLiteral("--no-inner"));
    in.btn_HengGuanPoDuCaption = type == 3 ? QStringLiteral("沟渠坡度(‰)：") : QStringLiteral("排出管坡度(‰)：");
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    const QString expected = engineText(in);
    QVERIFY(expected.startsWith(QStringLiteral("计算过程：")));
    QCOMPARE(r.out, expected.endsWith(u'\n') ? expected : expected + u'\n');
  }

  void errorExits_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("linsuan-cli");
    QTest::newRow("unknown command") << QStringList{"draw"} << 2 << QStringLiteral("draw");
    QTest::newRow("unknown option")
        << QStringList{"intensity", "北京", "北京", "--P", "5", "--t", "5", "--x"} << 2 << QStringLiteral("--x");
    QTest::newRow("missing option value") << QStringList{"intensity", "北京", "北京", "--P"} << 2
                                          << QStringLiteral("--P");
    QTest::newRow("missing argument") << QStringList{"cities"} << 2 << QStringLiteral("usage");
    QTest::newRow("calc without type") << QStringList{"calc", "北京", "北京"} << 2 << QStringLiteral("--type");
    QTest::newRow("unknown province") << QStringList{"cities", "火星"} << 1
                                      << QStringLiteral("出错：没有这个省份：火星");
    QTest::newRow("unknown city") << QStringList{"formulas", "北京", "天津"} << 1
                                  << QStringLiteral("出错：没有这个城市：北京-天津");
    QTest::newRow("return period not a number")
        << QStringList{"intensity", "北京", "北京", "--P", "abc", "--t", "5"} << 1
        << QStringLiteral("出错：[重现期P]数值有误，请检查！");
    QTest::newRow("duration zero")
        << QStringList{"intensity", "北京", "北京", "--P", "5", "--t", "0"} << 1
        << QStringLiteral("出错：[降雨历时t(分钟)]数值有误，请检查！");
    QTest::newRow("unknown material")
        << QStringList{"calc", "北京", "北京", "--type", "1", "--material", "纸管"} << 1
        << QStringLiteral("纸管");
    QTest::newRow("formula number out of range")
        << QStringList{"intensity", "北京", "北京", "--P", "5", "--t", "5", "--formula", "99"} << 1
        << QStringLiteral("出错：");
  }
  void errorExits() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
  }

  void helpInBothLanguages() {
    const Run r = run({"--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("用法")));
    QVERIFY(r.out.contains(QStringLiteral("Usage")));
    QVERIFY(r.out.contains(QStringLiteral("linsuan-cli table PROVINCE CITY --P LIST --t LIST")));
  }
};

LINSUAN_TEST(TestCli)
#include "test_cli.moc"
