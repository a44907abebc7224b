// The first size of a large window keeps it on the screen it opens on.
#include "common/ui/window_size.h"
#include "test_registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

class TestWindowSize : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void boundedByTheScreen() {
    QWidget window;
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Larger than the screen: made smaller, the frame's room left over, both ways.
    const QSize big = sizeOnScreen(&window, room * 2);
    QVERIFY(big.width() < room.width() && big.height() < room.height());
    QVERIFY(big.width() > room.width() / 2 && big.height() > room.height() / 2);
    // Small enough: kept as it is.
    QCOMPARE(sizeOnScreen(&window, QSize(300, 200)), QSize(300, 200));
    // Too tall only: the width stays.
    QCOMPARE(sizeOnScreen(&window, QSize(300, room.height() * 3)).width(), 300);
  }
};

LINSUAN_TEST(TestWindowSize)
#include "test_window_size.moc"
