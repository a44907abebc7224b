#pragma once
// TDetailCalcPanel: Panel_CalcDetail of the main window, the area of the outdoor detailed
// calculation (室外详算) that stands in the place of the calculation text for that type. It holds
// the detailed calculation's buttons btn_XiangSuan1 … btn_XiangSuan5 and its grid; the buttons
// share the panel's width, which the panel keeps so whenever its size changes.
#include <QWidget>

class TDetailCalcPanel : public QWidget {
  Q_OBJECT
public:
  explicit TDetailCalcPanel(QWidget *parent = nullptr);

  // Gives btn_XiangSuan1 … btn_XiangSuan5 the width (client width − 20) div 6.
  void sizeButtons();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
};
