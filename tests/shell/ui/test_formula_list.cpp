// The city's formula list as the window shows it: the drop-down, the notice, the commands, the
// main-formula option with its warning, the return-period list, and the formula panel.
#include "build_settings.h"
#include "catalogue/ui/pinyin_picker.h"
#include "presentation/ui/formula_panel.h"
#include "shell/ui/live_commands.h"
#include "shell/ui/repeat_year_combo.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

class TestFormulaList : public QObject {
  Q_OBJECT

  static QColor highlightOf(const QWidget *view) {
    return view->palette().color(QPalette::Active, QPalette::Highlight);
  }

  std::unique_ptr<Fixture> f;

  QComboBox *formulas() const { return f->find<QComboBox>(u"ComboBoxFormulaInCity"_s); }
  QStringList formulaItems() const {
    QStringList items;
    for (int i = 0; i < formulas()->count(); ++i)
      items.append(formulas()->itemText(i));
    return items;
  }
  QString notice() const { return f->find<QLabel>(u"Label_Notice"_s)->text(); }
  // Whether the list allows modify and delete on the selected formula. The commands follow it
  // once they are built; until then they stay disabled.
  bool commandsEnabled() const {
    const bool allowed = f->window->calcState().FormulaList.commandsEnabled;
    auto *button = f->find<QPushButton>(u"ButtonModify"_s);
    auto *del = f->window->findChild<QAction *>(u"menu_Del"_s);
    auto *modify = f->window->findChild<QAction *>(u"menu_modify"_s);
    if (button->isEnabled() != (allowed && LiveCommands::isLive(button)) ||
        del->isEnabled() != (allowed && LiveCommands::isLive(del)) ||
        modify->isEnabled() != (allowed && LiveCommands::isLive(modify)))
      qWarning("ButtonModify, menu_Del or menu_modify do not follow the list");
    return allowed;
  }
  QString memo() const { return f->find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText(); }

  void chooseCity(const QString &province, const QString &city) {
    auto *provinces = f->find<PinyinPicker>(u"cbb_Province"_s);
    auto *cities = f->find<PinyinPicker>(u"cbb_City"_s);
    int index = provinces->findText(province);
    QVERIFY2(index >= 0, qPrintable(province));
    provinces->setCurrentIndex(index);
    Q_EMIT provinces->activated(index);
    index = cities->findText(city);
    QVERIFY2(index >= 0, qPrintable(city));
    cities->setCurrentIndex(index);
    Q_EMIT cities->activated(index);
  }
  void clickMainFormulaOption() {
    auto *check = f->find<QCheckBox>(u"chk_ShowMainFOnly"_s);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  }

private Q_SLOTS:
  void init() {
    f = std::make_unique<Fixture>();
    QVERIFY(f->start());
  }
  void cleanup() {
    const QStringList unexpected = f->watchdog.unexpected;
    const int pending = f->watchdog.pendingExpectations();
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    QCOMPARE(pending, 0);
  }

  void formulasOfTheChosenCity() {
    chooseCity(u"广东"_s, u"广州"_s);
    // Listed by prior, numbered in Chinese.
    QCOMPARE(formulaItems(),
             (QStringList{u"公式一 总公式"_s, u"公式二 分区一"_s, u"公式三 分区二"_s}));
    QCOMPARE(formulas()->currentIndex(), 0);
    QVERIFY(formulas()->isEnabled());
    QCOMPARE(formulas()->toolTip(), u"公式一 总公式"_s);
    QCOMPARE(notice(), u"[广东-广州] 共包括3个公式"_s);
    QVERIFY(commandsEnabled());
    QVERIFY(f->find(u"PanelFormula"_s)->isVisible());
    QVERIFY(memo().contains(u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s));

    // Choosing another formula calculates with it, and the hint follows.
    formulas()->setCurrentIndex(1);
    Q_EMIT formulas()->activated(1);
    QCOMPARE(formulas()->toolTip(), u"公式二 分区一"_s);
    QVERIFY(f->window->calcState().CurrentFormula);
    QCOMPARE(f->window->calcState().CurrentFormula->A_title, u"分区一"_s);
    QVERIFY(memo().contains(u"q=2002(1+0.811lgP)"_s));
  }

  void automaticChoiceCity() {
    chooseCity(u"广东"_s, u"深圳"_s);
    QCOMPARE(formulaItems(), (QStringList{u"公式一 总公式"_s, u"公式二 短历时"_s, u"临时"_s}));
    QVERIFY(!formulas()->isEnabled());
    QVERIFY(!commandsEnabled());
    QCOMPARE(notice(), u"[广东-深圳] 共包括2个公式 [按P-t自动选择]"_s);

    // The main-formula option keeps the main formulas only and lets the user choose again.
    clickMainFormulaOption();
    QVERIFY(f->find<QCheckBox>(u"chk_ShowMainFOnly"_s)->isChecked());
    QCOMPARE(formulaItems(), QStringList{u"公式一 总公式"_s});
    QVERIFY(formulas()->isEnabled());
    QVERIFY(!commandsEnabled());
    QCOMPARE(f->window->calcState().CurrentFormula->A_title, u"总公式"_s);

    // Unchecking goes back to the automatic list.
    clickMainFormulaOption();
    QCOMPARE(formulaItems().size(), 3);
    QVERIFY(!formulas()->isEnabled());
  }

  void mainFormulaOptionCancelledForACityWithoutOne() {
    chooseCity(u"广东"_s, u"广州"_s);
    clickMainFormulaOption();
    QVERIFY(f->find<QCheckBox>(u"chk_ShowMainFOnly"_s)->isChecked());

    f->watchdog.expect(u"注意"_s);
    chooseCity(u"贵州"_s, u"贵阳"_s);
    QCOMPARE(f->watchdog.answered.size(), 1);
    QCOMPARE(f->watchdog.answered[0].text, u"贵州-贵阳 不包含总公式!\n总公式优先选项已取消！"_s);
    QCOMPARE(f->watchdog.answered[0].icon, QMessageBox::Warning);
    QVERIFY(!f->find<QCheckBox>(u"chk_ShowMainFOnly"_s)->isChecked());
    // The list is the ordinary automatic-choice list.
    QCOMPARE(formulaItems(), (QStringList{u"公式一 分区"_s, u"临时"_s}));
    QVERIFY(!formulas()->isEnabled());
    QVERIFY(!commandsEnabled());
  }

  void nothingLeftUnderTheMainFormulaOption() {
    // A kind-2 city whose only formula has P in its exponent leaves nothing to list.
    TestCatalogue::Catalogue cat = WindowTest::pipeCatalogue();
    StormRow row = WindowTest::formula(u"1"_s, u"广东"_s, u"东莞"_s, u"分区"_s);
    row.n = u"0.7+0.01*lgP"_s;
    cat.storm << row << WindowTest::formula(u"2"_s, u"北京"_s, u"北京"_s, u"总公式"_s);
    cat.autocity << TestCatalogue::AutoCity{
        u"东莞"_s, u"广东"_s, int(AutoChoiceKind::ByCondition), 1, {}};
    f = std::make_unique<Fixture>(cat);
    QVERIFY(f->start());
    clickMainFormulaOption();

    // The plain message box carries the application's title.
    f->watchdog.expect(TFormStormCalc::applicationTitle());
    QCOMPARE(TFormStormCalc::applicationTitle(),
             u"霖算 "_s + QString::fromUtf8(BuildSettings::WebAddress));
    auto *provinces = f->find<PinyinPicker>(u"cbb_Province"_s);
    const int index = provinces->findText(u"广东"_s);
    provinces->setCurrentIndex(index);
    Q_EMIT provinces->activated(index);
    QCOMPARE(f->watchdog.answered.size(), 1);
    QCOMPARE(f->watchdog.answered[0].text, u"[广东-东莞] 共包括1个公式 [按P-t自动选择]"_s);
    QCOMPARE(formulas()->count(), 0);
    QVERIFY(f->find<QCheckBox>(u"chk_ShowMainFOnly"_s)->isChecked());
  }

  void returnPeriodListForOneFormulaPerPeriod() {
    auto *edit = f->find<QLineEdit>(u"EditRepeatYear"_s);
    auto *list = f->find<RepeatYearCombo>(u"ComboBoxRepeatYear"_s);
    chooseCity(u"甘肃"_s, u"兰州"_s);
    QVERIFY(list->isVisible());
    QVERIFY(!edit->isVisible());
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), u"2"_s);
    QCOMPARE(list->itemText(1), u"5"_s);
    QCOMPARE(list->itemText(2), u"10"_s);
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(edit->text(), u"2"_s);
    QCOMPARE(list->geometry(), edit->geometry());
    QCOMPARE(list->maxVisibleItems(), 10);

    list->setCurrentIndex(2);
    Q_EMIT list->activated(2);
    QCOMPARE(edit->text(), u"10"_s);
    QCOMPARE(f->window->calcState().AllData.A_重现期, 10.0);

    // Another city brings the edit back.
    chooseCity(u"广东"_s, u"广州"_s);
    QVERIFY(!list->isVisible());
    QVERIFY(edit->isVisible());
  }

  // After 10 was chosen in the return-period list, a change of type leaves the list and the
  // calculation agreeing: the type's default is chosen there when the list has it, otherwise the
  // chosen period stays.
  void returnPeriodListAgreesAfterATypeChange_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("period");
    QTest::newRow("to type 1, whose default 5 is listed") << 3 << 1 << u"5"_s;
    QTest::newRow("to type 2, whose default 5 is listed") << 1 << 2 << u"5"_s;
    QTest::newRow("to type 3, whose default 3 is not listed") << 1 << 3 << u"10"_s;
    QTest::newRow("to type 4, whose default 3 is not listed") << 1 << 4 << u"10"_s;
  }
  void returnPeriodListAgreesAfterATypeChange() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, period);
    const auto chooseType = [this](int type) {
      auto *radio = f->find<QRadioButton>(u"RadioButton%1"_s.arg(type));
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    };
    auto *edit = f->find<QLineEdit>(u"EditRepeatYear"_s);
    auto *list = f->find<RepeatYearCombo>(u"ComboBoxRepeatYear"_s);
    chooseType(from);
    chooseCity(u"甘肃"_s, u"兰州"_s);
    list->setCurrentIndex(2);
    Q_EMIT list->activated(2);
    QCOMPARE(f->window->calcState().AllData.A_重现期, 10.0);

    chooseType(to);
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentText(), period);
    QCOMPARE(edit->text(), period);
    if (to != 4) // the detailed calculation reads its own return periods
      QCOMPARE(f->window->calcState().AllData.A_重现期, period.toDouble());

    // The same city again starts from its first period, in the list and in the calculation.
    chooseCity(u"甘肃"_s, u"兰州"_s);
    QCOMPARE(list->currentText(), u"2"_s);
    QCOMPARE(edit->text(), u"2"_s);
    if (to != 4)
      QCOMPARE(f->window->calcState().AllData.A_重现期, 2.0);
  }

  void returnPeriodListDropsTenLinesCentred() {
    RepeatYearCombo list;
    for (int p = 1; p <= 15; ++p)
      list.addItem(QString::number(p));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.showPopup();
    QAbstractItemView *view = list.view();
    QTRY_VERIFY(view->isVisible());
    const int row = view->sizeHintForRow(0);
    QVERIFY(row > 0);
    QCOMPARE(view->viewport()->height() / row, 10);

    // Items are drawn centred at the top of their rectangle, the selected one highlighted.
    QImage image(120, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      QStyleOptionViewItem option;
      option.initFrom(view);
      option.rect = image.rect();
      option.state |= QStyle::State_Selected | QStyle::State_Enabled;
      option.font = list.font();
      list.itemDelegate()->paint(&painter, option, list.model()->index(7, 0));
    }
    QCOMPARE(image.pixelColor(1, 22), highlightOf(view));
    int left = image.width(), right = 0;
    const QColor highlight = highlightOf(view);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != highlight) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    QVERIFY(right > left);
    QVERIFY(qAbs((left + right) / 2 - image.width() / 2) <= 2);
    list.hidePopup();
  }

  void panelShowsTheFormulaAsAFraction() {
    chooseCity(u"广东"_s, u"广州"_s);
    auto *panel = f->find<FormulaPanel>(u"PanelFormula"_s);
    QVERIFY(panel);
    const FormulaPanelTexts texts = panel->texts();
    QCOMPARE(texts.left, u"q="_s);
    QCOMPARE(texts.top, u"2001(1+0.811lgP)"_s);
    QCOMPARE(texts.bottom1, u"(t+8)"_s);
    QCOMPARE(texts.bottom2, u"0.711"_s);
    QCOMPARE(texts.right, u"(L/(s·ha))"_s);
    QCOMPARE(panel->labelBottom2()->font().pixelSize(), 11);
    QCOMPARE(panel->labelTop()->font().pixelSize(), 14);

    // The bracket and the exponent together stand in the middle under the numerator.
    const auto centred = [panel] {
      const int b1 = QFontMetrics(panel->labelBottom1()->font())
                         .horizontalAdvance(panel->labelBottom1()->text());
      const int e = QFontMetrics(panel->labelBottom2()->font())
                        .horizontalAdvance(panel->labelBottom2()->text());
      return (panel->labelTop()->width() - b1 - e) / 2 + b1;
    };
    QCOMPARE(panel->labelBottom1()->width(), centred());
    QVERIFY(panel->labelBottom1()->width() > panel->labelBottom1()->sizeHint().width());
    QCOMPARE(panel->labelTop()->height(), panel->panelMid()->height() / 2 - 1);
    QVERIFY(panel->bevel()->geometry().top() == panel->labelTop()->geometry().bottom() + 1);

    // After the window is widened the denominator is still centred.
    f->window->resize(f->window->width() + 120, f->window->height());
    QTRY_COMPARE(panel->labelBottom1()->width(), centred());
    QVERIFY(panel->labelTop()->width() > 0);
  }
};

LINSUAN_TEST(TestFormulaList)
#include "test_formula_list.moc"
