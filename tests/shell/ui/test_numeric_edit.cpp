// The numeric edits: what typing and pasting can put into them, and the recalculation, balloon
// and error box that follow a keystroke in the window.
#include "shell/ui/balloon_hint.h"
#include "shell/ui/numeric_edit.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

class TestNumericEdit : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void typedKeys_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    const int none = Qt::NoModifier;
    QTest::newRow("digit appended") << u"12"_s << int(Qt::Key_7) << none << u"127"_s;
    QTest::newRow("point appended") << u"12"_s << int(Qt::Key_Period) << none << u"12."_s;
    QTest::newRow("backspace deletes") << u"12"_s << int(Qt::Key_Backspace) << none << u"1"_s;
    QTest::newRow("letter discarded") << u"12"_s << int(Qt::Key_A) << none << u"12"_s;
    QTest::newRow("minus discarded") << u"12"_s << int(Qt::Key_Minus) << none << u"12"_s;
    QTest::newRow("plus discarded") << u"12"_s << int(Qt::Key_Plus) << none << u"12"_s;
    QTest::newRow("exponent e discarded") << u"12"_s << int(Qt::Key_E) << none << u"12"_s;
    QTest::newRow("capital E discarded")
        << u"12"_s << int(Qt::Key_E) << int(Qt::ShiftModifier) << u"12"_s;
    QTest::newRow("comma discarded") << u"12"_s << int(Qt::Key_Comma) << none << u"12"_s;
    QTest::newRow("blank discarded") << u"12"_s << int(Qt::Key_Space) << none << u"12"_s;
    QTest::newRow("control+digit discarded")
        << u"12"_s << int(Qt::Key_3) << int(Qt::ControlModifier) << u"12"_s;
    QTest::newRow("control+E discarded")
        << u"12"_s << int(Qt::Key_E) << int(Qt::ControlModifier) << u"12"_s;
    QTest::newRow("alt+digit discarded")
        << u"12"_s << int(Qt::Key_3) << int(Qt::AltModifier) << u"12"_s;
  }

  void typedKeys() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    NumericEdit edit;
    edit.setText(start);
    edit.setCursorPosition(start.size());
    QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit.text(), expected);
  }

  // The edit commands of the context menu also work from the keyboard.
  void editCommandKeys_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys"); // a: select all, c: copy, x: cut, z: undo, b: backspace,
                                       // digits and "." typed
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("ctrl+A, then typing replaces all") << u"12.5"_s << u"a7"_s << u"7"_s << u"-"_s;
    QTest::newRow("ctrl+C copies the selection") << u"12.5"_s << u"ac"_s << u"12.5"_s << u"12.5"_s;
    QTest::newRow("ctrl+X cuts the selection") << u"12.5"_s << u"ax"_s << QString() << u"12.5"_s;
    QTest::newRow("ctrl+Z undoes a deletion") << u"12.5"_s << u"bz"_s << u"12.5"_s << u"-"_s;
    QTest::newRow("ctrl+Z undoes a cut") << u"0.65"_s << u"axz"_s << u"0.65"_s << u"0.65"_s;
    QTest::newRow("ctrl+X, then ctrl+V puts it back")
        << u"0.013"_s << u"axv"_s << u"0.013"_s << u"0.013"_s;
    QTest::newRow("ctrl+Z with nothing to undo") << u"3"_s << u"z"_s << u"3"_s << u"-"_s;
  }

  void editCommandKeys() {
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(QString, clipboard);
    QGuiApplication::clipboard()->setText(u"-"_s);
    NumericEdit edit;
    edit.setText(start);
    edit.setCursorPosition(start.size());
    for (const QChar key : keys) {
      switch (key.unicode()) {
      case u'a':
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        break;
      case u'c':
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        break;
      case u'x':
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        break;
      case u'v':
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        break;
      case u'z':
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        break;
      case u'b':
        QTest::keyClick(&edit, Qt::Key_Backspace);
        break;
      default:
        QTest::keyClicks(&edit, QString(key));
      }
    }
    QCOMPARE(edit.text(), expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
  }

  void typedText() {
    NumericEdit edit;
    QTest::keyClicks(&edit, u"-1e3+2.5a 0"_s);
    QCOMPARE(edit.text(), u"132.50"_s);
    // Keys that type nothing still move and delete.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), u"32.50"_s);
  }

  void pasted_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits and point") << u"3.5"_s << u"13.52"_s;
    QTest::newRow("minus sign refused") << u"-3"_s << u"12"_s;
    QTest::newRow("exponent refused") << u"1e5"_s << u"12"_s;
    QTest::newRow("blank refused") << u" 5"_s << u"12"_s;
    QTest::newRow("line break refused") << u"5\n"_s << u"12"_s;
    QTest::newRow("full-width digit refused") << u"５"_s << u"12"_s;
    QTest::newRow("letters refused") << u"abc"_s << u"12"_s;
  }

  void pasted() {
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QGuiApplication::clipboard()->setText(clipboard);

    // Control+V, Shift+Insert and the context menu's entry all go through the same filter.
    NumericEdit edit;
    edit.setText(u"12"_s);
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), expected);

    NumericEdit shiftInsert;
    shiftInsert.setText(u"12"_s);
    shiftInsert.setCursorPosition(1);
    QTest::keyClick(&shiftInsert, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(shiftInsert.text(), expected);

    NumericEdit menuPaste;
    menuPaste.setText(u"12"_s);
    menuPaste.setCursorPosition(1);
    std::unique_ptr<QMenu> menu(menuPaste.createFilteredContextMenu());
    QAction *paste = menu->findChild<QAction *>(u"edit-paste"_s);
    QVERIFY(paste);
    paste->trigger();
    QCOMPARE(menuPaste.text(), expected);
  }

  void composedTextRefused() {
    NumericEdit edit;
    edit.setText(u"1"_s);
    edit.setCursorPosition(1);
    QInputMethodEvent refused(QString(), {});
    refused.setCommitString(u"五"_s);
    QCoreApplication::sendEvent(&edit, &refused);
    QCOMPARE(edit.text(), u"1"_s);
    QInputMethodEvent accepted(QString(), {});
    accepted.setCommitString(u"5"_s);
    QCoreApplication::sendEvent(&edit, &accepted);
    QCOMPARE(edit.text(), u"15"_s);
  }

  void dropsRefused() {
    NumericEdit edit;
    QVERIFY(!edit.acceptDrops());
  }

  // In the window: every keystroke recalculates; a refused value shows the balloon over its
  // edit instead of a calculation text (an emptied field once Enter is pressed); a mouse press on
  // an edit hides the balloon.
  void keystrokesRecalculate() {
    Fixture f;
    QVERIFY(f.start());
    auto *repeatYear = f.find<NumericEdit>(u"EditRepeatYear"_s);
    auto *memo = f.find<QPlainTextEdit>(u"Memo_Result"_s);
    auto *balloon = f.window->findChild<BalloonHint *>(u"BalloonHint1"_s);
    QVERIFY(balloon);
    QVERIFY(!memo->toPlainText().isEmpty());
    const QString before = memo->toPlainText();

    repeatYear->setFocus();
    repeatYear->end(false);
    QTest::keyClick(repeatYear, Qt::Key_Backspace);
    QCOMPARE(repeatYear->text(), QString());
    QVERIFY(!balloon->isVisible());
    QTest::keyClick(repeatYear, Qt::Key_Return);
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(), u"出错：[重现期P]数值有误，请检查！"_s);
    QCOMPARE(balloon->title(), QString());
    QCOMPARE(balloon->target(), repeatYear);
    QCOMPARE(balloon->hideAfterMs(), 5000);
    QVERIFY(memo->toPlainText().isEmpty());

    // A letter changes nothing; the balloon comes again for the same empty text.
    QTest::keyClick(repeatYear, Qt::Key_A);
    QCOMPARE(repeatYear->text(), QString());
    QTest::keyClick(repeatYear, Qt::Key_Enter);
    QVERIFY(balloon->isVisible());

    QTest::keyClick(repeatYear, Qt::Key_5);
    QVERIFY(!balloon->isVisible());
    QCOMPARE(memo->toPlainText(), before);
    QCOMPARE(f.window->calcState().AllData.A_重现期, 5.0);

    QTest::keyClick(repeatYear, Qt::Key_0);
    QCOMPARE(f.window->calcState().AllData.A_重现期, 50.0);
    QVERIFY(memo->toPlainText() != before);

    // The duration's label follows its caption.
    auto *stormTime = f.find<NumericEdit>(u"EditStormTime"_s);
    stormTime->setText(u"0"_s);
    QTest::keyClick(stormTime, Qt::Key_Return);
    QCOMPARE(balloon->text(), u"出错：[降雨历时t(分钟)]数值有误，请检查！"_s);
    QCOMPARE(balloon->target(), stormTime);
    QVERIFY(stormTime->hasFocus() || QApplication::focusWidget() == stormTime);
    QTest::mousePress(f.find(u"EditFlowArea"_s), Qt::LeftButton);
    QVERIFY(!balloon->isVisible());
    QTest::mouseRelease(f.find(u"EditFlowArea"_s), Qt::LeftButton);
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }

  void editCommandKeysRecalculate() {
    Fixture f;
    QVERIFY(f.start());
    auto *area = f.find<NumericEdit>(u"EditFlowArea"_s);
    auto *memo = f.find<QPlainTextEdit>(u"Memo_Result"_s);
    auto *balloon = f.window->findChild<BalloonHint *>(u"BalloonHint1"_s);
    const QString before = memo->toPlainText();
    area->setFocus();
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(area->text(), QString());
    QTest::keyClick(area, Qt::Key_Return);
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->target(), area);
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(area->text(), u"500"_s);
    QVERIFY(!balloon->isVisible());
    QCOMPARE(memo->toPlainText(), before);
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }

  void calculationErrorsShowTheErrorBox() {
    // 甘肃-平凉 refuses the return periods 1 and 4 with a message box, and keeps the memo empty.
    TestCatalogue::Catalogue cat = WindowTest::pipeCatalogue();
    cat.storm << WindowTest::formula(u"1"_s, u"甘肃"_s, u"平凉"_s, u"总公式"_s);
    Fixture f(cat);
    QVERIFY(f.start());
    QCOMPARE(f.window->currentCity(), u"平凉"_s);
    auto *repeatYear = f.find<NumericEdit>(u"EditRepeatYear"_s);
    repeatYear->setText(QString());
    f.watchdog.expect(u"错误"_s);
    QTest::keyClick(repeatYear, Qt::Key_4);
    QCOMPARE(f.watchdog.answered.size(), 1);
    QCOMPARE(f.watchdog.answered[0].text, u"出错：甘肃-平凉的重现期不能为1年或4年"_s);
    QCOMPARE(f.watchdog.answered[0].icon, QMessageBox::Critical);
    QVERIFY(f.find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText().isEmpty());
    QTest::keyClick(repeatYear, Qt::Key_Backspace);
    QTest::keyClick(repeatYear, Qt::Key_3);
    QVERIFY(!f.find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText().isEmpty());
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

LINSUAN_TEST(TestNumericEdit)
#include "test_numeric_edit.moc"
