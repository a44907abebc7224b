// A formula's condition as a label shows it: ranges read from the lower bound, the duration as
// t, and anything that is not a plain condition left as written.
#include "presentation/condition_text.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestConditionText : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void readable_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("range, open above") << u"P≥1|P<10"_s << u"1 ≤ P < 10"_s;
    QTest::newRow("range, closed") << u"P≥10|P≤100"_s << u"10 ≤ P ≤ 100"_s;
    QTest::newRow("range and duration") << u"P≥2|P≤10|T≤180"_s << u"2 ≤ P ≤ 10，t ≤ 180"_s;
    QTest::newRow("upper bound first, ASCII operators, lower case")
        << u"p<=10|P>=2"_s << u"2 ≤ P ≤ 10"_s;
    QTest::newRow("two variables, one bound each") << u"P>10|T<60"_s << u"P > 10，t < 60"_s;
    QTest::newRow("duration alone") << u"T>5"_s << u"t > 5"_s;
    QTest::newRow("single return period") << u"P=10"_s << u"P = 10"_s;
    QTest::newRow("blanks around") << u" P ≥ 1 | P < 10 "_s << u"1 ≤ P < 10"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a unit after the number: as written") << u"P≤100年"_s << u"P≤100年"_s;
    QTest::newRow("not a condition: as written") << u"总公式"_s << u"总公式"_s;
    QTest::newRow("one bad piece: all as written") << u"P≥1|Q<10"_s << u"P≥1|Q<10"_s;
  }
  void readable() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(readableCondition(stored), shown);
  }
};

LINSUAN_TEST(TestConditionText)
#include "test_condition_text.moc"
