// `linsuan-cli pipe` and `linsuan-cli ditch` against hand-worked Manning values.
//
// Full pipe: Q = π D²/4 · (D/4)^(2/3) · √(s/1000) / n. Ditch: A = (m h + B) h,
// χ = B + 2 h √(1 + m²) (covered: + B + 2 m h), Q = A · R^(2/3) · √i / n, R = A / χ.
// The expected lines were worked out with these formulas outside the program (python3), for the
// shipped materials HDPE排水管 (塑料管, n 0.011, inner dn110 101.4, dn125 115.2, dn160 147.6) and
// 焊接钢管 (钢管, n 0.012, inner D108 100).
#include "program_run.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCliTools : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;

  using Run = TestProcess::Run;
  Run run(const QStringList &args) { return TestProcess::runProgram(m_program, args); }

private Q_SLOTS:
  void initTestCase() {
    // A copy beside which no custom pipe file lies: the shipped materials alone.
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
  }

  void results_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    const QStringList hdpe{"pipe", "--material", "HDPE排水管"};
    // Inner 147.6 carries 17.2407 L/s at 10‰ (1.0076 m/s); 115.2 (dn125) carries less than 10 L/s.
    QTest::newRow("known slope, inner")
        << hdpe + QStringList{"--flow", "10", "--slope", "10"}
        << QStringLiteral("管径：dn160；排水能力：17.24L/s(62.07m3/h)；流速：1.01m/s");
    QTest::newRow("36 m3/h is 10 L/s")
        << hdpe + QStringList{"--flow", "36", "--flow-unit", "m3/h", "--slope", "10"}
        << QStringLiteral("管径：dn160；排水能力：17.24L/s(62.07m3/h)；流速：1.01m/s");
    QTest::newRow("0.01 m3/s is 10 L/s")
        << hdpe + QStringList{"--flow", "0.01", "--flow-unit", "m3/s", "--slope", "10"}
        << QStringLiteral("管径：dn160；排水能力：17.24L/s(62.07m3/h)；流速：1.01m/s");
    // The nominal 125 mm carries 11.0684 L/s (0.902 m/s).
    QTest::newRow("known slope, nominal")
        << hdpe + QStringList{"--flow", "10", "--slope", "10", "--no-inner"}
        << QStringLiteral("管径：dn125；排水能力：11.07L/s(39.85m3/h)；流速：0.90m/s");
    // 30‰ gives 29.87 L/s, 31‰ 30.3553 L/s (1.77 m/s).
    QTest::newRow("known diameter")
        << hdpe + QStringList{"--flow", "30", "--diameter", "dn160"}
        << QStringLiteral("坡度：31.00‰；排水能力：30.36L/s(109.28m3/h)；流速：1.77m/s");
    // The search starts at 2‰: 2.8332 L/s is already more than 1 L/s.
    QTest::newRow("small flow, 2‰")
        << hdpe + QStringList{"--flow", "1", "--diameter", "110"}
        << QStringLiteral("坡度：2.00‰；排水能力：2.83L/s(10.20m3/h)；流速：0.35m/s");
    // Steel may run at 10 m/s: 45 L/s at 647‰, 5.73 m/s, where plastic stops at 5 m/s.
    QTest::newRow("steel beyond 5 m/s")
        << QStringList{"pipe", "--material", "焊接钢管", "--flow", "45", "--diameter", "108"}
        << QStringLiteral("坡度：647.00‰；排水能力：45.01L/s(162.04m3/h)；流速：5.73m/s");

    const QStringList ditch{"--width", "0.40", "--roughness", "0.013", "--gradient", "0.005"};
    QTest::newRow("rectangular open, depth")
        << QStringList{"ditch", "--kind", "矩形明沟", "--depth", "0.20"} + ditch
        << QStringLiteral("流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s");
    QTest::newRow("rectangular open ignores the side slope")
        << QStringList{"ditch", "--kind", "矩形明沟", "--depth", "0.20", "--side-slope", "3"} +
               ditch
        << QStringLiteral("流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s");
    QTest::newRow("trapezoid open, m 2 by default")
        << QStringList{"ditch", "--kind", "梯形明沟", "--depth", "0.20"} + ditch
        << QStringLiteral("流量：215.95 L/s (777.43 m3/h) 流速：1.35 m/s");
    QTest::newRow("rectangular covered: the cover is wetted")
        << QStringList{"ditch", "--kind", "矩形暗沟", "--depth", "0.20"} + ditch
        << QStringLiteral("流量：71.54 L/s (257.56 m3/h) 流速：0.89 m/s");
    QTest::newRow("trapezoid covered, m 1.5")
        << QStringList{"ditch", "--kind", "梯形暗沟", "--depth", "0.20", "--side-slope", "1.5"} +
               ditch
        << QStringLiteral("流量：124.37 L/s (447.73 m3/h) 流速：0.89 m/s");
    // 0.193 m carries less than 90 L/s, 0.194 m 90.0106 L/s.
    QTest::newRow("depth for a flow")
        << QStringList{"ditch", "--kind", "矩形明沟", "--flow", "90"} + ditch
        << QStringLiteral("有效水深：0.194 m  流速：1.16 m/s");
    QTest::newRow("depth for 36 m3/h as for 10 L/s")
        << QStringList{"ditch", "--kind", "矩形明沟", "--flow", "36", "--flow-unit", "m3/h"} + ditch
        << QStringLiteral("有效水深：0.043 m  流速：0.59 m/s");
    QTest::newRow("depth, covered trapezoid")
        << QStringList{"ditch", "--kind", "梯形暗沟", "--flow", "10"} + ditch
        << QStringLiteral("有效水深：0.050 m  流速：0.41 m/s");
    QTest::newRow("depth, other section")
        << QStringList{"ditch", "--kind",      "梯形明沟", "--flow",     "500",  "--width",
                       "0.6",   "--roughness", "0.015",    "--gradient", "0.003"}
        << QStringLiteral("有效水深：0.324 m  流速：1.24 m/s");
  }
  void results() {
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    const Run r = run(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, line + u'\n');
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
  }

  void failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QStringList hdpe{"pipe", "--material", "HDPE排水管"};
    QTest::newRow("flow 0") << hdpe + QStringList{"--flow", "0", "--slope", "10"} << 1
                            << QStringLiteral("出错：[雨水流量]数值有误，请检查！");
    QTest::newRow("flow letters") << hdpe + QStringList{"--flow", "abc", "--slope", "10"} << 1
                                  << QStringLiteral("出错：[雨水流量]数值有误，请检查！");
    QTest::newRow("slope negative") << hdpe + QStringList{"--flow", "10", "--slope", "-3"} << 1
                                    << QStringLiteral("出错：[管道坡度]数值有误，请检查！");
    QTest::newRow("slope too small")
        << hdpe + QStringList{"--flow", "1000", "--slope", "1"} << 1
        << QStringLiteral("坡度太小，没有相应的管径，请增大坡度或选择其它管道材质");
    // Plastic reaches 5 m/s at 407‰ carrying only 40.4 L/s.
    QTest::newRow("plastic velocity limit")
        << hdpe + QStringList{"--flow", "45", "--diameter", "110"} << 1
        << QStringLiteral("管径太小，超出流速限制：金属管10m/s;非金属管5m/s");
    // Not the largest diameter's slope in its place.
    QTest::newRow("diameter not listed") << hdpe + QStringList{"--flow", "1", "--diameter", "111"}
                                         << 1 << QStringLiteral("没有管径111");
    QTest::newRow("unknown material")
        << QStringList{"pipe", "--material", "无此管材", "--flow", "1", "--slope", "5"} << 1
        << QStringLiteral("没有管道材质“无此管材”");
    QTest::newRow("ditch kind is no pipe")
        << QStringList{"pipe", "--material", "矩形明沟", "--flow", "1", "--slope", "5"} << 1
        << QStringLiteral("没有管道材质");
    QTest::newRow("slope and diameter")
        << hdpe + QStringList{"--flow", "1", "--slope", "5", "--diameter", "110"} << 2
        << QStringLiteral("give one of --slope, --diameter");
    QTest::newRow("bad flow unit")
        << hdpe + QStringList{"--flow", "1", "--flow-unit", "l/min", "--slope", "5"} << 2
        << QStringLiteral("--flow-unit");

    const QStringList ditch{"--width", "0.40", "--roughness", "0.013", "--gradient", "0.005"};
    QTest::newRow("trapezoid side slope 0")
        << QStringList{"ditch", "--kind", "梯形明沟", "--depth", "0.2", "--side-slope", "0"} + ditch
        << 1 << QStringLiteral("出错：[边坡系数]数值有误，请检查！");
    QTest::newRow("trapezoid side slope nearly 0")
        << QStringList{"ditch", "--kind",       "梯形明沟",       "--depth",
                       "0.2",   "--side-slope", "0.0000000000001"} +
               ditch
        << 1 << QStringLiteral("出错：梯形边坡系数不能为0,数值有误，请检查！");
    QTest::newRow("width empty") << QStringList{"ditch", "--kind",     "矩形明沟", "--depth",
                                                "0.2",   "--width",    "",         "--roughness",
                                                "0.013", "--gradient", "0.005"}
                                 << 1 << QStringLiteral("出错：[沟宽]数值有误，请检查！");
    QTest::newRow("too deep") << QStringList{"ditch", "--kind",      "矩形明沟", "--flow",
                                             "10000", "--flow-unit", "m3/s"} +
                                     ditch
                              << 1 << QStringLiteral("有效水深大于1000m，取消计算");
    QTest::newRow("unknown kind") << QStringList{"ditch", "--kind", "圆形明沟", "--depth", "0.2"} +
                                         ditch
                                  << 2 << QStringLiteral("--kind");
    QTest::newRow("gradient missing")
        << QStringList{"ditch",   "--kind", "矩形明沟",    "--depth", "0.2",
                       "--width", "0.4",    "--roughness", "0.013"}
        << 2 << QStringLiteral("--gradient");
  }
  void failures() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
  }
};

LINSUAN_TEST(TestCliTools)
#include "test_cli_tools.moc"
