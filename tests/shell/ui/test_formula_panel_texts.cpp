// What the formula panel labels itself: the unit written properly and the condition readable in
// its tooltip, while the calculation text keeps the stored forms.
#include "presentation/ui/formula_panel.h"
#include "shell/ui/formula_box.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace WindowTest;
using namespace Qt::StringLiterals;

class TestFormulaPanelTexts : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void unitAndConditionAreReadable() {
    Fixture f;
    QVERIFY(f.start());
    auto *box = f.window->findChild<FormulaBox *>();
    auto *panel = f.find<FormulaPanel>(u"PanelFormula"_s);
    const auto memo = [&f] { return f.find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText(); };

    // 深圳 chooses by P and t; t = 5 takes the short-duration formula, stored as "t≤10".
    QVERIFY(box->selectProvinceNamed(u"广东"_s));
    QVERIFY(box->selectCityNamed(u"深圳"_s));
    QCOMPARE(f.window->calcState().CurrentFormula->A_condition, u"t≤10"_s);
    QCOMPARE(panel->toolTip(), u"适用条件：t ≤ 10"_s);
    QCOMPARE(panel->texts().right, u"(L/(s·ha))"_s);
    // The calculation text goes on quoting the stored forms.
    QVERIFY(memo().contains(u"      适用条件：t≤10"_s));
    QVERIFY(memo().contains(u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s));

    // A formula without a condition has no tooltip to show.
    QVERIFY(box->selectCityNamed(u"佛山"_s));
    QCOMPARE(panel->toolTip(), QString());
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }
};

LINSUAN_TEST(TestFormulaPanelTexts)
#include "test_formula_panel_texts.moc"
