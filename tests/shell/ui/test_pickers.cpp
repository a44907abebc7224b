// The province and city pickers: the pinyin-initial search that narrows them, the full list
// back on opening, and what choosing a province or a city loads.
#include "catalogue/picker_pairs.h"
#include "catalogue/ui/pinyin_picker.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

// The search key and the narrowing on the pair lists themselves.
class TestPickerPairs : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void narrowing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = {u"北京"_s, u"重庆"_s, u"广东"_s, u"广西"_s,
                             u"贵州"_s, u"A区"_s,  u"b区"_s};
    QTest::newRow("gd") << u"gd"_s << QStringList{u"广东"_s};
    QTest::newRow("GD, capitals") << u"GD"_s << QStringList{u"广东"_s};
    QTest::newRow("blanks around the text") << u"  gx "_s << QStringList{u"广西"_s};
    QTest::newRow("g") << u"g"_s << QStringList{u"广东"_s, u"广西"_s, u"贵州"_s};
    QTest::newRow("a hanzi narrows by its initial")
        << u"广"_s << QStringList{u"广东"_s, u"广西"_s, u"贵州"_s};
    QTest::newRow("hanzi and letters mixed") << u"广d"_s << QStringList{u"广东"_s};
    QTest::newRow("重庆 is searched as CQ") << u"cq"_s << QStringList{u"重庆"_s};
    QTest::newRow("no match") << u"zz"_s << QStringList();
    QTest::newRow("an ASCII letter of a name keeps its case") << u"a"_s << QStringList{u"A区"_s};
    QTest::newRow("a small letter in a name is not found by the raised key")
        << u"b"_s << QStringList{u"北京"_s};
    QTest::newRow("empty text lists all") << u""_s << all;
  }

  void narrowing() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    PickerPairs pairs;
    pairs.assign({u"北京"_s, u"重庆"_s, u"广东"_s, u"广西"_s, u"贵州"_s, u"A区"_s, u"b区"_s});
    QCOMPARE(pairs.namesMatching(PickerPairs::searchKey(typed)), expected);
    // Narrowing never loses a name from the pairs.
    QCOMPARE(pairs.names().size(), 7);
    QVERIFY(pairs.containsName(u"b区"_s));
  }
};

class TestPickers : public QObject {
  Q_OBJECT

  std::unique_ptr<Fixture> f;
  PinyinPicker *province() const { return f->find<PinyinPicker>(u"cbb_Province"_s); }
  PinyinPicker *city() const { return f->find<PinyinPicker>(u"cbb_City"_s); }
  QComboBox *formulas() const { return f->find<QComboBox>(u"ComboBoxFormulaInCity"_s); }
  QStringList formulaItems() const {
    QStringList items;
    for (int i = 0; i < formulas()->count(); ++i)
      items.append(formulas()->itemText(i));
    return items;
  }
  static const QStringList &allProvinces() {
    static const QStringList names = {u"北京"_s, u"甘肃"_s, u"广东"_s, u"广西"_s, u"贵州"_s};
    return names;
  }

  void typeInto(PinyinPicker *picker, const QString &text) {
    picker->lineEdit()->setFocus();
    QTest::keyClicks(picker->lineEdit(), text);
  }
  void choose(PinyinPicker *picker, const QString &name) {
    const int index = picker->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    picker->hidePopup();
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
  }

  // How a search is left unfinished: Escape with the list closed, or the focus moving on.
  enum class Leave { Escape, ClickElsewhere, Tab };
  void leaveSearch(PinyinPicker *picker, Leave how, QWidget *elsewhere) {
    picker->hidePopup();
    QVERIFY(picker->lineEdit()->hasFocus());
    switch (how) {
    case Leave::Escape:
      QTest::keyClick(picker->lineEdit(), Qt::Key_Escape);
      break;
    case Leave::ClickElsewhere:
      elsewhere->setFocus(Qt::MouseFocusReason);
      break;
    case Leave::Tab:
      QTest::keyClick(picker->lineEdit(), Qt::Key_Tab);
      break;
    }
  }

private Q_SLOTS:
  void init() {
    f = std::make_unique<Fixture>();
    QVERIFY(f->start());
  }
  void cleanup() {
    if (province())
      province()->hidePopup();
    if (city())
      city()->hidePopup();
    const QStringList unexpected = f->watchdog.unexpected;
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
  }

  void provincesListedWithInitials() {
    QCOMPARE(province()->items(), allProvinces());
    QCOMPARE(f->window->provincePairs().names(), allProvinces());
    QCOMPARE(f->window->provincePairs().pairs().at(2).initials, u"GD"_s);
    QCOMPARE(province()->selectedText(), u"北京"_s);
  }

  void typingNarrowsTheProvinces_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("gd") << u"gd"_s << QStringList{u"广东"_s};
    QTest::newRow("GD") << u"GD"_s << QStringList{u"广东"_s};
    QTest::newRow("g") << u"g"_s << QStringList{u"甘肃"_s, u"广东"_s, u"广西"_s, u"贵州"_s};
    QTest::newRow("gs") << u"gs"_s << QStringList{u"甘肃"_s};
    QTest::newRow("nothing found") << u"x"_s << QStringList();
    // The list was open with matches before the last letter left none.
    QTest::newRow("nothing left") << u"gq"_s << QStringList();
  }

  void typingNarrowsTheProvinces() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const QStringList citiesBefore = city()->items();
    const QStringList formulasBefore = formulaItems();

    province()->lineEdit()->selectAll();
    typeInto(province(), typed);

    QCOMPARE(province()->items(), expected);
    QCOMPARE(province()->currentText(), typed);
    QCOMPARE(province()->lineEdit()->cursorPosition(), typed.size());
    QVERIFY(!province()->lineEdit()->hasSelectedText());
    // The list drops down; an empty list has nothing to show.
    QCOMPARE(province()->isDroppedDown(), !expected.isEmpty());
    QCOMPARE(province()->selectedIndex(), -1);
    QCOMPARE(f->window->currentProvince(), QString());
    // The city picker and the formula list stay as they were.
    QCOMPARE(city()->items(), citiesBefore);
    QCOMPARE(formulaItems(), formulasBefore);
  }

  void clearingTheTextListsAllAgain() {
    province()->lineEdit()->selectAll();
    typeInto(province(), u"gd"_s);
    QCOMPARE(province()->items(), QStringList{u"广东"_s});
    QTest::keyClick(province()->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(province()->items(), (QStringList{u"甘肃"_s, u"广东"_s, u"广西"_s, u"贵州"_s}));
    QTest::keyClick(province()->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(province()->currentText(), QString());
    QCOMPARE(province()->items(), allProvinces());
    QVERIFY(province()->isDroppedDown());
  }

  void typingGoesOnWhileTheListIsDown() {
    province()->lineEdit()->selectAll();
    typeInto(province(), u"g"_s);
    QVERIFY(province()->isDroppedDown());
    // The open list has the keyboard; letters still reach the edit field.
    QTest::keyClick(province()->view(), Qt::Key_X);
    QCOMPARE(province()->currentText(), u"gx"_s);
    QCOMPARE(province()->items(), QStringList{u"广西"_s});
  }

  void choosingFromTheNarrowedListLoadsTheProvince() {
    province()->lineEdit()->selectAll();
    typeInto(province(), u"gd"_s);
    choose(province(), u"广东"_s);
    QCOMPARE(f->window->currentProvince(), u"广东"_s);
    // Cities sorted, the first chosen and its formulas listed.
    QCOMPARE(city()->items(), (QStringList{u"佛山"_s, u"广州"_s, u"深圳"_s}));
    QCOMPARE(f->window->cityPairs().pairs().at(1).initials, u"GZ"_s);
    QCOMPARE(city()->selectedText(), u"佛山"_s);
    QCOMPARE(f->window->currentCity(), u"佛山"_s);
    QCOMPARE(formulaItems(), QStringList{u"公式一 总公式"_s});
    QCOMPARE(f->find<QLabel>(u"Label_Notice"_s)->text(), u"[广东-佛山] 共包括1个公式"_s);

    // Opening the list again shows every province; 广东 stays chosen.
    province()->showPopup();
    QCOMPARE(province()->items(), allProvinces());
    QCOMPARE(province()->selectedText(), u"广东"_s);
    QCOMPARE(f->window->currentProvince(), u"广东"_s);
  }

  void openingWithoutAChoiceKeepsTheNarrowedList() {
    province()->lineEdit()->selectAll();
    typeInto(province(), u"gx"_s);
    province()->hidePopup();
    province()->showPopup();
    QCOMPARE(province()->items(), QStringList{u"广西"_s});
  }

  void citySearchKeepsTheFormulasOfTheCityBefore() {
    choose(province(), u"广东"_s);
    choose(city(), u"广州"_s);
    QCOMPARE(f->window->currentCity(), u"广州"_s);
    const QStringList guangzhou = formulaItems();
    QCOMPARE(guangzhou.size(), 3);

    city()->lineEdit()->selectAll();
    typeInto(city(), u"sz"_s);
    QCOMPARE(city()->items(), QStringList{u"深圳"_s});
    QVERIFY(city()->isDroppedDown());
    QCOMPARE(f->window->currentCity(), u"广州"_s);
    QCOMPARE(formulaItems(), guangzhou);

    choose(city(), u"深圳"_s);
    QCOMPARE(f->window->currentCity(), u"深圳"_s);
    QVERIFY(formulaItems().contains(u"临时"_s));
    city()->showPopup();
    QCOMPARE(city()->items(), (QStringList{u"佛山"_s, u"广州"_s, u"深圳"_s}));
  }

  void calculationDuringASearchUsesTheListedCity() {
    choose(province(), u"广东"_s);
    choose(city(), u"深圳"_s);
    // t = 5 chooses the short-duration formula automatically.
    QCOMPARE(f->window->calcState().CurrentFormula->A_title, u"短历时"_s);
    city()->lineEdit()->selectAll();
    typeInto(city(), u"g"_s);
    city()->hidePopup();
    QCOMPARE(f->window->calcState().AllData.City, u"深圳"_s);
    QCOMPARE(f->window->calcState().CurrentFormula->A_title, u"短历时"_s);

    // A search in the province picker, then a keystroke in an edit: still 广东-深圳.
    province()->lineEdit()->selectAll();
    typeInto(province(), u"b"_s);
    province()->hidePopup();
    QTest::keyClick(f->find(u"EditFlowArea"_s), Qt::Key_0);
    QCOMPARE(f->window->calcState().AllData.Province, u"广东"_s);
    QCOMPARE(f->window->calcState().CurrentFormula->A_title, u"短历时"_s);
  }

  void enterPicksTheOnlyMatch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<QString>("picked"); // empty: nothing picked, the search stays
    QTest::newRow("one match, list open") << u"gd"_s << true << u"广东"_s;
    QTest::newRow("one match, list closed") << u"gs"_s << false << u"甘肃"_s;
    QTest::newRow("several matches, list open") << u"g"_s << true << QString();
    QTest::newRow("several matches, list closed") << u"g"_s << false << QString();
    QTest::newRow("no match") << u"x"_s << false << QString();
  }

  void enterPicksTheOnlyMatch() {
    QFETCH(QString, typed);
    QFETCH(bool, listOpen);
    QFETCH(QString, picked);
    province()->lineEdit()->selectAll();
    typeInto(province(), typed);
    const QStringList narrowed = province()->items();
    if (!listOpen)
      province()->hidePopup();
    QCOMPARE(province()->isDroppedDown(), listOpen);
    QWidget *keyboard = listOpen ? static_cast<QWidget *>(province()->view())
                                 : static_cast<QWidget *>(province()->lineEdit());
    QTest::keyClick(keyboard, Qt::Key_Return);
    if (picked.isEmpty()) {
      QCOMPARE(province()->selectedIndex(), -1);
      QCOMPARE(province()->currentText(), typed);
      QCOMPARE(province()->items(), narrowed);
      QCOMPARE(f->window->currentProvince(), QString());
    } else {
      QVERIFY(!province()->isDroppedDown());
      QCOMPARE(province()->selectedText(), picked);
      QCOMPARE(f->window->currentProvince(), picked);
      // As if chosen from the list: its cities and the first city's formulas are listed.
      QCOMPARE(f->window->currentCity(), city()->items().value(0));
      QVERIFY(f->find<QLabel>(u"Label_Notice"_s)->text().startsWith(u'[' + picked + u'-'));
    }
  }

  void enterOnAHighlightedRowPicksThatRow() {
    province()->lineEdit()->selectAll();
    typeInto(province(), u"g"_s);
    province()->view()->setCurrentIndex(province()->view()->model()->index(2, 0));
    QTest::keyClick(province()->view(), Qt::Key_Return);
    QCOMPARE(f->window->currentProvince(), u"广西"_s);
  }

  void abandonedSearchGivesBackTheNameInUse_data() {
    QTest::addColumn<bool>("inCity");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("typed");
    const std::pair<const char *, Leave> ways[] = {
        {"Escape", Leave::Escape}, {"click elsewhere", Leave::ClickElsewhere}, {"Tab", Leave::Tab}};
    for (const auto &[name, how] : ways) {
      QTest::addRow("province, %s", name) << false << int(how) << u"szss"_s;
      QTest::addRow("province emptied, %s", name) << false << int(how) << QString();
      QTest::addRow("city, %s", name) << true << int(how) << u"s"_s;
    }
  }

  void abandonedSearchGivesBackTheNameInUse() {
    QFETCH(bool, inCity);
    QFETCH(int, how);
    QFETCH(QString, typed);
    f->window->activateWindow();
    choose(province(), u"广东"_s);
    choose(city(), u"广州"_s);
    const QStringList cities = city()->items();
    const QStringList formulasBefore = formulaItems();
    const QString notice = f->find<QLabel>(u"Label_Notice"_s)->text();

    PinyinPicker *picker = inCity ? city() : province();
    picker->lineEdit()->selectAll();
    typeInto(picker, typed.isEmpty() ? u"g"_s : typed);
    if (typed.isEmpty())
      QTest::keyClick(picker->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(picker->selectedIndex(), -1);
    leaveSearch(picker, Leave(how), f->find(u"EditFlowArea"_s));

    QVERIFY(!picker->isDroppedDown());
    QCOMPARE(province()->currentText(), u"广东"_s);
    QCOMPARE(province()->selectedText(), u"广东"_s);
    QCOMPARE(province()->items(), allProvinces());
    QCOMPARE(city()->currentText(), u"广州"_s);
    QCOMPARE(city()->selectedText(), u"广州"_s);
    QCOMPARE(city()->items(), cities);
    QCOMPARE(f->window->currentProvince(), u"广东"_s);
    QCOMPARE(f->window->currentCity(), u"广州"_s);
    QCOMPARE(formulaItems(), formulasBefore);
    QCOMPARE(f->find<QLabel>(u"Label_Notice"_s)->text(), notice);
  }

  void escapeInTheOpenListKeepsTheSearch() {
    f->window->activateWindow();
    province()->lineEdit()->selectAll();
    typeInto(province(), u"g"_s);
    QVERIFY(province()->isDroppedDown());
    QTest::keyClick(province()->view(), Qt::Key_Escape);
    QVERIFY(!province()->isDroppedDown());
    QCOMPARE(province()->currentText(), u"g"_s);
    QCOMPARE(province()->items().size(), 4);
    QCOMPARE(province()->selectedIndex(), -1);
  }

  void cityChosenWhileAProvinceSearchIsTyped() {
    choose(province(), u"广东"_s);
    province()->lineEdit()->selectAll();
    typeInto(province(), u"g"_s);
    province()->hidePopup();
    // The cities listed are still those of 广东.
    choose(city(), u"广州"_s);
    QCOMPARE(f->window->currentProvince(), u"广东"_s);
    QCOMPARE(f->window->currentCity(), u"广州"_s);
    QCOMPARE(f->find<QLabel>(u"Label_Notice"_s)->text(), u"[广东-广州] 共包括3个公式"_s);
  }
};

// Pickers over custom formula lines: hidden ids and cities that exist only in the file.
class TestPickersWithCustomFormulas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void hiddenAndCustomCities() {
    // 南宁 (id 7) is hidden; 广东 gets a custom city 韶关 and 广州 a custom formula.
    Fixture f(WindowTest::smallCatalogue(),
              {u"// 注释"_s, u"0|7"_s, u"101|广东|韶关|4369|1800|0.8||10|0.7"_s,
               u"102|广东|广州|4369|1900|0.8||10|0.7"_s});
    QVERIFY(f.start());
    auto *province = f.find<PinyinPicker>(u"cbb_Province"_s);
    auto *city = f.find<PinyinPicker>(u"cbb_City"_s);
    auto *formulas = f.find<QComboBox>(u"ComboBoxFormulaInCity"_s);
    auto *notice = f.find<QLabel>(u"Label_Notice"_s);

    const int guangdong = province->findText(u"广东"_s);
    province->setCurrentIndex(guangdong);
    Q_EMIT province->activated(guangdong);
    QCOMPARE(city->items(), (QStringList{u"佛山"_s, u"广州"_s, u"韶关"_s, u"深圳"_s}));

    const int guangzhou = city->findText(u"广州"_s);
    city->setCurrentIndex(guangzhou);
    Q_EMIT city->activated(guangzhou);
    QCOMPARE(formulas->count(), 4);
    QCOMPARE(formulas->itemText(3), u"公式四 自定义"_s);
    QCOMPARE(notice->text(), u"[广东-广州] 共包括4个公式"_s);

    // 广西 keeps its place; its only city is hidden, so the city picker is left empty (an empty
    // list has nothing to drop down), and the formula list, the notice and the panel of 广州 go:
    // nothing may show or calculate with a city that is no longer chosen.
    QVERIFY(province->items().contains(u"广西"_s));
    const int guangxi = province->findText(u"广西"_s);
    province->setCurrentIndex(guangxi);
    Q_EMIT province->activated(guangxi);
    QCOMPARE(city->count(), 0);
    QCOMPARE(city->currentText(), QString());
    QCOMPARE(f.window->currentCity(), QString());
    QCOMPARE(formulas->count(), 0);
    QCOMPARE(notice->text(), QString());
    QVERIFY(f.find(u"PanelFormula"_s)->isHidden());
    QVERIFY(!f.window->calcState().CurrentFormula);
    city->hidePopup();
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

// A province with more cities than the open list has lines.
class TestPickerScrolling : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void narrowedListOpensAtItsFirstMatch() {
    TestCatalogue::Catalogue cat = WindowTest::pipeCatalogue();
    // Twelve cities with the initial S (more than one list's lines) among twenty-four.
    const QStringList cities = {u"安庆"_s, u"蚌埠"_s, u"池州"_s, u"滁州"_s, u"阜阳"_s,   u"合肥"_s,
                                u"淮北"_s, u"淮南"_s, u"黄山"_s, u"六安"_s, u"马鞍山"_s, u"铜陵"_s,
                                u"沙河"_s, u"山南"_s, u"汕头"_s, u"汕尾"_s, u"商丘"_s,   u"上饶"_s,
                                u"韶关"_s, u"邵阳"_s, u"绍兴"_s, u"深圳"_s, u"沈阳"_s,   u"十堰"_s};
    int id = 0;
    for (const QString &name : cities)
      cat.storm << WindowTest::formula(QString::number(++id), u"安徽"_s, name, u"总公式"_s);
    Fixture f(cat);
    QVERIFY(f.start());
    auto *city = f.find<PinyinPicker>(u"cbb_City"_s);
    QCOMPARE(city->count(), 24);

    // The full list scrolled to its end, then a search typed.
    city->showPopup();
    QAbstractItemView *list = city->view();
    QTRY_VERIFY(city->isDroppedDown());
    list->scrollToBottom();
    QVERIFY(list->indexAt(QPoint(2, 2)).row() > 0);
    city->lineEdit()->selectAll();
    city->lineEdit()->setFocus();
    QTest::keyClick(list, Qt::Key_S);
    QCOMPARE(city->count(), 12);
    QVERIFY(city->isDroppedDown());
    QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 0);
    QCOMPARE(list->indexAt(QPoint(2, 2)).data().toString(), city->itemText(0));
    QCOMPARE(list->verticalScrollBar()->value(), 0);

    // Opened again after closing: still at the first match.
    list->scrollToBottom();
    city->hidePopup();
    city->showPopup();
    QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 0);
    city->hidePopup();
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

LINSUAN_TEST(TestPickerPairs)
LINSUAN_TEST(TestPickers)
LINSUAN_TEST(TestPickersWithCustomFormulas)
LINSUAN_TEST(TestPickerScrolling)
#include "test_pickers.moc"
