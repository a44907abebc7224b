#include "detail/ui/detail_calc_panel.h"

#include <algorithm>

TDetailCalcPanel::TDetailCalcPanel(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel_CalcDetail"));
}

void TDetailCalcPanel::sizeButtons() {
  const int width = (contentsRect().width() - 20) / 6;
  for (int i = 1; i <= 5; ++i)
    if (auto *button = findChild<QWidget *>(QStringLiteral("btn_XiangSuan%1").arg(i)))
      button->setFixedWidth(std::max(0, width));
}

void TDetailCalcPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  sizeButtons();
}

void TDetailCalcPanel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  sizeButtons();
}
