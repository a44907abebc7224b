#include "shell/ui/custom_formula_commands.h"

#include "catalogue/custom_formula_file.h"
#include "catalogue/formula_share.h"
#include "catalogue/ui/form_add_modify_formula.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "session/calc_session.h"
#include "shell/settings_file.h"
#include "shell/ui/balloon_hint.h"
#include "shell/ui/formula_box.h"
#include "shell/ui/message_boxes.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcShare, "linsuan.share")
constexpr int BalloonMs = 1500;
// An answer is shown in a message box; a page of text is plenty for what a server says.
constexpr qsizetype MaxAnswerChars = 2000;

void showError(QWidget *parent, const QString &message) {
  showErrorBox(parent, Messages::ErrorPrefix + message, Messages::ErrorTitle);
}
} // namespace

CustomFormulaCommands::CustomFormulaCommands(QWidget *window, CalcSession *session,
                                             FormulaBox *formulaBox)
    : QObject(window), m_window(window), m_session(session), m_formulaBox(formulaBox),
      m_shareEndpoint(FormulaShare::defaultEndpoint()) {}

void CustomFormulaCommands::buttonAddClick(FormulaCommand command) {
  const bool modify = command == FormulaCommand::Modify;
  const TFormulaObject *current = m_session->state().CurrentFormula;
  if (modify) {
    if (!current)
      return;
    // An interpolated or scratch formula has no id of its own and cannot be stored.
    bool isInteger = false;
    current->id.trimmed().toInt(&isInteger, 10);
    if (!isInteger) {
      showError(m_window, CustomFormulaMessages::NotAnId.arg(quotedExcerpt(current->id)));
      return;
    }
  }
  if (!m_dialog) {
    m_dialog = new TFormAddModifyFormula(m_window);
    m_balloon = new BalloonHint(m_dialog);
    m_dialog->showBalloon = [this](QWidget *edit, const QString &text) {
      m_balloon->showHint(edit, QString(),
                          m_dialog->style()->standardIcon(QStyle::SP_MessageBoxCritical), text,
                          BalloonMs);
    };
  }
  if (modify)
    m_dialog->prepareModify(m_formulaBox->currentProvince(), m_formulaBox->currentCity(), *current);
  else
    m_dialog->prepareAdd();
  const bool shareBefore = !m_settingsFile.isEmpty() && readShareChoice(m_settingsFile);
  m_dialog->setShareChecked(shareBefore);
  // The formula being modified, as it was when the dialog opened.
  const QString modifyId = modify ? current->id : QString();
  const bool accepted = m_dialog->exec() == QDialog::Accepted;
  if (!m_settingsFile.isEmpty() && m_dialog->shareChecked() != shareBefore) {
    try {
      writeShareChoice(m_settingsFile, m_dialog->shareChecked());
    } catch (const std::exception &e) {
      // Only a preference: the formula matters more than a message about it.
      qCWarning(lcShare, "%s", e.what());
    }
  }
  if (accepted)
    saveFromDialog(modifyId);
}

void CustomFormulaCommands::saveFromDialog(const QString &modifyId) {
  const CustomFormulaInput input = m_dialog->input();
  QString id;
  try {
    id = saveCustomFormula(m_session->customFormulaFileName(), m_session->customFormulas(), input,
                           modifyId);
  } catch (const AppError &e) {
    showError(m_window, e.message());
    return;
  }
  // Saved first: whatever happens while sharing, the formula stays.
  if (m_dialog->shareChecked())
    share(id);
  listSaved(input.province.trimmed(), input.city.trimmed(), id);
}

void CustomFormulaCommands::share(const QString &id) {
  SharedFormula formula;
  formula.memo = m_dialog->memo();
  formula.source = m_dialog->formulaSource();
  formula.formulaLine = FormulaShare::formulaLineWithId(m_session->customFormulas().lines, id);
  formula.attachments = m_dialog->attachments();
  if (formula.formulaLine.isEmpty())
    return; // nothing saved under that id: nothing to share

  QMessageBox ask(QMessageBox::Question, QStringLiteral("确认"),
                  FormulaShare::confirmationText(formula, m_shareEndpoint),
                  QMessageBox::Ok | QMessageBox::Cancel, m_window);
  ask.setObjectName(QStringLiteral("ShareConfirmBox"));
  ask.setTextFormat(Qt::PlainText);
  ask.button(QMessageBox::Ok)->setText(QStringLiteral("发送"));
  ask.button(QMessageBox::Cancel)->setText(QStringLiteral("不发送"));
  ask.setDefaultButton(QMessageBox::Cancel);
  if (ask.exec() != QMessageBox::Ok)
    return;

  QString answer;
  try {
    answer = FormulaShare::shareFormula(formula, m_shareEndpoint);
  } catch (const std::exception &e) {
    showError(m_window, errorMessage(e) + u'\n' + FormulaShare::SavedLocally);
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("信息"),
                  quotedExcerpt(answer, MaxAnswerChars), QMessageBox::Ok, m_window);
  box.setObjectName(QStringLiteral("InfoBox"));
  // The server's words as text: no markup or links of its own in our window.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void CustomFormulaCommands::listSaved(const QString &province, const QString &city,
                                      const QString &id) {
  runGuarded(m_window, [&] {
    m_session->loadCustomFormulas();
    m_formulaBox->fillProvinces();
    if (m_formulaBox->selectProvinceNamed(province) && m_formulaBox->selectCityNamed(city))
      m_formulaBox->selectFormulaWithId(id);
  });
}

void CustomFormulaCommands::Menu_DelCurrentFormulaClick() {
  const TFormulaObject *current = m_session->state().CurrentFormula;
  if (!current)
    return;
  // Deleting a formula of the program's own catalogue only hides it; the user is told so and
  // how to get it back. Either way the safe answer is the default.
  bool isInteger = false;
  const int number = current->id.trimmed().toInt(&isInteger, 10);
  const bool standard = isInteger && number < DatabaseIdLimit;
  QString text = CustomFormulaCommandTexts::ConfirmDelete.arg(
      m_formulaBox->currentProvince(), m_formulaBox->currentCity(),
      m_formulaBox->selectedFormulaText(), current->A_显示公式);
  if (standard)
    text += u'\n' + CustomFormulaCommandTexts::StandardFormulaHidden;
  QMessageBox ask(QMessageBox::Question, QStringLiteral("确认"), text,
                  QMessageBox::Ok | QMessageBox::Cancel, m_window);
  ask.setObjectName(QStringLiteral("ConfirmBox"));
  ask.setDefaultButton(QMessageBox::Cancel);
  ask.setEscapeButton(QMessageBox::Cancel);
  if (ask.exec() != QMessageBox::Ok)
    return;
  const QString province = m_formulaBox->currentProvince();
  const QString city = m_formulaBox->currentCity();
  try {
    deleteCustomFormula(m_session->customFormulaFileName(), m_session->customFormulas(),
                        current->id);
  } catch (const AppError &e) {
    showError(m_window, e.message());
    return;
  }
  refreshLists(province, city);
}

void CustomFormulaCommands::menu_RestoreHiddenClick() {
  int restored = 0;
  try {
    // What is on disk decides, not what this window read at start.
    m_session->loadCustomFormulas();
    restored =
        restoreHiddenFormulas(m_session->customFormulaFileName(), m_session->customFormulas());
  } catch (const AppError &e) {
    showError(m_window, e.message());
    return;
  }
  const QString province = m_formulaBox->currentProvince();
  const QString city = m_formulaBox->currentCity();
  QMessageBox box(QMessageBox::Information, QStringLiteral("信息"),
                  restored > 0 ? CustomFormulaCommandTexts::Restored.arg(restored)
                               : CustomFormulaCommandTexts::NothingHidden,
                  QMessageBox::Ok, m_window);
  box.setObjectName(QStringLiteral("InfoBox"));
  if (restored > 0)
    refreshLists(province, city);
  box.exec();
}

bool CustomFormulaCommands::hasHiddenFormulas() const {
  return !hiddenFormulaIds(m_session->customFormulas().lines).isEmpty();
}

void CustomFormulaCommands::refreshLists(const QString &province, const QString &city) {
  // Everything that showed the old lists is rebuilt: the pickers, the formula list, the notice,
  // the panel and the calculation text. A city left without formulas is no longer listed.
  runGuarded(m_window, [&] {
    m_session->loadCustomFormulas();
    m_formulaBox->reloadKeeping(province, city);
  });
}
