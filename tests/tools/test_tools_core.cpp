// The two tools without their windows: input checks and their balloon texts, the flow units, the
// known-slope and known-diameter answers against Manning worked here, and the ditch tool's kinds.
#include "catalogue/formula_database.h"
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/pipe_catalogue.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "tools/ditch_tool.h"
#include "tools/pipe_tool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
const QString Pvc = u"PVC管"_s;
const QString Steel = u"钢管甲"_s;

// Full-pipe capacity in L/s, worked independently of the hydraulics under test.
double fullLs(double dMm, double slopePermille, double n) {
  const double d = dMm / 1000;
  return std::numbers::pi * d * d / 4 * std::pow(d / 4, 2.0 / 3.0) *
         std::sqrt(slopePermille / 1000) / n * 1000;
}
// Cross-section in m² of a diameter in mm.
double area(double dMm) {
  return std::numbers::pi * dMm * dMm / 4e6;
}
QString two(double v) {
  return QString::number(v, 'f', 2);
}
} // namespace

Q_DECLARE_METATYPE(PipeToolInputs)

class TestToolsCore : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  FormulaDatabase m_db;
  std::unique_ptr<PipeCatalogue> m_pipes;

  PipeToolInputs pipe(const QString &flow, bool bySlope, const QString &value) {
    PipeToolInputs in;
    in.material = Pvc;
    in.flowText = flow;
    in.bySlope = bySlope;
    (bySlope ? in.slopeText : in.diameterText) = value;
    return in;
  }

private Q_SLOTS:
  void initTestCase() {
    TestCatalogue::Catalogue cat;
    cat.pipe << PipeRow{Pvc, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190"_s, u"dn"_s, 0.011}
             << PipeRow{Steel, u"钢管"_s, u"110|160|200"_s, u"103.6|152|190"_s, u"DN"_s, 0.011};
    m_db.open(TestCatalogue::writeDatabase(m_dir.filePath(u"storm.db"_s), cat), {});
    m_pipes = std::make_unique<PipeCatalogue>(m_db, customPipeFilePath(m_dir.path()));
  }
  void cleanupTestCase() {
    m_pipes.reset();
    m_db.close();
  }

  void pipeInputChecks_data() {
    QTest::addColumn<PipeToolInputs>("in");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    const QString flowText = u"出错：[雨水流量]数值有误，请检查！"_s;
    QTest::newRow("flow 0") << pipe(u"0"_s, true, u"10"_s) << u"edt_Flow"_s << flowText;
    QTest::newRow("flow empty") << pipe(QString(), true, u"10"_s) << u"edt_Flow"_s << flowText;
    QTest::newRow("flow letters") << pipe(u"abc"_s, true, u"10"_s) << u"edt_Flow"_s << flowText;
    QTest::newRow("flow first, slope bad too")
        << pipe(u"."_s, true, u"0"_s) << u"edt_Flow"_s << flowText;
    QTest::newRow("slope 0") << pipe(u"10"_s, true, u"0"_s) << u"edt_PoDu"_s
                             << u"出错：[管道坡度]数值有误，请检查！"_s;
    QTest::newRow("no diameter chosen")
        << pipe(u"10"_s, false, QString()) << u"cbb_Diameter"_s << u"请先选择雨水管径"_s;
    QTest::newRow("diameter not listed") << pipe(u"10"_s, false, u"dn125"_s) << u"cbb_Diameter"_s
                                         << u"管道材质“PVC管”没有管径dn125"_s;
  }
  void pipeInputChecks() {
    QFETCH(PipeToolInputs, in);
    QFETCH(QString, control);
    QFETCH(QString, text);
    const PipeToolOutcome o = calcPipe(*m_pipes, in);
    QCOMPARE(o.status, PipeToolOutcome::Status::InputRejected);
    QCOMPARE(o.balloonControl, control);
    QCOMPARE(o.balloonText, text);
    QVERIFY(o.resultLine.isEmpty());
  }

  void knownSlope() {
    // 10 L/s at 10‰: the inner 103.6 is too small, 152 carries it.
    QVERIFY(fullLs(103.6, 10, 0.011) < 10 && fullLs(152, 10, 0.011) >= 10);
    const double cap = fullLs(152, 10, 0.011);
    const QString line = u"管径：dn160；排水能力：%1L/s(%2m3/h)；流速：%3m/s"_s.arg(
        two(cap), two(cap * 3.6), two(cap / 1000 / area(152)));
    PipeToolInputs in = pipe(u"10"_s, true, u"10"_s);
    PipeToolOutcome o = calcPipe(*m_pipes, in);
    QCOMPARE(o.status, PipeToolOutcome::Status::Done);
    QCOMPARE(o.resultLine, line);
    QCOMPARE(o.diameterItem, u"dn160"_s);
    // The same flow in the other units.
    for (const auto &[text, unit] :
         {std::pair{u"36"_s, ToolFlowUnit::M3h}, std::pair{u"0.01"_s, ToolFlowUnit::M3s}}) {
      in.flowText = text;
      in.flowUnit = unit;
      QCOMPARE(calcPipe(*m_pipes, in).resultLine, line);
    }
    // 7 L/s: more than the inner 103.6 carries, less than the nominal 110.
    QVERIFY(fullLs(103.6, 10, 0.011) < 7 && fullLs(110, 10, 0.011) >= 7);
    in = pipe(u"7"_s, true, u"10"_s);
    QCOMPARE(calcPipe(*m_pipes, in).diameterItem, u"dn160"_s);
    in.byInner = false;
    QCOMPARE(calcPipe(*m_pipes, in).diameterItem, u"dn110"_s);

    in = pipe(u"1000"_s, true, u"1"_s);
    o = calcPipe(*m_pipes, in);
    QCOMPARE(o.status, PipeToolOutcome::Status::Failed);
    QCOMPARE(o.messageText, u"坡度太小，没有相应的管径，请增大坡度或选择其它管道材质"_s);
  }

  void knownDiameter() {
    // Small flow: the search starts at 2‰.
    PipeToolOutcome o = calcPipe(*m_pipes, pipe(u"1"_s, false, u"dn110"_s));
    QCOMPARE(o.status, PipeToolOutcome::Status::Done);
    QCOMPARE(o.slopeText, u"2.00"_s);
    const double at2 = fullLs(103.6, 2, 0.011);
    QCOMPARE(o.resultLine, u"坡度：2.00‰；排水能力：%1L/s(%2m3/h)；流速：%3m/s"_s.arg(
                               two(at2), two(at2 * 3.6), two(at2 / 1000 / area(103.6))));

    // 60 L/s through dn110: plastic stops at 5 m/s, steel of the same size goes on to 10 m/s.
    int slope = 2;
    while (fullLs(103.6, slope, 0.011) < 60)
      ++slope;
    const double velocity =
        fullLs(103.6, slope, 0.011) / 1000 / (std::numbers::pi * 0.1036 * 0.1036 / 4);
    QVERIFY(velocity > 5 && velocity < 10);
    o = calcPipe(*m_pipes, pipe(u"60"_s, false, u"dn110"_s));
    QCOMPARE(o.status, PipeToolOutcome::Status::Failed);
    QCOMPARE(o.messageText, u"管径太小，超出流速限制：金属管10m/s;非金属管5m/s"_s);
    PipeToolInputs steel = pipe(u"60"_s, false, u"DN110"_s);
    steel.material = Steel;
    o = calcPipe(*m_pipes, steel);
    QCOMPARE(o.status, PipeToolOutcome::Status::Done);
    QCOMPARE(o.slopeText, two(slope));
  }

  // A material of the user's file whose data cannot be used says why, not "slope too small".
  void unusableCustomMaterial() {
    const QString path = customPipeFilePath(m_dir.path());
    writeCustomPipeSection(path, {Pvc, u"110|160"_s, u"103|150"_s, u"dn"_s, u"0"_s, u"塑料管"_s});
    m_pipes->invalidate();
    const PipeToolOutcome o = calcPipe(*m_pipes, pipe(u"10"_s, true, u"10"_s));
    QFile::remove(path);
    m_pipes->invalidate();
    QCOMPARE(o.status, PipeToolOutcome::Status::Failed);
    QCOMPARE(o.messageText, u"自定义管道“PVC管”的数据有误：粗糙系数必须大于0"_s);
  }

  void startFlow_data() {
    QTest::addColumn<double>("flow");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << 12.3456 << u"12.35"_s;
    QTest::newRow("small flow keeps two significant") << 0.012345 << u"0.012"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("whole") << 25.0 << u"25"_s;
  }
  void startFlow() {
    QFETCH(double, flow);
    QFETCH(QString, text);
    QCOMPARE(pipeToolStartFlow(flow), text);
  }

  void ditchChecks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sideSlope");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("width empty") << u"矩形明沟"_s << u"2"_s << QString() << u"edt_GouKuan"_s
                                 << u"出错：[沟宽]数值有误，请检查！"_s;
    QTest::newRow("trapezoid side slope empty")
        << u"梯形明沟"_s << QString() << u"0.4"_s << u"edt_BianPoXiShu"_s
        << u"出错：[边坡系数]数值有误，请检查！"_s;
    QTest::newRow("trapezoid side slope nearly 0")
        << u"梯形暗沟"_s << u"0.0000000000001"_s << u"0.4"_s << u"edt_BianPoXiShu"_s
        << u"出错：梯形边坡系数不能为0,数值有误，请检查！"_s;
  }
  void ditchChecks() {
    QFETCH(QString, kind);
    QFETCH(QString, sideSlope);
    QFETCH(QString, width);
    QFETCH(QString, control);
    QFETCH(QString, text);
    DitchToolInputs in;
    in.kind = kind;
    in.sideSlopeText = sideSlope;
    in.widthText = width;
    const DitchToolOutcome o = calcDitch(in);
    QCOMPARE(o.status, DitchToolOutcome::Status::InputRejected);
    QCOMPARE(o.balloonControl, control);
    QCOMPARE(o.balloonText, text);
  }

  void ditchResults() {
    DitchToolInputs in;
    in.kind = u"矩形明沟"_s;
    in.sideSlopeText = QString(); // a rectangle ignores the field
    // B 0.40, h 0.20, n 0.013, i 0.005: A 0.08, χ 0.8, R 0.1.
    const double v = std::pow(0.1, 2.0 / 3.0) * std::sqrt(0.005) / 0.013;
    QCOMPARE(calcDitch(in).resultLine,
             QString::asprintf("流量：%.2f L/s (%.2f m3/h) 流速：%.2f m/s", 0.08 * v * 1000,
                               0.08 * v * 3600, v));
    // The depth is the first whole millimetre that carries the flow, the same for 36 m3/h.
    in.byDepth = false;
    in.flowText = u"10"_s;
    const QString line = calcDitch(in).resultLine;
    int mm = 1;
    const auto flowAt = [](double h) {
      const double a = 0.4 * h;
      return a * std::pow(a / (0.4 + 2 * h), 2.0 / 3.0) * std::sqrt(0.005) / 0.013 * 1000;
    };
    while (flowAt(mm / 1000.0) < 10)
      ++mm;
    QVERIFY2(line.startsWith(QString::asprintf("有效水深：%.3f m  流速：", mm / 1000.0)),
             qPrintable(line));
    in.flowText = u"36"_s;
    in.flowUnit = ToolFlowUnit::M3h;
    QCOMPARE(calcDitch(in).resultLine, line);

    in.flowText = u"10000"_s;
    in.flowUnit = ToolFlowUnit::M3s;
    const DitchToolOutcome deep = calcDitch(in);
    QCOMPARE(deep.status, DitchToolOutcome::Status::Failed);
    QCOMPARE(deep.resultLine, u"有效水深大于1000m，取消计算"_s);
  }

  // The window writes the gradient in ‰, the command line as a ratio: 5‰ is 0.005 either way,
  // and a bad ‰ text is refused on the gradient's field.
  void ditchGradientInPerMille() {
    for (bool byDepth : {true, false}) {
      DitchToolInputs ratio;
      ratio.kind = u"梯形明沟"_s;
      ratio.byDepth = byDepth;
      DitchToolInputs perMille = ratio;
      perMille.gradientText = u"5"_s;
      perMille.gradientUnit = GradientUnit::PerMille;
      QCOMPARE(calcDitch(perMille).status, DitchToolOutcome::Status::Done);
      QCOMPARE(calcDitch(perMille).resultLine, calcDitch(ratio).resultLine);
      ratio.gradientText = u"5"_s; // five in a ratio is a far steeper ditch
      QVERIFY(calcDitch(perMille).resultLine != calcDitch(ratio).resultLine);
    }
    DitchToolInputs bad;
    bad.kind = u"矩形明沟"_s;
    bad.gradientText = u"‰"_s;
    bad.gradientUnit = GradientUnit::PerMille;
    QCOMPARE(calcDitch(bad).balloonControl, u"edt_ShuiLiPoJiang"_s);
  }
};

LINSUAN_TEST(TestToolsCore)
#include "test_tools_core.moc"
