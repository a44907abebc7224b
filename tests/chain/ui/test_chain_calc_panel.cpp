// The detailed calculation's panel shares its width among its five buttons whenever it is shown
// or resized.
#include "chain/ui/chain_calc_panel.h"
#include "test_registry.h"

#include <QPushButton>
#include <QTest>

class TestDetailCalcPanel : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void buttonsShareThePanelsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("as the window opens") << 458 << 73; // (458 − 20) div 6
    QTest::newRow("wider") << 800 << 130;
    QTest::newRow("narrower than the margin") << 10 << 0;
  }
  void buttonsShareThePanelsWidth() {
    QFETCH(int, width);
    QFETCH(int, buttonWidth);
    DetailCalcPanel panel;
    QList<QPushButton *> buttons;
    for (int i = 1; i <= 5; ++i) {
      buttons << new QPushButton(&panel);
      buttons.last()->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(i));
    }
    panel.resize(300, 200);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.resize(width, 200);
    QTRY_COMPARE(panel.width(), width);
    for (const QPushButton *button : buttons)
      QCOMPARE(button->width(), buttonWidth);
  }
};

LINSUAN_TEST(TestDetailCalcPanel)
#include "test_chain_calc_panel.moc"
