#include "common/number_format.h"
#include "test_registry.h"
#include "test_support.h"

#include <QTest>
#include <limits>

class TestNumberFormat : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void general_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 5.0 << "5";
    QTest::newRow("fraction") << 2.541 << "2.541";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -12.5 << "-12.5";
    QTest::newRow("15 significant digits") << 416.666666666666666 << "416.666666666667";
    QTest::newRow("representation noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("below fixed range") << 0.000001 << "1E-6";
    QTest::newRow("scientific mantissa") << 0.0000015 << "1.5E-6";
    QTest::newRow("15 integer digits fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("16 integer digits scientific") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("large power of ten") << 1e20 << "1E20";
    QTest::newRow("negative scientific") << -2.5e-7 << "-2.5E-7";
    QTest::newRow("rounding carries") << 9.9999999999999999 << "10";
  }
  void general() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatGeneral(value), text);
  }

  void significant_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("(3,2,508.6626)") << 3 << 2 << 508.6626 << "508.663";
    QTest::newRow("(2,2,0.004)") << 2 << 2 << 0.004 << "0.0040";
    QTest::newRow("(0,2,5.3)") << 0 << 2 << 5.3 << "5.3";
    QTest::newRow("(0,2,183.12)") << 0 << 2 << 183.12 << "183";
    QTest::newRow("zero") << 3 << 2 << 0.0 << "0";
    QTest::newRow("half away from zero on decimals") << 3 << 2 << 2.5415 << "2.542";
    QTest::newRow("half away, negative") << 1 << 1 << -0.25 << "-0.3";
    QTest::newRow("carry into a new digit") << 2 << 2 << 9.996 << "10.00";
    QTest::newRow("tiny value adds decimals") << 2 << 2 << 0.0000123 << "0.000012";
    QTest::newRow("exact decimals kept") << 3 << 2 << 1.5 << "1.500";
  }
  void significant() {
    QFETCH(int, decimals);
    QFETCH(int, minimum);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatSignificant(decimals, minimum, value), text);
    QCOMPARE(roundSignificant(decimals, minimum, value), text.toDouble());
  }

  void countSignificant_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("0.0040") << "0.0040" << 2;
    QTest::newRow("508.663") << "508.663" << 7;
    QTest::newRow("0.00") << "0.00" << 0;
    QTest::newRow("-0.5 counts from the sign") << "-0.5" << 4;
  }
  void countSignificant() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(countSignificantChars(text), count);
  }

  void fiveDecimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("10.666666") << 32.0 / 3 << "10.66667";
    QTest::newRow("no trailing zeros") << 0.72 << "0.72";
    QTest::newRow("integer") << 1100.0 << "1100";
    QTest::newRow("no grouping") << 1234567.0 << "1234567";
    QTest::newRow("below five decimals") << 0.000004 << "0";
    QTest::newRow("rounds half up") << 0.000005 << "0.00001";
    QTest::newRow("negative") << -15.333333 << "-15.33333";
  }
  void fiveDecimals() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatUpToFiveDecimals(value), text);
  }

  // Numbers for the evaluator: no exponent, and the digits read back as the very same double.
  void plainDecimal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 5.0 << "5";
    QTest::newRow("fraction") << 2.541 << "2.541";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("1e-6") << 1e-6 << "0.000001";
    QTest::newRow("1.5e-6") << 1.5e-6 << "0.0000015";
    QTest::newRow("1e-7") << 1e-7 << "0.0000001";
    QTest::newRow("16 integer digits") << 1234567890123456.0 << "1234567890123456";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    QTest::newRow("1.25e22") << 1.25e22 << "12500000000000000000000";
    QTest::newRow("17 significant digits kept") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("negative") << -2.5e-7 << "-0.00000025";
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min() << "0." + QString(323, u'0') + "5";
  }
  void plainDecimal() {
    QFETCH(double, value);
    QFETCH(QString, text);
    const QString written = formatPlainDecimal(value);
    QCOMPARE(written, text);
    QVERIFY(!written.contains(u'e', Qt::CaseInsensitive));
    double back = -1;
    QVERIFY(parseNumber(written, back));
    QVERIFY2(back == value, qPrintable(written));
  }

  void plainDecimalOfTheLargestDouble() {
    const double max = std::numeric_limits<double>::max();
    const QString written = formatPlainDecimal(max);
    QCOMPARE(written.size(), 309);
    QVERIFY(written.startsWith(QStringLiteral("17976931348623157")));
    QVERIFY(written.mid(17).count(u'0') == written.size() - 17);
    double back = 0;
    QVERIFY(parseNumber(written, back));
    QVERIFY(back == max);
  }

  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "5" << true << 5.0;
    QTest::newRow("decimal") << "0.65" << true << 0.65;
    QTest::newRow("blanks around") << " 2.5 " << true << 2.5;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("negative") << "-5" << true << -5.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("comma decimal") << "1,5" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = -1;
    QCOMPARE(parseNumber(text, v), ok);
    if (ok)
      QCOMPARE(v, value);
  }

  void padToMeasuredWidth() {
    const auto measure = TestSupport::simpleMeasurer();
    QCOMPARE(padToWidth(QStringLiteral("ab"), 30, u' ', measure), QStringLiteral("ab   "));
    QCOMPARE(padToWidth(QStringLiteral("管径"), 30, u' ', measure), QStringLiteral("管径 "));
    QCOMPARE(padToWidth(QStringLiteral("long text"), 12, u' ', measure),
             QStringLiteral("long text"));
    // A fill of no width would loop forever; the text is returned as it is.
    const TextWidthMeasurer zeroWidth = [](const QString &t) { return t.trimmed().size() * 6; };
    QCOMPARE(padToWidth(QStringLiteral("ab"), 30, u' ', zeroWidth), QStringLiteral("ab"));
  }
};

LINSUAN_TEST(TestNumberFormat)
#include "test_number_format.moc"
