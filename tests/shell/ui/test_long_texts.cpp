// Long names in the main window: no content changes the window's minimum size, long notices are
// cut with the whole text as hint, the pickers show the beginning of a long name, and the open
// lists are as wide as their longest entry.
#include "catalogue/ui/pinyin_picker.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

namespace {
const QString LongCity = u"深圳深汕特别合作区（单一重现期）"_s;
const QString LongerCity = u"某某市某某新区某某街道某某特别合作区东部流域（单一重现期）（试行）"_s;
const QString LongTitleCity = u"东莞"_s;
const QString LongPipe = u"高密度聚乙烯双壁波纹排水管（环刚度SN8，承插式橡胶圈接口）"_s;

// Longer texts than the shipped catalogue has: a city of one formula per return period with long
// titles, an automatic-choice city with a longer name, a city whose formula list has a long
// title, and a long material name.
TestCatalogue::Catalogue longTextCatalogue() {
  TestCatalogue::Catalogue cat = WindowTest::smallCatalogue();
  const QString gd = u"广东"_s;
  int id = 100;
  for (const QString &p :
       {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"10"_s, u"20"_s, u"30"_s, u"50"_s, u"100"_s})
    cat.storm << WindowTest::formula(QString::number(++id), gd, LongCity,
                                     u"重现期P=%1年公式（深汕特别合作区单一重现期）"_s.arg(p),
                                     u"P="_s + p);
  cat.storm << WindowTest::formula(u"201"_s, gd, LongerCity,
                                   u"东部流域短历时公式（t≤10分钟，试行版本）"_s, u"t≤10"_s)
            << WindowTest::formula(u"202"_s, gd, LongerCity,
                                   u"东部流域长历时公式（t>10分钟，试行版本）"_s, u"t>10"_s)
            << WindowTest::formula(u"203"_s, gd, LongTitleCity, u"总公式"_s)
            << WindowTest::formula(u"204"_s, gd, LongTitleCity,
                                   u"东城片区雨水管渠设计用总公式（修订版，适用于老城区）"_s);
  cat.autocity << TestCatalogue::AutoCity{LongCity, gd, 4, 10, {}}
               << TestCatalogue::AutoCity{LongerCity, gd, 5, 11, {}};
  cat.pipe[5].pipeName = LongPipe;
  return cat;
}
} // namespace

class TestLongTexts : public QObject {
  Q_OBJECT

  static void choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->hidePopup();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    Fixture::settle();
  }

  // Every calculation type with every material it offers must leave the window's minimum size
  // and its size as they were at start.
  static void everyLayoutKeepsTheMinimumSize(TFormStormCalc &window, const QString &province,
                                             const QString &city) {
    Fixture::settle();
    const QSize minimum = window.minimumSize();
    const QSize minimumHint = window.minimumSizeHint();
    const QSize size = window.size();
    choose(window.findChild<QComboBox *>(u"cbb_Province"_s), province);
    choose(window.findChild<QComboBox *>(u"cbb_City"_s), city);
    QCOMPARE(window.currentCity(), city);
    auto *pipe = window.findChild<QComboBox *>(u"cbb_Pipe"_s);
    for (int type = 1; type <= 4; ++type) {
      auto *radio = window.findChild<QRadioButton *>(u"RadioButton%1"_s.arg(type));
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
      for (int i = 0; i < pipe->count(); ++i) {
        const QString material = pipe->itemText(i);
        choose(pipe, material);
        const QString where = u"type %1, %2"_s.arg(type).arg(material);
        const QSize hint = window.minimumSizeHint();
        QVERIFY2(hint.width() <= minimumHint.width() && hint.height() <= minimumHint.height(),
                 qPrintable(where + u": minimum size hint %1×%2, at start %3×%4"_s.arg(hint.width())
                                        .arg(hint.height())
                                        .arg(minimumHint.width())
                                        .arg(minimumHint.height())));
        QVERIFY2(window.minimumSize().boundedTo(minimum) == window.minimumSize(),
                 qPrintable(where));
        QVERIFY2(window.size() == size, qPrintable(where));
      }
    }
  }

private Q_SLOTS:
  void longNamesLeaveTheMinimumSizeAlone_data() {
    QTest::addColumn<QString>("city");
    QTest::newRow("one formula per return period, long titles") << LongCity;
    QTest::newRow("automatic choice, longer name") << LongerCity;
  }

  void longNamesLeaveTheMinimumSizeAlone() {
    QFETCH(QString, city);
    Fixture f(longTextCatalogue());
    QVERIFY(f.start());
    everyLayoutKeepsTheMinimumSize(*f.window, u"广东"_s, city);
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }

  void shippedCatalogueLeavesTheMinimumSizeAlone() {
    // The packaged catalogue, whose longest notice is that of this city.
    QTemporaryDir dir;
    TFormStormCalc::StartupSources sources;
    sources.exeFolder = dir.path() + u"/"_s;
    sources.settingsFolder = dir.path() + u"/settings/"_s;
    WindowTest::ModalWatchdog watchdog;
    TFormStormCalc window(sources);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.isStartupFinished());
    everyLayoutKeepsTheMinimumSize(window, u"广东"_s, LongCity);
    auto *notice = window.findChild<QLabel *>(u"Label_Notice"_s);
    QVERIFY(notice->text().startsWith(u"[广东-"_s + LongCity + u"] 共包括"_s));
    QVERIFY(notice->text().endsWith(u"个公式 [按P-t自动选择]"_s));
    QVERIFY2(watchdog.unexpected.isEmpty(), qPrintable(watchdog.unexpected.join(u'\n')));
  }

  void longNoticeIsCutWithTheWholeTextAsHint() {
    Fixture f(longTextCatalogue());
    QVERIFY(f.start());
    auto *notice = f.find<QLabel>(u"Label_Notice"_s);
    choose(f.find<QComboBox>(u"cbb_Province"_s), u"广东"_s);
    choose(f.find<QComboBox>(u"cbb_City"_s), u"佛山"_s);
    QCOMPARE(notice->text(), u"[广东-佛山] 共包括1个公式"_s);
    QTRY_COMPARE(notice->toolTip(), QString());

    choose(f.find<QComboBox>(u"cbb_City"_s), LongerCity);
    const QString whole = u"[广东-"_s + LongerCity + u"] 共包括2个公式 [按P-t自动选择]"_s;
    QCOMPARE(notice->text(), whole);
    QTRY_COMPARE(notice->toolTip(), whole);
    QVERIFY(notice->width() < notice->fontMetrics().horizontalAdvance(whole));
  }

  void pickersShowTheBeginningOfALongName() {
    Fixture f(longTextCatalogue());
    QVERIFY(f.start());
    auto *city = f.find<PinyinPicker>(u"cbb_City"_s);
    choose(f.find<QComboBox>(u"cbb_Province"_s), u"广东"_s);
    // Chosen from the open list, as a user would.
    city->showPopup();
    const QModelIndex row = city->view()->model()->index(city->findText(LongerCity), 0);
    city->view()->setCurrentIndex(row);
    QTest::keyClick(city->view(), Qt::Key_Return);
    QCOMPARE(f.window->currentCity(), LongerCity);
    QCOMPARE(city->lineEdit()->text(), LongerCity);
    QCOMPARE(city->lineEdit()->cursorPosition(), 0);
    QVERIFY(city->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 10);
    QCOMPARE(city->toolTip(), LongerCity + u'\n' + PinyinPicker::searchHint());

    // A short name keeps the plain hint.
    choose(city, u"佛山"_s);
    QCOMPARE(city->toolTip(), PinyinPicker::searchHint());
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }

  void openListsShowTheirLongestEntryWhole_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("longest");
    QTest::newRow("city picker") << u"cbb_City"_s << LongerCity;
    QTest::newRow("formula list")
        << u"ComboBoxFormulaInCity"_s
        << u"公式二 东城片区雨水管渠设计用总公式（修订版，适用于老城区）"_s;
    QTest::newRow("material list") << u"cbb_Pipe"_s << LongPipe;
  }

  void openListsShowTheirLongestEntryWhole() {
    QFETCH(QString, combo);
    QFETCH(QString, longest);
    Fixture f(longTextCatalogue());
    QVERIFY(f.start());
    choose(f.find<QComboBox>(u"cbb_Province"_s), u"广东"_s);
    choose(f.find<QComboBox>(u"cbb_City"_s), LongTitleCity);
    auto *box = f.find<QComboBox>(combo);
    QVERIFY(box->findText(longest) >= 0);
    box->showPopup();
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->window()->isVisible());
    QVERIFY2(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(longest),
             qPrintable(u"%1 < %2"_s.arg(list->viewport()->width())
                            .arg(list->fontMetrics().horizontalAdvance(longest))));
    QVERIFY(box->screen()->availableGeometry().contains(list->window()->geometry()));
    box->hidePopup();
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

LINSUAN_TEST(TestLongTexts)
#include "test_long_texts.moc"
