/*
 * Dialog for entering a new custom rainfall-intensity formula or changing an existing one. It
 * holds the place, three type choices (unit, style, logarithm), the coefficients laid out as the
 * formula reads, an optional validity range, and a share box for a message, a source and
 * attachments. The caller fills it with prepareAdd() or prepareModify() before showing it. After
 * the dialog is accepted, the caller reads the raw texts through input(), shareChecked(), memo(),
 * formulaSource() and attachments(). ButtonOKClick() accepts only when the place, the four
 * coefficients and the range pass their checks, and each showing clears the share fields.
 */
#include "catalogue/ui/form_add_modify_formula.h"

#include "catalogue/formula_object.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "common/ui/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <utility>

namespace {
// How long the fallback tooltip message stays up, in milliseconds, when no showBalloon hook is
// set.
constexpr int BalloonMs = 1500;

// Gives the widget an object name and returns the same pointer, so a widget can be created, named
// and stored in one expression.
template <typename T> T *named(T *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
} // namespace

// The build methods must run first, because they create the member widgets that connectControls()
// and ComboBoxType_YangShiChange() use.
TFormAddModifyFormula::TFormAddModifyFormula(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAddModifyFormula"));
  setWindowTitle(AddModifyFormulaTexts::AddCaption);
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(buildPlaceAndType());
  layout->addLayout(buildCoefficients());
  layout->addLayout(buildRange());
  layout->addLayout(buildButtons());
  layout->addWidget(buildShareBox());
  connectControls();
  // Adding items to the empty combo boxes selects index 0 before any connection exists, so the
  // labels and placeholders are set here explicitly.
  ComboBoxType_YangShiChange();
}

QLayout *TFormAddModifyFormula::buildPlaceAndType() {
  auto *place = new QGridLayout;
  EditProvince = named(new QLineEdit(this), "EditProvince");
  EditCity = named(new QLineEdit(this), "EditCity");
  // The item order carries meaning: ComboBoxType_YangShiChange() treats index 0 as q and the
  // others as i, and input() passes the indices on as they are.
  ComboBoxType_DanWei = named(new QComboBox(this), "ComboBoxType_DanWei");
  ComboBoxType_DanWei->addItems({QStringLiteral("暴雨强度 q (L/s·ha)"),
                                 QStringLiteral("暴雨强度 i (mm/min)"),
                                 QStringLiteral("暴雨强度 i (mm/h)")});
  ComboBoxType_YangShi = named(new QComboBox(this), "ComboBoxType_YangShi");
  // Index 1 (style two) turns the bracketed (1+C lgP) form into a sum, and the second coefficient
  // field then holds A1C instead of C.
  ComboBoxType_YangShi->addItems({QStringLiteral("样式一"), QStringLiteral("样式二")});
  ComboBoxType_DuiShu = named(new QComboBox(this), "ComboBoxType_DuiShu");
  // Index 1 selects ln; the leading spaces are only for display.
  ComboBoxType_DuiShu->addItems({QStringLiteral("   lg"), QStringLiteral("   ln")});
  place->addWidget(new QLabel(QStringLiteral("省/直辖市："), this), 0, 0);
  place->addWidget(EditProvince, 0, 1);
  place->addWidget(new QLabel(QStringLiteral("市/地："), this), 0, 2);
  place->addWidget(EditCity, 0, 3);
  place->addWidget(new QLabel(QStringLiteral("公式类型："), this), 1, 0);
  place->addWidget(ComboBoxType_DanWei, 1, 1);
  place->addWidget(new QLabel(QStringLiteral("公式样式："), this), 1, 2);
  place->addWidget(ComboBoxType_YangShi, 1, 3);
  place->addWidget(new QLabel(QStringLiteral("对数："), this), 2, 2);
  place->addWidget(ComboBoxType_DuiShu, 2, 3);
  return place;
}

// The coefficients laid out as the formula reads: A1(1+C lgP) over (t+b) to the n.
QLayout *TFormAddModifyFormula::buildCoefficients() {
  auto *formula = new QGridLayout;
  Label_qi_1 = named(new QLabel(this), "Label_qi_1");
  Edit_a1_1 = named(new QLineEdit(this), "Edit_a1_1");
  Label_LeftBracket_1 = named(new QLabel(this), "Label_LeftBracket_1");
  Edit_c_1 = named(new QLineEdit(this), "Edit_c_1");
  Label_LGLN_1 = named(new QLabel(this), "Label_LGLN_1");
  Label_RightBracket_1 = named(new QLabel(this), "Label_RightBracket_1");
  Edit_b_1 = named(new QLineEdit(this), "Edit_b_1");
  Edit_n_1 = named(new QLineEdit(this), "Edit_n_1");
  // Labels that change with the choices sit between these four edits in the top row.
  for (QLineEdit *edit : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
    edit->setMaximumWidth(90);
  Edit_b_1->setPlaceholderText(QStringLiteral("b"));
  Edit_n_1->setPlaceholderText(QStringLiteral("n"));
  // The q=/i= label spans the numerator row and the bar row, so it stands beside the fraction.
  formula->addWidget(Label_qi_1, 0, 0, 2, 1);
  auto *top = new QHBoxLayout;
  top->addWidget(Edit_a1_1);
  top->addWidget(Label_LeftBracket_1);
  top->addWidget(Edit_c_1);
  top->addWidget(Label_LGLN_1);
  top->addWidget(Label_RightBracket_1);
  top->addStretch();
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("(t+"), this));
  bottom->addWidget(Edit_b_1);
  bottom->addWidget(new QLabel(QStringLiteral(")"), this));
  // The n field is aligned to the top so that it reads as the exponent of (t+b).
  bottom->addWidget(Edit_n_1, 0, Qt::AlignTop);
  bottom->addStretch();
  auto *bar = new QFrame(this);
  bar->setFrameShape(QFrame::HLine);
  formula->addLayout(top, 0, 1);
  formula->addWidget(bar, 1, 1);
  formula->addLayout(bottom, 2, 1);
  return formula;
}

// "适用范围（可不填）：P [ ]～[ ] 年  t [ ]～[ ] 分钟"
QLayout *TFormAddModifyFormula::buildRange() {
  auto *range = new QHBoxLayout;
  Edit_PMin = named(new QLineEdit(this), "Edit_PMin");
  Edit_PMax = named(new QLineEdit(this), "Edit_PMax");
  Edit_TMin = named(new QLineEdit(this), "Edit_TMin");
  Edit_TMax = named(new QLineEdit(this), "Edit_TMax");
  for (QLineEdit *edit : {Edit_PMin, Edit_PMax, Edit_TMin, Edit_TMax})
    edit->setMaximumWidth(60);
  // The placeholders show the general short-duration range that empty fields stand for: P 1–100
  // years and t 5–180 minutes.
  Edit_PMin->setPlaceholderText(QStringLiteral("1"));
  Edit_PMax->setPlaceholderText(QStringLiteral("100"));
  Edit_TMin->setPlaceholderText(QStringLiteral("5"));
  Edit_TMax->setPlaceholderText(QStringLiteral("180"));
  const QString tip =
      QStringLiteral("公式出处注明的适用范围；留空按短历时公式通用范围（P 1～100年，"
                     "t 5～180分钟）。超出范围时计算照常进行，计算书注明结果仅供参考");
  for (QLineEdit *edit : {Edit_PMin, Edit_PMax, Edit_TMin, Edit_TMax})
    edit->setToolTip(tip);
  range->addWidget(new QLabel(QStringLiteral("适用范围（可不填）：P"), this));
  range->addWidget(Edit_PMin);
  range->addWidget(new QLabel(QStringLiteral("～"), this));
  range->addWidget(Edit_PMax);
  range->addWidget(new QLabel(QStringLiteral("年  t"), this));
  range->addWidget(Edit_TMin);
  range->addWidget(new QLabel(QStringLiteral("～"), this));
  range->addWidget(Edit_TMax);
  range->addWidget(new QLabel(QStringLiteral("分钟"), this));
  range->addStretch();
  return range;
}

QLayout *TFormAddModifyFormula::buildButtons() {
  auto *buttons = new QHBoxLayout;
  // Checking this box shows the share group box through CheckBoxShareClick().
  CheckBoxShare = named(new QCheckBox(QStringLiteral("分享新公式"), this), "CheckBoxShare");
  CheckBoxShare->setToolTip(QStringLiteral("分享帮助更多的网友"));
  ButtonOK = named(new QPushButton(QStringLiteral("确定"), this), "ButtonOK");
  ButtonCancle = named(new QPushButton(QStringLiteral("取消"), this), "ButtonCancle");
  ButtonOK->setDefault(true);
  buttons->addWidget(CheckBoxShare);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancle);
  return buttons;
}

// What goes with a shared formula: a message, its source and attachments.
QWidget *TFormAddModifyFormula::buildShareBox() {
  // The constructor does not hide this box; FormShow() sets its visibility from the checkbox on
  // every showing.
  GroupBox_Share = named(new QGroupBox(this), "GroupBox_Share");
  auto *share = new QGridLayout(GroupBox_Share);
  EditMemo = named(new QLineEdit(GroupBox_Share), "EditMemo");
  // No phone number is collected: the message goes out with the formula over plain HTTP.
  EditMemo->setPlaceholderText(QStringLiteral("给我们留言（选填）"));
  EditFormulaSourth = named(new QLineEdit(GroupBox_Share), "EditFormulaSourth");
  EditFormulaSourth->setPlaceholderText(QStringLiteral("请提供公式出自哪里，可以添加附件"));
  // Each item shows only the file name; its Qt::UserRole data holds the absolute path, which
  // attachments() returns.
  ListBoxAboutFiles = named(new QListWidget(GroupBox_Share), "ListBoxAboutFiles");
  ListBoxAboutFiles->setToolTip(QStringLiteral("公式有关的图片、文件等"));
  ListBoxAboutFiles->setMaximumHeight(70);
  ButtonAdd = named(new QPushButton(QStringLiteral("+"), GroupBox_Share), "ButtonAdd");
  ButtonAdd->setToolTip(QStringLiteral("添加公式相关的文件，如图片、WORD、PDF等"));
  ButtonDel = named(new QPushButton(QStringLiteral("-"), GroupBox_Share), "ButtonDel");
  ButtonDel->setToolTip(QStringLiteral("删除列表中选中的文件"));
  for (QPushButton *button : {ButtonAdd, ButtonDel})
    button->setFixedWidth(28);
  share->addWidget(new QLabel(QStringLiteral("留言："), GroupBox_Share), 0, 0);
  share->addWidget(EditMemo, 0, 1, 1, 2);
  share->addWidget(new QLabel(QStringLiteral("出处："), GroupBox_Share), 1, 0);
  share->addWidget(EditFormulaSourth, 1, 1, 1, 2);
  share->addWidget(new QLabel(QStringLiteral("附件："), GroupBox_Share), 2, 0, Qt::AlignTop);
  share->addWidget(ListBoxAboutFiles, 2, 1, 2, 1);
  share->addWidget(ButtonAdd, 2, 2);
  share->addWidget(ButtonDel, 3, 2, Qt::AlignTop);
  return GroupBox_Share;
}

void TFormAddModifyFormula::connectControls() {
  // All three choices rerun the same label update, and the lambda ignores the new index.
  for (QComboBox *list : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu})
    connect(list, &QComboBox::currentIndexChanged, this, [this] { ComboBoxType_YangShiChange(); });
  connect(CheckBoxShare, &QCheckBox::clicked, this, [this] { CheckBoxShareClick(); });
  connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
  connect(ButtonDel, &QPushButton::clicked, this, [this] { ButtonDelClick(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  // Cancel closes the dialog at once, without any checks.
  connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
}

// The province and city are enabled again here because prepareModify() locks them. The share
// fields are cleared on showing, not here.
void TFormAddModifyFormula::prepareAdd() {
  setWindowTitle(AddModifyFormulaTexts::AddCaption);
  for (QLineEdit *edit : {EditProvince, EditCity}) {
    edit->setEnabled(true);
    edit->clear();
  }
  ComboBoxType_DanWei->setCurrentIndex(0);
  ComboBoxType_YangShi->setCurrentIndex(0);
  ComboBoxType_DuiShu->setCurrentIndex(0);
  for (QLineEdit *edit :
       {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1, Edit_PMin, Edit_PMax, Edit_TMin, Edit_TMax})
    edit->clear();
  ComboBoxType_YangShiChange();
}

// The province and city are shown but cannot be changed while a formula is being modified. The
// three indices come from formula.Formula_Type through customFormulaTypeChoices().
void TFormAddModifyFormula::prepareModify(const QString &province, const QString &city,
                                          const TFormulaObject &formula) {
  setWindowTitle(AddModifyFormulaTexts::ModifyCaption);
  EditProvince->setText(province);
  EditCity->setText(city);
  EditProvince->setEnabled(false);
  EditCity->setEnabled(false);
  int unit = 0, style = 0, logarithm = 0;
  customFormulaTypeChoices(formula.Formula_Type, unit, style, logarithm);
  ComboBoxType_DanWei->setCurrentIndex(unit);
  ComboBoxType_YangShi->setCurrentIndex(style);
  ComboBoxType_DuiShu->setCurrentIndex(logarithm);
  // The labels are updated here because setCurrentIndex emits no change signal when an index is
  // already selected.
  ComboBoxType_YangShiChange();
  Edit_a1_1->setText(formula.a1);
  // With style two the second field shows a1c, which matches the " + " layout and the 167A1C
  // placeholder; otherwise it shows c.
  Edit_c_1->setText(style == 1 ? formula.a1c : formula.c);
  Edit_b_1->setText(formula.b);
  Edit_n_1->setText(formula.n);
  // A formula that states no range shows empty fields, so saving it states none either.
  const ValidityRange &range = formula.range;
  Edit_PMin->setText(range.isDefault ? QString() : formatGeneral(range.pMin));
  Edit_PMax->setText(range.isDefault ? QString() : formatGeneral(range.pMax));
  Edit_TMin->setText(range.isDefault ? QString() : formatGeneral(range.tMin));
  Edit_TMax->setText(range.isDefault ? QString() : formatGeneral(range.tMax));
}

// Returns the texts untrimmed and unchecked. The second coefficient field goes into `second`,
// whatever the style, and empty range fields stay empty.
CustomFormulaInput TFormAddModifyFormula::input() const {
  CustomFormulaInput in;
  in.province = EditProvince->text();
  in.city = EditCity->text();
  in.unit = ComboBoxType_DanWei->currentIndex();
  in.style = ComboBoxType_YangShi->currentIndex();
  in.logarithm = ComboBoxType_DuiShu->currentIndex();
  in.a1 = Edit_a1_1->text();
  in.second = Edit_c_1->text();
  in.b = Edit_b_1->text();
  in.n = Edit_n_1->text();
  in.pMin = Edit_PMin->text();
  in.pMax = Edit_PMax->text();
  in.tMin = Edit_TMin->text();
  in.tMax = Edit_TMax->text();
  return in;
}

bool TFormAddModifyFormula::shareChecked() const {
  return CheckBoxShare->isChecked();
}

// setChecked does not emit clicked, so the share box is shown or hidden explicitly here.
void TFormAddModifyFormula::setShareChecked(bool share) {
  CheckBoxShare->setChecked(share);
  CheckBoxShareClick();
}
QString TFormAddModifyFormula::memo() const {
  return EditMemo->text();
}
QString TFormAddModifyFormula::formulaSource() const {
  return EditFormulaSourth->text();
}

// Absolute paths, in list order.
QStringList TFormAddModifyFormula::attachments() const {
  QStringList paths;
  for (int i = 0; i < ListBoxAboutFiles->count(); ++i)
    paths.append(ListBoxAboutFiles->item(i)->data(Qt::UserRole).toString());
  return paths;
}

// Any unit index of 0 or below, including -1 when nothing is selected, counts as q. For example,
// unit 0 with style two gives "q=", " + ", no right bracket and the placeholders 167A1 and 167A1C,
// so the formula reads q = (167A1 + 167A1C lgP) / (t+b)^n.
void TFormAddModifyFormula::ComboBoxType_YangShiChange() {
  const bool q = ComboBoxType_DanWei->currentIndex() <= 0;
  const bool style2 = ComboBoxType_YangShi->currentIndex() == 1;
  Label_qi_1->setText(q ? QStringLiteral("q=") : QStringLiteral("i="));
  Label_LeftBracket_1->setText(style2 ? QStringLiteral(" + ") : QStringLiteral("(1+"));
  Label_RightBracket_1->setText(style2 ? QString() : QStringLiteral(")"));
  Edit_a1_1->setPlaceholderText(q ? QStringLiteral("167A1") : QStringLiteral("A1"));
  Edit_c_1->setPlaceholderText(q && style2 ? QStringLiteral("167A1C") : QStringLiteral("C"));
  Label_LGLN_1->setText(ComboBoxType_DuiShu->currentIndex() == 1 ? QStringLiteral("lnP")
                                                                 : QStringLiteral("lgP"));
  // For q the placeholder also stands in the hint.
  Edit_a1_1->setToolTip(q ? Edit_a1_1->placeholderText() : QString());
  Edit_c_1->setToolTip(q ? Edit_c_1->placeholderText() : QString());
}

// adjustSize() lets the dialog grow or shrink with the box.
void TFormAddModifyFormula::CheckBoxShareClick() {
  GroupBox_Share->setVisible(CheckBoxShare->isChecked());
  adjustSize();
}

// The chosen files go through addAttachments(), which filters them.
void TFormAddModifyFormula::ButtonAddClick() {
  addAttachments(FileDialogs::getOpenFileNames(this, FileDialogs::Kind::Attachment, QString(),
                                               QStringLiteral("暴雨强度公式相关文件 (*)")));
}

// A path already in the list, or one that is not an existing regular file (a folder or a missing
// path), is skipped. Paths are compared by absolute file path.
void TFormAddModifyFormula::addAttachments(const QStringList &paths) {
  const QStringList listed = attachments();
  for (const QString &path : paths) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (listed.contains(full) || !QFileInfo(full).isFile())
      continue;
    auto *item = new QListWidgetItem(QFileInfo(full).fileName(), ListBoxAboutFiles);
    item->setData(Qt::UserRole, full);
  }
}

// Only the current item can be removed, and only after the user confirms; deleting a
// QListWidgetItem also takes it out of the list.
void TFormAddModifyFormula::ButtonDelClick() {
  QListWidgetItem *item = ListBoxAboutFiles->currentItem();
  if (!item)
    return;
  QMessageBox box(QMessageBox::Question, QStringLiteral("确认"),
                  QStringLiteral("确认删除\"%1\"吗？").arg(item->text()),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("ConfirmBox"));
  if (box.exec() == QMessageBox::Ok)
    delete item;
}

// A field passes when its trimmed text is non-empty and customFieldStorable() accepts it.
// Otherwise the field gets the focus and the message is shown through the showBalloon hook, or
// else as a tooltip below the field's left edge. The false result lets the caller stop at the
// first bad field.
bool TFormAddModifyFormula::CheckEditText(QLineEdit *edit, const QString &label) {
  const QString text = edit->text().trimmed();
  // A "|" or a leading quote would shift the fields of the line when it is read back.
  if (!text.isEmpty() && customFieldStorable(text))
    return true;
  const QString message = QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
  edit->setFocus();
  if (showBalloon)
    showBalloon(edit, message);
  else
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message, edit, {}, BalloonMs);
  return false;
}

void TFormAddModifyFormula::ButtonOKClick() {
  // The label names a coefficient by its placeholder, for example "[b]" or, for q, "[167A1]".
  const auto placeholder = [](QLineEdit *edit) { return u'[' + edit->placeholderText() + u']'; };
  if (!CheckEditText(EditProvince, QStringLiteral("[省/直辖市]")) ||
      !CheckEditText(EditCity, QStringLiteral("[市/地]")))
    return;
  for (QLineEdit *edit : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
    if (!CheckEditText(edit, placeholder(edit)))
      return;
  // customRangeFields() checks the range texts and reports a bad one by throwing AppError; only
  // when it returns is the dialog accepted.
  try {
    customRangeFields(input());
  } catch (const AppError &e) {
    // The balloon goes over the field the message names first.
    QLineEdit *edit = Edit_PMin;
    const std::pair<QString, QLineEdit *> fields[] = {{QStringLiteral("重现期上限"), Edit_PMax},
                                                      {QStringLiteral("降雨历时下限"), Edit_TMin},
                                                      {QStringLiteral("降雨历时上限"), Edit_TMax}};
    for (const auto &[bound, field] : fields)
      if (e.message().startsWith(CustomFormulaMessages::BadRange.arg(bound, QString())))
        edit = field;
    edit->setFocus();
    const QString message = QStringLiteral("出错：") + e.message();
    if (showBalloon)
      showBalloon(edit, message);
    else
      QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message, edit, {},
                         BalloonMs);
    return;
  }
  accept();
}

// FormShow() runs before the base handler, so the share box has its final visibility when the
// dialog is centred on its parent's window.
void TFormAddModifyFormula::showEvent(QShowEvent *event) {
  FormShow();
  QDialog::showEvent(event);
  if (parentWidget()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(parentWidget()->window()->geometry().center());
    move(frame.topLeft());
  }
}

// Runs on every showing, so a dialog that is shown again starts with an empty message, source and
// attachment list.
void TFormAddModifyFormula::FormShow() {
  EditMemo->clear();
  EditFormulaSourth->clear();
  ListBoxAboutFiles->clear();
  // Sharing is the user's choice, never made for them: the box stays as it was set.
  CheckBoxShareClick();
}
