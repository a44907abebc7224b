#include "common/ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

QRect ElidedLabel::textRect() const {
  // Where QLabel puts a plain text: inside the frame and the margin, indented by half an "x"
  // when a frame is drawn and no indent is set.
  QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int indent = this->indent();
  if (indent < 0)
    indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0;
  if (indent > 0) {
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft)
      rect.setLeft(rect.left() + indent);
    if (align & Qt::AlignRight)
      rect.setRight(rect.right() - indent);
  }
  return rect;
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textRect().width()));
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins contents = contentsMargins();
  int indent = this->indent();
  if (indent < 0)
    indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0;
  const int width = fontMetrics().horizontalAdvance(QStringLiteral("…")) + contents.left() +
                    contents.right() + 2 * margin() + indent;
  return {width, QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip)
    updateHint();
  return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *) {
  updateHint();
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, textRect(),
                        int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                        isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
  QLabel::resizeEvent(event);
  updateHint();
}

void ElidedLabel::changeEvent(QEvent *event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
    updateHint();
}

void ElidedLabel::updateHint() {
  const QString hint = isElided() ? text() : QString();
  if (toolTip() != hint)
    setToolTip(hint);
}
