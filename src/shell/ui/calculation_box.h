#pragma once
// CalculationBox: GroupBox2 of the main window.
//
// It holds the four calculation types (RadioButton1 … RadioButton4), the eleven input fields
// with their caption buttons (built from the field table, engine/calc_fields.h), the material
// list cbb_Pipe with chk_CalcByInner, the return-period list ComboBoxRepeatYear, and the result
// below them: the calculation text Memo_Result, or the detailed calculation's panel for type 4.
// It lays the fields out for the calculation type and the material, reads them into CalcInputs,
// and shows what a run returns (the memo text or the error balloon at the refused edit). The
// calculation itself belongs to the window, which the box asks for it through `calculate`.
#include "engine/storm_calc_state.h"

#include <QFont>
#include <QGroupBox>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QPlainTextEdit;
class QRadioButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class BalloonHint;
class DetailCalcPanel;
class NumericEdit;
class RepeatYearCombo;

class CalculationBox : public QGroupBox {
  Q_OBJECT
public:
  // `window` is the main window: the box stands in it and its balloon belongs to it.
  explicit CalculationBox(QWidget *window);

  // The window's MyCalcFuncMain, which every change of an input runs.
  std::function<void()> calculate;

  // RadioButton1Click: the type of `sender` (its tag) puts its default inputs into the edits,
  // selects its material by position, offers the ditch kinds or not, then re-lays the fields out
  // (cbb_PipeChange) and calculates.
  void RadioButton1Click(QRadioButton *sender);
  // cbb_PipeChange: lays the fields out for the type and material, then calculates.
  void cbb_PipeChange();
  // ComboBoxRepeatYearChange: the chosen return period into EditRepeatYear, then calculates.
  void ComboBoxRepeatYearChange();

  // Checks RadioButton1 without running its handler (the window runs it when it is ready).
  void checkFirstType();
  CalcType calcType() const;
  QRadioButton *typeButton(CalcType type) const;
  // The materials of the list (pipe table and custom pipes), the first one selected.
  void setPipeNames(const QStringList &names);
  QString selectedPipe() const;

  // Choice kind 4: the return periods in place of EditRepeatYear, the first one selected and
  // put into the edit; or the edit again.
  void showRepeatYearList(const QStringList &repeatYears);
  void hideRepeatYearList();

  // The edits, captions, material and "按内径计算" as they stand.
  void readInputs(CalcInputs &inputs) const;
  // Before every run: no balloon, an empty memo.
  void clearResult();
  void clearMemo();
  // The font the calculation text is shown in, for measuring its aligned columns.
  QFont memoFont() const;
  // The calculation text as Memo_Result shows it.
  QString memoText() const;
  // After a run: the balloon at the refused edit, or the memo text (scrolled to its end when
  // asked). True when the window must still show the run's message, if any.
  bool showOutcome(const CalcOutcome &outcome);
  void hideBalloon();
  // The outdoor detailed calculation's panel (type 4).
  DetailCalcPanel *detailPanel() const { return Panel_CalcDetail; }

  // The caption of the button that last asked for a hint picture.
  QString hintCaption() const { return m_hintCaption; }
  // What the settings file stores and restores; the setters run no handler.
  int checkedTypeTag() const; // 1 to 4, 0 when no type is checked
  QString editText(CalcEdit field) const;
  void setEditText(CalcEdit field, const QString &text);
  bool calcByInner() const;
  void setCalcByInner(bool checked);
  int pipeIndex() const; // -1: none
  // False, selecting nothing new, for an index outside the list.
  bool selectPipeIndex(int index);
  // The item of ComboBoxRepeatYear equal to `text`, or none.
  void selectRepeatYearItem(const QString &text);

Q_SIGNALS:
  // A caption button with a picture was clicked: show the explanation picture `picture`.
  void hintPictureRequested(int picture);

private:
  QString m_hintCaption;
  void buildTypes();
  void buildFields();
  void buildMaterial();
  void buildResult();
  QToolButton *makeCaptionButton(const char *name, const QString &caption, int picture,
                                 bool clickable);
  void guarded(const std::function<void()> &handler);
  // A keystroke in `typed` recalculates; an unfinished number there is no error yet.
  void calculateWhileTyping(NumericEdit *typed);

  // Rows 0 to 4 of the fields for the current type and material.
  void applyFieldLayout();
  void placeField(QWidget *widget, int row, int column, int columnSpan = 1,
                  Qt::Alignment alignment = {});
  void setDitchKindsInPipeList(bool remove);
  // After the program changed EditRepeatYear: the return-period list, when shown, agrees with it.
  void selectListedRepeatYear();
  void selectPipeByPosition(int index);

  NumericEdit *edit(CalcEdit field) const { return m_edits[static_cast<std::size_t>(field)]; }
  QToolButton *caption(CalcEdit field) const { return m_captions[static_cast<std::size_t>(field)]; }

  QVBoxLayout *m_layout = nullptr;
  QGridLayout *m_fieldGrid = nullptr;
  QSpacerItem *m_resultGap = nullptr;
  QRadioButton *RadioButton1 = nullptr;
  QRadioButton *RadioButton2 = nullptr;
  QRadioButton *RadioButton3 = nullptr;
  QRadioButton *RadioButton4 = nullptr;
  // The input fields and their caption buttons, in the order of CalcEdit.
  std::array<NumericEdit *, 11> m_edits{};
  std::array<QToolButton *, 11> m_captions{};
  QToolButton *btn_Pipe = nullptr;
  RepeatYearCombo *ComboBoxRepeatYear = nullptr;
  QComboBox *cbb_Pipe = nullptr;
  QCheckBox *chk_CalcByInner = nullptr;
  QPlainTextEdit *Memo_Result = nullptr;
  DetailCalcPanel *Panel_CalcDetail = nullptr;
  BalloonHint *BalloonHint1 = nullptr;
  // The edit whose keystroke runs the calculation, while it runs.
  NumericEdit *m_typingEdit = nullptr;
  // The edit the last run passed over quietly because its number was still being typed.
  NumericEdit *m_quietEdit = nullptr;
};
