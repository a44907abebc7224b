#include "shell/ui/calculation_box.h"

#include "chain/ui/chain_calc_panel.h"
#include "common/common_texts.h"
#include "common/ui/wide_popup_combo.h"
#include "engine/calc_fields.h"
#include "hydraulics/ditch_hydraulics.h"
#include "shell/ui/balloon_hint.h"
#include "shell/ui/live_commands.h"
#include "shell/ui/message_boxes.h"
#include "shell/ui/numeric_edit.h"
#include "shell/ui/repeat_year_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// One row of input fields: caption buttons and edits are this high, rows this far apart.
constexpr int RowHeight = 25;
constexpr int RowGap = 6;
constexpr int CaptionButtonWidth = 105;
constexpr int RightEditWidth = 100;
// The left column's edits and the material list stretch with the window up to these widths; a
// wider window widens the gap before the right column instead.
constexpr int LeftFieldMaxWidth = 220;
constexpr int MaterialMaxWidth = 420;
// Space between the last row of fields and the result below it.
constexpr int MemoGap = 18;
constexpr int DetailPanelGap = 8;
constexpr int BalloonHideMs = 5000;
// Columns of the field grid: left caption, left field, gap, right caption, right field.
constexpr int GridColumns = 5;

// The memo while a field holds a number still being typed.
QString notComputedYet(const QString &label) {
  return label + QStringLiteral("输入未完成，尚未计算。");
}
} // namespace

CalculationBox::CalculationBox(QWidget *window) : QGroupBox(window) {
  setObjectName(QStringLiteral("GroupBox2"));
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(4, 8, 4, 4);
  m_layout->setSpacing(0);
  buildTypes();
  buildFields();
  buildMaterial();
  buildResult();
  BalloonHint1 = new BalloonHint(window);
  applyFieldLayout();
}

void CalculationBox::guarded(const std::function<void()> &handler) {
  runGuarded(window(), handler);
}

// ---------------------------------------------------------------------------------------------
// Building the box

void CalculationBox::buildTypes() {
  auto *types = new QHBoxLayout;
  types->setContentsMargins(6, 0, 0, 0);
  types->setSpacing(0);
  const auto makeRadio = [this](const char *name, const QString &caption, int tag) {
    auto *radio = new QRadioButton(caption, this);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setProperty("tag", tag);
    connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) {
      if (checked)
        guarded([this, radio] { RadioButton1Click(radio); });
    });
    return radio;
  };
  RadioButton1 = makeRadio("RadioButton1", QStringLiteral("屋面单斗重力流"), 1);
  RadioButton2 = makeRadio("RadioButton2", QStringLiteral("屋面多斗重力流"), 2);
  RadioButton3 = makeRadio("RadioButton3", QStringLiteral("室外估算"), 3);
  RadioButton4 = makeRadio("RadioButton4", QStringLiteral("室外详算"), 4);
  checkFirstType();
  // Left edges 10, 139, 267 and 363 inside the box.
  RadioButton1->setFixedWidth(129);
  RadioButton2->setFixedWidth(128);
  RadioButton3->setFixedWidth(96);
  types->addWidget(RadioButton1);
  types->addWidget(RadioButton2);
  types->addWidget(RadioButton3);
  types->addWidget(RadioButton4);
  types->addStretch(1);
  m_layout->addLayout(types);
  m_layout->addSpacing(12);
}

QToolButton *CalculationBox::makeCaptionButton(const char *name, const QString &caption,
                                               int picture, bool clickable) {
  auto *button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(CaptionButtonWidth, RowHeight);
  button->setProperty("tag", picture);
  if (clickable)
    connect(button, &QToolButton::clicked, this, [this, picture, button] {
      m_hintCaption = button->text();
      Q_EMIT hintPictureRequested(picture);
    });
  LiveCommands::setCaptionButtonLive(button, clickable);
  return button;
}

void CalculationBox::buildFields() {
  for (const CalcFieldInfo &field : calcFields())
    m_captions[static_cast<std::size_t>(field.edit)] = makeCaptionButton(
        field.captionButton, field.caption, field.hintTag, field.captionClickable);
  btn_Pipe = makeCaptionButton("btn_Pipe", pipeCaption(CalcType::RoofSingle), 8, true);

  for (const CalcFieldInfo &field : calcFields()) {
    auto *e = new NumericEdit(this);
    e->setObjectName(QString::fromLatin1(field.objectName));
    e->setText(field.initialText);
    e->setPlaceholderText(field.placeholder);
    e->setFixedHeight(RowHeight);
    if (field.column == FieldColumn::Right)
      e->setFixedWidth(RightEditWidth);
    else
      e->setMaximumWidth(LeftFieldMaxWidth);
    connect(e, &NumericEdit::keyReleased, this, [this, e] { calculateWhileTyping(e); });
    connect(e, &NumericEdit::editingConfirmed, this, [this] { guarded([this] { calculate(); }); });
    connect(e, &NumericEdit::focusLeft, this, [this, e] {
      // Once the focus has settled: a value left unfinished is now an error like any other.
      QTimer::singleShot(0, this, [this, e] {
        if (m_quietEdit == e && e->isVisible() && NumericEdit::isUnfinishedNumber(e->text()))
          guarded([this] { calculate(); });
      });
    });
    connect(e, &NumericEdit::mousePressed, this, &CalculationBox::hideBalloon);
    m_edits[static_cast<std::size_t>(field.edit)] = e;
  }

  ComboBoxRepeatYear = new RepeatYearCombo(this);
  ComboBoxRepeatYear->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
  ComboBoxRepeatYear->setFixedHeight(RowHeight);
  ComboBoxRepeatYear->setMaximumWidth(LeftFieldMaxWidth);
  ComboBoxRepeatYear->hide();
  connect(ComboBoxRepeatYear, &QComboBox::activated, this,
          [this] { guarded([this] { ComboBoxRepeatYearChange(); }); });
}

void CalculationBox::buildMaterial() {
  cbb_Pipe = new WidePopupComboBox(this);
  cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
  cbb_Pipe->setFixedHeight(RowHeight);
  cbb_Pipe->setMinimumContentsLength(6);
  cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbb_Pipe->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Narrowed beside the side slope it must not widen the window; its list shows names whole.
  cbb_Pipe->setMinimumWidth(60);
  cbb_Pipe->setMaximumWidth(MaterialMaxWidth);
  connect(cbb_Pipe, &QComboBox::activated, this, [this] { guarded([this] { cbb_PipeChange(); }); });

  chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), this);
  chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));
  connect(chk_CalcByInner, &QCheckBox::clicked, this,
          [this] { guarded([this] { cbb_PipeChange(); }); });

  // Columns: left caption, left field (stretches), a gap, right caption, right field. The right
  // column keeps its distance to the box's right edge.
  m_fieldGrid = new QGridLayout;
  m_fieldGrid->setContentsMargins(4, 0, 22, 0);
  m_fieldGrid->setHorizontalSpacing(RowGap);
  m_fieldGrid->setVerticalSpacing(RowGap);
  // The gap takes what the left column cannot (its fields have a maximum width).
  m_fieldGrid->addItem(new QSpacerItem(1, 0, QSizePolicy::Preferred, QSizePolicy::Minimum), 0, 2);
  m_fieldGrid->setColumnStretch(1, 1);
  m_layout->addLayout(m_fieldGrid);
}

void CalculationBox::buildResult() {
  // The result: the calculation text, or the detailed calculation's panel for type 4.
  m_resultGap = new QSpacerItem(0, MemoGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
  m_layout->addItem(m_resultGap);
  Memo_Result = new QPlainTextEdit(this);
  Memo_Result->setObjectName(QStringLiteral("Memo_Result"));
  Memo_Result->setReadOnly(true);
  Memo_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_layout->addWidget(Memo_Result, 1);
  Panel_CalcDetail = new DetailCalcPanel(this);
  Panel_CalcDetail->hide();
  m_layout->addWidget(Panel_CalcDetail, 1);
}

// ---------------------------------------------------------------------------------------------
// Calculation types and the material

void CalculationBox::checkFirstType() {
  const QSignalBlocker blocker(RadioButton1);
  RadioButton1->setChecked(true);
}

CalcType CalculationBox::calcType() const {
  if (RadioButton2->isChecked())
    return CalcType::RoofMulti;
  if (RadioButton3->isChecked())
    return CalcType::OutdoorEstimate;
  if (RadioButton4->isChecked())
    return CalcType::OutdoorDetail;
  return CalcType::RoofSingle;
}

QRadioButton *CalculationBox::typeButton(CalcType type) const {
  switch (type) {
  case CalcType::RoofSingle:
    return RadioButton1;
  case CalcType::RoofMulti:
    return RadioButton2;
  case CalcType::OutdoorEstimate:
    return RadioButton3;
  case CalcType::OutdoorDetail:
    return RadioButton4;
  }
  return RadioButton1;
}

void CalculationBox::setPipeNames(const QStringList &names) {
  const QSignalBlocker blocker(cbb_Pipe);
  cbb_Pipe->clear();
  cbb_Pipe->addItems(names);
  cbb_Pipe->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

QString CalculationBox::selectedPipe() const {
  return cbb_Pipe->currentIndex() >= 0 ? cbb_Pipe->currentText() : QString();
}

void CalculationBox::RadioButton1Click(QRadioButton *sender) {
  const int tag = sender->property("tag").toInt();
  if (tag < 1 || tag > 4)
    return;
  if (!sender->isChecked()) {
    const QSignalBlocker blocker(sender);
    sender->setChecked(true);
  }

  // Each type starts from its own default inputs; a field the type does not use keeps its text.
  const CalcType type = static_cast<CalcType>(tag);
  for (const CalcFieldInfo &field : calcFields())
    if (const QString &text = typeDefault(field, type); !text.isEmpty())
      edit(field.edit)->setText(text);
  selectListedRepeatYear();
  // The material is chosen by its position before the ditch kinds come or go.
  selectPipeByPosition(defaultMaterialPosition(type) - 1);
  setDitchKindsInPipeList(!offersDitchKinds(type));

  cbb_PipeChange();
  calculate();
}

void CalculationBox::cbb_PipeChange() {
  applyFieldLayout();
  calculate();
}

void CalculationBox::selectPipeByPosition(int index) {
  // A position beyond the list selects nothing, as the material list of a short catalogue has.
  const QSignalBlocker blocker(cbb_Pipe);
  cbb_Pipe->setCurrentIndex(index < cbb_Pipe->count() ? index : -1);
}

void CalculationBox::setDitchKindsInPipeList(bool remove) {
  QStringList items;
  for (int i = 0; i < cbb_Pipe->count(); ++i)
    items.append(cbb_Pipe->itemText(i));
  const qsizetype before = items.size();
  setDitchKindsInList(items, remove);
  const QSignalBlocker blocker(cbb_Pipe);
  if (items.size() > before) {
    cbb_Pipe->addItems(items.mid(before));
  } else {
    while (cbb_Pipe->count() > items.size())
      cbb_Pipe->removeItem(cbb_Pipe->count() - 1);
  }
}

// ---------------------------------------------------------------------------------------------
// The layout of the fields

void CalculationBox::placeField(QWidget *widget, int row, int column, int columnSpan,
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
void CalculationBox::applyFieldLayout() {
  using E = CalcEdit;
  const CalcType type = calcType();
  const QString material = selectedPipe();
  const bool outdoor = type == CalcType::OutdoorEstimate || type == CalcType::OutdoorDetail;
  const bool ditch = outdoor && isDitchMaterial(material);
  const bool trapezoid = ditch && isTrapezoidDitch(material);

  caption(E::EditStormTime)->setText(stormTimeCaption(type));
  btn_Pipe->setText(pipeCaption(type));
  caption(E::EditPipeNum)->setText(pipeNumCaption(type, ditch));
  caption(E::EditHengGuanPoDu)->setText(slopeCaption(type, ditch));

  QSet<QWidget *> shown;
  // Where each placed control stands, for the tab order: row × columns + column.
  QList<std::pair<int, QWidget *>> cells;
  const auto place = [this, &shown, &cells](QWidget *widget, int r, int column, int span = 1,
                                            Qt::Alignment alignment = {}) {
    placeField(widget, r, column, span, alignment);
    shown.insert(widget);
    cells.append({r * GridColumns + column, widget});
  };
  // A field is its caption button and its edit, in the left (0, 1) or right (3, 4) columns.
  const auto field = [this, &place](int r, E f, bool right) {
    place(caption(f), r, right ? 3 : 0);
    place(edit(f), r, right ? 4 : 1);
  };

  // Row 0: the return period (or its list, in the same cell; the city decides which one shows)
  // and the duration.
  placeField(edit(E::EditRepeatYear), 0, 1);
  placeField(ComboBoxRepeatYear, 0, 1);
  cells.append({1, edit(E::EditRepeatYear)});
  cells.append({1, ComboBoxRepeatYear});
  place(caption(E::EditRepeatYear), 0, 0);
  field(0, E::EditStormTime, true);

  if (type != CalcType::OutdoorDetail) {
    field(1, E::EditFlowArea, false);
    field(1, E::EditRunoffCoefficient, true);
    field(2, E::EditHengGuanPoDu, false);
    field(2, E::EditPipeNum, true);
    // Row 3: the material, as wide as up to the right caption column, unless a trapezoid
    // ditch needs the side slope beside it.
    place(btn_Pipe, 3, 0);
    if (trapezoid)
      field(3, E::EditBianPoXiShu, true);
    place(cbb_Pipe, 3, 1, trapezoid ? 1 : 3);
    if (!ditch)
      place(chk_CalcByInner, 3, 4, 1, Qt::AlignVCenter);
    if (type == CalcType::RoofSingle || type == CalcType::RoofMulti)
      field(4, E::EditFlowK, false);
    if (type == CalcType::RoofMulti)
      field(4, E::EditXuanDiaoGuanPoDu, true);
    else if (type == CalcType::OutdoorEstimate && ditch) {
      field(4, E::EditGouKuan, false);
      field(4, E::EditGouCuCaoXiShu, true);
    }
  } else {
    // The detailed calculation asks only for P, t1 and the defaults of its segments.
    place(btn_Pipe, 1, 0);
    place(cbb_Pipe, 1, 1, 3);
    if (ditch) {
      field(2, E::EditGouKuan, false);
      field(2, E::EditGouCuCaoXiShu, true);
      field(3, E::EditHengGuanPoDu, false);
      if (trapezoid)
        field(3, E::EditBianPoXiShu, true);
    } else {
      place(chk_CalcByInner, 1, 4, 1, Qt::AlignVCenter);
      field(2, E::EditHengGuanPoDu, false);
    }
  }

  // Only what changes is shown or hidden, so the field being used keeps the focus. The return
  // period's edit or list is the city's to show.
  for (const CalcFieldInfo &f : calcFields()) {
    caption(f.edit)->setVisible(shown.contains(caption(f.edit)));
    if (f.edit != E::EditRepeatYear)
      edit(f.edit)->setVisible(shown.contains(edit(f.edit)));
  }
  for (QWidget *w : {static_cast<QWidget *>(btn_Pipe), static_cast<QWidget *>(cbb_Pipe),
                     static_cast<QWidget *>(chk_CalcByInner)})
    w->setVisible(shown.contains(w));

  // Tab walks the fields as they stand: row by row, left to right, from the calculation types
  // to the result. (The order the controls were made in is the field table's, not the screen's.)
  std::stable_sort(cells.begin(), cells.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  QWidget *previous = RadioButton4;
  for (const auto &[position, widget] : cells) {
    if (!(widget->focusPolicy() & Qt::TabFocus))
      continue;
    setTabOrder(previous, widget);
    previous = widget;
  }
  setTabOrder(previous, Memo_Result);

  // The result fills the box below the last row: the calculation text 18 px below it, the
  // detailed calculation's panel 8 px below it.
  const bool detail = type == CalcType::OutdoorDetail;
  Memo_Result->setVisible(!detail);
  Panel_CalcDetail->setVisible(detail);
  m_resultGap->changeSize(0, detail ? DetailPanelGap : MemoGap, QSizePolicy::Minimum,
                          QSizePolicy::Fixed);
  m_layout->invalidate();
}

// ---------------------------------------------------------------------------------------------
// The return-period list

void CalculationBox::showRepeatYearList(const QStringList &repeatYears) {
  {
    const QSignalBlocker blocker(ComboBoxRepeatYear);
    ComboBoxRepeatYear->clear();
    ComboBoxRepeatYear->addItems(repeatYears);
    ComboBoxRepeatYear->setCurrentIndex(repeatYears.isEmpty() ? -1 : 0);
  }
  if (!repeatYears.isEmpty())
    edit(CalcEdit::EditRepeatYear)->setText(repeatYears.front());
  // The list stands exactly where the edit stood (same grid cell).
  ComboBoxRepeatYear->show();
  edit(CalcEdit::EditRepeatYear)->hide();
}

void CalculationBox::hideRepeatYearList() {
  ComboBoxRepeatYear->hide();
  edit(CalcEdit::EditRepeatYear)->show();
}

void CalculationBox::selectListedRepeatYear() {
  if (ComboBoxRepeatYear->isHidden())
    return;
  // The list offers the city's return periods only: the period the edit now asks for is chosen
  // when the list has it, otherwise the period chosen before stays. Either way the edit follows
  // the list, so what is shown is what is calculated.
  NumericEdit *repeatYear = edit(CalcEdit::EditRepeatYear);
  bool ok = false;
  const double wanted = repeatYear->text().toDouble(&ok);
  for (int i = 0; ok && i < ComboBoxRepeatYear->count(); ++i) {
    bool listed = false;
    if (ComboBoxRepeatYear->itemText(i).toDouble(&listed) == wanted && listed) {
      const QSignalBlocker blocker(ComboBoxRepeatYear);
      ComboBoxRepeatYear->setCurrentIndex(i);
      break;
    }
  }
  if (ComboBoxRepeatYear->currentIndex() >= 0)
    repeatYear->setText(ComboBoxRepeatYear->currentText());
}

void CalculationBox::ComboBoxRepeatYearChange() {
  edit(CalcEdit::EditRepeatYear)->setText(ComboBoxRepeatYear->currentText());
  calculate();
}

// ---------------------------------------------------------------------------------------------
// Reading the inputs and showing the result

void CalculationBox::readInputs(CalcInputs &in) const {
  in.calcType = calcType();
  for (const CalcFieldInfo &field : calcFields()) {
    in.*field.text = edit(field.edit)->text();
    // The labels of the duration and slope errors follow their captions as they stand.
    if (field.captionText)
      in.*field.captionText = caption(field.edit)->text();
  }
  // Where the return periods are listed, the list is the value (the edit is hidden behind it).
  if (!ComboBoxRepeatYear->isHidden() && ComboBoxRepeatYear->currentIndex() >= 0)
    in.*calcField(CalcEdit::EditRepeatYear).text = ComboBoxRepeatYear->currentText();
  in.pipeMaterial = selectedPipe();
  in.calcByInner = chk_CalcByInner->isChecked();
}

void CalculationBox::calculateWhileTyping(NumericEdit *typed) {
  const QScopedValueRollback typing(m_typingEdit, typed);
  guarded([this] { calculate(); });
}

void CalculationBox::hideBalloon() {
  BalloonHint1->hideHint();
}

void CalculationBox::clearMemo() {
  Memo_Result->clear();
}

void CalculationBox::clearResult() {
  hideBalloon();
  clearMemo();
}

QFont CalculationBox::memoFont() const {
  return Memo_Result->font();
}

QString CalculationBox::memoText() const {
  return Memo_Result->toPlainText();
}

bool CalculationBox::showOutcome(const CalcOutcome &outcome) {
  m_quietEdit = nullptr;
  switch (outcome.status) {
  case CalcOutcome::Status::Skipped:
    return false;
  case CalcOutcome::Status::InputRejected:
    if (outcome.balloonEdit) {
      NumericEdit *refused = edit(*outcome.balloonEdit);
      // The field being typed into holds a number on its way ("0." of 0.65): no error yet, only
      // no result. The balloon comes when the user is done with the field and it is still so.
      if (refused == m_typingEdit && NumericEdit::isUnfinishedNumber(refused->text())) {
        m_quietEdit = refused;
        CalcInputs in;
        readInputs(in);
        Memo_Result->setPlainText(notComputedYet(balloonLabel(*outcome.balloonEdit, in)));
        return false;
      }
      refused->setFocus();
      // Empty title, the window's error image, the text; gone after five seconds.
      BalloonHint1->showHint(refused, QString(),
                             style()->standardIcon(QStyle::SP_MessageBoxCritical),
                             outcome.balloonText, BalloonHideMs);
    }
    return false;
  case CalcOutcome::Status::Refused:
  case CalcOutcome::Status::Failed:
  case CalcOutcome::Status::Finished:
    break;
  }

  // The calculation text ends its lines with CR LF; the memo wants plain line feeds.
  QString text = outcome.memoText;
  text.replace(CommonTexts::CRLF, QStringLiteral("\n"));
  Memo_Result->setPlainText(text);
  if (outcome.scrollToEnd) {
    QTextCursor cursor = Memo_Result->textCursor();
    cursor.movePosition(QTextCursor::End);
    Memo_Result->setTextCursor(cursor);
    Memo_Result->ensureCursorVisible();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The settings file

int CalculationBox::checkedTypeTag() const {
  for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
    if (button->isChecked())
      return button->property("tag").toInt();
  return 0;
}

QString CalculationBox::editText(CalcEdit field) const {
  return edit(field)->text();
}

void CalculationBox::setEditText(CalcEdit field, const QString &text) {
  edit(field)->setText(text);
}

bool CalculationBox::calcByInner() const {
  return chk_CalcByInner->isChecked();
}

void CalculationBox::setCalcByInner(bool checked) {
  const QSignalBlocker blocker(chk_CalcByInner);
  chk_CalcByInner->setChecked(checked);
}

int CalculationBox::pipeIndex() const {
  return cbb_Pipe->currentIndex();
}

bool CalculationBox::selectPipeIndex(int index) {
  if (index < 0 || index >= cbb_Pipe->count())
    return false;
  const QSignalBlocker blocker(cbb_Pipe);
  cbb_Pipe->setCurrentIndex(index);
  return true;
}

void CalculationBox::selectRepeatYearItem(const QString &text) {
  const QSignalBlocker blocker(ComboBoxRepeatYear);
  ComboBoxRepeatYear->setCurrentIndex(ComboBoxRepeatYear->findText(text));
}
