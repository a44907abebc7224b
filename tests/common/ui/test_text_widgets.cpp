// Widgets that keep long texts readable without widening the window: the eliding label and the
// drop-down whose list opens as wide as its longest entry.
#include "common/ui/elided_label.h"
#include "common/ui/wide_popup_combo.h"
#include "test_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString LongNotice =
    u"[广东-深圳深汕特别合作区（单一重现期）] 共包括9个公式 [按P-t自动选择]"_s;
}

class TestElidedLabel : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void longTextsAreCutAtTheirEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short text whole, no hint") << u"[北京-北京] 共包括1个公式"_s << false;
    QTest::newRow("long text cut, whole as hint") << LongNotice << true;
    QTest::newRow("empty text") << QString() << false;
  }

  void longTextsAreCutAtTheirEnd() {
    QFETCH(QString, text);
    QFETCH(bool, elided);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *label = new ElidedLabel(&window);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    layout->addWidget(label);
    window.resize(300, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    label->setText(text); // as the window sets it, through QLabel
    QCOMPARE(label->text(), text);
    QCOMPARE(label->isElided(), elided);
    if (elided) {
      QVERIFY(label->shownText().endsWith(u'…'));
      // The beginning (province and city) stays readable.
      QVERIFY(text.startsWith(label->shownText().chopped(1)));
      QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->width());
      QTRY_COMPARE(label->toolTip(), text);
    } else {
      QCOMPARE(label->shownText(), text);
      QTRY_COMPARE(label->toolTip(), QString());
    }
    // The window never grew for the text.
    QCOMPARE(window.width(), 300);
  }

  void minimumSizeDoesNotFollowTheText() {
    ElidedLabel label;
    label.setFrameShape(QFrame::Panel);
    label.setText(u"短"_s);
    const QSize shortHint = label.minimumSizeHint();
    label.setText(LongNotice);
    QCOMPARE(label.minimumSizeHint(), shortHint);
    QVERIFY(shortHint.width() < label.fontMetrics().horizontalAdvance(u"[北京-北京]"_s));
  }

  void widerLabelShowsTheWholeTextAgain() {
    ElidedLabel label;
    label.setText(LongNotice);
    label.resize(120, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QVERIFY(label.isElided());
    QTRY_COMPARE(label.toolTip(), LongNotice);
    label.resize(label.fontMetrics().horizontalAdvance(LongNotice) + 40, 20);
    QVERIFY(!label.isElided());
    QTRY_COMPARE(label.toolTip(), QString());
  }
};

class TestWidePopupComboBox : public QObject {
  Q_OBJECT

  static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
  void listIsAsWideAsItsLongestEntry_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("boxLeft"); // < 0: that far from the screen's right edge
    QTest::addColumn<bool>("fitsOnScreen");
    QTest::addColumn<bool>("editable"); // the pickers are; some styles widen only fixed lists

    const QStringList cities = {u"广州"_s, u"广州从化区（单一重现期）"_s,
                                u"深圳深汕特别合作区（单一重现期）"_s};
    QStringList many;
    for (int i = 0; i < 30; ++i)
      many.append(u"城市%1"_s.arg(i));
    many.append(u"深圳深汕特别合作区（单一重现期）"_s);
    for (const bool editable : {true, false}) {
      const char *kind = editable ? "editable" : "fixed list";
      QTest::addRow("%s: long names, box at the left", kind) << cities << 20 << true << editable;
      QTest::addRow("%s: long names, box at the right edge", kind)
          << cities << -90 << true << editable;
      QTest::addRow("%s: more names than lines, room for the scroll bar", kind)
          << many << 20 << true << editable;
      QTest::addRow("%s: short names", kind)
          << QStringList{u"北京"_s, u"上海"_s} << 20 << true << editable;
      QTest::addRow("%s: a name wider than the screen", kind)
          << QStringList{u"北京"_s, QString(200, u'长')} << 20 << false << editable;
    }
  }

  void listIsAsWideAsItsLongestEntry() {
    QFETCH(QStringList, items);
    QFETCH(int, boxLeft);
    QFETCH(bool, fitsOnScreen);
    QFETCH(bool, editable);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    auto *combo = new WidePopupComboBox(&window);
    combo->setEditable(editable);
    combo->addItems(items);
    combo->setGeometry(0, 0, 80, 24);
    window.resize(80, 24);
    const QRect area = screenArea();
    window.move(boxLeft >= 0 ? area.left() + boxLeft : area.right() + 1 + boxLeft, area.top() + 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QWidget *popup = list->window();
    QTRY_VERIFY(popup->isVisible());
    const QRect placed = popup->geometry();

    QVERIFY2(area.contains(placed), qPrintable(u"%1,%2 %3x%4"_s.arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())));
    QVERIFY(placed.width() >= combo->width());
    int longest = 0;
    for (const QString &item : items)
      longest = std::max(longest, list->fontMetrics().horizontalAdvance(item));
    if (fitsOnScreen) {
      // Every entry is shown whole.
      QVERIFY2(list->viewport()->width() >= longest,
               qPrintable(u"%1 < %2"_s.arg(list->viewport()->width()).arg(longest)));
    } else {
      QCOMPARE(list->textElideMode(), Qt::ElideRight);
    }
    combo->hidePopup();
  }
};

LINSUAN_TEST(TestElidedLabel)
LINSUAN_TEST(TestWidePopupComboBox)
#include "test_text_widgets.moc"
