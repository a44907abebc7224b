// The input-error balloon stays wholly on the screen that holds its edit.
#include "shell/ui/balloon_hint.h"
#include "shell/ui/numeric_edit.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QScreen>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

namespace {
QString describe(const QRect &r) {
  return u"(%1,%2 %3x%4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

class TestBalloonHint : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void placement_data() {
    QTest::addColumn<QRect>("edit");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");

    // A 1920 × 1040 screen (task bar below) and a second one to its right.
    const QRect first(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1280, 1024);
    const QSize hint(260, 40);
    QTest::newRow("room below: under the edit from a quarter of its width")
        << QRect(500, 300, 100, 25) << hint << first << QRect(525, 325, 260, 40);
    QTest::newRow("at the right edge: mirrored, ending at three quarters")
        << QRect(1800, 300, 100, 25) << hint << first << QRect(1616, 325, 260, 40);
    QTest::newRow("at the bottom edge: above the edit")
        << QRect(500, 1010, 100, 25) << hint << first << QRect(525, 970, 260, 40);
    QTest::newRow("in the bottom-right corner: left and above")
        << QRect(1800, 1010, 100, 25) << hint << first << QRect(1616, 970, 260, 40);
    QTest::newRow("second screen, at its right edge")
        << QRect(3100, 300, 100, 25) << hint << second << QRect(2916, 325, 260, 40);
    QTest::newRow("second screen, room below")
        << QRect(2000, 300, 100, 25) << hint << second << QRect(2025, 325, 260, 40);
    QTest::newRow("edit partly past the right edge: moved inside")
        << QRect(1900, 300, 100, 25) << QSize(400, 40) << first << QRect(1520, 325, 400, 40);
    QTest::newRow("edit at the left edge of the second screen, hint wider than the room left")
        << QRect(1900, 300, 100, 25) << QSize(1400, 40) << second << QRect(1920, 325, 1400, 40);
    QTest::newRow("screen smaller than the hint: its beginning shown")
        << QRect(10, 10, 100, 25) << QSize(700, 80) << QRect(0, 0, 640, 60) << QRect(0, 0, 700, 80);
  }

  void placement() {
    QFETCH(QRect, edit);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    const QRect placed = BalloonHint::placeOnScreen(edit, size, screen);
    QVERIFY2(placed == expected, qPrintable(describe(placed) + u" ≠ "_s + describe(expected)));
    if (size.width() <= screen.width() && size.height() <= screen.height())
      QVERIFY(screen.contains(placed));
  }

  // The window at the right edge of the screen, then at its bottom: the balloon of the
  // duration (right column) and of the return period stays on the screen.
  void windowAtTheScreenEdges_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("where");
    QTest::newRow("duration, window at the right edge") << u"EditStormTime"_s << u"right"_s;
    QTest::newRow("duration, window at the bottom") << u"EditStormTime"_s << u"bottom"_s;
    QTest::newRow("return period, window at the bottom-right")
        << u"EditRepeatYear"_s << u"corner"_s;
  }

  void windowAtTheScreenEdges() {
    QFETCH(QString, edit);
    QFETCH(QString, where);
    Fixture f;
    QVERIFY(f.start());
    auto *field = f.find<NumericEdit>(edit);
    auto *balloon = f.window->findChild<BalloonHint *>(u"BalloonHint1"_s);
    QVERIFY(field && balloon);
    const QRect area = f.window->screen()->availableGeometry();
    const QRect frame = f.window->frameGeometry();
    const QPoint fieldInWindow = field->mapTo(f.window.get(), QPoint(0, 0));
    QPoint to = f.window->pos();
    if (where != u"bottom"_s)
      to.setX(area.right() + 1 - frame.width());
    if (where != u"right"_s) // the edit's lower edge 5 px above the screen's
      to.setY(area.bottom() - 5 - field->height() - fieldInWindow.y() -
              (f.window->geometry().top() - frame.top()));
    f.window->move(to);
    Fixture::settle();

    field->setText(u"0"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->target(), field);
    const QRect placed = balloon->frameGeometry();
    QVERIFY2(area.contains(placed), qPrintable(describe(placed) + u" outside "_s + describe(area)));
    const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    if (where == u"right"_s)
      QCOMPARE(placed.top(), fieldRect.bottom() + 1);
    else
      QCOMPARE(placed.bottom(), fieldRect.top() - 1);
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

LINSUAN_TEST(TestBalloonHint)
#include "test_balloon_hint.moc"
