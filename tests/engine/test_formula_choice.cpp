// Choosing a city's formula by P and t, the two outcomes when none fits, and the coefficients
// that are expressions of P and t.
#include "engine_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace EngineTest;

namespace {

const QString Province = QStringLiteral("江苏");
const QString City = QStringLiteral("条件市");

StormRow conditional(const QString &id, const QString &a1, const QString &condition) {
  return TestCatalogue::storm(id, Province, City, SampleType, a1, QStringLiteral("0.811"),
                              QString(), QStringLiteral("8"), QStringLiteral("0.711"),
                              QStringLiteral("分段"), condition);
}

TestCatalogue::Catalogue choiceCatalogue(int kind, const QList<StormRow> &rows) {
  TestCatalogue::Catalogue cat;
  cat.storm = rows;
  cat.autocity << TestCatalogue::AutoCity{City, Province, kind, 9, QString()};
  return cat;
}

double styleOneQ(double a1, double c, double b, double n, double p, double t) {
  return a1 * (1 + c * std::log10(p)) / std::pow(t + b, n);
}

CalcInputs inputsWith(const QString &p, const QString &t = QStringLiteral("5")) {
  CalcInputs in = defaultInputs(Province, City);
  in.EditRepeatYear = p;
  in.EditStormTime = t;
  return in;
}

} // namespace

class TestFormulaChoice : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void conditions_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("holds");
    QTest::newRow("P≤10 at 10") << "P≤10" << 10.0 << 5.0 << true;
    QTest::newRow("P≤10 at 10.5") << "P≤10" << 10.5 << 5.0 << false;
    QTest::newRow("P>10 at 10") << "P>10" << 10.0 << 5.0 << false;
    QTest::newRow("P>10 at 10.5") << "P>10" << 10.5 << 5.0 << true;
    QTest::newRow("P≥2|P<5 at 5") << "P≥2|P<5" << 5.0 << 5.0 << false;
    QTest::newRow("P≥2|P<5 at 4.99") << "P≥2|P<5" << 4.99 << 5.0 << true;
    QTest::newRow("P≥2|P<5 at 2") << "P≥2|P<5" << 2.0 << 5.0 << true;
    QTest::newRow("P≥2|P<5 at 1.99") << "P≥2|P<5" << 1.99 << 5.0 << false;
    QTest::newRow("P=5 at 5") << "P=5" << 5.0 << 5.0 << true;
    QTest::newRow("P=5 at 5.001") << "P=5" << 5.001 << 5.0 << false;
    QTest::newRow("empty for any P and t") << "" << 1e6 << 0.1 << true;
    QTest::newRow("lower-case p≤10 at 10") << "p≤10" << 10.0 << 5.0 << true;
    QTest::newRow("lower-case p>10 at 10") << "p>10" << 10.0 << 5.0 << false;
    QTest::newRow("T≤120 at 120") << "T≤120" << 1.0 << 120.0 << true;
    QTest::newRow("lower-case t>120 at 121") << "t>120" << 1.0 << 121.0 << true;
    QTest::newRow("T=5 at 5") << "T=5" << 1.0 << 5.0 << true;
    QTest::newRow("T≥60 at 59") << "T≥60" << 1.0 << 59.0 << false;
    QTest::newRow("T<60 at 60") << "T<60" << 1.0 << 60.0 << false;
    QTest::newRow("P>10|T≤120 both hold") << "P>10|T≤120" << 20.0 << 120.0 << true;
    QTest::newRow("P>10|T≤120 t fails") << "P>10|T≤120" << 20.0 << 121.0 << false;
    QTest::newRow("no head is never satisfied") << "Q=5" << 5.0 << 5.0 << false;
    QTest::newRow("decimal limit") << "P<2.5" << 2.4 << 5.0 << true;
  }
  void conditions() {
    QFETCH(QString, condition);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(bool, holds);
    QCOMPARE(conditionHolds(condition, p, t), holds);
  }

  void unreadableConditionLimits_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "P≤ten"
                             << "“TEN”不是有效的数值";
    QTest::newRow("empty piece") << "P≤10|"
                                 << "“”不是有效的数值";
    QTest::newRow("head only") << "P"
                               << "“”不是有效的数值";
    QTest::newRow("comma") << "P≤2,5"
                           << "“2,5”不是有效的数值";
  }
  void unreadableConditionLimits() {
    QFETCH(QString, condition);
    QFETCH(QString, message);
    try {
      conditionHolds(condition, 5, 5);
      QFAIL("no error");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), message);
    }
  }

  void firstFittingRecordIsChosen_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<int>("entry");
    QTest::addColumn<double>("a1");
    QTest::newRow("P = 10 takes P≤10") << "10" << 0 << 2000.0;
    QTest::newRow("P = 10.5 takes P>10") << "10.5" << 1 << 3000.0;
  }
  void firstFittingRecordIsChosen() {
    QFETCH(QString, p);
    QFETCH(int, entry);
    QFETCH(double, a1);
    Fixture fx(
        choiceCatalogue(int(AutoChoiceKind::ByCondition),
                        {conditional("1", "2000", "P≤10"), conditional("2", "3000", "P>10")}));
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(p));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QCOMPARE(fx.state.FormulaList.selected, entry);
    QCOMPARE(fx.state.CurrentFormula->id, fx.state.FormulaList.CityFormulas[entry]->id);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, styleOneQ(a1, 0.811, 8, 0.711, p.toDouble(), 5));
    QCOMPARE(memoLines(out).last(),
             QStringLiteral("      适用条件：") + fx.state.CurrentFormula->A_condition);
    QCOMPARE(fx.designFlowCalls, 1);
  }

  void emptyConditionFirstAlwaysWins() {
    Fixture fx(choiceCatalogue(int(AutoChoiceKind::ByConditionOrNotice),
                               {conditional("1", "2000", ""), conditional("2", "3000", "P≤10")}));
    fx.selectCity(Province, City);
    for (const char *p : {"5", "100"}) {
      fx.run(inputsWith(QString::fromLatin1(p)));
      QCOMPARE(fx.state.FormulaList.selected, 0);
      QCOMPARE(fx.state.AllData.A_暴雨强度_LSha,
               styleOneQ(2000, 0.811, 8, 0.711, QByteArray(p).toDouble(), 5));
    }
  }

  void kindFiveWithoutAFitReportsIt() {
    Fixture fx(choiceCatalogue(int(AutoChoiceKind::ByConditionOrNotice),
                               {conditional("1", "2000", "P≤10")}));
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("20")));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(!out.intensityComputed);
    QCOMPARE(out.memoText, QStringLiteral("计算过程：\r\n[按P-t自动选择]，没有找到合适的公式\r\n"));
    QCOMPARE(fx.state.CurrentFormula, nullptr);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QCOMPARE(fx.designFlowCalls, 0);

    // The detailed calculation shows no memo, except this message.
    CalcInputs in = inputsWith(QStringLiteral("20"));
    in.calcType = CalcType::OutdoorDetail;
    fx.state.AllData.A_重现期 = 20;
    QCOMPARE(fx.run(in).memoText,
             QStringLiteral("计算过程：\r\n[按P-t自动选择]，没有找到合适的公式\r\n"));
  }

  void kindsTwoFourSixWithoutAFitClearTheFormulaArea_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("2") << int(AutoChoiceKind::ByCondition);
    QTest::newRow("4") << int(AutoChoiceKind::ByListedReturnPeriod);
    QTest::newRow("6") << int(AutoChoiceKind::ByConditionNoMain);
  }
  void kindsTwoFourSixWithoutAFitClearTheFormulaArea() {
    QFETCH(int, kind);
    Fixture fx(
        choiceCatalogue(kind, {conditional("1", "2000", "P=2"), conditional("2", "3000", "P=5")}));
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("3")));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(!out.intensityComputed);
    QVERIFY(out.memoText.isEmpty());
    QVERIFY(fx.state.CalcText.isEmpty());
    const CityFormulaList &list = fx.state.FormulaList;
    QCOMPARE(list.entries.size(), 3);
    QCOMPARE(list.entries.last().text, QStringLiteral("没有对应的公式"));
    QCOMPARE(list.selected, 2);
    QVERIFY(!fx.state.Panel.formulaVisible);
    QCOMPARE(fx.state.Panel.caption, QStringLiteral("没有对应的公式"));

    // A fitting P shows the formula again.
    fx.run(inputsWith(QStringLiteral("5")));
    QCOMPARE(list.selected, 1);
    QVERIFY(fx.state.Panel.formulaVisible);
    QVERIFY(fx.state.Panel.caption.isEmpty());
  }

  void otherKindsCalculateNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
  }
  void otherKindsCalculateNothing() {
    QFETCH(int, kind);
    Fixture fx(choiceCatalogue(kind, {conditional("1", "2000", "")}));
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("3")));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(!out.intensityComputed);
    QCOMPARE(out.memoText, QStringLiteral("计算过程：\r\n"));
  }

  void badConditionIsReported() {
    Fixture fx(
        choiceCatalogue(int(AutoChoiceKind::ByCondition), {conditional("1", "2000", "P≤1O")}));
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("3")));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, QStringLiteral("出错：“1O”不是有效的数值"));
    QCOMPARE(out.memoText, QStringLiteral("计算过程：\r\n"));
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
  }

  // Interval variables: a1, b and n are expressions of P and t.
  void intervalVariables_data() {
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("c 0 has no line, a1c 0 has one")
        << "0"
        << "(8+0.5LGT)"
        << "(0.581+0.083LGP)"
        << QStringList{"区间变量计算：", "      167A = (1000+500LGP) = 1349.485",
                       "      Ac = 0 = 0", "      b = (8+0.5LGT) = 8.34949",
                       "      n = (0.581+0.083LGP) = 0.63901"};
    QTest::newRow("lower-case coefficients, c with a line")
        << "0.2"
        << "(8+0.5lgt)"
        << "(0.581+0.083lgp)"
        << QStringList{"区间变量计算：",
                       "      167A = (1000+500LGP) = 1349.485",
                       "      c = 0.2 = 0.2",
                       "      Ac = 0 = 0",
                       "      b = (8+0.5lgt) = 8.34949",
                       "      n = (0.581+0.083lgp) = 0.63901"};
    QTest::newRow("natural logarithm")
        << "0"
        << "(8+1LNT)"
        << "(0.6)"
        << QStringList{"区间变量计算：", "      167A = (1000+500LGP) = 1349.485",
                       "      Ac = 0 = 0", "      b = (8+1LNT) = 9.60944", "      n = (0.6) = 0.6"};
  }
  void intervalVariables() {
    QFETCH(QString, c);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(QStringList, lines);
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm("1", Province, City, SampleType, "(1000+500LGP)", c, "0", b,
                                      n);
    Fixture fx(cat);
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("5")));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QCOMPARE(memoLines(out).mid(1, lines.size()), lines);

    // The numbers go into the scratch record; the city's record keeps its expressions.
    const TFormulaObject &record = *fx.state.FormulaList.CityFormulas[0];
    QCOMPARE(fx.state.CurrentFormula, &fx.state.SpareFormula);
    QCOMPARE(record.n, n);
    QCOMPARE(record.b, b);
    const TFormulaObject &made = fx.state.SpareFormula;
    QCOMPARE(made.a1, QStringLiteral("1349.485"));
    const double q = styleOneQ(1349.485, c.toDouble(), made.b.toDouble(), made.n.toDouble(), 5, 5);
    QVERIFY(near(fx.state.AllData.A_暴雨强度_LSha, q, 1e-9 * q));
  }

  void intervalVariablesNeedAllThreeBrackets() {
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm("1", Province, City, SampleType, "(2000)", "0", "0", "(8)",
                                      "0.7");
    Fixture fx(cat);
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("5")));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(!out.memoText.contains(QStringLiteral("区间变量计算：")));
    QCOMPARE(fx.state.CurrentFormula->id, fx.state.FormulaList.CityFormulas[0]->id);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 2000 / std::pow(13.0, 0.7));
  }

  // Coefficient expressions that cannot be evaluated: the message and the text so far.
  void badCoefficientExpressions_data() {
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("message");
    QTest::newRow("logarithm without a left operand")
        << "(LGP)"
        << "出错：公式系数“(LGP)”无法计算：表达式不完整（运算符缺少运算数）";
    QTest::newRow("logarithm of a negative number")
        << "(0.5+0.1LG(T-10))"
        << "出错：公式系数“(0.5+0.1LG(T-10))”无法计算：无效的数值运算（负数的小数次方、非正数的对数"
           "或0/0）";
    QTest::newRow("unknown letter") << "(0.5+X)"
                                    << "出错：公式系数“(0.5+X)”无法计算：无法识别的数值!";
    QTest::newRow("zero to a negative power")
        << "(0.5+(T-5)^(0-1))"
        << "出错：公式系数“(0.5+(T-5)^(0-1))”无法计算：除数为零";
  }
  void badCoefficientExpressions() {
    QFETCH(QString, n);
    QFETCH(QString, message);
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm("1", Province, City, SampleType, "(1000)", "0", "0", "(8)",
                                      n);
    Fixture fx(cat);
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("5")));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, message);
    QCOMPARE(out.memoText,
             QStringLiteral("计算过程：\r\n区间变量计算：\r\n      167A = (1000) = 1000\r\n"
                            "      Ac = 0 = 0\r\n      b = (8) = 8\r\n      n = ") +
                 n + QStringLiteral(" = "));
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QCOMPARE(fx.designFlowCalls, 0);
  }
};

LINSUAN_TEST(TestFormulaChoice)
#include "test_formula_choice.moc"
