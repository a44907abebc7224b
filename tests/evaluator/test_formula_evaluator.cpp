#include "common/app_error.h"
#include "evaluator/formula_evaluator.h"
#include "test_registry.h"

#include <QTest>
#include <algorithm>
#include <cmath>

class TestFormulaEvaluator : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // Rows whose reference is computed another way than the evaluator does it carry a wider
  // tolerance; every other row must agree to the last bits.
  void values_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance"); // largest accepted |value − expected|
    const auto row = [](const char *name, const QString &expression, double expected,
                        double tolerance = -1) {
      if (tolerance < 0)
        tolerance = 1e-12 * std::max(1.0, std::fabs(expected));
      QTest::newRow(name) << expression << expected << tolerance;
    };
    // 2011 × (1 + 0.811 lg 5) / 13^0.711 as published, to two decimals.
    row("sample formula P=5 t=5", "2011*(1+0.811*(10g5))/(5+8)^(0.711)", 508.66, 0.01);
    row("-2^2 is 0-2^2", "-2^2", -4.0);
    row("+3", "+3", 3.0);
    row("2^3^2 left-associative", "2^3^2", 64.0);
    row("8-3-2", "8-3-2", 3.0);
    row("8/4/2", "8/4/2", 1.0);
    row("5/0 gives 0", "5/0", 0.0);
    row("5/(3-3) gives 0", "5/(3-3)", 0.0);
    row("2+3) unmatched close ignored", "2+3)", 5.0);
    row("2*∏", QStringLiteral("2*∏"), 6.2831852);
    row("eg(2.71828)", "eg(2.71828)", 1.0);
    row("10g100", "10g100", 2.0);
    row("1 0 0 spaces inside a token", "1 0 0", 100.0);
    row("2(3) two operands no operator", "2(3)", 0.0);
    row("7.5 single number", "7.5", 7.5);
    row("e single constant", "e", 2.71828);
    row("1e5 is a number", "1e5", 100000.0);
    row("5. and .5", "5.+.5", 5.5);
    row("3*10g5: g binds tighter", "3*10g5", 3 * std::log10(5.0));
    row("() gives 0", "()", 0.0);
    row("precedence 2+3*4", "2+3*4", 14.0);
    row("parentheses (2+3)*4", "(2+3)*4", 20.0);
    row("power before product 2*3^2", "2*3^2", 18.0);
    // 167 × (56.414 + 21.398 × ln 4.491), with the evaluator's e = 2.71828.
    row("interval variable 167A", "167*(56.414+21.398*(eg(5-0.509)))",
        167 * (56.414 + 21.398 * std::log(4.491) / std::log(2.71828)), 1e-9);
    row("negative base integral power", "(0-2)^3", -8.0);
    row("tiny literal underflows to 0", "0." + QString(400, u'0') + "1+1", 1.0);
  }
  void values() {
    QFETCH(QString, expression);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    TFormula f;
    const double value = f.Calc(expression);
    QVERIFY2(std::fabs(value - expected) <= tolerance, qPrintable(QString::number(value, 'g', 17)));
  }

  void errors_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    const QString unknown = QStringLiteral("出错：无法识别的数值!");
    const QString unbalanced = QStringLiteral("出错：表达式不完整（运算符缺少运算数）");
    const QString invalid =
        QStringLiteral("出错：无效的数值运算（负数的小数次方、非正数的对数或0/0）");
    const QString byZero = QStringLiteral("出错：除数为零");
    const QString overflow = QStringLiteral("出错：数值超出可计算的范围");
    // clang-format off
    QTest::newRow("empty text, not prefixed") << "" << QStringLiteral("无效的表达式");
    QTest::newRow("leading space then minus") << " -3" << unbalanced;
    QTest::newRow("(2+3 leftover parenthesis") << "(2+3" << unknown;
    QTest::newRow("2∏ is one token") << QStringLiteral("2∏") << unknown;
    QTest::newRow("2e is no number") << "2e" << unknown;
    QTest::newRow("1,5 is no number") << "1,5" << unknown;
    QTest::newRow("letter left in") << "2*t" << unknown;
    QTest::newRow("missing operand 2+") << "2+" << unbalanced;
    QTest::newRow("missing operand 2/") << "2/" << unbalanced;
    QTest::newRow("sign after operator 2^-3") << "2^-3" << unbalanced;
    QTest::newRow("sign after parenthesis (-3)") << "(-3)" << unbalanced;
    QTest::newRow("lone point") << "." << unknown;
    QTest::newRow("log of zero") << "10g0" << invalid;
    QTest::newRow("log of negative") << "10g(0-5)" << invalid;
    QTest::newRow("log to base 1") << "1g5" << byZero;
    QTest::newRow("negative base fractional exponent")
        << "(0-8)^0.5" << invalid;
    QTest::newRow("zero to a negative power") << "0^(0-1)" << byZero;
    QTest::newRow("power overflow") << "10^400" << overflow;
    QTest::newRow("product overflow") << "1e300*1e300" << overflow;
    QTest::newRow("literal overflow") << "1e999" << overflow;
    // clang-format on
  }
  void errors() {
    QFETCH(QString, expression);
    QFETCH(QString, message);
    TFormula f;
    try {
      const double v = f.Calc(expression);
      QFAIL(qPrintable(QStringLiteral("no error, value %1").arg(v)));
    } catch (const AppError &e) {
      QCOMPARE(e.message(), message);
    }
  }

  // Hostile texts end in one of the messages, never in a crash, a hang or a non-finite value.
  void hostileTexts_data() {
    QTest::addColumn<QString>("expression");
    QTest::newRow("deep nesting") << QString(100000, u'(') + "1" + QString(100000, u')');
    QTest::newRow("thousands of operators") << QString("1+").repeated(50000) + "1";
    QTest::newRow("thousands of powers") << QString("2^").repeated(20000) + "2";
    QTest::newRow("only operators") << QString("+-*/^g").repeated(1000);
    QTest::newRow("huge number") << QString(5000, u'9');
    QTest::newRow("control characters") << QString::fromUtf8("\x01\x02\t\n");
  }
  void hostileTexts() {
    QFETCH(QString, expression);
    TFormula f;
    try {
      const double v = f.Calc(expression);
      QVERIFY(std::isfinite(v));
    } catch (const AppError &e) {
      QVERIFY(e.message().startsWith(QStringLiteral("出错：")));
    }
  }
};

LINSUAN_TEST(TestFormulaEvaluator)
#include "test_formula_evaluator.moc"
