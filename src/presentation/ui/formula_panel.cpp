#include "presentation/ui/formula_panel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace {
QFont formulaFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelSize);
  return font;
}

QLabel *makeLabel(QWidget *parent, const char *name, int pixelSize, Qt::Alignment alignment) {
  auto *label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(formulaFont(pixelSize));
  label->setAlignment(alignment);
  label->setTextFormat(Qt::PlainText);
  label->setContentsMargins(0, 0, 0, 0);
  label->setMargin(0);
  label->setIndent(0);
  return label;
}

int textWidth(const QLabel *label, const QString &text) {
  return QFontMetrics(label->font()).horizontalAdvance(text);
}
} // namespace

FormulaPanel::FormulaPanel(QWidget *parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PanelFormula"));
  setFrameShape(QFrame::NoFrame);
  m_left = makeLabel(this, "LabelFormulaLeft", 14, Qt::AlignLeft | Qt::AlignVCenter);
  m_right = makeLabel(this, "LabelFormulaRight", 14, Qt::AlignLeft | Qt::AlignVCenter);
  m_mid = new QWidget(this);
  m_mid->setObjectName(QStringLiteral("PanelMid"));
  // The numerator sits on the bar.
  m_top = makeLabel(m_mid, "LabelFormulaTop", 14, Qt::AlignHCenter | Qt::AlignBottom);
  m_bevel = new QFrame(m_mid);
  m_bevel->setObjectName(QStringLiteral("Bevel1"));
  m_bevel->setFrameShape(QFrame::HLine);
  m_bevel->setFrameShadow(QFrame::Sunken);
  m_bevel->setLineWidth(1);
  m_bottom = new QWidget(m_mid);
  m_bottom->setObjectName(QStringLiteral("PanelBottom"));
  m_bottom1 = makeLabel(m_bottom, "LabelFormulaBottom1", 14, Qt::AlignRight | Qt::AlignTop);
  m_bottom2 = makeLabel(m_bottom, "LabelFormulaBottom2", 11, Qt::AlignLeft | Qt::AlignTop);
}

void FormulaPanel::setTexts(const FormulaPanelTexts &texts) {
  m_left->setText(texts.left);
  m_top->setText(texts.top);
  m_bottom1->setText(texts.bottom1);
  m_bottom2->setText(texts.bottom2);
  m_right->setText(texts.right);
  // The symbol and the unit take the width of their text; the middle part gets the rest.
  placeChildren();
  centreDenominator();
}

FormulaPanelTexts FormulaPanel::texts() const {
  return {m_left->text(), m_top->text(), m_bottom1->text(), m_bottom2->text(), m_right->text()};
}

void FormulaPanel::centreDenominator() {
  const int b1 = textWidth(m_bottom1, m_bottom1->text());
  const int e = textWidth(m_bottom2, m_bottom2->text());
  const int width = (m_top->width() - b1 - e) / 2 + b1; // int division truncates toward zero
  const int clamped = std::clamp(width, 0, m_bottom->width());
  m_bottom1->setGeometry(0, 0, clamped, m_bottom->height());
  m_bottom2->setGeometry(clamped, 0, m_bottom->width() - clamped, m_bottom->height());
}

void FormulaPanel::setFormulaVisible(bool visible) {
  m_left->setVisible(visible);
  m_right->setVisible(visible);
  m_mid->setVisible(visible);
}

bool FormulaPanel::isFormulaVisible() const {
  return !m_mid->isHidden();
}

void FormulaPanel::setCaption(const QString &caption) {
  if (caption == m_caption)
    return;
  m_caption = caption;
  update();
}

void FormulaPanel::setPopupMenu(QMenu *menu) {
  m_popup = menu;
  setContextMenuPolicy(Qt::CustomContextMenu);
  const auto popup = [this](QWidget *source, const QPoint &pos) {
    if (m_popup)
      m_popup->popup(source->mapToGlobal(pos));
  };
  for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_left),
                     static_cast<QWidget *>(m_top), static_cast<QWidget *>(m_bottom1),
                     static_cast<QWidget *>(m_bottom2), static_cast<QWidget *>(m_right)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [w, popup](const QPoint &pos) { popup(w, pos); });
  }
}

void FormulaPanel::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  PanelFormulaResize();
}

void FormulaPanel::PanelFormulaResize() {
  placeChildren();
  m_bottom1->setGeometry(0, 0, m_bottom->width() / 2, m_bottom->height());
  // Centre again at once instead of waiting for the next formula text.
  centreDenominator();
}

void FormulaPanel::placeChildren() {
  const QRect r = contentsRect();
  const int leftWidth = m_left->text().isEmpty() ? 0 : textWidth(m_left, m_left->text()) + 2;
  const int rightWidth = m_right->text().isEmpty() ? 0 : textWidth(m_right, m_right->text()) + 2;
  m_left->setGeometry(r.left(), r.top(), leftWidth, r.height());
  m_right->setGeometry(r.right() + 1 - rightWidth, r.top(), rightWidth, r.height());
  m_mid->setGeometry(r.left() + leftWidth, r.top(), std::max(0, r.width() - leftWidth - rightWidth),
                     r.height());
  const int h = m_mid->height();
  const int w = m_mid->width();
  const int topHeight = std::max(0, h / 2 - 1);
  m_top->setGeometry(0, 0, w, topHeight);
  m_bevel->setGeometry(0, topHeight, w, 2);
  m_bottom->setGeometry(0, topHeight + 2, w, std::max(0, h - topHeight - 2));
  m_bottom2->setGeometry(m_bottom1->width(), 0, w - m_bottom1->width(), m_bottom->height());
}

void FormulaPanel::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  if (m_caption.isEmpty())
    return;
  QPainter painter(this);
  painter.setFont(formulaFont(14));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}
