#pragma once
// TFormRectDitchCalc: the ditch window (矩形(梯形)明沟计算). It reads its controls into
// DitchToolInputs, runs calcDitch and shows the result line; it takes nothing from the main
// window, and each opening starts from its start values (openRectDitchCalc).
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TFormRectDitchCalc : public QDialog {
  Q_OBJECT
public:
  explicit TFormRectDitchCalc(QWidget *parent = nullptr);

  void cbb_GouStyleListChange();
  void rb_ByShuiShenClick();
  void calcDitch();

Q_SIGNALS:
  // An input was refused: the balloon text to show over `edit` (which has the focus).
  void inputRejected(QWidget *edit, const QString &text);

private:
  bool IsCalcing = false;
  QComboBox *cbb_GouStyleList;
  QLineEdit *edt_GouKuan;
  QLineEdit *edt_CuCaoXiShu;
  QLineEdit *edt_ShuiLiPoJiang;
  QToolButton *btn_BianPoXiShu;
  QLineEdit *edt_BianPoXiShu;
  QRadioButton *rb_ByShuiShen;
  QRadioButton *rb_ByLiuLiang;
  QToolButton *btn_ShuiShen;
  QLineEdit *edt_ShuiShen;
  QLabel *lbl_ShuiShen;
  QToolButton *btn_LiuLiang;
  QLineEdit *edt_LiuLiang;
  QComboBox *cbb_LiuLiang;
  QLabel *lbl_Result;
};

void openRectDitchCalc(QWidget *parent,
                       const std::function<void(QWidget *, const QString &)> &showBalloon);
