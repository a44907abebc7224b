// The window between runs and at any size: it reopens where it was closed, cannot be shrunk
// until the outdoor chain's panel is gone, keeps every control inside its edges at its smallest
// and does not stretch the short fields across a wide screen.
#include "chain/ui/chain_calc_panel.h"
#include "shell/settings_file.h"
#include "window_fixture.h"

#include "test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using namespace WindowTest;

namespace {
QByteArray windowSection(int left, int top, int width, int height) {
  return u"[WINDOW]\r\nleft=%1\r\ntop=%2\r\nwidth=%3\r\nheight=%4\r\nmaximized=0\r\n"_s.arg(left)
      .arg(top)
      .arg(width)
      .arg(height)
      .toLatin1();
}
} // namespace

class TestWindowState : public QObject {
  Q_OBJECT

  template <typename T = QWidget> static T *child(Fixture &f, const QString &name) {
    T *c = f.window->findChild<T *>(name);
    if (!c)
      qFatal("no child %s", qPrintable(name));
    return c;
  }

  static void chooseOutdoorDetail(Fixture &f) {
    child<QRadioButton>(f, u"RadioButton4"_s)->click();
    QCoreApplication::processEvents();
  }

private Q_SLOTS:
  // Closing writes the place and size; the next start puts the window there again.
  void placeIsKeptBetweenRuns() {
    QRect closedAt;
    QString settings;
    QByteArray saved;
    {
      Fixture f;
      QVERIFY(f.start());
      f.window->setGeometry(12, 44, 520, f.window->height());
      closedAt = f.window->geometry();
      f.window->close();
      QFile file(f.settingsFile());
      QVERIFY(file.open(QIODevice::ReadOnly));
      saved = file.readAll();
      QCOMPARE(readSettingsText(f.settingsFile(), u"WINDOW"_s, u"left"_s), u"12"_s);
      QCOMPARE(readSettingsText(f.settingsFile(), u"WINDOW"_s, u"width"_s), u"520"_s);
    }
    Fixture again(smallCatalogue(), {}, saved);
    QVERIFY(again.start());
    QCOMPARE(again.window->geometry(), closedAt);
  }

  // A place on a screen that is gone comes back onto this one.
  void placeOffTheScreensComesBack() {
    Fixture f(smallCatalogue(), {}, windowSection(5000, 3000, 500, 650));
    QVERIFY(f.start());
    const QRect screen = f.window->screen()->availableGeometry();
    QVERIFY2(screen.contains(f.window->geometry().topLeft()),
             qPrintable(u"%1,%2"_s.arg(f.window->x()).arg(f.window->y())));
    QCOMPARE(f.window->width(), 500);
  }

  // The smallest window still shows all six buttons and both totals with their units.
  void smallestWindowCutsNothing() {
    Fixture f;
    QVERIFY(f.start());
    chooseOutdoorDetail(f);
    f.window->resize(100, 100);
    QCoreApplication::processEvents();
    QVERIFY2(f.window->width() >= 466 && f.window->height() >= 623,
             qPrintable(u"%1×%2"_s.arg(f.window->width()).arg(f.window->height())));
    auto *panel = f.window->findChild<DetailCalcPanel *>();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(panel->height() > 100);
    QWidget *last = child(f, u"btn_XiangSuan6"_s);
    QVERIFY2(
        last->geometry().right() < panel->width(),
        qPrintable(u"复算 ends at %1 in %2"_s.arg(last->geometry().right()).arg(panel->width())));
    for (QLabel *label : panel->findChildren<QLabel *>())
      if (label->text() == u"ha"_s || label->text() == u"m"_s)
        QVERIFY2(label->geometry().right() < panel->width(),
                 qPrintable(label->text() + u" ends at "_s +
                            QString::number(label->geometry().right())));
  }

  // A wide window widens the gap, not the return period's field.
  void wideWindowKeepsShortFieldsShort() {
    Fixture f;
    QVERIFY(f.start());
    f.window->resize(1900, 900);
    QCoreApplication::processEvents();
    QWidget *box = child(f, u"GroupBox2"_s);
    QVERIFY2(child(f, u"EditRepeatYear"_s)->width() <= 300,
             qPrintable(QString::number(child(f, u"EditRepeatYear"_s)->width())));
    QVERIFY(child(f, u"cbb_Pipe"_s)->width() <= 500);
    // The right column stays at the right edge.
    QVERIFY(box->width() - child(f, u"EditStormTime"_s)->geometry().right() < 60);
  }
};

LINSUAN_TEST(TestWindowState)
#include "test_window_state.moc"
