#include "catalogue/catalogue_listing.h"
#include "catalogue/city_formula_list.h"
#include "catalogue/custom_formula_file.h"
#include "catalogue/formula_database.h"
#include "common/number_format.h"
#include "engine/formula_expression.h"
#include "program_run.h"
#include "session/calc_session.h"
#include "test_registry.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using TestProcess::Run;

class TestCli : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;
  // The shipped catalogue with no custom files, as the copied program sees it.
  std::unique_ptr<CalcSession> m_session;
  FormulaDatabase *m_db = nullptr;

  Run run(const QStringList &args, const QString &program = QString()) {
    return TestProcess::runProgram(program.isEmpty() ? m_program : program, args);
  }

  // The same calculation through the widget-free engine in this process.
  QString engineText(const CalcInputs &in) {
    m_session->listCity(in.province, in.city, false);
    return m_session->calculate(in).memoText;
  }

private Q_SLOTS:
  void initTestCase() {
    // A copy beside which no custom files lie, so the shipped catalogue alone counts.
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
    CalcSession::Sources sources;
    sources.exeFolder = m_dir.path();
    sources.measure = terminalTextWidth;
    m_session = std::make_unique<CalcSession>(sources);
    m_session->openOrThrow();
    m_db = &m_session->database();
  }
  void cleanupTestCase() { m_session.reset(); }

  void provincesAndCitiesInThePickersOrder() {
    const Run provinces = run({"provinces"});
    QCOMPARE(provinces.exitCode, 0);
    QCOMPARE(provinces.out, buildProvinceList(*m_db, {}).join(u'\n') + u'\n');
    QVERIFY(provinces.out.contains(QStringLiteral("北京\n")));
    const Run cities = run({"cities", QStringLiteral("广东")});
    QCOMPARE(cities.exitCode, 0);
    QCOMPARE(cities.out, buildCityList(*m_db, {}, QStringLiteral("广东")).join(u'\n') + u'\n');
  }

  void formulasAsTheDropDownListsThem() {
    const Run r = run({"formulas", QStringLiteral("重庆"), QStringLiteral("江北区")});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    const QStringList first = lines.front().split(u'\t');
    QCOMPARE(first.size(), 3);
    QVERIFY(first[0].startsWith(QStringLiteral("公式一 ")));
    QCOMPARE(first[1], QStringLiteral("q=1111(1+0.945lgP)/(t+9.713)^0.561 (L/s.ha)"));
  }

  void intensityOfAClassicFormula() {
    const Run r = run(
        {"intensity", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P", "5", "--t", "5"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith(QStringLiteral("q\t")));
    // q = 1111(1 + 0.945 lg 5)/(5 + 9.713)^0.561, with the evaluator's own constants.
    const double q = lines[0].mid(2).toDouble();
    QVERIFY(std::fabs(q - 1111 * (1 + 0.945 * std::log10(5.0)) / std::pow(14.713, 0.561)) < 1e-9);
    QCOMPARE(lines[1].section(u'\t', 1).toDouble(), q * 60 / 10000);
    QVERIFY(lines[3].startsWith(QStringLiteral("formula\tq=1111(1+0.945lgP)")));
    QVERIFY(lines[4].startsWith(QStringLiteral("entry\t公式一")));
  }

  void intensityOfAnAutomaticChoiceCity() {
    // 广州中心城区 chooses its band formula by P; P = 10 takes the upper band.
    const Run r = run({"intensity", QStringLiteral("广东"), QStringLiteral("广州中心城区"), "--P",
                       "10", "--t", "60"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("entry\t公式二")), qPrintable(r.out));
  }

  void tableRowsAndUnits() {
    const Run r = run({"table", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P", "2,5",
                       "--t", "5,10", "--digits", "2"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("t\t2\t5"));
    QCOMPARE(lines[1],
             QStringLiteral("5\t%1\t%2")
                 .arg(1111 * (1 + 0.945 * std::log10(2.0)) / std::pow(14.713, 0.561), 0, 'f', 2)
                 .arg(1111 * (1 + 0.945 * std::log10(5.0)) / std::pow(14.713, 0.561), 0, 'f', 2));
    const Run depth = run({"table", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P", "5",
                           "--t", "10", "--unit", "mm", "--csv"});
    QCOMPARE(depth.exitCode, 0);
    const double i = 1111 * (1 + 0.945 * std::log10(5.0)) / std::pow(19.713, 0.561) * 60 / 10000;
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
        << QStringList{"--type", "3", "--material", QStringLiteral("梯形明沟"),
                       "--P",    "2", "--F",        "20000"}
        << 3 << QStringList{"2", "20", "20000", "0.65", "1.0", "1", "5.0", "10.0"}
        << QStringLiteral("梯形明沟");
    // A rectangular ditch has no side slope: the option is not read, whatever it says.
    QTest::newRow("outdoor, rectangular ditch with side slope 0")
        << QStringList{"--type", "3", "--material", QStringLiteral("矩形明沟"), "--side-slope", "0"}
        << 3 << QStringList{"3", "20", "500", "0.65", "1.0", "1", "5.0", "10.0"}
        << QStringLiteral("矩形明沟");
    QTest::newRow("outdoor, covered rectangular ditch without side slope")
        << QStringList{"--type", "3", "--material", QStringLiteral("矩形暗沟")} << 3
        << QStringList{"3", "20", "500", "0.65", "1.0", "1", "5.0", "10.0"}
        << QStringLiteral("矩形暗沟");
    // Durations below 0.00001 go into the expression in plain decimals.
    QTest::newRow("single roof, t = 0.000001")
        << QStringList{"--type", "1", "--t", "0.000001"} << 1
        << QStringList{"5", "0.000001", "500", "1.00", "1.0", "1", "10.0", "10.0"} << QString();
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
    const QList<PipeRow> pipes = m_db->pipes();
    in.pipeMaterial = material.isEmpty() ? pipes[type == 3 ? 7 : 3].pipeName : material;
    in.calcByInner = !args.contains(QStringLiteral("--no-inner"));
    in.btn_HengGuanPoDuCaption =
        type == 3 ? QStringLiteral("沟渠坡度(‰)：") : QStringLiteral("排出管坡度(‰)：");
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    const QString expected = engineText(in);
    QVERIFY(expected.startsWith(QStringLiteral("计算过程：")));
    QCOMPARE(r.out, expected.endsWith(u'\n') ? expected : expected + u'\n');
  }

  // --check adds the window's "[规范校核]" block below the very text the command gives without it.
  void calcCheckAddsTheBlock_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines"); // lines the block holds (each from its start)
    QTest::newRow("outdoor pipe") << QStringList{"--type", "3"}
                                  << QStringList{QStringLiteral("  依据 GB 50014-2021"),
                                                 QStringLiteral("  管道 ")};
    QTest::newRow("outdoor open ditch 0.25 m wide")
        << QStringList{"--type", "3", "--material", QStringLiteral("矩形明沟"), "--width", "0.25"}
        << QStringList{
               QStringLiteral("  明沟：不符合\r\n"),
               QStringLiteral("    × 沟底宽 0.25m < 0.3m（明渠和盖板渠底宽，第5.13.2条）\r\n")};
    QTest::newRow("single roof") << QStringList{"--type", "1"}
                                 << QStringList{QStringLiteral(
                                        "  屋面雨水的悬吊管、立管和排出管应按 GB 50015-2019")};
  }
  void calcCheckAddsTheBlock() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    const QStringList calc{"calc", QStringLiteral("北京"), QStringLiteral("北京")};
    const Run plain = run(calc + args);
    const Run checked = run(calc + args + QStringList{"--check"});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(checked.exitCode, 0);
    QVERIFY(!plain.out.contains(QStringLiteral("[规范校核]")));
    QVERIFY2(checked.out.startsWith(plain.out), qPrintable(checked.out));
    const QString block = checked.out.mid(plain.out.size());
    QVERIFY2(block.startsWith(QStringLiteral("[规范校核]\r\n")), qPrintable(block));
    for (const QString &line : lines)
      QVERIFY2(block.contains(QStringLiteral("\r\n") + line), qPrintable(block));
  }

  void errorExits_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("linsuan-cli");
    QTest::newRow("unknown command") << QStringList{"draw"} << 2 << QStringLiteral("draw");
    QTest::newRow("unknown option")
        << QStringList{"intensity", "北京", "北京", "--P", "5", "--t", "5", "--x"} << 2
        << QStringLiteral("--x");
    QTest::newRow("missing option value")
        << QStringList{"intensity", "北京", "北京", "--P"} << 2 << QStringLiteral("--P");
    QTest::newRow("missing argument") << QStringList{"cities"} << 2 << QStringLiteral("usage");
    // A second value would silently replace the first; a second flag is the same mistake.
    QTest::newRow("option given twice")
        << QStringList{"intensity", "北京", "北京", "--P", "2", "--t", "5", "--P", "3"} << 2
        << QStringLiteral("--P");
    QTest::newRow("field option given twice")
        << QStringList{"calc",         "北京", "北京",         "--type", "3",
                       "--side-slope", "1",    "--side-slope", "2"}
        << 2 << QStringLiteral("--side-slope");
    QTest::newRow("flag given twice")
        << QStringList{"table", "北京", "北京", "--P", "2", "--t", "5", "--csv", "--csv"} << 2
        << QStringLiteral("--csv");
    QTest::newRow("calc without type")
        << QStringList{"calc", "北京", "北京"} << 2 << QStringLiteral("--type");
    QTest::newRow("unknown province")
        << QStringList{"cities", "火星"} << 1 << QStringLiteral("出错：没有这个省份：火星");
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
    QTest::newRow("trapezoid ditch still needs its side slope")
        << QStringList{"calc",       "北京",     "北京",         "--type", "3",
                       "--material", "梯形明沟", "--side-slope", "0"}
        << 1 << QStringLiteral("出错：[边坡系数]数值有误，请检查！");
    QTest::newRow("intensity of an extrapolation with n below zero")
        << QStringList{"intensity", "广东", "深圳西部流域（单一重现期）", "--P", "1000",
                       "--t",       "10"}
        << 1 << QStringLiteral("出错：重现期超出公式适用范围，外推结果不合理");
    QTest::newRow("formula number out of range")
        << QStringList{"intensity", "重庆", "江北区", "--P", "5", "--t", "5", "--formula", "99"}
        << 1 << QStringLiteral("出错：");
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

  // A province or city given by the start of its name or of its pinyin initials is the name
  // itself; a name that fits several, or none, lists the candidates and exits 1.
  void namesByStartOrInitials_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("sameAs"); // empty: an error whose text follows
    QTest::addColumn<QString>("message");
    const QStringList full{"广东", "广州中心城区"};
    QTest::newRow("start of the city") << QStringList{"广东", "广州中"} << full << QString();
    QTest::newRow("initials of both") << QStringList{"gd", "gzzx"} << full << QString();
    QTest::newRow("initials in capitals") << QStringList{"GD", "GZZX"} << full << QString();
    QTest::newRow("start of the province")
        << QStringList{"重", "江北区"} << QStringList{"重庆", "江北区"} << QString();
    QTest::newRow("city that fits several")
        << QStringList{"广东", "广州"} << QStringList{}
        << QStringLiteral("出错：没有这个城市：广东-广州；可选：广州从化区、");
    QTest::newRow("province that fits several")
        << QStringList{"湖", "武汉"} << QStringList{}
        << QStringLiteral("出错：没有这个省份：湖；可选：湖北、湖南");
    QTest::newRow("city that fits nothing")
        << QStringList{"广东", "广州市区"} << QStringList{}
        << QStringLiteral("出错：没有这个城市：广东-广州市区；可选：广州从化区、");
  }
  void namesByStartOrInitials() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, sameAs);
    QFETCH(QString, message);
    const QStringList tail{"--P", "5", "--t", "10"};
    const Run r = run(QStringList{"intensity"} + args + tail);
    if (sameAs.isEmpty()) {
      QCOMPARE(r.exitCode, 1);
      QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
      QVERIFY(r.out.isEmpty());
      return;
    }
    const Run expected = run(QStringList{"intensity"} + sameAs + tail);
    QCOMPARE(expected.exitCode, 0);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected.out);
  }

  // The whole visible catalogue for review: the same rows the core lists, as CSV or as a table.
  void catalogueListsEveryVisibleFormula() {
    const QList<CatalogueListingRow> rows =
        buildCatalogueListing(m_session->database(), {}, [](TFormulaObject &formula) {
          buildFormulaText(formula);
          return formula.A_显示公式;
        });
    QVERIFY(rows.size() > 100);
    const Run csv = run({"catalogue", "--csv"});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out, catalogueListingCsv(rows));
    QVERIFY(csv.out.startsWith(
        QStringLiteral("省/直辖市,市/地,公式,公式文本,适用条件,出处,可信度\r\n")));
    const Run table = run({"catalogue"});
    QCOMPARE(table.exitCode, 0);
    QCOMPARE(table.out.count(u'\n'), rows.size() + 1);
    // Hidden formulas (low confidence, superseded) are not listed.
    QVERIFY(!table.out.contains(QStringLiteral("\t低\n")));
  }

  // The user's files beside the program: a bad formula line is skipped with one warning on
  // standard error; the pipe file is read only by the command that sizes pipes.
  void userFilesBesideTheProgram_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("readsPipes");
    QTest::addColumn<QString>("out");
    QTest::newRow("provinces") << QStringList{"provinces"} << false << QStringLiteral("西藏\n");
    QTest::newRow("intensity") << QStringList{"intensity", "西藏", "拉萨", "--P", "5", "--t", "5"}
                               << false << QStringLiteral("entry\t公式一 自定义");
    QTest::newRow("table") << QStringList{"table", "西藏", "拉萨", "--P", "2,5", "--t", "5,10,15"}
                           << false << QStringLiteral("t\t2\t5\n");
    QTest::newRow("calc") << QStringList{"calc", "西藏", "拉萨", "--type", "1"} << true
                          << QStringLiteral("计算过程：");
  }
  void userFilesBesideTheProgram() {
    QFETCH(QStringList, args);
    QFETCH(bool, readsPipes);
    QFETCH(QString, out);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(QFile::copy(m_program, program));
    QStringEncoder gb("GB18030");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("自定义暴雨强度公式.txt"),
         gb(QStringLiteral("50002|青海|西宁\r\n50001|西藏|拉萨|4369|2001|0.811||8|0.711\r\n"))},
        // Unreadable: saying so shows that the file was read.
        {QStringLiteral("自定义管道.ini"),
         utf16(QStringLiteral(
             "[自制管]\r\nDiamter=110\r\nInnerDiamter=103\r\nCrudeRadio=0.009\r\n"))}};
    for (const auto &[name, bytes] : files) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      QCOMPARE(f.write(bytes), bytes.size());
    }

    const Run r = run(args, program);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("青海")));
    const QString warning =
        QStringLiteral("自定义暴雨强度公式文件中有1行格式有误，已跳过：第1行。");
    QCOMPARE(r.err.count(warning), 1);
    QCOMPARE(r.err.contains(QStringLiteral("UTF-16")), readsPipes);
  }

  // A formula the window adds goes into the file the command line reads: usable at once.
  void formulaAddedThroughTheFileIsUsable() {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(QFile::copy(m_program, program));
    CustomFormulaList list;
    CustomFormulaInput in;
    in.province = QStringLiteral("西藏");
    in.city = QStringLiteral("拉萨");
    in.unit = 2; // i in mm/h
    in.a1 = QStringLiteral("60");
    in.second = QStringLiteral("0.5");
    in.b = QStringLiteral("10");
    in.n = QStringLiteral("0.7");
    QCOMPARE(saveCustomFormula(dir.filePath(CustomFormulaFileBaseName), list, in),
             QStringLiteral("50001"));
    const Run r = run({"intensity", "西藏", "拉萨", "--P", "10", "--t", "10"}, program);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("entry\t公式一 自定义\n")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("formula\ti=60(1+0.5lgP)/(t+10)^0.7 (mm/h)\n")));
    // i = 60 × 1.5 / 20^0.7 mm/h
    QVERIFY(r.out.contains(QStringLiteral("i_mmh\t") +
                           QString::number(60 * 1.5 / std::pow(20.0, 0.7), 'g', 6).left(6)));
  }

  void unusableCustomPipeDataIsNamedInTheText() {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(QFile::copy(m_program, program));
    QFile f(dir.filePath(QStringLiteral("自定义管道.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[坏管]\r\nDiamter=300|400\r\nInnerDiamter=300\r\nCrudeRadio=0.013\r\n")
                .toUtf8());
    f.close();
    const Run r = run({"calc", QStringLiteral("北京"), QStringLiteral("北京"), "--type", "3",
                       "--material", QStringLiteral("坏管")},
                      program);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral(
                 "  × 自定义管道“坏管”的数据有误：管径与内径的个数不同（管径2个，内径1个）\r\n")),
             qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("超出该管材")));
    QVERIFY(r.err.isEmpty());
  }

  // A calc run that computes no intensity is no success: the calculation text as far as it got
  // goes to standard output, the reason to standard error, exit 1, and nothing is sized.
  void calcWithoutAnIntensityFails_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("outLines"); // the lines standard output must hold, in order
    QTest::addColumn<QString>("message");
    const QString noFormula = QStringLiteral("出错：没有对应的公式");
    const QString unreasonable = QStringLiteral("出错：重现期超出公式适用范围，外推结果不合理");
    const QString header = QStringLiteral("计算过程：");
    const QString interpolating = QStringLiteral("公式重现期没有符合要求的，用插值法确定公式");
    QTest::newRow("band city, P below every band")
        << QStringList{"广东", "广州中心城区", "--type", "1", "--P", "0.5"} << QStringList{}
        << noFormula;
    QTest::newRow("choice by P and t finds nothing")
        << QStringList{"广东", "深圳西部流域", "--type", "1", "--P", "0.5"}
        << QStringList{header, QStringLiteral("[按P-t自动选择]，没有找到合适的公式")} << noFormula;
    QTest::newRow("extrapolated q below zero")
        << QStringList{"广东", "深圳西部流域（单一重现期）", "--type", "3", "--P", "400", "--t",
                       "10"}
        << QStringList{header, interpolating,
                       QStringLiteral(
                           "注意：重现期P=400年超出公式的重现期范围（1～100年），计算结果为外推值")}
        << unreasonable;
    QTest::newRow("extrapolated n below zero")
        << QStringList{"广东", "深圳西部流域（单一重现期）", "--type", "2", "--P", "1000"}
        << QStringList{header, interpolating,
                       QStringLiteral("注意：重现期P="
                                      "1000年超出公式的重现期范围（1～100年），计算结果为外推值")}
        << unreasonable;
    // 1 + 0.893·lg P < 0 below P ≈ 0.0759.
    QTest::newRow("formula below zero for a tiny P")
        << QStringList{"北京", "北京", "--type", "1", "--P", "0.01"}
        << QStringList{header, QStringLiteral("暴雨强度公式："),
                       QStringLiteral("      q=591(1+0.893lgP)/(t+1.859)^0.436 (L/s.ha)")}
        << QStringLiteral(
               "出错：计算得到的暴雨强度不大于0（q = -200.632(L/s.ha)），超出公式适用范围");
  }
  void calcWithoutAnIntensityFails() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, outLines);
    QFETCH(QString, message);
    const Run r = run(QStringList{"calc"} + args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, message + u'\n');
    QStringList lines = r.out.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
      lines.removeLast();
    QCOMPARE(lines.mid(0, outLines.size()), outLines);
    if (outLines.isEmpty())
      QCOMPARE(r.out, QString());
    QVERIFY2(!r.out.contains(QStringLiteral("[流量计算]")), qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("最小管径")));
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
