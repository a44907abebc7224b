// The main window: the calculation every input change runs, and what it shows.
#include "shell/ui/form_storm_calc.h"

#include "catalogue/ui/pinyin_picker.h"
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "presentation/ui/formula_panel.h"
#include "shell/ui/balloon_hint.h"
#include "shell/ui/numeric_edit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>

namespace {
constexpr int BalloonHideMs = 5000;
}

void TFormStormCalc::hideBalloon() {
  BalloonHint1->hideHint();
}

TNumericEdit *TFormStormCalc::editFor(CalcEdit edit) const {
  // The edits carry the names the engine reports them by.
  return findChild<TNumericEdit *>(calcEditObjectName(edit));
}

CalcInputs TFormStormCalc::readInputs() const {
  CalcInputs in;
  in.calcType = calcType();
  for (const CalcFieldInfo &field : calcFields()) {
    in.*field.text = editFor(field.edit)->text();
    // The labels of the time and slope errors follow the captions as they stand.
    if (field.captionText)
      in.*field.captionText =
          findChild<QToolButton *>(QString::fromLatin1(field.captionButton))->text();
  }
  in.pipeMaterial = selectedPipe();
  in.calcByInner = chk_CalcByInner->isChecked();
  in.showMainFOnly = chk_ShowMainFOnly->isChecked();
  // While a search is typed into a picker nothing is selected there; the formula list still
  // belongs to the province and city it was built for, and the calculation must use them too
  // (an automatic-choice city would otherwise be calculated with its first formula).
  in.province = cbb_Province->selectedIndex() >= 0 ? cbb_Province->selectedText() : m_listProvince;
  in.city = cbb_City->selectedIndex() >= 0 ? cbb_City->selectedText() : m_listCity;
  in.scrollCalcBookToBottom = menu_ScrollCalcBookToBotoom->isChecked();
  in.isInitializing = IsInitializing;
  return in;
}

void TFormStormCalc::MyCalcFuncMain() {
  hideBalloon();
  Memo_Result->clear();
  // A run that finds no formula hides the formula again and writes its caption instead.
  m_session->state().Panel.formulaVisible = true;
  m_session->state().Panel.caption.clear();
  PanelFormula->setFormulaVisible(true);
  PanelFormula->setCaption(QString());
  if (IsInitializing)
    return;

  const CalcOutcome outcome = m_session->calculate(readInputs());
  mirrorFormulaPanel();
  mirrorFormulaList();
  renderOutcome(outcome);
}

void TFormStormCalc::mirrorFormulaPanel() {
  const FormulaPanelState &panel = m_session->state().Panel;
  PanelFormula->setTexts(panel.texts);
  PanelFormula->setFormulaVisible(panel.formulaVisible);
  PanelFormula->setCaption(panel.caption);
}

void TFormStormCalc::renderOutcome(const CalcOutcome &outcome) {
  switch (outcome.status) {
  case CalcOutcome::Status::Skipped:
    return;
  case CalcOutcome::Status::InputRejected:
    if (outcome.balloonEdit) {
      TNumericEdit *edit = editFor(*outcome.balloonEdit);
      edit->setFocus();
      // Empty title, the window's error image, the text; gone after five seconds.
      BalloonHint1->showHint(edit, QString(), style()->standardIcon(QStyle::SP_MessageBoxCritical),
                             outcome.balloonText, BalloonHideMs);
    }
    return;
  case CalcOutcome::Status::Refused:
  case CalcOutcome::Status::Failed:
  case CalcOutcome::Status::Finished:
    break;
  }

  // The calculation text ends its lines with CR LF; the memo wants plain line feeds.
  QString text = outcome.memoText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo_Result->setPlainText(text);
  if (outcome.scrollToEnd) {
    QTextCursor cursor = Memo_Result->textCursor();
    cursor.movePosition(QTextCursor::End);
    Memo_Result->setTextCursor(cursor);
    Memo_Result->ensureCursorVisible();
  }
  if (!outcome.messageText.isEmpty())
    showErrorBox(outcome.messageText, Messages::ErrorTitle);
}
