#include "common/ui/window_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QSize sizeOnScreen(const QWidget *window, QSize wanted) {
  const QScreen *screen = window ? window->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return wanted;
  // Room for the title bar and the frame the window manager adds.
  constexpr QSize Frame(16, 48);
  return wanted.boundedTo(screen->availableGeometry().size() - Frame);
}
