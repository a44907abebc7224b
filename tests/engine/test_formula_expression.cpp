// The formula panel, display text and calculation expression of a formula record, and what the
// evaluator makes of the expression once P and t are put in.
#include "engine/formula_expression.h"

#include "engine/expression_values.h"
#include "evaluator/formula_evaluator.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Checks how buildFormulaText turns a formula record's type bits and coefficient strings into
// three outputs: the display text it stores in A_显示公式, the calculation expression it stores in
// A_计算公式, and the five panel strings it returns. It then checks that FormulaTextCache answers the
// same as the uncached formulaTexts while following every field the texts are made of. Last, it
// checks that the expression, once substituteDurationAndPeriod has put t and P in, evaluates
// through TFormula to the value of the formula as written in mathematics. makeFormula builds each
// record from the table columns, so each row sets exactly the fields it lists. Each _data slot
// feeds the test slot of the same name.
TFormulaObject makeFormula(int type, const QString &a1, const QString &c, const QString &a1c,
                           const QString &b, const QString &n) {
  TFormulaObject f;
  f.Formula_Type = type;
  f.a1 = a1;
  f.c = c;
  f.a1c = a1c;
  f.b = b;
  f.n = n;
  return f;
}

// Type bits of the rows, in the program's own terms.
constexpr int QLsha = FormulaType::GivesQ | FormulaType::UnitLSha;
// These are combined with a style bit and a log bit to make a full type. QLsha alone, as in the
// free-form rows, carries only the result symbol and the unit.
constexpr int IMmMin = FormulaType::GivesI | FormulaType::UnitMmMin;
constexpr int IMmH = FormulaType::GivesI | FormulaType::UnitMmH;
constexpr int Style1 = FormulaType::Style1;
constexpr int Style2 = FormulaType::Style2;
constexpr int Lg = FormulaType::Log10;
constexpr int Ln = FormulaType::LogE;

} // namespace

// Each row of texts_data gives one record and all three expected outputs, so one row pins display,
// expression and panel together.
class TestFormulaText : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void texts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("a1c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("panel"); // left, top, bottom1, bottom2, right

    // Display and expression differ in three ways here. In the expression, products written side
    // by side get a *, lgP becomes *(10gP), and n is bracketed as the exponent. The unit reads
    // (L/s.ha) in the display and (L/(s·ha)) on the panel.
    QTest::newRow("worked example: style 1, q, lg (type 4369)")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.711"_s
        << u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s << u"2001*(1+0.811*(10gP))/(t+8)^(0.711)"_s
        << QStringList{u"q="_s, u"2001(1+0.811lgP)"_s, u"(t+8)"_s, u"0.711"_s, u"(L/(s·ha))"_s};
    QTest::newRow("worked example: style 2, i in mm/min, lg")
        << (IMmMin | Style2 | Lg) << u"12.5"_s << QString() << u"9.6"_s << u"10"_s << u"0.7"_s
        << u"i=(12.5+9.6lgP)/(t+10)^0.7 (mm/min)"_s << u"(12.5+9.6*(10gP))/(t+10)^(0.7)"_s
        << QStringList{u"i="_s, u"12.5+9.6lgP"_s, u"(t+10)"_s, u"0.7"_s, u"(mm/min)"_s};
    // c written as " 0", with spaces, still counts as zero. The whole (1+c lgP) factor is then
    // dropped from all three outputs, not just written as 1+0lgP.
    QTest::newRow("style 1 with c 0: a1 alone, no logarithm")
        << 4369 << u"2001"_s << u" 0 "_s << QString() << u"8"_s << u"0.711"_s
        << u"q=2001/(t+8)^0.711 (L/s.ha)"_s << u"2001/(t+8)^(0.711)"_s
        << QStringList{u"q="_s, u"2001"_s, u"(t+8)"_s, u"0.711"_s, u"(L/(s·ha))"_s};
    // Style 1 writes b with its own sign: -2.5 gives (t-2.5), and the next row shows that a
    // leading + is not doubled.
    QTest::newRow("style 1, b -2.5 keeps its sign")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"-2.5"_s << u"0.711"_s
        << u"q=2001(1+0.811lgP)/(t-2.5)^0.711 (L/s.ha)"_s
        << u"2001*(1+0.811*(10gP))/(t-2.5)^(0.711)"_s
        << QStringList{u"q="_s, u"2001(1+0.811lgP)"_s, u"(t-2.5)"_s, u"0.711"_s, u"(L/(s·ha))"_s};
    QTest::newRow("style 1, b +3 gives (t+3), not (t++3)")
        << 4369 << u"2001"_s << u"0"_s << QString() << u"+3"_s << u"0.711"_s
        << u"q=2001/(t+3)^0.711 (L/s.ha)"_s << u"2001/(t+3)^(0.711)"_s
        << QStringList{u"q="_s, u"2001"_s, u"(t+3)"_s, u"0.711"_s, u"(L/(s·ha))"_s};
    // Style 2 puts "t+" before b as written, so b = -2 gives (t+-2) in both the display and the
    // expression.
    QTest::newRow("style 2 always writes (t+ even before a sign")
        << (IMmMin | Style2 | Lg) << u"12.5"_s << QString() << u"9.6"_s << u"-2"_s << u"0.7"_s
        << u"i=(12.5+9.6lgP)/(t+-2)^0.7 (mm/min)"_s << u"(12.5+9.6*(10gP))/(t+-2)^(0.7)"_s
        << QStringList{u"i="_s, u"12.5+9.6lgP"_s, u"(t+-2)"_s, u"0.7"_s, u"(mm/min)"_s};
    // With a1c zero, the display and the expression keep a1 in its brackets, while the panel top
    // shows a1 bare.
    QTest::newRow("style 2 with a1c 0: a1 alone")
        << (IMmMin | Style2 | Lg) << u"12.5"_s << QString() << u"0"_s << u"10"_s << u"0.7"_s
        << u"i=(12.5)/(t+10)^0.7 (mm/min)"_s << u"(12.5)/(t+10)^(0.7)"_s
        << QStringList{u"i="_s, u"12.5"_s, u"(t+10)"_s, u"0.7"_s, u"(mm/min)"_s};
    // ln is rewritten to eg in the expression, where lg is rewritten to 10g. The display keeps the
    // written form.
    QTest::newRow("ln: 0.5*lnP becomes 0.5*(egP)")
        << (QLsha | Style1 | Ln) << u"2001"_s << u"0.5"_s << QString() << u"8"_s << u"0.7"_s
        << u"q=2001(1+0.5lnP)/(t+8)^0.7 (L/s.ha)"_s << u"2001*(1+0.5*(egP))/(t+8)^(0.7)"_s
        << QStringList{u"q="_s, u"2001(1+0.5lnP)"_s, u"(t+8)"_s, u"0.7"_s, u"(L/(s·ha))"_s};
    QTest::newRow("i in mm/h, style 2, ln (type 8754)")
        << 8754 << u"20"_s << QString() << u"5"_s << u"12"_s << u"0.8"_s
        << u"i=(20+5lnP)/(t+12)^0.8 (mm/h)"_s << u"(20+5*(egP))/(t+12)^(0.8)"_s
        << QStringList{u"i="_s, u"20+5lnP"_s, u"(t+12)"_s, u"0.8"_s, u"(mm/h)"_s};
    // With both result bits set, the i symbol and the mm/h unit win, so GivesI is checked first.
    QTest::newRow("i is tested before q")
        << (FormulaType::GivesQ | FormulaType::GivesI | FormulaType::UnitMmH | Style1 | Lg)
        << u"20"_s << u"0"_s << QString() << u"12"_s << u"0.8"_s << u"i=20/(t+12)^0.8 (mm/h)"_s
        << u"20/(t+12)^(0.8)"_s
        << QStringList{u"i="_s, u"20"_s, u"(t+12)"_s, u"0.8"_s, u"(mm/h)"_s};
    // With both style bits set, style 2 wins: c = 7 is ignored and a1c = 9.6 is used.
    QTest::newRow("style 2 is tested before style 1")
        << (IMmMin | Style1 | Style2 | Lg) << u"12.5"_s << u"7"_s << u"9.6"_s << u"10"_s << u"0.7"_s
        << u"i=(12.5+9.6lgP)/(t+10)^0.7 (mm/min)"_s << u"(12.5+9.6*(10gP))/(t+10)^(0.7)"_s
        << QStringList{u"i="_s, u"12.5+9.6lgP"_s, u"(t+10)"_s, u"0.7"_s, u"(mm/min)"_s};
    // With both log bits set, lg wins and the expression gets 10g, not eg.
    QTest::newRow("lg is tested before ln")
        << (QLsha | Style1 | Lg | Ln) << u"2001"_s << u"0.811"_s << QString() << u"8"_s
        << u"0.711"_s << u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s
        << u"2001*(1+0.811*(10gP))/(t+8)^(0.711)"_s
        << QStringList{u"q="_s, u"2001(1+0.811lgP)"_s, u"(t+8)"_s, u"0.711"_s, u"(L/(s·ha))"_s};
    // A number followed directly by a bracket gets a * only in the expression. The display and the
    // panel keep 167(12.5).
    QTest::newRow("a bracket right after a number gets a product sign")
        << (QLsha | Style1 | Lg) << u"167(12.5)"_s << u"0"_s << QString() << u"8"_s << u"0.7"_s
        << u"q=167(12.5)/(t+8)^0.7 (L/s.ha)"_s << u"167*(12.5)/(t+8)^(0.7)"_s
        << QStringList{u"q="_s, u"167(12.5)"_s, u"(t+8)"_s, u"0.7"_s, u"(L/(s·ha))"_s};
    // P inside n becomes *p in lower case in the expression. The display writes n unbracketed, so
    // it reads ^0.7+0.01P, while the expression brackets the whole n as the exponent.
    QTest::newRow("n in P: 0.01P becomes 0.01*p")
        << (QLsha | Style1 | Lg) << u"2001"_s << u"0"_s << QString() << u"8"_s << u"0.7+0.01P"_s
        << u"q=2001/(t+8)^0.7+0.01P (L/s.ha)"_s << u"2001/(t+8)^(0.7+0.01*p)"_s
        << QStringList{u"q="_s, u"2001"_s, u"(t+8)"_s, u"0.7+0.01P"_s, u"(L/(s·ha))"_s};
    // A logarithm inside n follows the same rule as in c. 0.1lgP becomes 0.1*(10gP), keeping the
    // bracket so that the multiplication takes the whole logarithm.
    QTest::newRow("n with 0.1lgP: the logarithm is multiplied, not swallowed")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.5+0.1lgP"_s
        << u"q=2001(1+0.811lgP)/(t+8)^0.5+0.1lgP (L/s.ha)"_s
        << u"2001*(1+0.811*(10gP))/(t+8)^(0.5+0.1*(10gP))"_s
        << QStringList{u"q="_s, u"2001(1+0.811lgP)"_s, u"(t+8)"_s, u"0.5+0.1lgP"_s,
                       u"(L/(s·ha))"_s};
    // When lg already has its own bracket, lg(P) becomes *10g(P) with no extra bracket. The 10 of
    // the base stays apart from the 0.1 before it.
    QTest::newRow("n with 0.1lg(P): the base does not merge into the number")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.5+0.1lg(P)"_s
        << u"q=2001(1+0.811lgP)/(t+8)^0.5+0.1lg(P) (L/s.ha)"_s
        << u"2001*(1+0.811*(10gP))/(t+8)^(0.5+0.1*10g(P))"_s
        << QStringList{u"q="_s, u"2001(1+0.811lgP)"_s, u"(t+8)"_s, u"0.5+0.1lg(P)"_s,
                       u"(L/(s·ha))"_s};
    // The type has no log bit, yet LG in n is still rewritten. So rewriting a logarithm inside a
    // coefficient does not depend on the log bits, and it ignores case.
    QTest::newRow("upper-case LG is found too")
        << (QLsha | Style1) << u"2001"_s << u"0"_s << QString() << u"8"_s << u"0.5+0.1*LGP"_s
        << u"q=2001/(t+8)^0.5+0.1*LGP (L/s.ha)"_s << u"2001/(t+8)^(0.5+0.1*(10gP))"_s
        << QStringList{u"q="_s, u"2001"_s, u"(t+8)"_s, u"0.5+0.1*LGP"_s, u"(L/(s·ha))"_s};
    // a1 = "@" switches to free form. c is the numerator and a1c the denominator, each bracketed
    // in the expression. b and n are unused, and the panel's bottom2 stays empty.
    QTest::newRow("free form: numerator over denominator, no exponent")
        << QLsha << u"@"_s << u"167*(56.414+21.398*ln(P-0.509))"_s << u"(t+24.898)^0.934"_s
        << QString() << QString()
        << u"q=167*(56.414+21.398*ln(P-0.509))/(t+24.898)^0.934 (L/s.ha)"_s
        << u"(167*(56.414+21.398*eg(P-0.509)))/((t+24.898)^0.934)"_s
        << QStringList{u"q="_s, u"167*(56.414+21.398*ln(P-0.509))"_s, u"(t+24.898)^0.934"_s,
                       QString(), u"(L/(s·ha))"_s};
    // The "@" marker is recognised with spaces around it. A missing * before ln is inserted, as it
    // is for lg in the other forms.
    QTest::newRow("free form: 21.398ln(P) without a sign gets one")
        << QLsha << u" @ "_s << u"167*(56.414+21.398ln(P-0.509))"_s << u"(t+24.898)^0.934"_s
        << QString() << QString() << u"q=167*(56.414+21.398ln(P-0.509))/(t+24.898)^0.934 (L/s.ha)"_s
        << u"(167*(56.414+21.398*eg(P-0.509)))/((t+24.898)^0.934)"_s
        << QStringList{u"q="_s, u"167*(56.414+21.398ln(P-0.509))"_s, u"(t+24.898)^0.934"_s,
                       QString(), u"(L/(s·ha))"_s};
    // A denominator of " 1", with a space, leaves the expression as the bracketed numerator alone.
    // The panel's bottom1 still holds " 1" as written, untrimmed.
    QTest::newRow("free form over 1: the numerator alone, the panel still over 1")
        << QLsha << u"@"_s << u"2001*(1+0.811*lgP)/(t+8)^0.711"_s << u" 1"_s << QString()
        << QString() << u"q=2001*(1+0.811*lgP)/(t+8)^0.711 (L/s.ha)"_s
        << u"(2001*(1+0.811*(10gP))/(t+8)^0.711)"_s
        << QStringList{u"q="_s, u"2001*(1+0.811*lgP)/(t+8)^0.711"_s, u" 1"_s, QString(),
                       u"(L/(s·ha))"_s};
    // With neither style bit, no expression is made. The display holds only the symbol and the
    // unit, with a space between them.
    QTest::newRow("neither style bit: symbol and unit only")
        << (QLsha | Lg) << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.711"_s
        << u"q= (L/s.ha)"_s << QString()
        << QStringList{u"q="_s, QString(), QString(), QString(), u"(L/(s·ha))"_s};
    // With no result or unit bits, the panel's left and right are empty. The display still ends in
    // the space that comes before a unit.
    QTest::newRow("no result and no unit bits")
        << Style1 << u"2001"_s << u"0"_s << QString() << u"8"_s << u"0.7"_s << u"2001/(t+8)^0.7 "_s
        << u"2001/(t+8)^(0.7)"_s
        << QStringList{QString(), u"2001"_s, u"(t+8)"_s, u"0.7"_s, QString()};
    // The %1..%3 in the coefficients come out unchanged and in their own positions. Coefficient
    // text is never filled in or reordered as argument markers.
    QTest::newRow("coefficients are placed as they stand, placeholders included")
        << (QLsha | Style1 | Lg) << u"%2"_s << u"%1"_s << QString() << u"8"_s << u"%3"_s
        << u"q=%2(1+%1lgP)/(t+8)^%3 (L/s.ha)"_s << u"%2*(1+%1*(10gP))/(t+8)^(%3)"_s
        << QStringList{u"q="_s, u"%2(1+%1lgP)"_s, u"(t+8)"_s, u"%3"_s, u"(L/(s·ha))"_s};
    QTest::newRow("IMmH constant is mm/h")
        << (IMmH | Style1) << u"3"_s << u"0"_s << QString() << u"1"_s << u"1"_s
        << u"i=3/(t+1)^1 (mm/h)"_s << u"3/(t+1)^(1)"_s
        << QStringList{u"i="_s, u"3"_s, u"(t+1)"_s, u"1"_s, u"(mm/h)"_s};
  }

  // buildFormulaText writes the display and the expression into the record and returns the panel.
  // All five panel strings are compared as one list, so a failure shows the whole panel.
  void texts() {
    QFETCH(int, type);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QFETCH(QString, a1c);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(QString, display);
    QFETCH(QString, expression);
    QFETCH(QStringList, panel);

    TFormulaObject f = makeFormula(type, a1, c, a1c, b, n);
    const FormulaPanelTexts texts = buildFormulaText(f);
    QCOMPARE(f.A_显示公式, display);
    QCOMPARE(f.A_计算公式, expression);
    QCOMPARE((QStringList{texts.left, texts.top, texts.bottom1, texts.bottom2, texts.right}),
             panel);
  }

  // Both texts start as "old", and building twice must give exactly one build's output. Each call
  // replaces the texts rather than appending to them or reading the earlier ones.
  void rebuildReplacesEarlierTexts() {
    TFormulaObject f = makeFormula(4369, u"2001"_s, u"0.811"_s, QString(), u"8"_s, u"0.711"_s);
    f.A_显示公式 = u"old"_s;
    f.A_计算公式 = u"old"_s;
    buildFormulaText(f);
    buildFormulaText(f);
    QCOMPARE(f.A_显示公式, u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s);
    QCOMPARE(f.A_计算公式, u"2001*(1+0.811*(10gP))/(t+8)^(0.711)"_s);
  }

  // A run after a run reuses the texts only while every field they are made of is unchanged: each
  // row changes one field of the formula the cache holds, and the texts must follow it.
  void cacheFollowsEveryField_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("a1c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");

    // Each row differs from the formula named first in cacheFollowsEveryField in one field only.
    // The "nothing" row is identical to it, so the cache may answer from what it holds.
    QTest::newRow("type") << (IMmH | Style1 | Ln) << u"2001"_s << u"0.811"_s << u"0"_s << u"8"_s
                          << u"0.711"_s;
    QTest::newRow("a1") << 4369 << u"2002"_s << u"0.811"_s << u"0"_s << u"8"_s << u"0.711"_s;
    QTest::newRow("c") << 4369 << u"2001"_s << u"0.812"_s << u"0"_s << u"8"_s << u"0.711"_s;
    // a1 also becomes "@" here, because a1c only enters the texts in free form or style 2.
    QTest::newRow("a1c (free form)")
        << QLsha << u"@"_s << u"0.811"_s << u"(t+8)"_s << u"8"_s << u"0.711"_s;
    QTest::newRow("b") << 4369 << u"2001"_s << u"0.811"_s << u"0"_s << u"-2.5"_s << u"0.711"_s;
    QTest::newRow("n") << 4369 << u"2001"_s << u"0.811"_s << u"0"_s << u"8"_s << u"0.5+0.1lgP"_s;
    QTest::newRow("nothing") << 4369 << u"2001"_s << u"0.811"_s << u"0"_s << u"8"_s << u"0.711"_s;
  }

  // formulaTexts, which has no cache, is the reference for each of the three cache lookups.
  void cacheFollowsEveryField() {
    QFETCH(int, type);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QFETCH(QString, a1c);
    QFETCH(QString, b);
    QFETCH(QString, n);

    // The lambda flattens the display, the expression and the five panel strings into one list, so
    // a single QCOMPARE covers all seven.
    const auto texts = [](const FormulaTexts &t) {
      return QStringList{t.display,       t.expression,    t.panel.left, t.panel.top,
                         t.panel.bottom1, t.panel.bottom2, t.panel.right};
    };
    // The cache starts empty, so the first lookup fills it with the formula named first.
    FormulaTextCache cache;
    TFormulaObject first = makeFormula(4369, u"2001"_s, u"0.811"_s, u"0"_s, u"8"_s, u"0.711"_s);
    // first and next get different titles, so a cache keyed on the title would show up as a wrong
    // answer in the "nothing" row.
    first.A_title = u"总公式"_s;
    QCOMPARE(texts(cache.textsOf(first)), texts(formulaTexts(first)));

    // Fields the texts are not made of may differ: another record with the same coefficients.
    TFormulaObject next = makeFormula(type, a1, c, a1c, b, n);
    next.A_title = u"P=5"_s;
    QCOMPARE(texts(cache.textsOf(next)), texts(formulaTexts(next)));
    // And back: the cache holds one formula, the latest.
    QCOMPARE(texts(cache.textsOf(first)), texts(formulaTexts(first)));
  }

  // Expected values computed independently from the formulas as written in mathematics; ln is
  // the logarithm to the evaluator's constant e = 2.71828.
  void evaluated_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("a1c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("expected");

    // Worked value: lg5 = 0.69897, so 2001·(1+0.811·0.69897) = 3135.3. Then 13^0.711 = 6.1946, and
    // 3135.3/6.1946 = 506.13.
    QTest::newRow("2001(1+0.811lgP)/(t+8)^0.711 at P=5, t=5")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.711"_s << 5.0 << 5.0
        << 506.13323294366256;
    QTest::newRow("(12.5+9.6lgP)/(t+10)^0.7 at P=5, t=5")
        << (IMmMin | Style2 | Lg) << u"12.5"_s << QString() << u"9.6"_s << u"10"_s << u"0.7"_s
        << 5.0 << 5.0 << 2.885798587616216;
    QTest::newRow("ln formula at P=5, t=5")
        << (QLsha | Style1 | Ln) << u"2001"_s << u"0.5"_s << QString() << u"8"_s << u"0.7"_s << 5.0
        << 5.0 << 599.648086730995;
    QTest::newRow("style 2 ln in mm/h at P=5, t=5")
        << 8754 << u"20"_s << QString() << u"5"_s << u"12"_s << u"0.8"_s << 5.0 << 5.0
        << 2.907570785188567;
    // t+b = 10-2.5 = 7.5 here, which checks that the negative b reaches the evaluator with its
    // sign.
    QTest::newRow("b -2.5 at P=2, t=10")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"-2.5"_s << u"0.711"_s << 2.0 << 10.0
        << 594.2184773504628;
    // This row and the next give the same expected value: lgP and lg(P) must evaluate alike even
    // though their expressions differ.
    QTest::newRow("n = 0.5+0.1lgP at P=2, t=10")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.5+0.1lgP"_s << 2.0 << 10.0
        << 537.8869282900775;
    QTest::newRow("n = 0.5+0.1lg(P) at P=2, t=10")
        << 4369 << u"2001"_s << u"0.811"_s << QString() << u"8"_s << u"0.5+0.1lg(P)"_s << 2.0
        << 10.0 << 537.8869282900775;
    // n = 0.7+0.01·5 = 0.75, so the value is 2001/13^0.75. That only holds if the whole n is the
    // exponent.
    QTest::newRow("n = 0.7+0.01P at P=5, t=5")
        << (QLsha | Style1 | Lg) << u"2001"_s << u"0"_s << QString() << u"8"_s << u"0.7+0.01P"_s
        << 5.0 << 5.0 << 292.27359024261534;
    QTest::newRow("free form with 21.398ln(P-0.509) at P=5, t=5")
        << QLsha << u"@"_s << u"167*(56.414+21.398ln(P-0.509))"_s << u"(t+24.898)^0.934"_s
        << QString() << QString() << 5.0 << 5.0 << 618.9875519620406;
  }

  // Runs the full path: build the texts, put t and P into the expression, then evaluate with
  // TFormula.
  void evaluated() {
    QFETCH(int, type);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QFETCH(QString, a1c);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(double, expected);

    TFormulaObject f = makeFormula(type, a1, c, a1c, b, n);
    buildFormulaText(f);
    // Note the argument order: t comes before p.
    const QString expression = substituteDurationAndPeriod(f.A_计算公式, t, p);
    TFormula evaluator;
    const double value = evaluator.Calc(expression);
    // The tolerance is relative, 1e-9 of the expected value. On failure, the substituted
    // expression and both numbers are printed to 17 significant digits.
    if (std::abs(value - expected) > 1e-9 * std::abs(expected))
      QFAIL(qPrintable(u"%1 gives %2, expected %3"_s.arg(expression)
                           .arg(value, 0, 'g', 17)
                           .arg(expected, 0, 'g', 17)));
  }
};

LINSUAN_TEST(TestFormulaText)
#include "test_formula_expression.moc"
