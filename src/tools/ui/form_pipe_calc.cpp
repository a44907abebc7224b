#include "tools/ui/form_pipe_calc.h"

#include "hydraulics/ditch_hydraulics.h"
#include "session/calc_session.h"
#include "tools/pipe_tool.h"
#include "tools/ui/tool_widgets.h"

#include <QCheckBox>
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

TFormPipeCalc::TFormPipeCalc(CalcSession &session, QWidget *parent)
    : QDialog(parent), m_session(session) {
  setObjectName(QStringLiteral("FormPipeCalc"));
  setWindowTitle(QStringLiteral("雨水管优化计算"));
  auto *grid = new QGridLayout(this);

  grid->addWidget(newToolCaption(this, "btn_Pipe", QStringLiteral("管道材质：")), 0, 0);
  cbb_Pipe = new QComboBox(this);
  cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
  grid->addWidget(cbb_Pipe, 0, 1, 1, 2);

  grid->addWidget(newToolCaption(this, "btn_Flow", QStringLiteral("雨水流量：")), 1, 0);
  edt_Flow = newToolNumberEdit(this, "edt_Flow", QStringLiteral("10"));
  edt_Flow->setToolTip(QStringLiteral("雨水流量"));
  grid->addWidget(edt_Flow, 1, 1);
  cbb_Flow = new QComboBox(this);
  cbb_Flow->setObjectName(QStringLiteral("cbb_Flow"));
  cbb_Flow->addItems(toolFlowUnitLabels());
  grid->addWidget(cbb_Flow, 1, 2);

  chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), this);
  chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));
  chk_CalcByInner->setChecked(true);
  grid->addWidget(chk_CalcByInner, 2, 1, 1, 2);

  rb_ByPoDu = new QRadioButton(QStringLiteral("已知管道坡度"), this);
  rb_ByPoDu->setObjectName(QStringLiteral("rb_ByPoDu"));
  rb_ByPoDu->setChecked(true);
  rb_ByDiameter = new QRadioButton(QStringLiteral("已知雨水管径"), this);
  rb_ByDiameter->setObjectName(QStringLiteral("rb_ByDiameter"));
  grid->addWidget(rb_ByPoDu, 3, 0, 1, 2);
  grid->addWidget(rb_ByDiameter, 3, 2);

  btn_PoDu = newToolCaption(this, "btn_PoDu", QStringLiteral("管道坡度："));
  grid->addWidget(btn_PoDu, 4, 0);
  edt_PoDu = newToolNumberEdit(this, "edt_PoDu", QStringLiteral("10"));
  edt_PoDu->setToolTip(QStringLiteral("管道坡度"));
  grid->addWidget(edt_PoDu, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("‰"), this), 4, 2);

  btn_Diameter = newToolCaption(this, "btn_Diameter", QStringLiteral("雨水管径："));
  grid->addWidget(btn_Diameter, 5, 0);
  cbb_Diameter = new QComboBox(this);
  cbb_Diameter->setObjectName(QStringLiteral("cbb_Diameter"));
  grid->addWidget(cbb_Diameter, 5, 1, 1, 2);
  btn_Diameter->setEnabled(false);
  cbb_Diameter->setEnabled(false);

  lbl_RealFlow = new QLabel(QStringLiteral("雨水管道最大排水量：100.00 L/s (100.00 m3/h)"), this);
  lbl_RealFlow->setObjectName(QStringLiteral("lbl_RealFlow"));
  lbl_RealFlow->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(lbl_RealFlow, 6, 0, 1, 3);

  grid->addLayout(newToolCalcButtons(this, [this] { calcPipe(); }), 7, 0, 1, 3);

  showError = [this](const QString &text) {
    QMessageBox::critical(this, QStringLiteral("出错"), text);
  };
  connect(rb_ByPoDu, &QRadioButton::clicked, this, [this] { rb_ByPoDuClick(); });
  connect(rb_ByDiameter, &QRadioButton::clicked, this, [this] { rb_ByPoDuClick(); });
  connect(cbb_Pipe, &QComboBox::currentIndexChanged, this, [this] { cbb_PipeChange(); });
}

void TFormPipeCalc::fillFromMainWindow(const QStringList &materials, int materialIndex,
                                       const QString &slopeText, double flowLs) {
  QStringList items = materials;
  setDitchKindsInList(items, true);
  {
    const QSignalBlocker blocker(cbb_Pipe);
    cbb_Pipe->clear();
    cbb_Pipe->addItems(items);
    cbb_Pipe->setCurrentIndex(materialIndex < items.size() ? materialIndex : -1);
    if (cbb_Pipe->currentIndex() < 0 && cbb_Pipe->count() > 0)
      cbb_Pipe->setCurrentIndex(0);
  }
  edt_PoDu->setText(slopeText);
  cbb_Flow->setCurrentIndex(0);
  edt_Flow->setText(pipeToolStartFlow(flowLs));
  rb_ByPoDu->setChecked(true);
  rb_ByPoDuClick();
  cbb_PipeChange();
}

void TFormPipeCalc::cbb_PipeChange() {
  // Through the catalogue, so that a material of the user's pipe file lists its diameters.
  const PipeRecord record = m_session.pipes().GetPipeRecord(cbb_Pipe->currentText());
  cbb_Diameter->clear();
  cbb_Diameter->addItems(pipeDiameterItems(record));
  cbb_Diameter->setCurrentIndex(-1);
  calcPipe();
}

void TFormPipeCalc::rb_ByPoDuClick() {
  const bool bySlope = rb_ByPoDu->isChecked();
  btn_PoDu->setEnabled(bySlope);
  edt_PoDu->setEnabled(bySlope);
  btn_Diameter->setEnabled(!bySlope);
  cbb_Diameter->setEnabled(!bySlope);
}

void TFormPipeCalc::calcPipe() {
  if (IsCalcing)
    return;
  IsCalcing = true;
  const auto clear = qScopeGuard([this] { IsCalcing = false; });
  if (!rb_ByPoDu->isChecked() && !rb_ByDiameter->isChecked())
    return;

  PipeToolInputs in;
  in.material = cbb_Pipe->currentText();
  in.flowText = edt_Flow->text();
  in.flowUnit = ToolFlowUnit(qMax(0, cbb_Flow->currentIndex()));
  in.byInner = chk_CalcByInner->isChecked();
  in.bySlope = rb_ByPoDu->isChecked();
  in.slopeText = edt_PoDu->text();
  in.diameterText = cbb_Diameter->currentIndex() >= 0 ? cbb_Diameter->currentText() : QString();
  const PipeToolOutcome o = ::calcPipe(m_session.pipes(), in);
  switch (o.status) {
  case PipeToolOutcome::Status::InputRejected:
    // Before the window is shown there is nowhere to point at.
    if (isVisible()) {
      QWidget *control = findChild<QWidget *>(o.balloonControl);
      if (control) {
        control->setFocus();
        Q_EMIT inputRejected(control, o.balloonText);
      }
    }
    return;
  case PipeToolOutcome::Status::Failed:
    showError(o.messageText);
    return;
  case PipeToolOutcome::Status::Done:
    break;
  }
  if (in.bySlope)
    cbb_Diameter->setCurrentIndex(cbb_Diameter->findText(o.diameterItem));
  else
    edt_PoDu->setText(o.slopeText);
  lbl_RealFlow->setText(o.resultLine);
}

void openPipeCalc(CalcSession &session, QWidget *parent, const QStringList &materials,
                  int materialIndex, const QString &slopeText, double flowLs,
                  const std::function<void(QWidget *, const QString &)> &showBalloon) {
  TFormPipeCalc form(session, parent);
  if (showBalloon)
    QObject::connect(&form, &TFormPipeCalc::inputRejected, &form, showBalloon);
  form.fillFromMainWindow(materials, materialIndex, slopeText, flowLs);
  form.exec();
}
