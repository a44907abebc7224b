#include "common/ui/wide_popup_combo.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

WidePopupComboBox::WidePopupComboBox(QWidget *parent) : QComboBox(parent) {
  // A name cut to fit the screen keeps its beginning, which is what tells cities apart.
  view()->setTextElideMode(Qt::ElideRight);
}

void WidePopupComboBox::showPopup() {
  fitPopupWidth(this);
  QComboBox::showPopup();
}

void WidePopupComboBox::fitPopupWidth(QComboBox *combo) {
  QAbstractItemView *list = combo->view();
  // The list lies in a frame of Qt's own (the pop-up window), whose margins come on top.
  int chrome = 0;
  if (QWidget *container = list->parentWidget()) {
    const QMargins frame = container->contentsMargins();
    chrome += frame.left() + frame.right();
    if (const QLayout *layout = container->layout()) {
      const QMargins margins = layout->contentsMargins();
      chrome += margins.left() + margins.right();
    }
  }
  int width = 0;
  if (combo->count() > 0) {
    width = list->sizeHintForColumn(combo->modelColumn()) + 2 * list->frameWidth();
    if (combo->count() > combo->maxVisibleItems())
      width += list->verticalScrollBar()->sizeHint().width();
  }
  // Qt lays the list out at least as wide as its minimum, and only then keeps it on the screen:
  // a minimum wider than the screen would push it over the edge.
  if (const QScreen *screen = combo->screen())
    width = std::min(width, screen->availableGeometry().width() - chrome);
  list->setMinimumWidth(std::max(0, width));
}
