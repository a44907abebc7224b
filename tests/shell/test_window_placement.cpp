// The main window reopens where it was closed, but always wholly on a screen that is there now.
#include "shell/window_placement.h"
#include "test_registry.h"

#include <QTest>

namespace {
const QMargins Frame(4, 30, 4, 4);
const QSize Minimum(466, 650);
const QRect Left(0, 0, 1920, 1040);     // primary, a task bar below
const QRect Right(1920, 0, 1280, 1024); // a second monitor to its right
} // namespace

Q_DECLARE_METATYPE(std::optional<QRect>)

class TestWindowPlacement : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void place_data() {
    QTest::addColumn<std::optional<QRect>>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<std::optional<QRect>>("expected");
    const QList<QRect> both{Left, Right};
    QTest::newRow("nothing saved") << std::optional<QRect>() << both << std::optional<QRect>();
    QTest::newRow("an empty rectangle")
        << std::optional<QRect>(QRect(100, 100, 0, 0)) << both << std::optional<QRect>();
    QTest::newRow("no screen") << std::optional<QRect>(QRect(100, 100, 600, 700)) << QList<QRect>()
                               << std::optional<QRect>();
    QTest::newRow("where it was") << std::optional<QRect>(QRect(300, 120, 800, 700)) << both
                                  << std::optional<QRect>(QRect(300, 120, 800, 700));
    QTest::newRow("on the second monitor")
        << std::optional<QRect>(QRect(2200, 200, 900, 700)) << both
        << std::optional<QRect>(QRect(2200, 200, 900, 700));
    QTest::newRow("second monitor unplugged: centred on the primary")
        << std::optional<QRect>(QRect(2200, 200, 900, 700)) << QList<QRect>{Left}
        << std::optional<QRect>(QRect(510, 183, 900, 700));
    QTest::newRow("half off the right edge: pulled back")
        << std::optional<QRect>(QRect(1700, 100, 600, 700)) << QList<QRect>{Left}
        << std::optional<QRect>(QRect(1316, 100, 600, 700));
    QTest::newRow("title bar above the screen: moved down")
        << std::optional<QRect>(QRect(100, -20, 600, 700)) << both
        << std::optional<QRect>(QRect(100, 30, 600, 700));
    QTest::newRow("larger than the screen: shrunk to it")
        << std::optional<QRect>(QRect(0, 0, 2500, 1400)) << QList<QRect>{Left}
        << std::optional<QRect>(QRect(4, 30, 1912, 1006));
    QTest::newRow("smaller than the minimum: grown to it")
        << std::optional<QRect>(QRect(200, 200, 100, 80)) << both
        << std::optional<QRect>(QRect(200, 200, 466, 650));
    QTest::newRow("mostly on the second: placed there")
        << std::optional<QRect>(QRect(1800, 100, 800, 700)) << both
        << std::optional<QRect>(QRect(1924, 100, 800, 700));
  }
  void place() {
    QFETCH(std::optional<QRect>, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(std::optional<QRect>, expected);
    QCOMPARE(placeOnScreens(saved, screens, Minimum, Frame), expected);
  }
};

LINSUAN_TEST(TestWindowPlacement)
#include "test_window_placement.moc"
