#include "tools/ui/form_rect_ditch_calc.h"

#include "hydraulics/ditch_hydraulics.h"
#include "tools/ditch_tool.h"
#include "tools/ui/tool_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

TFormRectDitchCalc::TFormRectDitchCalc(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormRectDitchCalc"));
  setWindowTitle(QStringLiteral("矩形(梯形)明沟计算"));
  auto *grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(newToolCaption(this, "btn_GouStyle", QStringLiteral("明沟样式：")), row, 0);
  cbb_GouStyleList = new QComboBox(this);
  cbb_GouStyleList->setObjectName(QStringLiteral("cbb_GouStyleList"));
  QStringList kinds;
  setDitchKindsInList(kinds, false);
  cbb_GouStyleList->addItems(kinds);
  grid->addWidget(cbb_GouStyleList, row++, 1, 1, 2);

  const auto addEdit = [&](const char *caption, const QString &captionText, const char *name,
                           const QString &text) {
    grid->addWidget(newToolCaption(this, caption, captionText), row, 0);
    QLineEdit *edit = newToolNumberEdit(this, name, text);
    grid->addWidget(edit, row++, 1, 1, 2);
    return edit;
  };
  edt_GouKuan =
      addEdit("btn_GouKuan", QStringLiteral("沟底宽(m)："), "edt_GouKuan", QStringLiteral("0.40"));
  edt_CuCaoXiShu = addEdit("btn_CuCaoXiShu", QStringLiteral("粗糙系数："), "edt_CuCaoXiShu",
                           QStringLiteral("0.013"));
  // ‰, as every slope of the main window and the chain is entered.
  edt_ShuiLiPoJiang = addEdit("btn_ShuiLiPoJiang", QStringLiteral("水力坡降(‰)："),
                              "edt_ShuiLiPoJiang", QStringLiteral("5"));
  btn_BianPoXiShu = newToolCaption(this, "btn_BianPoXiShu", QStringLiteral("边坡系数："));
  grid->addWidget(btn_BianPoXiShu, row, 0);
  edt_BianPoXiShu = newToolNumberEdit(this, "edt_BianPoXiShu", QStringLiteral("2.00"));
  edt_BianPoXiShu->setToolTip(QStringLiteral("边坡系数m=B/H"));
  grid->addWidget(edt_BianPoXiShu, row++, 1, 1, 2);

  rb_ByShuiShen = new QRadioButton(QStringLiteral("已知水深"), this);
  rb_ByShuiShen->setObjectName(QStringLiteral("rb_ByShuiShen"));
  rb_ByShuiShen->setChecked(true);
  rb_ByLiuLiang = new QRadioButton(QStringLiteral("已知流量"), this);
  rb_ByLiuLiang->setObjectName(QStringLiteral("rb_ByLiuLiang"));
  grid->addWidget(rb_ByShuiShen, row, 0, 1, 2);
  grid->addWidget(rb_ByLiuLiang, row++, 2);

  btn_ShuiShen = newToolCaption(this, "btn_ShuiShen", QStringLiteral("水深："));
  grid->addWidget(btn_ShuiShen, row, 0);
  edt_ShuiShen = newToolNumberEdit(this, "edt_ShuiShen", QStringLiteral("0.20"));
  grid->addWidget(edt_ShuiShen, row, 1);
  lbl_ShuiShen = new QLabel(QStringLiteral("m"), this);
  lbl_ShuiShen->setObjectName(QStringLiteral("lbl_ShuiShen"));
  grid->addWidget(lbl_ShuiShen, row++, 2);

  btn_LiuLiang = newToolCaption(this, "btn_LiuLiang", QStringLiteral("流量："));
  grid->addWidget(btn_LiuLiang, row, 0);
  edt_LiuLiang = newToolNumberEdit(this, "edt_LiuLiang", QStringLiteral("10"));
  grid->addWidget(edt_LiuLiang, row, 1);
  cbb_LiuLiang = new QComboBox(this);
  cbb_LiuLiang->setObjectName(QStringLiteral("cbb_LiuLiang"));
  cbb_LiuLiang->addItems(toolFlowUnitLabels());
  grid->addWidget(cbb_LiuLiang, row++, 2);
  btn_LiuLiang->setEnabled(false);
  edt_LiuLiang->setEnabled(false);
  cbb_LiuLiang->setEnabled(false);

  lbl_Result = new QLabel(QStringLiteral("最大流量：100.00 L/s (100.00 m3/h) 流速：100 m/s"), this);
  lbl_Result->setObjectName(QStringLiteral("lbl_Result"));
  lbl_Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(lbl_Result, row++, 0, 1, 3);

  grid->addLayout(newToolCalcButtons(this, [this] { calcDitch(); }), row, 0, 1, 3);

  connect(rb_ByShuiShen, &QRadioButton::clicked, this, [this] { rb_ByShuiShenClick(); });
  connect(rb_ByLiuLiang, &QRadioButton::clicked, this, [this] { rb_ByShuiShenClick(); });
  connect(cbb_GouStyleList, &QComboBox::currentIndexChanged, this,
          [this] { cbb_GouStyleListChange(); });

  // FormCreate: the window opens with the result of its start values.
  cbb_GouStyleList->setCurrentIndex(0);
  cbb_GouStyleListChange();
  calcDitch();
}

void TFormRectDitchCalc::cbb_GouStyleListChange() {
  const bool trapezoid = !isRectDitch(cbb_GouStyleList->currentText());
  btn_BianPoXiShu->setVisible(trapezoid);
  edt_BianPoXiShu->setVisible(trapezoid);
  // The result on screen belongs to the kind it was calculated for.
  lbl_Result->setText(QStringLiteral("明沟样式已改变，请重新计算"));
}

void TFormRectDitchCalc::rb_ByShuiShenClick() {
  const bool byDepth = rb_ByShuiShen->isChecked();
  btn_ShuiShen->setEnabled(byDepth);
  edt_ShuiShen->setEnabled(byDepth);
  lbl_ShuiShen->setEnabled(byDepth);
  btn_LiuLiang->setEnabled(!byDepth);
  edt_LiuLiang->setEnabled(!byDepth);
  cbb_LiuLiang->setEnabled(!byDepth);
}

void TFormRectDitchCalc::calcDitch() {
  if (IsCalcing)
    return;
  IsCalcing = true;
  const auto clear = qScopeGuard([this] { IsCalcing = false; });
  DitchToolInputs in;
  in.kind = cbb_GouStyleList->currentText();
  in.widthText = edt_GouKuan->text();
  in.roughnessText = edt_CuCaoXiShu->text();
  in.gradientText = edt_ShuiLiPoJiang->text();
  in.gradientUnit = GradientUnit::PerMille;
  in.sideSlopeText = edt_BianPoXiShu->text();
  in.byDepth = rb_ByShuiShen->isChecked();
  in.depthText = edt_ShuiShen->text();
  in.flowText = edt_LiuLiang->text();
  in.flowUnit = ToolFlowUnit(qMax(0, cbb_LiuLiang->currentIndex()));
  const DitchToolOutcome o = ::calcDitch(in);
  if (o.status == DitchToolOutcome::Status::InputRejected) {
    if (QWidget *edit = findChild<QWidget *>(o.balloonControl)) {
      edit->setFocus();
      Q_EMIT inputRejected(edit, o.balloonText);
    }
    return;
  }
  if (!o.resultLine.isEmpty())
    lbl_Result->setText(o.resultLine);
  else if (!o.messageText.isEmpty())
    QMessageBox::critical(this, QStringLiteral("出错"), o.messageText);
}

void openRectDitchCalc(QWidget *parent,
                       const std::function<void(QWidget *, const QString &)> &showBalloon) {
  TFormRectDitchCalc form(parent);
  if (showBalloon)
    QObject::connect(&form, &TFormRectDitchCalc::inputRejected, &form, showBalloon);
  form.exec();
}
