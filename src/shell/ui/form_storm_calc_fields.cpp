// The main window: calculation types, the input fields each shows, and the material list.
#include "shell/ui/form_storm_calc.h"

#include "hydraulics/ditch_hydraulics.h"
#include "engine/calc_fields.h"
#include "shell/ui/numeric_edit.h"
#include "shell/ui/repeat_year_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Space between the last row of fields and the result below it.
constexpr int MemoGap = 18;
constexpr int DetailPanelGap = 8;

} // namespace

CalcType TFormStormCalc::calcType() const {
  if (RadioButton2->isChecked())
    return CalcType::RoofMulti;
  if (RadioButton3->isChecked())
    return CalcType::OutdoorEstimate;
  if (RadioButton4->isChecked())
    return CalcType::OutdoorDetail;
  return CalcType::RoofSingle;
}

QString TFormStormCalc::selectedPipe() const {
  return cbb_Pipe->currentIndex() >= 0 ? cbb_Pipe->currentText() : QString();
}

void TFormStormCalc::RadioButton1Click(QRadioButton *sender) {
  const int type = sender->property("tag").toInt();
  if (type < 1 || type > 4)
    return;
  if (!sender->isChecked()) {
    const QSignalBlocker blocker(sender);
    sender->setChecked(true);
  }

  // Each type starts from its own default inputs; a field the type does not use keeps its text.
  const CalcType calcType = static_cast<CalcType>(type);
  for (const CalcFieldInfo &field : calcFields())
    if (const QString &text = typeDefault(field, calcType); !text.isEmpty())
      editFor(field.edit)->setText(text);
  // The material is chosen by its position before the ditch kinds come or go.
  selectPipeByPosition(defaultMaterialPosition(calcType) - 1);
  setDitchKindsInPipeList(!offersDitchKinds(calcType));

  cbb_PipeChange();
  MyCalcFuncMain();
}

void TFormStormCalc::cbb_PipeChange() {
  applyFieldLayout();
  MyCalcFuncMain();
}

void TFormStormCalc::selectPipeByPosition(int index) {
  // A position beyond the list selects nothing, as the material list of a short catalogue has.
  const QSignalBlocker blocker(cbb_Pipe);
  cbb_Pipe->setCurrentIndex(index < cbb_Pipe->count() ? index : -1);
}

void TFormStormCalc::setDitchKindsInPipeList(bool remove) {
  QStringList items;
  for (int i = 0; i < cbb_Pipe->count(); ++i)
    items.append(cbb_Pipe->itemText(i));
  const qsizetype before = items.size();
  SetDitchKindsInList(items, remove);
  const QSignalBlocker blocker(cbb_Pipe);
  if (items.size() > before) {
    cbb_Pipe->addItems(items.mid(before));
  } else {
    while (cbb_Pipe->count() > items.size())
      cbb_Pipe->removeItem(cbb_Pipe->count() - 1);
  }
}

void TFormStormCalc::placeField(QWidget *widget, int row, int column, int columnSpan,
                                Qt::Alignment alignment) {
  const int index = m_fieldGrid->indexOf(widget);
  if (index >= 0) {
    int r = -1, c = -1, rowSpan = 0, span = 0;
    m_fieldGrid->getItemPosition(index, &r, &c, &rowSpan, &span);
    if (r == row && c == column && span == columnSpan &&
        m_fieldGrid->itemAt(index)->alignment() == alignment)
      return;
    m_fieldGrid->removeWidget(widget);
  }
  m_fieldGrid->addWidget(widget, row, column, 1, columnSpan, alignment);
}

// Puts every field of the current type and material in its row and column, with its caption,
// and hides the others. Rows are 0 to 4 from the top; the columns are the left caption (0), the
// left field (1), the right caption (3) and the right field (4).
void TFormStormCalc::applyFieldLayout() {
  const CalcType type = calcType();
  const QString material = selectedPipe();
  const bool outdoor = type == CalcType::OutdoorEstimate || type == CalcType::OutdoorDetail;
  const bool ditch = outdoor && IsDitch(material);
  const bool trapezoid = ditch && IsTrapezoidDitch(material);

  const QList<QWidget *> fields = {btn_RepeatYear,
                                   btn_StormTime,
                                   btn_FlowK,
                                   btn_FlowArea,
                                   btn_RunoffCoefficient,
                                   btn_CalcAreaNum,
                                   btn_HengGuanPoDu,
                                   btn_XuanDiaoGuanPoDu,
                                   btn_Pipe,
                                   btn_GouKuan,
                                   btn_GouCuCaoXiShu,
                                   btn_BianPoXiShu,
                                   EditStormTime,
                                   EditFlowK,
                                   EditFlowArea,
                                   EditRunoffCoefficient,
                                   EditPipeNum,
                                   EditHengGuanPoDu,
                                   EditXuanDiaoGuanPoDu,
                                   EditGouKuan,
                                   EditGouCuCaoXiShu,
                                   EditBianPoXiShu,
                                   cbb_Pipe,
                                   chk_CalcByInner};
  QSet<QWidget *> shown;

  btn_StormTime->setText(StormTimeCaption(type));
  btn_Pipe->setText(PipeCaption(type));
  btn_CalcAreaNum->setText(PipeNumCaption(type, ditch));
  btn_HengGuanPoDu->setText(SlopeCaption(type, ditch));

  const auto place = [this, &shown](QWidget *widget, int r, int column, int span = 1,
                                    Qt::Alignment alignment = {}) {
    placeField(widget, r, column, span, alignment);
    shown.insert(widget);
  };
  const auto row = [&place](int r, QWidget *leftCaption, QWidget *leftField, QWidget *rightCaption,
                            QWidget *rightField) {
    for (auto [widget, column] : {std::pair{leftCaption, 0}, std::pair{leftField, 1},
                                  std::pair{rightCaption, 3}, std::pair{rightField, 4}})
      if (widget)
        place(widget, r, column);
  };

  // Row 0: the return period (or its list, in the same cell; the city decides which one shows)
  // and the duration.
  placeField(EditRepeatYear, 0, 1);
  placeField(ComboBoxRepeatYear, 0, 1);
  row(0, btn_RepeatYear, nullptr, btn_StormTime, EditStormTime);

  if (type != CalcType::OutdoorDetail) {
    row(1, btn_FlowArea, EditFlowArea, btn_RunoffCoefficient, EditRunoffCoefficient);
    row(2, btn_HengGuanPoDu, EditHengGuanPoDu, btn_CalcAreaNum, EditPipeNum);
    // Row 3: the material, as wide as up to the right caption column, unless a trapezoid
    // ditch needs the side slope beside it.
    row(3, btn_Pipe, nullptr, trapezoid ? btn_BianPoXiShu : nullptr,
        trapezoid ? EditBianPoXiShu : nullptr);
    place(cbb_Pipe, 3, 1, trapezoid ? 1 : 3);
    if (!ditch)
      place(chk_CalcByInner, 3, 4, 1, Qt::AlignVCenter);
    if (type == CalcType::RoofSingle)
      row(4, btn_FlowK, EditFlowK, nullptr, nullptr);
    else if (type == CalcType::RoofMulti)
      row(4, btn_FlowK, EditFlowK, btn_XuanDiaoGuanPoDu, EditXuanDiaoGuanPoDu);
    else if (ditch)
      row(4, btn_GouKuan, EditGouKuan, btn_GouCuCaoXiShu, EditGouCuCaoXiShu);
  } else {
    // The detailed calculation asks only for P, t1 and the defaults of its segments.
    row(1, btn_Pipe, nullptr, nullptr, nullptr);
    place(cbb_Pipe, 1, 1, 3);
    if (ditch) {
      row(2, btn_GouKuan, EditGouKuan, btn_GouCuCaoXiShu, EditGouCuCaoXiShu);
      row(3, btn_HengGuanPoDu, EditHengGuanPoDu, trapezoid ? btn_BianPoXiShu : nullptr,
          trapezoid ? EditBianPoXiShu : nullptr);
    } else {
      place(chk_CalcByInner, 1, 4, 1, Qt::AlignVCenter);
      row(2, btn_HengGuanPoDu, EditHengGuanPoDu, nullptr, nullptr);
    }
  }
  // Only what changes is shown or hidden, so the field being used keeps the focus.
  for (QWidget *field : fields)
    field->setVisible(shown.contains(field));

  // The result fills the box below the last row: the calculation text 18 px below it, the
  // detailed calculation's panel 8 px below it.
  const bool detail = type == CalcType::OutdoorDetail;
  Memo_Result->setVisible(!detail);
  Panel_CalcDetail->setVisible(detail);
  m_resultGap->changeSize(0, detail ? DetailPanelGap : MemoGap, QSizePolicy::Minimum,
                          QSizePolicy::Fixed);
  m_calcBoxLayout->invalidate();

  if (detail) {
    // The detailed calculation's buttons share the panel's width.
    const int width = (Panel_CalcDetail->contentsRect().width() - 20) / 6;
    for (int i = 1; i <= 5; ++i)
      if (auto *button =
              Panel_CalcDetail->findChild<QWidget *>(QStringLiteral("btn_XiangSuan%1").arg(i)))
        button->setFixedWidth(std::max(0, width));
  }
}
