// Commands whose action is not built yet are disabled, whatever state would allow them; the
// ones that work stay enabled and work.
#include "shell/ui/live_commands.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

namespace {
// Every item of `menu` and its submenus, separators left out.
void collectItems(const QMenu *menu, QList<QAction *> &items) {
  for (QAction *item : menu->actions()) {
    if (item->isSeparator())
      continue;
    if (const QMenu *sub = item->menu())
      collectItems(sub, items);
    else
      items.append(item);
  }
}
} // namespace

class TestLiveCommands : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void unknownNamesAreNotLive() {
    QVERIFY(!LiveCommands::isLive(QString()));
    QVERIFY(!LiveCommands::isLive(u"menu_Exit"_s)); // names are compared exactly
    QVERIFY(!LiveCommands::isLive(static_cast<const QObject *>(nullptr)));
    QVERIFY(LiveCommands::isLive(u"Menu_Exit"_s));
  }

  // Every menu item, the bar's own items, the formula panel's menu, 添加, 修改 and the sharing
  // link: enabled only when live (and, for 修改 and 删除公式, when the city's list allows it);
  // a menu title only when something in it is live.
  void deadCommandsAreDisabled() {
    Fixture f;
    QVERIFY(f.start());
    // 北京 has one formula of its own: the list allows modify and delete.
    QVERIFY(f.window->calcState().FormulaList.commandsEnabled);

    QList<QAction *> items;
    QMenuBar *bar = f.window->menuBar();
    for (QAction *item : bar->actions()) {
      if (const QMenu *menu = item->menu()) {
        collectItems(menu, items);
        QCOMPARE(item->isEnabled(), LiveCommands::hasLiveItem(menu));
      } else {
        items.append(item);
      }
    }
    auto *panelMenu = f.window->findChild<QMenu *>(u"PopupMenu1"_s);
    QVERIFY(panelMenu);
    collectItems(panelMenu, items);
    QVERIFY(items.size() >= 20);
    int live = 0;
    for (const QAction *item : items) {
      QVERIFY2(!item->objectName().isEmpty(), qPrintable(item->text()));
      // The manual and the area pictures are not installed here: those two commands are off
      // (their own test shows them live once the files are there).
      const bool needsFiles =
          item->objectName() == u"Menu_help1"_s || item->objectName() == u"menu_ShowAreaDefine"_s;
      QVERIFY2(item->isEnabled() == (LiveCommands::isLive(item) && !needsFiles),
               qPrintable(item->objectName()));
      live += LiveCommands::isLive(item) ? 1 : 0;
    }
    QVERIFY(live >= 2);
    QVERIFY(f.window->findChild<QAction *>(u"Menu_Exit"_s)->isEnabled());
    QVERIFY(f.window->findChild<QAction *>(u"menu_ScrollCalcBookToBotoom"_s)->isEnabled());

    for (const QString &name : {u"buttonAdd"_s, u"ButtonModify"_s, u"LabelGoShare"_s}) {
      QWidget *command = f.find(name);
      QVERIFY2(command, qPrintable(name));
      QVERIFY2(command->isEnabled() == LiveCommands::isLive(command), qPrintable(name));
    }
    // A disabled link would still look like one.
    auto *share = f.find<QLabel>(u"LabelGoShare"_s);
    QCOMPARE(share->text().contains(u"<a "_s), LiveCommands::isLive(share));
    QVERIFY(share->text().contains(u"我有新公式"_s));
  }

  // The formula panel opens its menu only when something in it works.
  void formulaPanelMenu() {
    Fixture f;
    QVERIFY(f.start());
    auto *panelMenu = f.window->findChild<QMenu *>(u"PopupMenu1"_s);
    QWidget *panel = f.find(u"PanelFormula"_s);
    QVERIFY(panel && panel->isVisible());
    Q_EMIT panel->customContextMenuRequested(QPoint(5, 5));
    if (LiveCommands::hasLiveItem(panelMenu)) {
      QTRY_VERIFY(panelMenu->isVisible());
    } else {
      Fixture::settle();
      QVERIFY(!panelMenu->isVisible());
    }
    panelMenu->hide();
  }

  // A caption button without a picture of its own (the ditch width and roughness) takes no click:
  // it reads as the label it is instead of a button that does nothing. The captions with pictures
  // open them (tested with the hint pictures).
  void captionButtonsWithoutPictures() {
    Fixture f;
    QVERIFY(f.start());
    auto *radio = f.find<QRadioButton>(u"RadioButton3"_s);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    Fixture::settle();
    auto *pipe = f.find<QComboBox>(u"cbb_Pipe"_s);
    const int index = pipe->findText(u"梯形明沟"_s);
    QVERIFY(index >= 0);
    pipe->setCurrentIndex(index);
    Q_EMIT pipe->activated(index);
    Fixture::settle();
    QSignalSpy pictures(f.window.get(), &TFormStormCalc::hintPictureRequested);
    int clicked = 0;
    for (const QString &name : {u"btn_GouKuan"_s, u"btn_GouCuCaoXiShu"_s}) {
      auto *caption = f.find<QToolButton>(name);
      QVERIFY2(caption->isVisible(), qPrintable(name));
      QVERIFY2(caption->isEnabled(), qPrintable(name)); // not greyed
      QVERIFY(!LiveCommands::isLive(caption));
      // Clicked where the user clicks: on the window, at the caption's middle.
      const QPoint at = caption->mapTo(f.window.get(), caption->rect().center());
      QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, at);
      ++clicked;
      QVERIFY2(pictures.isEmpty(), qPrintable(name));
    }
    QCOMPARE(clicked, 2);
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

LINSUAN_TEST(TestLiveCommands)
#include "test_live_commands.moc"
