// The calculation driver: reading and checking the inputs, the special cities, the evaluation of
// the selected formula and what the window is told to show.
#include "engine_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace EngineTest;

namespace {

// Qt Test cases for the storm-intensity calculation driver, run through a Fixture built on a small
// formula catalogue. Each case selects a province and city, fills CalcInputs (mostly from
// defaultInputs), calls fx.run, and checks both the returned CalcOutcome and the state the run
// left in fx.state. Data-driven cases pair a slot ending in _data, which adds the rows, with the
// slot of the same name, which fetches them. Several cases call markResults first, so a failed or
// skipped run can be told apart from one that wrote a new intensity. designFlowCalls counts how
// often the step after the driver was reached.
const QString Province = QStringLiteral("广东");
const QString City = QStringLiteral("测试市");

// Builds the catalogue most cases share: four storm formulas with ids 1 to 4, one for the test
// city and one each for the three special cities (成都, 广汉, 平凉). Cases that need other rows build
// their own Catalogue by hand.
TestCatalogue::Catalogue sampleCatalogue() {
  TestCatalogue::Catalogue cat;
  cat.storm << sampleFormula(QStringLiteral("1"), Province, City);
  cat.storm << sampleFormula(QStringLiteral("2"), QStringLiteral("四川"), QStringLiteral("成都"));
  cat.storm << sampleFormula(QStringLiteral("3"), QStringLiteral("四川"), QStringLiteral("广汉"));
  cat.storm << sampleFormula(QStringLiteral("4"), QStringLiteral("甘肃"), QStringLiteral("平凉"));
  return cat;
}

// Reference value of the sample formula, q = 2011(1+0.811·lg P)/(t+8)^0.711. Worked for P = 5, t =
// 5: lg 5 = 0.69897, 1 + 0.811·0.69897 = 1.56687, times 2011 gives 3150.97; 13^0.711 ≈ 6.1946, so
// q ≈ 508.66.
double sampleQ(double p, double t) {
  return 2011 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711);
}

// A free-form formula whose value is its numerator `value`.
StormRow constantFormula(const QString &id, const QString &city, int type, const QString &value) {
  return TestCatalogue::storm(id, Province, city, type, QStringLiteral("@"), value,
                              QStringLiteral("1"), QString(), QString(), QStringLiteral("常数"));
}

} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows for the slot
// of the same name. Every case builds its own Fixture, so no state carries over from one case to
// the next.
class TestStormDriver : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void defaultInputsWithTheSampleFormula() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    CalcInputs in = defaultInputs(Province, City);
    // This is the only change from the defaults; out.scrollToEnd below checks that the flag
    // reaches the outcome.
    in.scrollCalcBookToBottom = true;
    const CalcOutcome out = fx.run(in);

    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(out.intensityComputed);
    QVERIFY(out.messageText.isEmpty());
    QVERIFY(!out.balloonEdit);
    QVERIFY(out.scrollToEnd);
    const TAllData &d = fx.state.AllData;
    // The defaults put P = 5 and t = 5 into the formula, as the substituted expression below
    // shows. The other units follow from q: 508.66·60/10000 ≈ 3.052 mm/min and 508.66·0.36 ≈ 183.1
    // mm/h. These are the same factors the failure case checks.
    QVERIFY2(near(d.A_暴雨强度_LSha, 508.66, 0.005),
             qPrintable(QString::number(d.A_暴雨强度_LSha)));
    // Checked for exact equality with sampleQ as well as against the rounded figure above.
    QCOMPARE(d.A_暴雨强度_LSha, sampleQ(5, 5));
    QVERIFY(near(d.A_暴雨强度_MmMin, 3.052, 0.0005));
    QVERIFY(near(d.A_暴雨强度_MmH, 183.1, 0.05));
    // The design flow is the step after the driver's: it is handed the intensity found.
    QVERIFY(fx.designFlowIntensity);
    // The design-flow step must receive exactly the intensity stored in AllData, in both units.
    QCOMPARE(fx.designFlowIntensity->q, d.A_暴雨强度_LSha);
    QCOMPARE(fx.designFlowIntensity->iMmH, d.A_暴雨强度_MmH);
    QCOMPARE(d.Province, Province);
    QCOMPARE(d.City, City);
    QCOMPARE(fx.designFlowCalls, 1);

    // The calculation text opens with its heading line. It then lists the formula in display form
    // (lgP and ^), followed by the formula's source and region lines.
    QCOMPARE(memoLines(out), QStringList({
                                 QStringLiteral("计算过程："),
                                 QStringLiteral("暴雨强度公式："),
                                 QStringLiteral("      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"),
                                 QStringLiteral("      公式出处：测试出处"),
                                 QStringLiteral("      适用地区：测试地区"),
                             }));
    // The outcome's text is the very string the state keeps in CalcText.
    QCOMPARE(out.memoText, fx.state.CalcText);
    // The numbers go into the expression of the answer, never back into a formula.
    QVERIFY(out.intensity);
    // In the stored formula the base-10 logarithm is written 10g, so lg P appears as (10gP). The
    // run substitutes P = 5 and t = 5 into the answer's expression only, and CurrentFormula keeps
    // its letters.
    QCOMPARE(out.intensity->expression, QStringLiteral("2011*(1+0.811*(10g5))/(5+8)^(0.711)"));
    QCOMPARE(fx.state.CurrentFormula->A_计算公式,
             QStringLiteral("2011*(1+0.811*(10gP))/(t+8)^(0.711)"));
    QCOMPARE(fx.state.Panel.texts.left, QStringLiteral("q="));
  }

  // The pipe count and k are read for the design flow that follows.
  void pipeCountAndCorrectionAreRead() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    CalcInputs in = defaultInputs(Province, City);
    // Both values are typed as text. The run parses them into doubles in AllData, and the
    // design-flow step reads them from there.
    in.EditPipeNum = QStringLiteral("4");
    in.EditFlowK = QStringLiteral("1.5");
    fx.run(in);
    const TAllData &d = fx.state.AllData;
    QCOMPARE(d.A_管道数量, 4.0);
    QCOMPARE(d.A_流量校正系数, 1.5);
    QCOMPARE(fx.designFlowCalls, 1);
  }

  // Each row sets one edit of one calculation type to a bad text and names the label the balloon
  // must show. The label follows the captions passed in: with the t1 caption, the duration edit is
  // reported as t1, and the slope label follows the slope caption. Ditch width and roughness are
  // labelled open or closed according to the material.
  void inputErrors_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("material");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("timeCaption");
    QTest::addColumn<QString>("shownSlopeCaption");
    QTest::addColumn<QString>("label");

    const QString pipe = QStringLiteral("铸铁管");
    const QString time = QStringLiteral("降雨历时t(分钟)：");
    const QString slope = QStringLiteral("排出管坡度(‰)：");
    // Adds one row. The edit goes in as an int and is cast back to CalcEdit in inputErrors.
    const auto row = [&](const char *name, int type, const QString &material, CalcEdit edit,
                         const QString &text, const QString &timeCaption,
                         const QString &shownSlopeCaption, const QString &label) {
      QTest::newRow(name) << type << material << int(edit) << text << timeCaption
                          << shownSlopeCaption << label;
    };
    const QString t = QStringLiteral("[降雨历时t(分钟)]");
    // Duration rows: 0, 0.0 and -5 parse as numbers but are not above zero. 5,5 is refused, so a
    // comma is not read as a decimal point.
    row("duration empty", 1, pipe, CalcEdit::EditStormTime, "", time, slope, t);
    row("duration zero", 1, pipe, CalcEdit::EditStormTime, "0", time, slope, t);
    row("duration 0.0", 1, pipe, CalcEdit::EditStormTime, "0.0", time, slope, t);
    row("duration letters", 1, pipe, CalcEdit::EditStormTime, "abc", time, slope, t);
    row("duration negative", 1, pipe, CalcEdit::EditStormTime, "-5", time, slope, t);
    row("duration comma", 1, pipe, CalcEdit::EditStormTime, "5,5", time, slope, t);
    // Type 4 with the t1 caption on the time button: the label of the duration edit becomes the t1
    // caption without its colon.
    row("t1 of the detailed calculation", 4, pipe, CalcEdit::EditStormTime, "",
        "地面集水t1(分钟)：", "默认坡度(‰)：", "[地面集水t1(分钟)]");
    row("outlet slope", 1, pipe, CalcEdit::EditHengGuanPoDu, "", time, slope, "[排出管坡度(‰)]");
    // For type 3 the slope label comes from the shorter slope caption passed in, not from the
    // outlet-pipe wording.
    row("estimate slope", 3, pipe, CalcEdit::EditHengGuanPoDu, "x", time, "坡度(‰)：", "[坡度(‰)]");
    row("ditch slope", 3, "矩形明沟", CalcEdit::EditHengGuanPoDu, "0", time, "沟渠坡度(‰)：",
        "[沟渠坡度(‰)]");
    // The return period is refused at 0 for type 1 and when empty for type 2.
    row("return period zero", 1, pipe, CalcEdit::EditRepeatYear, "0", time, slope, "[重现期P]");
    row("return period empty", 2, pipe, CalcEdit::EditRepeatYear, "", time, slope, "[重现期P]");
    row("area", 1, pipe, CalcEdit::EditFlowArea, "..", time, slope, "[汇水面积F]");
    row("runoff", 3, pipe, CalcEdit::EditRunoffCoefficient, "0", time, "坡度(‰)：",
        "[综合径流系数ψ]");
    row("pipe count", 1, pipe, CalcEdit::EditPipeNum, "", time, slope, "[管道数量]");
    row("suspended slope", 2, pipe, CalcEdit::EditXuanDiaoGuanPoDu, "", time, slope,
        "[悬吊管坡度]");
    // k is checked for types 1 and 2. Type 3 does not read it; see fieldsOutsideTheTypeAreNotRead.
    row("k single", 1, pipe, CalcEdit::EditFlowK, "0", time, slope, "[流量校正系数k]");
    row("k multi", 2, pipe, CalcEdit::EditFlowK, "k", time, slope, "[流量校正系数k]");
    // Ditch rows use type 3 with a ditch material. The side slope is only checked for a trapezoid;
    // a rectangular ditch skips it, as ditchSideSlope shows.
    row("open ditch width", 3, "矩形明沟", CalcEdit::EditGouKuan, "", time, "沟渠坡度(‰)：",
        "[明沟宽度]");
    row("open ditch roughness", 3, "梯形明沟", CalcEdit::EditGouCuCaoXiShu, "0", time,
        "沟渠坡度(‰)：", "[明沟粗糙系数]");
    row("closed ditch width", 3, "梯形暗沟", CalcEdit::EditGouKuan, "a", time, "沟渠坡度(‰)：",
        "[暗沟宽度]");
    row("closed ditch roughness", 3, "矩形暗沟", CalcEdit::EditGouCuCaoXiShu, "", time,
        "沟渠坡度(‰)：", "[暗沟粗糙系数]");
    row("side slope", 3, "梯形明沟", CalcEdit::EditBianPoXiShu, "0", time, "沟渠坡度(‰)：",
        "[边坡系数]");
  }

  // A rejected input must leave everything as it was before the run: no text, no message, no
  // intensity and no design-flow call. Only the balloon names the edit and its label.
  void inputErrors() {
    QFETCH(int, type);
    QFETCH(QString, material);
    QFETCH(int, edit);
    QFETCH(QString, text);
    QFETCH(QString, timeCaption);
    QFETCH(QString, shownSlopeCaption);
    QFETCH(QString, label);

    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    // The results are marked and an earlier text is left in CalcText. The checks below can then
    // tell that the rejected run neither wrote an intensity nor showed the old text.
    fx.markResults();
    fx.state.CalcText = QStringLiteral("earlier");
    CalcInputs in = defaultInputs(Province, City);
    in.calcType = CalcType(type);
    in.pipeMaterial = material;
    in.btn_StormTimeCaption = timeCaption;
    in.btn_HengGuanPoDuCaption = shownSlopeCaption;
    // Sets only the edit under test; every other edit keeps its valid default text.
    in.setText(CalcEdit(edit), text);
    const CalcOutcome out = fx.run(in);

    QCOMPARE(out.status, CalcOutcome::Status::InputRejected);
    QVERIFY(out.balloonEdit.has_value());
    QCOMPARE(int(*out.balloonEdit), edit);
    // Every edit gets the same fixed prefix and suffix around its bracketed label.
    QCOMPARE(out.balloonText,
             QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！"));
    QVERIFY(out.memoText.isEmpty());
    QVERIFY(out.messageText.isEmpty());
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.designFlowCalls, 0);
    // The marked intensity is still in place, so the rejected run stored nothing.
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
  }

  // With two bad edits the balloon names the return period. Once that edit is fixed, the next run
  // reports k. Checking therefore stops at the first bad edit, and the return period comes before
  // k.
  void firstRejectedInputWins() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    CalcInputs in = defaultInputs(Province, City);
    in.EditRepeatYear = QString();
    in.EditFlowK = QString();
    CalcOutcome out = fx.run(in);
    QCOMPARE(*out.balloonEdit, CalcEdit::EditRepeatYear);
    in.EditRepeatYear = QStringLiteral("5");
    out = fx.run(in);
    QCOMPARE(*out.balloonEdit, CalcEdit::EditFlowK);
  }

  // Each type reads only its own fields: a bad text in a field it does not use changes nothing.
  void fieldsOutsideTheTypeAreNotRead_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("k");
    QTest::newRow("single roof ignores the suspended slope and the ditch") << 1 << 2.0;
    QTest::newRow("outdoor estimate ignores k") << 3 << 1.0;
  }
  // Bad text goes into the suspended slope and all three ditch edits, and into k for type 3. The
  // run must still finish. Type 1 reads k = 2, while type 3 leaves k at 1.0 even though its edit
  // holds x.
  void fieldsOutsideTheTypeAreNotRead() {
    QFETCH(int, type);
    QFETCH(double, k);
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    CalcInputs in = defaultInputs(Province, City);
    in.calcType = CalcType(type);
    in.EditXuanDiaoGuanPoDu = QStringLiteral("x");
    in.EditGouKuan = in.EditGouCuCaoXiShu = in.EditBianPoXiShu = QStringLiteral("x");
    in.EditFlowK = type == 3 ? QStringLiteral("x") : QStringLiteral("2");
    const CalcOutcome out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QCOMPARE(fx.state.AllData.A_流量校正系数, k);
  }

  // OutdoorDetail takes P, t and the other values from AllData, as a network calculation left
  // them, and parses only the t1 edit. Every other edit is set to x to show it is never parsed.
  void detailedCalculationReadsOnlyT1() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    fx.markResults();
    TAllData &d = fx.state.AllData;
    // The network calculation stores P, t, F and ψ of its segment itself.
    d.A_重现期 = 3;
    d.A_降雨历时 = 12;
    d.A_汇水面积 = 2000;
    d.A_综合径流系数 = 0.5;
    // These two stored values are not kept: the run sets the pipe count and k to 1, as checked
    // below.
    d.A_管道数量 = 7;
    d.A_流量校正系数 = 9;
    CalcInputs in = defaultInputs(Province, City);
    in.calcType = CalcType::OutdoorDetail;
    in.btn_StormTimeCaption = QStringLiteral("地面集水t1(分钟)：");
    in.EditStormTime = QStringLiteral("10");
    in.EditRepeatYear = in.EditFlowArea = in.EditRunoffCoefficient = in.EditPipeNum = in.EditFlowK =
        in.EditHengGuanPoDu = QStringLiteral("x");
    const CalcOutcome out = fx.run(in);

    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(out.intensityComputed);
    // This type builds no calculation text.
    QVERIFY(out.memoText.isEmpty());
    QCOMPARE(d.A_地面集水时间t1, 10.0);
    QCOMPARE(d.A_重现期, 3.0);
    QCOMPARE(d.A_降雨历时, 12.0);
    QCOMPARE(d.A_管道数量, 1.0);
    QCOMPARE(d.A_流量校正系数, 1.0);
    // The intensity comes from the stored P = 3 and t = 12, not from t1 = 10 or the edit texts.
    QCOMPARE(d.A_暴雨强度_LSha, sampleQ(3, 12));
    QCOMPARE(out.intensity->q, sampleQ(3, 12));
    // Only the intensity: the chain computes its flows itself, nothing is sized.
    QCOMPARE(fx.designFlowCalls, 0);
  }

  // For 成都 and 广汉, return periods below 1 are refused: 0.5 and 0.999 fail, 1 passes. The test city
  // accepts 0.5 and refuses only 0.
  void chengduAndGuanghan_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("p");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("成都 0.5") << "四川"
                              << "成都"
                              << "0.5" << false;
    QTest::newRow("成都 0.999") << "四川"
                                << "成都"
                                << "0.999" << false;
    QTest::newRow("成都 1") << "四川"
                            << "成都"
                            << "1" << true;
    QTest::newRow("广汉 0.5") << "四川"
                              << "广汉"
                              << "0.5" << false;
    QTest::newRow("广汉 1") << "四川"
                            << "广汉"
                            << "1" << true;
    QTest::newRow("other city 0.5") << "广东"
                                    << "测试市"
                                    << "0.5" << true;
    QTest::newRow("other city 0") << "广东"
                                  << "测试市"
                                  << "0" << false;
  }
  void chengduAndGuanghan() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, p);
    QFETCH(bool, accepted);
    Fixture fx(sampleCatalogue());
    fx.selectCity(province, city);
    CalcInputs in = defaultInputs(province, city);
    in.EditRepeatYear = p;
    const CalcOutcome out = fx.run(in);
    if (accepted) {
      QCOMPARE(out.status, CalcOutcome::Status::Finished);
      // An accepted P goes into the formula as typed, with t = 5 from the defaults.
      QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, sampleQ(p.toDouble(), 5));
    } else {
      QCOMPARE(out.status, CalcOutcome::Status::InputRejected);
      // The special-city rule is reported the same way as any other bad return period: as a
      // balloon on that edit, with the same text.
      QCOMPARE(out.balloonText, QStringLiteral("出错：[重现期P]数值有误，请检查！"));
    }
  }

  // For 平凉 the return periods 1 and 4 are refused by value, so 4.0 is refused too, while 3 and 4.5
  // pass.
  void pingliang_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<bool>("refused");
    QTest::newRow("4") << "4" << true;
    QTest::newRow("4.0") << "4.0" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("3") << "3" << false;
    QTest::newRow("4.5") << "4.5" << false;
  }
  void pingliang() {
    QFETCH(QString, p);
    QFETCH(bool, refused);
    const QString province = QStringLiteral("甘肃");
    const QString city = QStringLiteral("平凉");
    Fixture fx(sampleCatalogue());
    fx.selectCity(province, city);
    fx.markResults();
    CalcInputs in = defaultInputs(province, city);
    in.EditRepeatYear = p;
    const CalcOutcome out = fx.run(in);
    // A refusal is a message, not a balloon. The status is Refused, no text is built, and the
    // marked intensity stays in place.
    if (refused) {
      QCOMPARE(out.status, CalcOutcome::Status::Refused);
      QCOMPARE(out.messageText, QStringLiteral("出错：甘肃-平凉的重现期不能为1年或4年"));
      QVERIFY(out.memoText.isEmpty());
      QVERIFY(!out.intensityComputed);
      QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    } else {
      QCOMPARE(out.status, CalcOutcome::Status::Finished);
      QVERIFY(out.messageText.isEmpty());
      QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, sampleQ(p.toDouble(), 5));
    }
  }

  // Haikou's P is converted once, and every later step and line uses the converted value.
  void haikouUsesTheConvertedReturnPeriod() {
    const QString province = QStringLiteral("海南");
    const QString city = QStringLiteral("海口");
    TestCatalogue::Catalogue cat;
    cat.storm << sampleFormula(QStringLiteral("1"), province, city);
    // The TableLookup row ties the city to the substorm rows keyed 21. The single table row holds
    // 300 for P = 2 and t = 10, as the comments below state.
    cat.autocity << TestCatalogue::AutoCity{city, province, int(AutoChoiceKind::TableLookup), 21,
                                            QString()};
    cat.substorm << SubStormRow{21, 2, 10, FormulaType::UnitLSha, 300};
    Fixture fx(cat);
    fx.selectCity(province, city);
    CalcInputs in = defaultInputs(province, city);
    // The typed P is 2. The driver converts it to 2.541 before any later step uses it.
    in.EditRepeatYear = QStringLiteral("2");

    // No table value for t = 5: the formula is evaluated with P = 2.541.
    CalcOutcome out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QCOMPARE(fx.state.AllData.A_重现期, 2.541);
    QCOMPARE(memoLines(out).at(1),
             QStringLiteral("依据重现期P=2.541年，降雨历时t=5分钟进行数据库查询……"));
    // The converted value is what is substituted inside the logarithm.
    QVERIFY(out.intensity->expression.contains(QStringLiteral("(10g2.541)")));
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, sampleQ(2.541, 5));
    // designFlowP is the P handed to the design-flow step, and it must be the converted value as
    // well.
    QCOMPARE(fx.designFlowP, 2.541);

    // The table value for P = 2 (2.541 truncated) and t = 10.
    in.EditStormTime = QStringLiteral("10");
    out = fx.run(in);
    const QStringList lines = memoLines(out);
    QCOMPARE(lines.at(1), QStringLiteral("依据重现期P=2.541年，降雨历时t=10分钟进行数据库查询……"));
    // The table section of the text also reports the converted P, not the typed 2.
    QVERIFY(lines.at(6).startsWith(QStringLiteral("      重现期         P = 2.541年 ")));
    // A matching table row replaces the formula's value: 300 instead of sampleQ(2.541, 10).
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 300.0);
  }

  // Expected side slope per ditch material. A trapezoid keeps the typed value and a rectangle
  // stores 0. The last four rows put empty, zero, letter and negative texts into the rectangle's
  // edit, and all must pass.
  void ditchSideSlope_data() {
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("sideSlope");
    QTest::addColumn<double>("expected");
    QTest::newRow("rectangular open ditch") << "矩形明沟"
                                            << "2.0" << 0.0;
    QTest::newRow("rectangular closed ditch") << "矩形暗沟"
                                              << "1.5" << 0.0;
    QTest::newRow("trapezoid open ditch") << "梯形明沟"
                                          << "1.5" << 1.5;
    QTest::newRow("trapezoid closed ditch") << "梯形暗沟"
                                            << "0.5" << 0.5;
    // The side-slope edit is hidden for a rectangular ditch: whatever it holds is not checked.
    QTest::newRow("rectangular open ditch, side slope empty") << "矩形明沟"
                                                              << "" << 0.0;
    QTest::newRow("rectangular open ditch, side slope 0") << "矩形明沟"
                                                          << "0" << 0.0;
    QTest::newRow("rectangular closed ditch, side slope letters") << "矩形暗沟"
                                                                  << "abc" << 0.0;
    QTest::newRow("rectangular closed ditch, side slope negative") << "矩形暗沟"
                                                                   << "-1" << 0.0;
  }
  void ditchSideSlope() {
    QFETCH(QString, material);
    QFETCH(QString, sideSlope);
    QFETCH(double, expected);
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    // A depth left over from an earlier run. The estimate must reset it to 0, as checked at the
    // end.
    fx.state.AllData.A_明沟水深_m = 0.3;
    CalcInputs in = defaultInputs(Province, City);
    in.calcType = CalcType::OutdoorEstimate;
    in.pipeMaterial = material;
    in.EditBianPoXiShu = sideSlope;
    in.EditGouKuan = QStringLiteral("0.6");
    in.EditGouCuCaoXiShu = QStringLiteral("0.014");
    const CalcOutcome out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(!out.balloonEdit);
    QVERIFY(out.intensityComputed);
    const TAllData &d = fx.state.AllData;
    QCOMPARE(d.A_管道材质, material);
    // A rectangular ditch stores 0 whatever its edit holds; a trapezoid stores the parsed value.
    QCOMPARE(d.A_明沟边坡系数, expected);
    QCOMPARE(d.A_明沟宽_m, 0.6);
    QCOMPARE(d.A_明沟粗糙系数, 0.014);
    QCOMPARE(d.A_明沟水深_m, 0.0);
  }

  // Three constant formulas in different units that all mean the same intensity. 36 mm/h gives
  // 36/0.36 = 100 L/(s·ha), and 0.6 mm/min gives 0.6·10000/60 = 100. Every row therefore expects
  // 100, 0.6 and 36.
  void unitOfTheFormula_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("iMin");
    QTest::addColumn<double>("iH");
    QTest::newRow("0x30 mm/h") << (FormulaType::GivesI | FormulaType::UnitMmH) << "36" << 100.0
                               << 0.6 << 36.0;
    QTest::newRow("0x20 mm/min") << (FormulaType::GivesI | FormulaType::UnitMmMin) << "0.6" << 100.0
                                 << 0.6 << 36.0;
    QTest::newRow("0x10 L/(s·ha)")
        << (FormulaType::GivesQ | FormulaType::UnitLSha) << "100" << 100.0 << 0.6 << 36.0;
  }
  void unitOfTheFormula() {
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(double, q);
    QFETCH(double, iMin);
    QFETCH(double, iH);
    TestCatalogue::Catalogue cat;
    cat.storm << constantFormula(QStringLiteral("1"), City, type, value);
    Fixture fx(cat);
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(defaultInputs(Province, City));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    const TAllData &d = fx.state.AllData;
    // The tolerances allow for rounding in the conversion between the three units.
    QVERIFY(near(d.A_暴雨强度_LSha, q, 1e-9));
    QVERIFY(near(d.A_暴雨强度_MmMin, iMin, 1e-12));
    QVERIFY(near(d.A_暴雨强度_MmH, iH, 1e-9));
    QVERIFY(out.intensity);
    QCOMPARE(out.intensity->q, d.A_暴雨强度_LSha);
    QCOMPARE(out.intensity->iMmMin, d.A_暴雨强度_MmMin);
  }

  // An intensity ≤ 0 stops the run, whatever gave it: the intensity is stored (in all three
  // units), no flow is computed, nothing is sized, and the text shows the formula.
  void intensityNotAboveZeroStops_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("numerator"); // of a free-form formula; empty: the sample formula
    QTest::addColumn<QString>("p");
    QTest::addColumn<int>("calcType");
    QTest::addColumn<double>("q");
    QTest::addColumn<QString>("message");
    // The message shows q in L/(s·ha) between head and tail. Worked for the last row: P = 0.01
    // gives lg P = -2, and 1 - 1.622 = -0.622. 2011·(-0.622) = -1250.84, and divided by 13^0.711 ≈
    // 6.1946 this gives -201.924.
    const QString tail = QStringLiteral("(L/s.ha)），超出公式适用范围");
    const QString head = QStringLiteral("出错：计算得到的暴雨强度不大于0（q = ");
    // Zero is stopped as well as negatives. Negative constants are written as 0-36 and 0-0.6: -36
    // mm/h is -36/0.36 = -100, and -0.6 mm/min is -0.6·10000/60 = -100 L/(s·ha).
    QTest::newRow("zero in L/(s·ha)") << (FormulaType::GivesQ | FormulaType::UnitLSha) << "0"
                                      << "5" << 1 << 0.0 << head + "0" + tail;
    QTest::newRow("zero in mm/h") << (FormulaType::GivesI | FormulaType::UnitMmH) << "0"
                                  << "5" << 3 << 0.0 << head + "0" + tail;
    QTest::newRow("negative in mm/h") << (FormulaType::GivesI | FormulaType::UnitMmH) << "0-36"
                                      << "5" << 2 << -100.0 << head + "-100" + tail;
    QTest::newRow("negative in mm/min, detailed calculation")
        << (FormulaType::GivesI | FormulaType::UnitMmMin) << "0-0.6"
        << "5" << 4 << -100.0 << head + "-100" + tail;
    // 1 + 0.811·lg P < 0 below P ≈ 0.0587.
    QTest::newRow("lg P term below zero")
        << SampleType << ""
        << "0.01" << 1 << sampleQ(0.01, 5) << head + "-201.924" + tail;
  }
  void intensityNotAboveZeroStops() {
    QFETCH(int, type);
    QFETCH(QString, numerator);
    QFETCH(QString, p);
    QFETCH(int, calcType);
    QFETCH(double, q);
    QFETCH(QString, message);
    TestCatalogue::Catalogue cat;
    if (numerator.isEmpty())
      cat.storm << sampleFormula(QStringLiteral("1"), Province, City);
    else
      cat.storm << constantFormula(QStringLiteral("1"), City, type, numerator);
    Fixture fx(cat);
    fx.selectCity(Province, City);
    fx.markResults();
    CalcInputs in = defaultInputs(Province, City);
    in.calcType = CalcType(calcType);
    in.EditRepeatYear = p;
    if (in.calcType == CalcType::OutdoorDetail) {
      // The detailed calculation stores P and t itself.
      fx.state.AllData.A_重现期 = p.toDouble();
      fx.state.AllData.A_降雨历时 = 5;
    }
    const CalcOutcome out = fx.run(in);

    // The run fails with a message, yet the intensity it found is still stored in all three units.
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, message);
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.designFlowCalls, 0);
    const TAllData &d = fx.state.AllData;
    QVERIFY2(near(d.A_暴雨强度_LSha, q, 1e-9), qPrintable(QString::number(d.A_暴雨强度_LSha)));
    // The mm/min and mm/h values must follow from the stored q with the factors 60/10000 and 0.36.
    QVERIFY(near(d.A_暴雨强度_MmMin, q * 60 / 10000, 1e-12));
    QVERIFY(near(d.A_暴雨强度_MmH, q * 0.36, 1e-9));
    QVERIFY(!out.intensity);
    // The formula lines are only checked for types that build a text; OutdoorDetail builds none.
    if (in.calcType != CalcType::OutdoorDetail)
      QVERIFY2(out.memoText.contains(QStringLiteral("\r\n暴雨强度公式：\r\n      ")),
               qPrintable(out.memoText));
  }

  // Every P and t the input check accepts is put into the expression in plain decimals, with
  // all its digits: the evaluated intensity is the one computed from the very same doubles.
  void substitutedNumbersKeepTheirValue_data() {
    QTest::addColumn<bool>("sample"); // the sample formula (lg P) or q = 1000(1+2P)/(t+8)^0.711
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("t");
    // The rows cover very small P or t, values typed with an exponent in either letter case,
    // values above 1e19 and 17 significant digits. Every one must come back through the formula
    // unchanged.
    QTest::newRow("P 0.000001") << false << "0.000001"
                                << "5";
    QTest::newRow("P 1e-7, typed with an exponent") << false << "1e-7"
                                                    << "5";
    QTest::newRow("P with 21 digits after the point") << false << "0.000001234567890123456"
                                                      << "5";
    QTest::newRow("t 0.000001") << true << "5"
                                << "0.000001";
    QTest::newRow("t 1E-9") << true << "5"
                            << "1E-9";
    QTest::newRow("P 1e20 in digits") << true << "100000000000000000000"
                                      << "5";
    QTest::newRow("P 1e25") << true << "1e25"
                            << "5";
    QTest::newRow("t with 20 integer digits") << true << "5"
                                              << "12345678901234567890";
    QTest::newRow("17 significant digits") << true << "2.3456789012345678"
                                           << "10.123456789012345";
  }
  void substitutedNumbersKeepTheirValue() {
    QFETCH(bool, sample);
    QFETCH(QString, p);
    QFETCH(QString, t);
    TestCatalogue::Catalogue cat;
    if (sample)
      cat.storm << sampleFormula(QStringLiteral("1"), Province, City);
    else
      cat.storm << TestCatalogue::storm(QStringLiteral("1"), Province, City, 0x11,
                                        QStringLiteral("@"), QStringLiteral("1000(1+2P)"),
                                        QStringLiteral("(t+8)^0.711"), QString(), QString());
    Fixture fx(cat);
    fx.selectCity(Province, City);
    CalcInputs in = defaultInputs(Province, City);
    in.EditRepeatYear = p;
    in.EditStormTime = t;
    const CalcOutcome out = fx.run(in);
    QVERIFY2(out.status == CalcOutcome::Status::Finished, qPrintable(out.messageText));

    double pv = 0;
    double tv = 0;
    // The reference value is built from the parsed doubles, not from the typed text.
    QVERIFY(parseNumber(p, pv) && parseNumber(t, tv));
    // The evaluator's own arithmetic: lg x is ln x / ln 10, operators left to right.
    const double expected =
        sample ? 2011 * (1 + 0.811 * (std::log(pv) / std::log(10.0))) / std::pow(tv + 8, 0.711)
               : 1000 * (1 + 2 * pv) / std::pow(tv + 8, 0.711);
    // No exponent either way: the evaluator reads "E-6" as E minus 6.
    QVERIFY2(!fx.state.CurrentFormula->A_计算公式.contains(u'E'),
             qPrintable(fx.state.CurrentFormula->A_计算公式));
    const double actual = fx.state.AllData.A_暴雨强度_LSha;
    // Equality is exact. On failure, the message prints both values to 17 significant digits and
    // the substituted formula.
    QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1 ≠ %2 (%3)")
                                                .arg(actual, 0, 'g', 17)
                                                .arg(expected, 0, 'g', 17)
                                                .arg(fx.state.CurrentFormula->A_计算公式)));
  }

  // Coefficients that are expressions of P and t get the same plain numbers.
  void intervalVariablesWithATinyReturnPeriod() {
    // With P = 0.000001, the coefficient (2011+100*P) evaluates to 2011 + 0.0001 = 2011.0001, and
    // (8+0*T) evaluates to 8. SpareFormula keeps them as plain decimals, and the text shows each
    // expression beside its value.
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm(QStringLiteral("1"), Province, City, SampleType,
                                      QStringLiteral("(2011+100*P)"), QStringLiteral("0"),
                                      QString(), QStringLiteral("(8+0*T)"),
                                      QStringLiteral("(0.711)"), QStringLiteral("区间"));
    Fixture fx(cat);
    fx.selectCity(Province, City);
    CalcInputs in = defaultInputs(Province, City);
    in.EditRepeatYear = QStringLiteral("0.000001");
    in.EditStormTime = QStringLiteral("0.0000001");
    const CalcOutcome out = fx.run(in);
    QVERIFY2(out.status == CalcOutcome::Status::Finished, qPrintable(out.messageText));
    QCOMPARE(fx.state.SpareFormula.a1, QStringLiteral("2011.0001"));
    QCOMPARE(fx.state.SpareFormula.b, QStringLiteral("8"));
    QVERIFY(out.memoText.contains(QStringLiteral("      167A = (2011+100*P) = 2011.0001\r\n")));
  }

  // Errors of the evaluation: the message (one prefix, the formula's P and t, the reason in
  // Chinese), the text as far as it was built, and no result.
  void evaluationErrors_data() {
    // Each row breaks the evaluation at P = 5, t = 5. 20x1 holds a token that cannot be read, and
    // 10g(t-10) takes the logarithm of -5. (t-5)^(0-1) raises 0 to -1, which is reported as a
    // division by zero, and 10^400 is beyond a double's range.
    QTest::addColumn<QString>("numerator");
    QTest::addColumn<QString>("denominator");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown value")
        << "20x1"
        << "1"
        << "出错：暴雨强度公式在重现期P=5年、降雨历时t=5min时无法计算：无法识别的数值!";
    QTest::newRow("logarithm of a negative number")
        << "10g(t-10)"
        << "1"
        << "出错：暴雨强度公式在重现期P=5年、降雨历时t="
           "5min时无法计算：无效的数值运算（负数的小数次方、非正数的对数或0/0）";
    QTest::newRow("zero to a negative power")
        << "1"
        << "(t-5)^(0-1)"
        << "出错：暴雨强度公式在重现期P=5年、降雨历时t=5min时无法计算：除数为零";
    QTest::newRow("overflow")
        << "10^400"
        << "1"
        << "出错：暴雨强度公式在重现期P=5年、降雨历时t=5min时无法计算：数值超出可计算的范围";
  }
  void evaluationErrors() {
    QFETCH(QString, numerator);
    QFETCH(QString, denominator);
    QFETCH(QString, message);
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm(
        QStringLiteral("1"), Province, City, FormulaType::GivesQ | FormulaType::UnitLSha,
        QStringLiteral("@"), numerator, denominator, QString(), QString());
    Fixture fx(cat);
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(defaultInputs(Province, City));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, message);
    // The text ends after its heading, because the evaluation failed before any formula line was
    // added.
    QCOMPARE(out.memoText, QStringLiteral("计算过程：\r\n"));
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QVERIFY(!out.intensity);
    QCOMPARE(fx.designFlowCalls, 0);
  }

  // The design-flow step's errors reach the same guard; the intensity before it is new.
  void designFlowErrorsAreReported() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    // Replaces the design-flow step with one that adds a line to the text and then throws. This
    // checks that the driver reports the step's AppError with the same prefix as its own errors.
    fx.engine->designFlowStep = [](StormCalcState &s, const CalcInputs &, const Intensity &) {
      s.CalcText += QStringLiteral("其中：\r\n");
      throw AppError(QStringLiteral("管道材质不存在"));
    };
    const CalcOutcome out = fx.run(defaultInputs(Province, City));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, QStringLiteral("出错：管道材质不存在"));
    // The text keeps everything written before the throw, including the step's own line.
    QVERIFY(out.memoText.endsWith(QStringLiteral("适用地区：测试地区\r\n其中：\r\n")));
    // The intensity was computed and stored before the step failed.
    QVERIFY(out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, sampleQ(5, 5));
  }

  // Only the detailed calculation can hand Haikou a return period of 0.
  void haikouWithoutAReturnPeriod() {
    const QString province = QStringLiteral("海南");
    const QString city = QStringLiteral("海口");
    TestCatalogue::Catalogue cat;
    cat.storm << sampleFormula(QStringLiteral("1"), province, city);
    Fixture fx(cat);
    fx.selectCity(province, city);
    // A return period of 0 in AllData. Only the detailed type reads P from here; the other types
    // refuse 0 at the input check.
    fx.state.AllData.A_重现期 = 0;
    fx.state.CalcText = QStringLiteral("计算过程：\r\n上一次的计算书\r\n");
    CalcInputs in = defaultInputs(province, city);
    in.calcType = CalcType::OutdoorDetail;
    // The run fails with its message, and the outcome's text stays empty.
    const CalcOutcome out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, QStringLiteral("出错：PE必须大于0"));
    // The error came before this run's text was started: the earlier text is not shown.
    QVERIFY(out.memoText.isEmpty());
    QVERIFY(!out.intensityComputed);
  }

  // isInitializing makes the run return Skipped without touching AllData, the text or the design
  // flow. The panel is still reset first: the hidden formula area and the caption set here come
  // back restored.
  void nothingWhileInitializing() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    fx.markResults();
    fx.state.AllData.A_管道数量 = 777;
    fx.state.Panel.formulaVisible = false;
    fx.state.Panel.caption = QStringLiteral("没有对应的公式");
    CalcInputs in = defaultInputs(Province, City);
    in.isInitializing = true;
    const CalcOutcome out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Skipped);
    QVERIFY(out.memoText.isEmpty() && out.messageText.isEmpty() && !out.balloonEdit);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QCOMPARE(fx.state.AllData.A_管道数量, 777.0);
    QCOMPARE(fx.designFlowCalls, 0);
    // The formula area is reset before the flag is looked at.
    QVERIFY(fx.state.Panel.formulaVisible);
    QVERIFY(fx.state.Panel.caption.isEmpty());
  }

  void noSelectedFormulaCalculatesNothing() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    // With no entry selected, the run finishes but computes no intensity and builds no text.
    fx.state.FormulaList.selected = -1;
    fx.markResults();
    const CalcOutcome out = fx.run(defaultInputs(Province, City));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(!out.intensityComputed);
    QVERIFY(out.memoText.isEmpty());
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
  }

  // With the main formula forced the selected entry is evaluated, whatever the conditions say.
  void mainFormulaOptionUsesTheSelectedFormula() {
    // The main formula carries the condition P>100, which the default P = 5 fails. The ByCondition
    // autocity row then lets the driver pick entry 1 instead, the constant 100.
    TestCatalogue::Catalogue cat;
    StormRow main = sampleFormula(QStringLiteral("1"), Province, City);
    main.condition = QStringLiteral("P>100");
    cat.storm << main;
    cat.storm << constantFormula(QStringLiteral("2"), City,
                                 FormulaType::GivesQ | FormulaType::UnitLSha,
                                 QStringLiteral("100"));
    cat.autocity << TestCatalogue::AutoCity{City, Province, int(AutoChoiceKind::ByCondition), 5,
                                            QString()};
    Fixture fx(cat);

    fx.selectCity(Province, City, false);
    CalcOutcome out = fx.run(defaultInputs(Province, City));
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 100.0);
    QCOMPARE(fx.state.FormulaList.selected, 1);

    // The city is selected again with the last argument true, and showMainFOnly forces the
    // selected main formula. It is evaluated although its condition fails, giving sampleQ(5, 5).
    fx.selectCity(Province, City, true);
    CalcInputs in = defaultInputs(Province, City);
    in.showMainFOnly = true;
    out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, sampleQ(5, 5));
  }

  // A hidden formula area and a stale caption are set before the run. Afterwards the area is
  // visible, the caption is empty, and the texts come from the sample formula.
  void panelIsResetAndRebuiltOnEveryRun() {
    Fixture fx(sampleCatalogue());
    fx.selectCity(Province, City);
    fx.state.Panel.formulaVisible = false;
    fx.state.Panel.caption = QStringLiteral("q = 1 (L/s.ha)");
    fx.run(defaultInputs(Province, City));
    QVERIFY(fx.state.Panel.formulaVisible);
    QVERIFY(fx.state.Panel.caption.isEmpty());
    QCOMPARE(fx.state.Panel.texts.top, QStringLiteral("2011(1+0.811lgP)"));
    QCOMPARE(fx.state.Panel.texts.bottom1, QStringLiteral("(t+8)"));
    QCOMPARE(fx.state.Panel.texts.right, QStringLiteral("(L/(s·ha))"));
  }
};

// The generated moc file is included after this line because TestStormDriver is declared with
// Q_OBJECT inside this .cpp file, so no header supplies its meta-object code.
LINSUAN_TEST(TestStormDriver)
#include "test_storm_driver.moc"
