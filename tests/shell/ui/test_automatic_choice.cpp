// What the formula drop-down and the formula panel show after a calculation, for every kind of
// automatic choice by P and t.
#include "presentation/ui/formula_panel.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

namespace {

const QString Province = u"测试省"_s;

StormRow periodFormula(const QString &id, const QString &city, const QString &a1, const QString &b,
                       const QString &n, const QString &period) {
  return TestCatalogue::storm(id, Province, city, WindowTest::SampleType, a1, u"0"_s, QString(), b,
                              n, u"P="_s + period, u"P="_s + period);
}

// Kind 1 interpolates between P = 5 and 10; kind 2 and 6 choose by t and show nothing without a
// fit; kind 3 looks P = 2, t = 5 up in its table; kind 5 chooses by t and says so without a fit.
TestCatalogue::Catalogue automaticCatalogue() {
  TestCatalogue::Catalogue cat = WindowTest::pipeCatalogue();
  cat.storm << periodFormula(u"101"_s, u"插值市"_s, u"1300"_s, u"12"_s, u"0.76"_s, u"5"_s)
            << periodFormula(u"102"_s, u"插值市"_s, u"1800"_s, u"15"_s, u"0.80"_s, u"10"_s);
  for (const auto &[id, city, kind] :
       {std::tuple{u"201"_s, u"条件市"_s, AutoChoiceKind::ByCondition},
        std::tuple{u"601"_s, u"六类市"_s, AutoChoiceKind::ByConditionNoMain},
        std::tuple{u"501"_s, u"提示市"_s, AutoChoiceKind::ByConditionOrNotice}}) {
    cat.storm << WindowTest::formula(id, Province, city, u"短历时"_s, u"t≤10"_s)
              << WindowTest::formula(QString::number(id.toInt() + 1), Province, city, u"长历时"_s,
                                     u"t>10|t≤120"_s, -1, u"2500"_s);
    cat.autocity << TestCatalogue::AutoCity{city, Province, int(kind), id.toInt(), {}};
  }
  cat.storm << WindowTest::formula(u"301"_s, Province, u"查表市"_s, u"总公式"_s);
  cat.autocity
      << TestCatalogue::AutoCity{u"插值市"_s, Province, int(AutoChoiceKind::Interpolated), 1, {}}
      << TestCatalogue::AutoCity{u"查表市"_s, Province, int(AutoChoiceKind::TableLookup), 3, {}};
  cat.substorm << SubStormRow{3, 2, 5, FormulaType::UnitMmMin, 2.5};
  return cat;
}

} // namespace

class TestAutomaticChoice : public QObject {
  Q_OBJECT

  std::unique_ptr<Fixture> f;

  QComboBox *formulas() const { return f->find<QComboBox>(u"ComboBoxFormulaInCity"_s); }
  FormulaPanel *panel() const { return f->find<FormulaPanel>(u"PanelFormula"_s); }
  QString memo() const { return f->find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText(); }

  void chooseCity(const QString &city) {
    auto *provinces = f->find<QComboBox>(u"cbb_Province"_s);
    auto *cities = f->find<QComboBox>(u"cbb_City"_s);
    int index = provinces->findText(Province);
    provinces->setCurrentIndex(index);
    Q_EMIT provinces->activated(index);
    index = cities->findText(city);
    QVERIFY2(index >= 0, qPrintable(city));
    cities->setCurrentIndex(index);
    Q_EMIT cities->activated(index);
  }
  // Types P and t the way the user does: each key-up recalculates.
  void enter(const QString &edit, const QString &value) {
    auto *line = f->find<QLineEdit>(edit);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, value);
  }

private Q_SLOTS:
  void init() {
    f = std::make_unique<Fixture>(automaticCatalogue());
    QVERIFY(f->start());
  }
  void cleanup() {
    const QStringList unexpected = f->watchdog.unexpected;
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
  }

  void interpolation() {
    chooseCity(u"插值市"_s);
    enter(u"EditStormTime"_s, u"5"_s);
    enter(u"EditRepeatYear"_s, u"7"_s);
    // The placeholder entry names the interpolated formula and is selected.
    QCOMPARE(formulas()->currentText(), u"插值法公式 P=7"_s);
    QCOMPARE(formulas()->currentIndex(), formulas()->count() - 1);
    QVERIFY(panel()->isFormulaVisible());
    QCOMPARE(panel()->labelLeft()->text(), u"q="_s);
    // A = 1300 + (1800 − 1300) × (7 − 5)/(10 − 5) = 1500.
    QCOMPARE(panel()->labelTop()->text(), u"1500"_s);
    QVERIFY(memo().contains(u"q=1500/(t+13.2)^0.776 (L/s.ha)"_s));
    // A listed period uses its own formula.
    enter(u"EditRepeatYear"_s, u"10"_s);
    QCOMPARE(formulas()->currentText(), u"公式二 P=10"_s);
    QCOMPARE(panel()->labelTop()->text(), u"1800"_s);
  }

  void chooseOrClear_data() {
    QTest::addColumn<QString>("city");
    QTest::newRow("kind 2") << u"条件市"_s;
    QTest::newRow("kind 6") << u"六类市"_s;
  }
  void chooseOrClear() {
    QFETCH(QString, city);
    chooseCity(city);
    enter(u"EditRepeatYear"_s, u"5"_s);
    enter(u"EditStormTime"_s, u"30"_s);
    QCOMPARE(formulas()->currentText(), u"公式二 长历时"_s);
    QVERIFY(panel()->isFormulaVisible());
    QCOMPARE(panel()->labelTop()->text(), u"2500(1+0.811lgP)"_s);
    // t = 150 fits no condition: the panel says so and no stale text stays in the memo.
    enter(u"EditStormTime"_s, u"150"_s);
    QVERIFY(!panel()->isFormulaVisible());
    QCOMPARE(panel()->caption(), u"没有对应的公式"_s);
    QVERIFY(!memo().contains(u"暴雨强度公式"_s));
  }

  void chooseAndCalc() {
    chooseCity(u"提示市"_s);
    enter(u"EditStormTime"_s, u"5"_s);
    QCOMPARE(formulas()->currentText(), u"公式一 短历时"_s);
    enter(u"EditStormTime"_s, u"150"_s);
    QVERIFY(memo().contains(u"[按P-t自动选择]，没有找到合适的公式"_s));
    QVERIFY(!memo().contains(u"暴雨强度公式"_s));
  }

  void tableLookup() {
    chooseCity(u"查表市"_s);
    enter(u"EditRepeatYear"_s, u"2.9"_s);
    enter(u"EditStormTime"_s, u"5.5"_s);
    // 2.5 mm/min from the table for P = 2, t = 5 is q = 416.666666666667 L/(s·ha).
    QCOMPARE(formulas()->currentText(), u"直接查表"_s);
    QVERIFY(!panel()->isFormulaVisible());
    QCOMPARE(panel()->caption(), u"q = 416.666666666667 L/(s·ha)"_s);
    QVERIFY(memo().contains(u"暴雨强度q = 416.667(L/S.ha)"_s));
    // Off the table the formula behind it is used.
    enter(u"EditStormTime"_s, u"10"_s);
    QVERIFY(panel()->isFormulaVisible());
    QCOMPARE(panel()->labelTop()->text(), u"2001(1+0.811lgP)"_s);
  }
};

LINSUAN_TEST(TestAutomaticChoice)
#include "test_automatic_choice.moc"
