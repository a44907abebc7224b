// The checks against GB 50014-2021: every rule just inside and just outside its limit, the
// linings a ditch's name can state, and the "[规范校核]" block of whole calculations below a
// calculation text that stays as it was.
#include "checks/standard_checks.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace StandardChecks;

namespace {

const QString Province = u"广东"_s;
const QString City = u"测试市"_s;

PipeRow pipeRow(const QString &name, const QString &type, const QString &diameters,
                const QString &prefix, double n) {
  PipeRow pipe;
  pipe.pipeName = name;
  pipe.pipeType = type;
  pipe.diameter = diameters;
  pipe.innerDiameter = diameters;
  pipe.prefix = prefix;
  pipe.crudeRadio = n;
  return pipe;
}

// q = 2000(1 + 0·lg P)/(t + 0)^0 = 2000 L/(s·ha) whatever P and t: with F = 50 m², ψ = k = 1
// every pipe or ditch below carries exactly 10 L/s.
TestCatalogue::Catalogue catalogue() {
  TestCatalogue::Catalogue cat;
  cat.storm << TestCatalogue::storm(u"1"_s, Province, City,
                                    FormulaType::GivesQ | FormulaType::UnitLSha |
                                        FormulaType::Style1 | FormulaType::Log10,
                                    u"2000"_s, u"0"_s, QString(), u"0"_s, u"0"_s, u"总公式"_s);
  cat.pipe << pipeRow(u"塑料管A"_s, u"塑料管"_s, u"200|300|400"_s, u"dn"_s, 0.011)
           << pipeRow(u"混凝土管A"_s, u"混凝土管"_s, u"300|400"_s, u"d"_s, 0.013)
           << pipeRow(u"陶土管A"_s, u"陶土管"_s, u"300|400"_s, u"DN"_s, 0.013)
           << pipeRow(u"小管"_s, u"塑料管"_s, u"200"_s, u"dn"_s, 0.011);
  return cat;
}

using Check = std::optional<CheckFinding> (*)(double);

} // namespace

class TestStandardChecks : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<CalcSession> m_session;

  CalcInputs inputs(CalcType type, const QString &material, const QString &slope) const {
    CalcInputs in = defaultInputs(type);
    in.province = Province;
    in.city = City;
    in.pipeMaterial = material;
    in.calcByInner = false;
    in.EditRepeatYear = u"2"_s;
    in.EditStormTime = u"10"_s;
    in.EditFlowK = u"1"_s;
    in.EditFlowArea = u"50"_s;
    in.EditRunoffCoefficient = u"1"_s;
    in.EditPipeNum = u"1"_s;
    in.EditHengGuanPoDu = slope;
    in.EditXuanDiaoGuanPoDu = slope;
    in.EditGouKuan = u"0.25"_s;
    in.EditGouCuCaoXiShu = u"0.013"_s;
    in.EditBianPoXiShu = u"0"_s;
    in.standardChecks = true;
    return in;
  }

  // The text without the block, the block, and the state's CalcText, of one run.
  struct Run {
    CalcOutcome outcome;
    QString block;
  };
  Run run(const CalcInputs &in) {
    m_session->listCity(Province, City, false);
    Run r;
    r.outcome = m_session->calculate(in);
    const QString &text = m_session->state().CalcText;
    if (r.outcome.memoText.startsWith(text))
      r.block = r.outcome.memoText.mid(text.size());
    return r;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_session =
        std::make_unique<CalcSession>(TestCatalogue::sessionSources(m_dir.path(), catalogue()));
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  // Each rule at its limit (kept), just past it (broken) and, where the pipe's class decides the
  // limit, for each class.
  void rulesAtTheirLimits_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("pipeType");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<double>("limit");
    const auto row = [](const char *name, const QString &rule, const QString &type, double value,
                        bool broken, const QString &clause, double limit) {
      QTest::newRow(name) << rule << type << value << broken << clause << limit;
    };
    const QString t5210 = u"表5.2.10"_s;
    row("diameter 300 mm", u"diameter"_s, {}, 300, false, t5210, 300);
    row("diameter 299.9 mm", u"diameter"_s, {}, 299.9, true, t5210, 300);
    row("plastic slope 2‰", u"slope"_s, u"塑料管"_s, 2, false, t5210, 2);
    row("plastic slope 1.99‰", u"slope"_s, u"塑料管"_s, 1.99, true, t5210, 2);
    row("concrete slope 3‰", u"slope"_s, u"混凝土管"_s, 3, false, t5210, 3);
    row("concrete slope 2.99‰", u"slope"_s, u"混凝土管"_s, 2.99, true, t5210, 3);
    row("cast iron slope 2.5‰", u"slope"_s, u"铸铁管"_s, 2.5, true, t5210, 3);
    row("steel slope 3‰", u"slope"_s, u"钢管"_s, 3, false, t5210, 3);
    row("unknown class: slope not checked", u"slope"_s, u"陶土管"_s, 0.5, false, {}, 0);
    row("pipe velocity 0.75", u"pipeMin"_s, {}, 0.75, false, u"第5.2.7条"_s, 0.75);
    row("pipe velocity 0.7499", u"pipeMin"_s, {}, 0.7499, true, u"第5.2.7条"_s, 0.75);
    row("plastic velocity 5", u"pipeMax"_s, u"塑料管"_s, 5, false, u"第5.2.5条"_s, 5);
    row("plastic velocity 5.01", u"pipeMax"_s, u"塑料管"_s, 5.01, true, u"第5.2.5条"_s, 5);
    row("concrete velocity 5.01", u"pipeMax"_s, u"混凝土管"_s, 5.01, true, u"第5.2.5条"_s, 5);
    row("steel velocity 5.01", u"pipeMax"_s, u"钢管"_s, 5.01, false, u"第5.2.5条"_s, 10);
    row("cast iron velocity 10", u"pipeMax"_s, u"铸铁管"_s, 10, false, u"第5.2.5条"_s, 10);
    row("cast iron velocity 10.01", u"pipeMax"_s, u"铸铁管"_s, 10.01, true, u"第5.2.5条"_s, 10);
    row("unknown class: velocity not checked", u"pipeMax"_s, QString(), 50, false, {}, 0);
    row("open channel velocity 0.4", u"channelMin"_s, {}, 0.4, false, u"第5.2.7条"_s, 0.4);
    row("open channel velocity 0.399", u"channelMin"_s, {}, 0.399, true, u"第5.2.7条"_s, 0.4);
    row("bottom width 0.3 m", u"width"_s, {}, 0.3, false, u"第5.13.2条"_s, 0.3);
    row("bottom width 0.299 m", u"width"_s, {}, 0.299, true, u"第5.13.2条"_s, 0.3);
  }
  void rulesAtTheirLimits() {
    QFETCH(QString, rule);
    QFETCH(QString, pipeType);
    QFETCH(double, value);
    QFETCH(bool, broken);
    QFETCH(QString, clause);
    QFETCH(double, limit);
    const PipeClass pipeClass = pipeClassOf(pipeType);
    std::optional<CheckFinding> f;
    if (rule == u"diameter")
      f = checkMinDiameter(value);
    else if (rule == u"slope")
      f = checkMinSlope(pipeClass, value);
    else if (rule == u"pipeMin")
      f = checkPipeMinVelocity(value);
    else if (rule == u"pipeMax")
      f = checkPipeMaxVelocity(pipeClass, value);
    else if (rule == u"channelMin")
      f = checkChannelMinVelocity(value);
    else if (rule == u"width")
      f = checkBottomWidth(value);
    QCOMPARE(f.has_value(), broken);
    if (!broken) {
      // The limit that applies is the one named, seen from just past it.
      if (!clause.isEmpty()) {
        const RuleEntry *entry = nullptr;
        for (const RuleEntry &e : ruleTable())
          if (e.clause == clause && e.limit == limit)
            entry = &e;
        QVERIFY2(entry, "no rule with this clause and limit");
      }
      return;
    }
    QCOMPARE(f->clause, clause);
    QCOMPARE(f->limit, limit);
    QCOMPARE(f->value, value);
  }

  // The open-channel table: the lining is read from the ditch's name only, the more particular
  // soil first, and the limit follows the water depth.
  void openChannelLinings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("depth");
    QTest::addColumn<double>("limit"); // 0: no lining known
    QTest::newRow("a plain ditch kind states none") << u"梯形明沟"_s << 0.5 << 0.0;
    QTest::newRow("concrete, 0.4 m") << u"矩形明沟(混凝土)"_s << 0.4 << 4.0;
    QTest::newRow("concrete, 1.0 m") << u"矩形明沟(混凝土)"_s << 1.0 << 4.0;
    QTest::newRow("concrete, 0.39 m: ×0.85") << u"矩形明沟(混凝土)"_s << 0.39 << 3.4;
    QTest::newRow("concrete, 1.5 m: ×1.25") << u"矩形明沟(混凝土)"_s << 1.5 << 5.0;
    QTest::newRow("concrete, 2.0 m: ×1.40") << u"矩形明沟(混凝土)"_s << 2.0 << 5.6;
    QTest::newRow("masonry") << u"梯形明沟(浆砌)"_s << 0.5 << 3.0;
    QTest::newRow("dry stone") << u"梯形明沟(干砌块石)"_s << 0.5 << 2.0;
    QTest::newRow("turf") << u"梯形明沟(草皮护面)"_s << 0.5 << 1.6;
    QTest::newRow("clay") << u"梯形明沟(黏土)"_s << 0.5 << 1.2;
    QTest::newRow("silty clay is not clay") << u"梯形明沟(粉质黏土)"_s << 0.5 << 1.0;
    QTest::newRow("low-plasticity silty clay") << u"梯形明沟(低塑性粉质黏土)"_s << 0.5 << 0.8;
    QTest::newRow("limestone") << u"梯形明沟(石灰岩)"_s << 0.5 << 4.0;
  }
  void openChannelLinings() {
    QFETCH(QString, name);
    QFETCH(double, depth);
    QFETCH(double, limit);
    const Lining *lining = liningOf(name);
    QCOMPARE(lining != nullptr, limit > 0);
    const ItemCheck within = checkDitch(u"明沟"_s, {name, 0.5, depth, limit > 0 ? limit : 9});
    const ItemCheck past =
        checkDitch(u"明沟"_s, {name, 0.5, depth, (limit > 0 ? limit : 9) + 0.01});
    QVERIFY(within.broken.empty());
    if (!lining) {
      QVERIFY(past.broken.empty());
      QCOMPARE(past.notes.first(), u"沟渠衬砌类别未注明，未按表5.2.6校核最大设计流速"_s);
      return;
    }
    QCOMPARE(past.broken.size(), std::size_t(1));
    QCOMPARE(past.broken.front().clause, u"表5.2.6"_s);
    QVERIFY(qAbs(past.broken.front().limit - limit) < 1e-12);
  }

  // A finding says the value, the limit, what the limit is and where it stands; a value that
  // would round onto its limit shows the digits that break it.
  void findingTexts() {
    QCOMPARE(checkPipeMinVelocity(0.7496)->text(),
             u"流速 0.7496m/s < 0.75m/s（雨水管道满流时最小设计流速，第5.2.7条）"_s);
    QCOMPARE(checkPipeMaxVelocity(PipeClass::Plastic, 5.234)->text(),
             u"流速 5.23m/s > 5m/s（非金属管道最大设计流速，第5.2.5条）"_s);
    QCOMPARE(checkChannelMaxVelocity(*liningOf(u"梯形明沟(浆砌)"_s), 0.3, 2.6)->text(),
             u"流速 2.6m/s > 2.55m/s（雨水明渠最大设计流速，浆砌块石或浆砌砖 3×0.85，表5.2.6）"_s);
    // Covered ditches: the width counts, the velocities are not checked.
    const ItemCheck covered = checkDitch(u"暗沟"_s, {u"矩形暗沟"_s, 0.2, 0.3, 0.05});
    QCOMPARE(covered.broken.size(), std::size_t(1));
    QCOMPARE(covered.broken.front().rule, Rule::ChannelMinBottomWidth);
    QCOMPARE(covered.notes, QStringList{u"暗沟（盖板渠）的流速限值未收录，未校核流速"_s});
  }

  // The block below whole calculations of the three types; the calculation text above it is the
  // one written without the checks.
  void blockOfWholeCalculations_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("slope");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("block");
    const QString head = u"[规范校核]\r\n  依据 GB 50014-2021《室外排水设计标准》\r\n"_s;
    // dn200 at 1‰, n = 0.011: v = 0.05^(2/3)·0.001^(1/2)/0.011 = 0.390 m/s, 12.26 L/s ≥ 10.
    QTest::newRow("plastic pipe breaking three rules")
        << 3 << u"塑料管A"_s << u"1"_s << u"0.25"_s
        << head + u"  管道 dn200：不符合\r\n"
                  "    × 管径 200mm < 300mm（雨水管最小管径，表5.2.10）\r\n"
                  "    × 坡度 1‰ < 2‰（雨水管相应最小设计坡度，塑料管0.002，表5.2.10）\r\n"
                  "    × 流速 0.39m/s < 0.75m/s（雨水管道满流时最小设计流速，第5.2.7条）\r\n\r\n"_s;
    // d300 at 5‰, n = 0.013: v = 0.967 m/s, 68.4 L/s.
    QTest::newRow("concrete pipe within every limit")
        << 3 << u"混凝土管A"_s << u"5"_s << u"0.25"_s << head + u"  管道 d300：符合\r\n\r\n"_s;
    QTest::newRow("a pipe type of no known class")
        << 3 << u"陶土管A"_s << u"5"_s << u"0.25"_s
        << head + u"  管道 DN300：符合\r\n"
                  "    · 管材类型“陶土管”无法判断是否为塑料管、金属管，未校核最小设计坡度"
                  "（表5.2.10）和最大设计流速（第5.2.5条）\r\n\r\n"_s;
    // dn200 at 0.1‰ carries 3.9 L/s: no size found.
    QTest::newRow("no size found") << 3 << u"小管"_s << u"0.1"_s << u"0.25"_s
                                   << head + u"  管道：未选定尺寸，未校核\r\n\r\n"_s;
    // B = 0.25 m at 0.5‰, n = 0.013: 10 L/s first reached at h = 0.142 m (10.02 L/s), v = 0.282.
    QTest::newRow("open ditch too narrow and too slow")
        << 3 << u"矩形明沟"_s << u"0.5"_s << u"0.25"_s
        << head + u"  明沟：不符合\r\n"
                  "    × 流速 0.28m/s < 0.4m/s（明渠最小设计流速，第5.2.7条）\r\n"
                  "    × 沟底宽 0.25m < 0.3m（明渠和盖板渠底宽，第5.13.2条）\r\n"
                  "    · 沟渠衬砌类别未注明，未按表5.2.6校核最大设计流速\r\n"
                  "    · 明沟深度不小于 水深0.142m + 超高0.2m = 0.342m（明渠超高不得小于0.2m，"
                  "第5.2.4条）\r\n\r\n"_s;
    // B = 0.5 m at 5‰ covered: h = 0.048 m.
    QTest::newRow("covered ditch")
        << 3 << u"矩形暗沟"_s << u"5"_s << u"0.5"_s
        << head + u"  暗沟：符合\r\n    · 暗沟（盖板渠）的流速限值未收录，未校核流速\r\n\r\n"_s;
    const QString roof = u"[规范校核]\r\n  屋面雨水的悬吊管、立管和排出管应按 GB 50015-2019"
                         "《建筑给水排水设计标准》第5章校核；本程序未收录该标准的限值，"
                         "未作校核\r\n\r\n"_s;
    QTest::newRow("single roof") << 1 << u"塑料管A"_s << u"1"_s << u"0.25"_s << roof;
    QTest::newRow("multi roof") << 2 << u"塑料管A"_s << u"1"_s << u"0.25"_s << roof;
  }
  void blockOfWholeCalculations() {
    QFETCH(int, type);
    QFETCH(QString, material);
    QFETCH(QString, slope);
    QFETCH(QString, width);
    QFETCH(QString, block);
    CalcInputs in = inputs(CalcType(type), material, slope);
    in.EditGouKuan = width;
    in.standardChecks = false;
    const Run plain = run(in);
    QCOMPARE(plain.outcome.status, CalcOutcome::Status::Finished);
    QCOMPARE(plain.outcome.memoText, m_session->state().CalcText);
    in.standardChecks = true;
    const Run checked = run(in);
    QCOMPARE(checked.outcome.status, CalcOutcome::Status::Finished);
    QCOMPARE(m_session->state().CalcText, plain.outcome.memoText);
    QCOMPARE(checked.block, block);
  }

  // The table's minimum slope goes with the minimum diameter: 80 L/s (400 m²) at 2.5‰ needs d400
  // (d300 carries 48.4 L/s), v = 0.829 m/s, and the 3‰ of the d300 is not asked of it.
  void largerPipesAreHeldByTheirVelocity() {
    CalcInputs in = inputs(CalcType::OutdoorEstimate, u"混凝土管A"_s, u"2.5"_s);
    in.EditFlowArea = u"400"_s;
    const Run r = run(in);
    QCOMPARE(r.outcome.status, CalcOutcome::Status::Finished);
    QCOMPARE(r.block, u"[规范校核]\r\n  依据 GB 50014-2021《室外排水设计标准》\r\n"
                      "  管道 d400：符合\r\n\r\n"_s);
    in.EditFlowArea = u"200"_s; // 40 L/s: d300 at 2.5‰
    QVERIFY(run(in).block.contains(u"    × 坡度 2.5‰ < 3‰（雨水管相应最小设计坡度，其他管0.003，"
                                   "表5.2.10）\r\n"_s));
  }

  // The judgement reads the sized values it is given: the slope the pipe was sized at, the
  // ditch's own section and depth.
  void judgementOfSizedValues() {
    PipeSizing pipe;
    pipe.found = true;
    pipe.prefix = u"dn"_s;
    pipe.diameter = 300;
    pipe.slope = 1;
    pipe.velocity = 0.9;
    const PipeKind plastic{u"塑料管"_s, {200, 300, 400}};
    ItemCheck item = checkSizedPipe(pipe, plastic);
    QCOMPARE(item.subject, u"管道 dn300"_s);
    QCOMPARE(item.broken.size(), std::size_t(1));
    QCOMPARE(item.broken[0].rule, Rule::PlasticPipeMinSlope);
    QCOMPARE(item.broken[0].value, 1.0);
    pipe.slope = 2;
    QVERIFY(checkSizedPipe(pipe, plastic).fulfilled());
    pipe.found = false;
    item = checkSizedPipe(pipe, plastic);
    QVERIFY(!item.sized);
    QCOMPARE(item.subject, u"管道"_s);

    DitchSizing ditch;
    ditch.section = {u"矩形明沟"_s, 0.25, 0, 0.013, 0.0005};
    ditch.found = true;
    ditch.depth = 0.142;
    ditch.velocity = 0.282;
    item = checkSizedDitch(ditch);
    QCOMPARE(item.subject, u"明沟"_s);
    QCOMPARE(item.broken.size(), std::size_t(2));
    QCOMPARE(item.broken[0].rule, Rule::OpenChannelMinVelocity);
    QCOMPARE(item.broken[1].rule, Rule::ChannelMinBottomWidth);
    QCOMPARE(item.broken[1].value, 0.25);
    ditch.section.width = 0.3;
    ditch.velocity = 0.4;
    QVERIFY(checkSizedDitch(ditch).fulfilled());
    ditch.found = false;
    QVERIFY(!checkSizedDitch(ditch).sized);

    QCOMPARE(calcCheckBlock(CalcType::OutdoorEstimate, checkSizedDitch(ditch)),
             u"[规范校核]\r\n  依据 GB 50014-2021《室外排水设计标准》\r\n"
             "  明沟：未选定尺寸，未校核\r\n\r\n"_s);
  }

  // The block judges what the last run sized, whatever the record was given after it (the
  // outdoor chain fills the same record segment by segment) and whatever an earlier run left.
  void blockComesFromTheLastSizing() {
    // First a plastic pipe that breaks three rules, then a concrete pipe within every limit.
    run(inputs(CalcType::OutdoorEstimate, u"塑料管A"_s, u"1"_s));
    const Run second = run(inputs(CalcType::OutdoorEstimate, u"混凝土管A"_s, u"5"_s));
    const QString fulfilled = u"[规范校核]\r\n  依据 GB 50014-2021《室外排水设计标准》\r\n"
                              "  管道 d300：符合\r\n\r\n"_s;
    QCOMPARE(second.block, fulfilled);
    QVERIFY(m_session->lastSizing());
    QCOMPARE(m_session->lastSizing()->inputs.material, u"混凝土管A"_s);
    QCOMPARE(m_session->lastSizing()->sized.outfallPipe->diameter, 300.0);

    // The record now holds another material and another slope, as a chain segment leaves it.
    TAllData &d = m_session->state().AllData;
    d.A_管道材质 = u"矩形明沟"_s;
    d.A_横管坡度 = 0.1;
    d.A_横管状态 = false;
    d.A_明沟宽_m = 0.1;
    QCOMPARE(m_session->standardCheckBlock(m_session->state().CalcText), fulfilled);
    // Below a text that does not end with an empty line, one goes in between.
    QCOMPARE(m_session->standardCheckBlock(u"上文"_s), u"\r\n"_s + fulfilled);

    // A run that sizes nothing leaves nothing to judge.
    CalcInputs intensityOnly = inputs(CalcType::OutdoorEstimate, u"混凝土管A"_s, u"5"_s);
    m_session->calculateIntensity(intensityOnly);
    QVERIFY(!m_session->lastSizing());
    QCOMPARE(m_session->standardCheckBlock(QString()), QString());
  }

  // A run that fails or finds no formula gets no block.
  void noBlockWithoutASizing() {
    CalcInputs in = inputs(CalcType::OutdoorEstimate, u"混凝土管A"_s, u"5"_s);
    in.EditFlowArea = u"abc"_s;
    const Run refused = run(in);
    QCOMPARE(refused.outcome.status, CalcOutcome::Status::InputRejected);
    QVERIFY(!refused.outcome.memoText.contains(Heading));

    in = inputs(CalcType::OutdoorEstimate, u"混凝土管A"_s, u"5"_s);
    in.city = u"没有的市"_s;
    m_session->listCity(Province, in.city, false);
    const CalcOutcome none = m_session->calculate(in);
    QVERIFY(!none.intensityComputed);
    QVERIFY(!none.memoText.contains(Heading));
  }
};

LINSUAN_TEST(TestStandardChecks)
#include "test_standard_checks.moc"
