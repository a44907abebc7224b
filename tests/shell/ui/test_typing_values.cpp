// Typing a value into an input field: the texts a number passes through on its way ("0.", "")
// clear the result without an error; the error balloon comes when the user is done with the
// field (Enter, the focus leaving) and the value is still no number; every other refused value
// shows it at once.
#include "shell/ui/balloon_hint.h"
#include "shell/ui/numeric_edit.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

class TestTypingValues : public QObject {
  Q_OBJECT

  std::unique_ptr<Fixture> f;

  NumericEdit *field(const QString &name) const { return f->find<NumericEdit>(name); }
  BalloonHint *balloon() const { return f->window->findChild<BalloonHint *>(u"BalloonHint1"_s); }
  QString memo() const { return f->find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText(); }

  // The field emptied with the keyboard, the focus in it.
  void clear(NumericEdit *edit) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
  }

private Q_SLOTS:
  void init() {
    f = std::make_unique<Fixture>();
    QVERIFY(f->start());
  }
  void cleanup() {
    const QStringList unexpected = f->watchdog.unexpected;
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
  }

  void unfinishedNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unfinished");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("0") << u"0"_s << true;
    QTest::newRow("0.") << u"0."_s << true;
    QTest::newRow("0.0") << u"0.0"_s << true;
    QTest::newRow(".") << u"."_s << true;
    QTest::newRow("0.00 on the way to 0.005") << u"0.00"_s << true;
    QTest::newRow("a number") << u"0.01"_s << false;
    QTest::newRow("a whole number") << u"10"_s << false;
    QTest::newRow("two points can never become a number") << u"0.."_s << false;
    QTest::newRow("two points after a digit") << u"1.."_s << false;
  }
  void unfinishedNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, unfinished);
    QCOMPARE(NumericEdit::isUnfinishedNumber(text), unfinished);
  }

  // Each value typed key by key: no balloon on the way, the memo saying nothing is computed while
  // the text is no number yet, and the value calculated at the end.
  void typingAValueShowsNoErrorOnTheWay_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("quietSteps"); // keystrokes, after the field was emptied, that are quiet
    QTest::newRow("ψ 0.65") << u"EditRunoffCoefficient"_s << u"[综合径流系数ψ]"_s << u"0.65"_s << 2;
    QTest::newRow("ψ 0.013") << u"EditRunoffCoefficient"_s << u"[综合径流系数ψ]"_s << u"0.013"_s
                             << 3;
    QTest::newRow("slope 0.4") << u"EditHengGuanPoDu"_s << u"[排出管坡度(‰)]"_s << u"0.4"_s << 2;
    QTest::newRow("P .5") << u"EditRepeatYear"_s << u"[重现期P]"_s << u".5"_s << 1;
    QTest::newRow("t 10") << u"EditStormTime"_s << u"[降雨历时t(分钟)]"_s << u"10"_s << 0;
  }
  void typingAValueShowsNoErrorOnTheWay() {
    QFETCH(QString, edit);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(int, quietSteps);
    NumericEdit *e = field(edit);
    clear(e);
    QVERIFY(!balloon()->isVisible());
    QCOMPARE(memo(), label + u"输入未完成，尚未计算。"_s);
    for (int i = 0; i < value.size(); ++i) {
      QTest::keyClick(e, value.at(i).toLatin1());
      QVERIFY2(!balloon()->isVisible(), qPrintable(e->text()));
      QCOMPARE(QApplication::focusWidget(), e);
      if (i < quietSteps)
        QCOMPARE(memo(), label + u"输入未完成，尚未计算。"_s);
    }
    QCOMPARE(e->text(), value);
    QVERIFY2(memo().startsWith(u"计算过程："_s), qPrintable(memo()));
    const TAllData &data = f->window->calcState().AllData;
    const QHash<QString, double> calculated = {{u"EditRunoffCoefficient"_s, data.A_综合径流系数},
                                               {u"EditHengGuanPoDu"_s, data.A_横管坡度},
                                               {u"EditRepeatYear"_s, data.A_重现期},
                                               {u"EditStormTime"_s, data.A_降雨历时}};
    QCOMPARE(calculated.value(edit), value.toDouble());
  }

  // The user is done with a field that holds no number: the balloon now, at that field, which
  // gets the focus back.
  void doneWithAnUnfinishedValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    QTest::newRow("empty, Enter") << QString() << u"enter"_s;
    QTest::newRow("0., Enter") << u"0."_s << u"enter"_s;
    QTest::newRow("0, Tab") << u"0"_s << u"tab"_s;
    QTest::newRow("empty, Tab") << QString() << u"tab"_s;
    QTest::newRow("0.0, click into another field") << u"0.0"_s << u"click"_s;
  }
  void doneWithAnUnfinishedValue() {
    QFETCH(QString, text);
    QFETCH(QString, how);
    NumericEdit *psi = field(u"EditRunoffCoefficient"_s);
    clear(psi);
    QTest::keyClicks(psi, text);
    QVERIFY(!balloon()->isVisible());

    if (how == u"enter"_s) {
      QTest::keyClick(psi, Qt::Key_Return);
    } else if (how == u"tab"_s) {
      QTest::keyClick(psi, Qt::Key_Tab);
    } else {
      NumericEdit *area = field(u"EditFlowArea"_s);
      QTest::mouseClick(area, Qt::LeftButton);
      QVERIFY(!balloon()->isVisible()); // the focus has not settled yet
    }
    QTRY_VERIFY(balloon()->isVisible());
    QCOMPARE(balloon()->target(), psi);
    QCOMPARE(balloon()->text(), u"出错：[综合径流系数ψ]数值有误，请检查！"_s);
    QCOMPARE(QApplication::focusWidget(), psi);
    QVERIFY(memo().isEmpty());

    // Typing on in the field takes the balloon away and calculates.
    QTest::keyClick(psi, Qt::Key_End);
    QTest::keyClicks(psi, u"5"_s);
    QVERIFY(!balloon()->isVisible());
    QVERIFY(memo().startsWith(u"计算过程："_s));
  }

  // Every other refusal stays as it was: at once, while typing.
  void otherRefusalsShowTheBalloonAtOnce_data() {
    QTest::addColumn<QString>("typed");     // into ψ, after emptying it
    QTest::addColumn<QString>("otherText"); // put into F by the program first; empty: F stays
    QTest::addColumn<QString>("refused");
    QTest::newRow("two points") << u"0.."_s << QString() << u"EditRunoffCoefficient"_s;
    QTest::newRow("a number with two points")
        << u"1.5."_s << QString() << u"EditRunoffCoefficient"_s;
    // F stands before ψ in the check and is not the field being typed into.
    QTest::newRow("another field left empty") << u"0.6"_s << u"0."_s << u"EditFlowArea"_s;
  }
  void otherRefusalsShowTheBalloonAtOnce() {
    QFETCH(QString, typed);
    QFETCH(QString, otherText);
    QFETCH(QString, refused);
    NumericEdit *psi = field(u"EditRunoffCoefficient"_s);
    if (!otherText.isEmpty())
      field(u"EditFlowArea"_s)->setText(otherText);
    clear(psi);
    QTest::keyClicks(psi, typed);
    QVERIFY(balloon()->isVisible());
    QCOMPARE(balloon()->target(), field(refused));
    QCOMPARE(QApplication::focusWidget(), field(refused));
    QVERIFY(memo().isEmpty());
  }

  // Leaving a field that holds a number brings no balloon and leaves the result as it is.
  void leavingAFinishedFieldShowsNothing() {
    NumericEdit *psi = field(u"EditRunoffCoefficient"_s);
    clear(psi);
    QTest::keyClicks(psi, u"0.7"_s);
    const QString text = memo();
    QTest::keyClick(psi, Qt::Key_Tab);
    QTRY_VERIFY(QApplication::focusWidget() != psi);
    // What the box does once the focus has settled is posted; let it run.
    Fixture::settle();
    QVERIFY(!balloon()->isVisible());
    QCOMPARE(memo(), text);
    QVERIFY(QApplication::focusWidget() != psi);
  }
};

LINSUAN_TEST(TestTypingValues)
#include "test_typing_values.moc"
