#pragma once
// TFormAddModifyFormula: the dialog that adds a formula of the user's own ("添加") or changes the
// current one ("修改"). The coefficient edits are laid out as the formula reads, their labels
// and placeholders following the unit and style chosen; the share box below takes a message, the
// formula's source and attachments. The dialog only collects and checks what is typed: saving,
// sharing and refreshing the lists belong to whoever opened it.
#include "catalogue/custom_formula_file.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFormulaObject;

class TFormAddModifyFormula : public QDialog {
  Q_OBJECT
public:
  explicit TFormAddModifyFormula(QWidget *parent = nullptr);

  // Shows the error balloon over `edit` (empty title, error icon, 1500 ms); given by the window
  // so the dialog's balloon looks like the window's.
  std::function<void(QWidget *edit, const QString &text)> showBalloon;

  // Caption "添加": empty, enabled province and city, q / 样式一 / lg.
  void prepareAdd();
  // Caption "修改": the place fixed, the lists and coefficients from `formula`.
  void prepareModify(const QString &province, const QString &city, const TFormulaObject &formula);

  CustomFormulaInput input() const;
  bool shareChecked() const;
  // The share box is left as set here at every showing (unticked unless the user ticked it).
  void setShareChecked(bool share);
  QString memo() const;
  QString formulaSource() const;
  QStringList attachments() const; // full paths

  // Handlers.
  void ComboBoxType_YangShiChange();
  void CheckBoxShareClick();
  void ButtonAddClick();
  void ButtonDelClick();
  void ButtonOKClick();
  // The trimmed text is not empty and can go into a line of the file; otherwise the balloon
  // "出错：" + label + "数值有误，请检查！" over the edit, which gets the focus.
  bool CheckEditText(QLineEdit *edit, const QString &label);

  // Adds attachment paths as ButtonAddClick does with the chosen files (tests, drops).
  void addAttachments(const QStringList &paths);

protected:
  void showEvent(QShowEvent *event) override;

private:
  // The constructor's pieces, top to bottom.
  QLayout *buildPlaceAndType();
  QLayout *buildCoefficients();
  QLayout *buildRange();
  QLayout *buildButtons();
  QWidget *buildShareBox();
  void connectControls();
  void FormShow();

  QLineEdit *EditProvince = nullptr;
  QLineEdit *EditCity = nullptr;
  QComboBox *ComboBoxType_DanWei = nullptr;
  QComboBox *ComboBoxType_YangShi = nullptr;
  QComboBox *ComboBoxType_DuiShu = nullptr;
  QLabel *Label_qi_1 = nullptr;
  QLineEdit *Edit_a1_1 = nullptr;
  QLabel *Label_LeftBracket_1 = nullptr;
  QLineEdit *Edit_c_1 = nullptr;
  QLabel *Label_LGLN_1 = nullptr;
  QLabel *Label_RightBracket_1 = nullptr;
  QLineEdit *Edit_b_1 = nullptr;
  QLineEdit *Edit_n_1 = nullptr;
  // The range the formula holds for (optional): P from–to in years, t from–to in minutes.
  QLineEdit *Edit_PMin = nullptr;
  QLineEdit *Edit_PMax = nullptr;
  QLineEdit *Edit_TMin = nullptr;
  QLineEdit *Edit_TMax = nullptr;
  QPushButton *ButtonOK = nullptr;
  QPushButton *ButtonCancle = nullptr;
  QCheckBox *CheckBoxShare = nullptr;
  QGroupBox *GroupBox_Share = nullptr;
  QLineEdit *EditMemo = nullptr;
  QLineEdit *EditFormulaSourth = nullptr;
  QListWidget *ListBoxAboutFiles = nullptr;
  QPushButton *ButtonAdd = nullptr;
  QPushButton *ButtonDel = nullptr;
};

namespace AddModifyFormulaTexts {
inline const QString AddCaption = QStringLiteral("添加");
inline const QString ModifyCaption = QStringLiteral("修改");
} // namespace AddModifyFormulaTexts
