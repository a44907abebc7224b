#pragma once
// CustomFormulaCommands: the main window's commands on the user's own formulas — add and modify
// (buttonAddClick), the link " 我有新公式 " (LabelGoShareClick) and delete
// (Menu_DelCurrentFormulaClick), and 恢复隐藏的公式 (menu_RestoreHiddenClick), which brings back
// the catalogue's formulas the user deleted. It opens the dialog (TFormAddModifyFormula), writes
// the custom formula file through the session's list, shares a new formula when asked, and has the
// formula box list the saved formula. A formula is always saved before it is shared, so a failed
// share loses nothing. Sharing sends that one formula and the attachments picked, after the user
// has confirmed what goes where; the share box keeps the user's last choice (options.ini).
#include "catalogue/ui/form_add_modify_formula.h"
#include "shell/ui/formula_box.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class CalcSession;

namespace CustomFormulaCommandTexts {
// Province, city, the formula list's entry, the one-line formula.
inline const QString ConfirmDelete = QStringLiteral("即将删除\"%1-%2 %3\"\n%4\n是否确定？");
inline const QString StandardFormulaHidden =
    QStringLiteral("这是程序自带的标准公式：删除后只是不再显示，数据库不会改动。\n"
                   "如需找回，请用“编辑”菜单中的“恢复隐藏的公式”。");
inline const QString Restored = QStringLiteral("已恢复%1个隐藏的标准公式。");
inline const QString NothingHidden = QStringLiteral("没有隐藏的标准公式。");
} // namespace CustomFormulaCommandTexts
class QWidget;
class BalloonHint;

class CustomFormulaCommands : public QObject {
  Q_OBJECT
public:
  CustomFormulaCommands(QWidget *window, CalcSession *session, FormulaBox *formulaBox);

  // Where a shared formula goes; the build's endpoint unless a test points it elsewhere.
  void setShareEndpoint(const QUrl &endpoint) { m_shareEndpoint = endpoint; }
  // The settings file that keeps the share box's state; none: the box starts unticked.
  void setSettingsFile(const QString &path) { m_settingsFile = path; }

  void buttonAddClick(FormulaCommand command);
  void LabelGoShareClick() { buttonAddClick(FormulaCommand::Add); }
  void Menu_DelCurrentFormulaClick();
  // Removes the hidden-id line of the custom formula file and lists everything again.
  void menu_RestoreHiddenClick();
  // Whether the custom formula file hides any formula of the catalogue.
  bool hasHiddenFormulas() const;

  // The dialog once it has been opened (it is kept for the next time).
  TFormAddModifyFormula *dialog() const { return m_dialog; }

private:
  // `modifyId` empty: a new formula.
  void saveFromDialog(const QString &modifyId);
  void share(const QString &id);
  void listSaved(const QString &province, const QString &city, const QString &id);
  // Reads the custom formula file again and rebuilds every list, keeping the province and the
  // city where they still exist.
  void refreshLists(const QString &province, const QString &city);

  QWidget *m_window;
  CalcSession *m_session;
  FormulaBox *m_formulaBox;
  QPointer<TFormAddModifyFormula> m_dialog;
  BalloonHint *m_balloon = nullptr;
  QUrl m_shareEndpoint;
  QString m_settingsFile;
};
