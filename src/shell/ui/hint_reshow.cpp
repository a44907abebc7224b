#include "shell/ui/hint_reshow.h"

#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

HintReshow::HintReshow(QObject *parent) : QObject(parent) {
  m_timer.setInterval(ReshowTimeoutMs);
  connect(&m_timer, &QTimer::timeout, this, &HintReshow::reshow);
}

void HintReshow::ApplicationEvents1ShowHint(QWidget *widget) {
  m_widget = widget;
  m_timer.start();
}

bool HintReshow::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->toolTip().isEmpty())
      ApplicationEvents1ShowHint(widget);
  }
  return false;
}

void HintReshow::reshow() {
  if (!m_widget || !QToolTip::isVisible()) {
    m_timer.stop();
    return;
  }
  const QString text = m_widget->toolTip();
  if (text != QToolTip::text())
    QToolTip::showText(QCursor::pos(), text, m_widget);
}
