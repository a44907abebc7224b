/*
 * A non-modal, always-on-top dialog that adds, inserts or modifies one segment in a chain's
 * segment list. The constructor builds the left column, the branch box, the right column of pipe
 * or ditch fields, the ground fields and the buttons at fixed pixel positions, then wires the
 * controls. cbb_PipeChange re-lays the right column for the chosen material and mode through
 * ArrangeSegmentFields and refills the diameters. btn_AddClick reads and checks every field that
 * takes part, then writes into state->DetailCalcList at the row the mode picks and asks
 * refreshRows to redraw. fillFromGrid loads a grid row back into the fields.
 */
#include "chain/ui/add_detail_data.h"

#include "chain/chain_elevation_settings.h"
#include "chain/chain_grid.h"
#include "chain/chain_segment_limits.h"
#include "common/number_format.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_catalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The area unit boxes offer ha and square metres; the segment stores hectares.
const QString SquareMetres = QStringLiteral("m²");

constexpr int LeftLabelX = 10;
constexpr int LeftFieldX = 110;
constexpr int RightLabelX = 300;
constexpr int RightFieldX = 390;
constexpr int FieldWidth = 110;
constexpr int Top0 = 15;
// The distance between the rows of the left column and of the branch box.
constexpr int RowStep = 30;
// How long an error balloon stays visible, in milliseconds.
constexpr int BalloonHideMs = 5000;

// name may be null, which leaves the label without an object name.
QLabel *label(QWidget *parent, const char *name, const QString &text) {
  auto *l = new QLabel(text, parent);
  if (name)
    l->setObjectName(QString::fromLatin1(name));
  return l;
}

// chosen is an index into items, which are shown in the given order.
QComboBox *unitBox(QWidget *parent, const char *name, const QStringList &items, int chosen) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  box->setCurrentIndex(chosen);
  return box;
}

// The digits of an item text in their order: DN300 → 300 (a point is dropped as well).
double digitsOf(const QString &text) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      digits += c;
  // A text without any digit gives 0.
  return digits.isEmpty() ? 0 : digits.toDouble();
}

} // namespace

// The dialog deletes itself when closed, so its pointer is dangling after close.
TFormAddDetailData::TFormAddDetailData(QWidget *owner, PipeCatalogue *pipes)
    : QDialog(owner), m_pipes(pipes) {
  setObjectName(QStringLiteral("FormAddDetailData"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(QFont(QStringLiteral("微软雅黑"), 9));
  setFixedSize(582, 352);
  setModal(false);
  setWindowTitle(QStringLiteral("添加数据"));
  buildSegmentFields();
  buildBranchFields();
  buildPipeFields();
  buildGroundFields();
  buildButtons();
  connectControls();
  // Run once here so the branch box starts disabled to match the check box's initial state.
  chk_HaveSubClick();
}

// The left column: the segment's length, area, runoff coefficient and return period.
void TFormAddDetailData::buildSegmentFields() {
  const int step = RowStep;
  // Lays out one row of the left column: the label sits 3 px lower than its field so their texts
  // line up, and the optional unit sits 5 px right of the field.
  const auto left = [&](int row, QLabel *l, QWidget *field, QWidget *unit) {
    l->setGeometry(LeftLabelX, Top0 + row * step + 3, 100, 22);
    field->setGeometry(LeftFieldX, Top0 + row * step, FieldWidth, 24);
    if (unit)
      unit->setGeometry(LeftFieldX + FieldWidth + 5, Top0 + row * step, 50, 24);
  };
  edt_PipeLength = numericEdit("edt_PipeLength", QStringLiteral("30"));
  edt_PipeLength->setToolTip(QStringLiteral("请输入管道长度"));
  cbb_PipeLengthUnit =
      unitBox(this, "cbb_PipeLengthUnit", {QStringLiteral("m"), QStringLiteral("km")}, 0);
  left(0, label(this, nullptr, QStringLiteral("管段长度：")), edt_PipeLength, cbb_PipeLengthUnit);
  edt_WaterArea = numericEdit("edt_WaterArea", QStringLiteral("1000"));
  edt_WaterArea->setToolTip(QStringLiteral("请输入汇水面积"));
  // The area unit starts at index 1, square metres, so the default 1000 means 0.1 ha once stored.
  cbb_WaterAreaUnit = unitBox(this, "cbb_WaterAreaUnit", {QStringLiteral("ha"), SquareMetres}, 1);
  left(1, label(this, nullptr, QStringLiteral("本段汇水面积：")), edt_WaterArea, cbb_WaterAreaUnit);
  edt_JingLiuXiShu = numericEdit("edt_JingLiuXiShu", QStringLiteral("0.65"));
  left(2, label(this, nullptr, QStringLiteral("本段径流系数：")), edt_JingLiuXiShu, nullptr);
  edt_RepeatYear = numericEdit("edt_RepeatYear", QStringLiteral("3"));
  left(3, label(this, nullptr, QStringLiteral("   重现期：")), edt_RepeatYear,
       label(this, nullptr, QStringLiteral("年")));
}

// The branch: its check box, the "?" and the box of its area, runoff coefficient and flow.
void TFormAddDetailData::buildBranchFields() {
  const int step = RowStep;
  chk_HaveSub = new QCheckBox(QStringLiteral("有支管"), this);
  chk_HaveSub->setObjectName(QStringLiteral("chk_HaveSub"));
  chk_HaveSub->setGeometry(LeftLabelX, Top0 + 4 * step, 80, 24);
  btn_HelpSub = new QPushButton(QStringLiteral("?"), this);
  btn_HelpSub->setObjectName(QStringLiteral("btn_HelpSub"));
  btn_HelpSub->setGeometry(LeftLabelX + 85, Top0 + 4 * step, 24, 24);
  Group_sub = new QGroupBox(this);
  Group_sub->setObjectName(QStringLiteral("Group_sub"));
  // The box covers rows 5 to 7, starting 4 px above row 5, so that the children's 4 px top offset
  // lines them up with the left column.
  Group_sub->setGeometry(LeftLabelX - 5, Top0 + 5 * step - 4, 285, 3 * step + 4);
  const auto sub = [&](int row, const QString &caption, QWidget *field, QWidget *unit) {
    auto *l = label(Group_sub, nullptr, caption);
    l->setGeometry(5, 4 + row * step + 3, 100, 22);
    // Fields created on the dialog are moved into the group box, which puts them within reach of
    // chk_HaveSubClick's search of its children.
    field->setParent(Group_sub);
    field->setGeometry(LeftFieldX - 5, 4 + row * step, FieldWidth, 24);
    if (unit) {
      unit->setParent(Group_sub);
      unit->setGeometry(LeftFieldX + FieldWidth, 4 + row * step, 50, 24);
    }
  };
  edt_WaterAreaSub = numericEdit("edt_WaterAreaSub", QStringLiteral("1000"));
  cbb_WaterAreaUnitSub =
      unitBox(this, "cbb_WaterAreaUnitSub", {QStringLiteral("ha"), SquareMetres}, 1);
  sub(0, QStringLiteral("支管汇水面积："), edt_WaterAreaSub, cbb_WaterAreaUnitSub);
  edt_JingLiuXiShuSub = numericEdit("edt_JingLiuXiShuSub", QStringLiteral("0.65"));
  sub(1, QStringLiteral("支管径流系数："), edt_JingLiuXiShuSub, nullptr);
  edt_FlowSub = numericEdit("edt_FlowSub", QStringLiteral("1.68"));
  edt_FlowSub->setToolTip(QStringLiteral("输入支管设计流量"));
  // The L/s label is created on the dialog and then moved into the box by sub, like the unit box.
  sub(2, QStringLiteral("支管设计流量："), edt_FlowSub,
      label(this, nullptr, QStringLiteral("L/s")));
  lbl_SubNote =
      label(this, "lbl_SubNote", QStringLiteral("注：1-2所在管段的支管，表示接入点是井1。"));
  lbl_SubNote->setGeometry(RightLabelX, 245, 270, 22);
}

// The right column: the pipe or ditch and its slope and additional flow; ArrangeSegmentFields
// places the rows.
void TFormAddDetailData::buildPipeFields() {
  Lbl_GuanCaiZHi = label(this, "Lbl_GuanCaiZHi", QStringLiteral("管道材质："));
  cbb_Pipe = new QComboBox(this);
  cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
  cbb_Pipe->addItems({QStringLiteral("塑料管"), QStringLiteral("铸铁管"), QStringLiteral("钢管")});
  lbl_diameter = label(this, "lbl_diameter", QStringLiteral("管径："));
  cbb_Diameter = new QComboBox(this);
  cbb_Diameter->setObjectName(QStringLiteral("cbb_Diameter"));
  lbl_GouShen = label(this, "lbl_GouShen", QStringLiteral("有效水深："));
  edt_GouShen = numericEdit("edt_GouShen", QStringLiteral("0.50"));
  edt_GouShen->setToolTip(QStringLiteral("有效水深，导出excel后可以加上超高作为沟深"));
  lbl_GouShenDanwei = label(this, "lbl_GouShenDanwei", QStringLiteral("m"));
  lbl_GouKuan = label(this, "lbl_GouKuan", QStringLiteral("明沟底宽："));
  edt_GouKuan = numericEdit("edt_GouKuan", QStringLiteral("0.40"));
  lbl_GouKuanDanWei = label(this, "lbl_GouKuanDanWei", QStringLiteral("m"));
  lbl_BianPoXiShu = label(this, "lbl_BianPoXiShu", QStringLiteral("边坡系数："));
  edt_BianPoXiShu = numericEdit("edt_BianPoXiShu", QStringLiteral("2.00"));
  edt_BianPoXiShu->setToolTip(QStringLiteral("边坡系数m=B/H"));
  lbl_GouCuCaoXiShu = label(this, "lbl_GouCuCaoXiShu", QStringLiteral("粗糙系数："));
  edt_GouCuCaoXiShu = numericEdit("edt_GouCuCaoXiShu", QStringLiteral("0.013"));
  lbl_HengGuanPoDu = label(this, "lbl_HengGuanPoDu", QStringLiteral("管道坡度:"));
  edt_HengGuanPoDu = numericEdit("edt_HengGuanPoDu", QStringLiteral("10"));
  lbl_HengGuanPoDuDanWei = label(this, "lbl_HengGuanPoDuDanWei", QStringLiteral("‰(千分)"));
  lbl_ZhuanFlow = label(this, "lbl_ZhuanFlow", QStringLiteral("附加流量："));
  edt_ZhuanFlow = numericEdit("edt_ZhuanFlow", QStringLiteral("0"));
  edt_ZhuanFlow->setToolTip(QStringLiteral("计算管段外的转输流量"));
  lbl_ZhuanFlowDanWei = label(this, "lbl_ZhuanFlowDanWei", QStringLiteral("L/s"));
  // At design every row stands at a place of its own.
  const int designStep = 30;
  // Design positions only: ArrangeSegmentFields replaces them whenever the material changes, and
  // until then placeRow shows every row.
  placeRow(0, Lbl_GuanCaiZHi, cbb_Pipe, nullptr, true, Top0, designStep);
  placeRow(1, lbl_diameter, cbb_Diameter, nullptr, true, Top0, designStep);
  placeRow(2, lbl_GouShen, edt_GouShen, lbl_GouShenDanwei, true, Top0, designStep);
  placeRow(3, lbl_GouKuan, edt_GouKuan, lbl_GouKuanDanWei, true, Top0, designStep);
  placeRow(4, lbl_BianPoXiShu, edt_BianPoXiShu, nullptr, true, Top0, designStep);
  placeRow(5, lbl_GouCuCaoXiShu, edt_GouCuCaoXiShu, nullptr, true, Top0, designStep);
  placeRow(6, lbl_HengGuanPoDu, edt_HengGuanPoDu, lbl_HengGuanPoDuDanWei, true, Top0, designStep);
  placeRow(7, lbl_ZhuanFlow, edt_ZhuanFlow, lbl_ZhuanFlowDanWei, true, Top0, designStep);
}

// The ground at both manholes of the segment, below the two columns; empty when not known.
void TFormAddDetailData::buildGroundFields() {
  constexpr int y = 275;
  const auto groundEdit = [this](const char *name) {
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // A site below the datum has negative elevations.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*")), edit));
    edit->setToolTip(QStringLiteral("检查井处的地面标高（m），不知道时留空"));
    return edit;
  };
  edt_GroundStart = groundEdit("edt_GroundStart");
  edt_GroundEnd = groundEdit("edt_GroundEnd");
  label(this, nullptr, QStringLiteral("起点地面标高："))->setGeometry(LeftLabelX, y + 3, 100, 22);
  edt_GroundStart->setGeometry(LeftFieldX, y, FieldWidth, 24);
  label(this, nullptr, QStringLiteral("m"))
      ->setGeometry(LeftFieldX + FieldWidth + 5, y + 3, 20, 22);
  label(this, nullptr, QStringLiteral("终点地面标高："))->setGeometry(RightLabelX, y + 3, 90, 22);
  edt_GroundEnd->setGeometry(RightFieldX, y, FieldWidth, 24);
  label(this, nullptr, QStringLiteral("m"))
      ->setGeometry(RightFieldX + FieldWidth + 5, y + 3, 20, 22);
}

void TFormAddDetailData::setGround(const std::optional<double> &start,
                                   const std::optional<double> &end) {
  // An unknown ground shows as an empty field, which readGround reads back as none.
  edt_GroundStart->setText(start ? formatGeneral(*start) : QString());
  edt_GroundEnd->setText(end ? formatGeneral(*end) : QString());
}

bool TFormAddDetailData::readGround(QLineEdit *edit, const QString &labelText,
                                    std::optional<double> &value) {
  // Cleared first, so an empty field and a failed read both leave the value as none.
  value.reset();
  if (edit->text().trimmed().isEmpty())
    return true;
  double v = 0;
  if (!ReadSegmentEdit(edit, labelText, v))
    return false;
  // A number that parses is still checked against the ground elevation limits; the message carries
  // the field's label.
  const QString problem = elevationValueProblem(ElevationField::Ground, v);
  if (!problem.isEmpty()) {
    showBalloon(edit,
                QStringLiteral("出错：") + labelText + problem + QStringLiteral("，请检查！"));
    return false;
  }
  value = v;
  return true;
}

void TFormAddDetailData::buildButtons() {
  btn_Close = new QPushButton(QStringLiteral("关闭"), this);
  btn_Close->setObjectName(QStringLiteral("btn_Close"));
  btn_Close->setGeometry(360, 315, 90, 28);
  btn_Add = new QPushButton(QStringLiteral("添加"), this);
  btn_Add->setObjectName(QStringLiteral("btn_Add"));
  btn_Add->setGeometry(470, 315, 90, 28);
  // Enter anywhere in the dialog adds, inserts or modifies; "?" and 关闭 answer to a click or
  // the space bar only.
  btn_HelpSub->setAutoDefault(false);
  btn_Close->setAutoDefault(false);
  btn_Add->setAutoDefault(true);
  btn_Add->setDefault(true);
}

void TFormAddDetailData::connectControls() {
  connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);
  // The result of btn_AddClick is dropped here; it reports its problems through balloons.
  connect(btn_Add, &QPushButton::clicked, this, [this] { btn_AddClick(); });
  connect(chk_HaveSub, &QCheckBox::toggled, this, [this] { chk_HaveSubClick(); });
  // A change of material re-lays the right column and, for a pipe, refills the diameter list.
  connect(cbb_Pipe, &QComboBox::currentIndexChanged, this, [this] { cbb_PipeChange(); });
  // Shown modally and deleted right after, so no hint dialog stays attached to this one.
  connect(btn_HelpSub, &QPushButton::clicked, this, [this] {
    QDialog *hint = branchHint();
    hint->exec();
    delete hint;
  });
}

QDialog *TFormAddDetailData::branchHint() {
  auto *hint = new QDialog(this);
  hint->setObjectName(QStringLiteral("FormMyHint"));
  hint->setWindowTitle(QStringLiteral("支管提示"));
  auto *layout = new QVBoxLayout(hint);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *content = new QLabel(hint);
  content->setObjectName(QStringLiteral("img_Hint"));
  // The branch picture drawn at build time; its text where the picture is missing.
  const QPixmap picture(QStringLiteral(":/hint/hint_10.png"));
  if (picture.isNull()) {
    content->setText(QStringLiteral("支管汇水面积、支管径流系数：与主管的汇水面积一起求平均径流"
                                    "系数。\n支管设计流量（L/s）：由支管汇入主管的流量。\n"
                                    "注：1-2所在管段的支管，表示接入点是井1。"));
    content->setMargin(16);
  } else {
    content->setPixmap(picture);
  }
  layout->addWidget(content);
  // Fixed to the size of the picture or the text, then centred over this dialog's frame.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  hint->adjustSize();
  QRect frame(QPoint(0, 0), hint->size());
  frame.moveCenter(frameGeometry().center());
  hint->move(frame.topLeft());
  return hint;
}

QLineEdit *TFormAddDetailData::numericEdit(const char *name, const QString &text) {
  auto *edit = new QLineEdit(text, this);
  edit->setObjectName(QString::fromLatin1(name));
  // Digits and the point only: no sign, no exponent.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
  return edit;
}

void TFormAddDetailData::placeRow(int row, QWidget *l, QWidget *field, QWidget *unit, bool visible,
                                  int top0, int step) {
  // Places a row in the right column. For example, row 2 with top0 15 and step 30 puts the field
  // at y 75 and the label at y 78; visible applies to the label, the field and the unit alike.
  const int y = top0 + row * step;
  l->setGeometry(RightLabelX, y + 3, 90, 22);
  field->setGeometry(RightFieldX, y, FieldWidth, 24);
  if (unit)
    unit->setGeometry(RightFieldX + FieldWidth + 5, y + 3, 60, 22);
  for (QWidget *w : {l, field, unit})
    if (w)
      w->setVisible(visible);
}

// mode() reads the mode back from the button's text, so that text must keep containing 添加 or 插入
// for those modes.
void TFormAddDetailData::setMode(Mode mode) {
  switch (mode) {
  case Mode::Add:
    setWindowTitle(QStringLiteral("添加数据"));
    btn_Add->setText(QStringLiteral("添加"));
    break;
  case Mode::Insert:
    setWindowTitle(QStringLiteral("插入数据"));
    btn_Add->setText(QStringLiteral("插入"));
    break;
  case Mode::Modify:
    setWindowTitle(QStringLiteral("修改数据"));
    btn_Add->setText(QStringLiteral("修改"));
    break;
  }
}

TFormAddDetailData::Mode TFormAddDetailData::mode() const {
  // Any other text counts as modify.
  if (btn_Add->text().contains(QStringLiteral("添加")))
    return Mode::Add;
  return btn_Add->text().contains(QStringLiteral("插入")) ? Mode::Insert : Mode::Modify;
}

void TFormAddDetailData::setMaterials(const QStringList &names, const QString &current) {
  // Blocked so filling the list does not run cbb_PipeChange for each item. A current name not in
  // the list gives indexOf −1, and max turns that into the first item.
  const QSignalBlocker block(cbb_Pipe);
  cbb_Pipe->clear();
  cbb_Pipe->addItems(names);
  cbb_Pipe->setCurrentIndex(std::max(0, static_cast<int>(names.indexOf(current))));
}

// Returns 0 for a pipe and the 1-based position of a ditch kind otherwise, compared without regard
// to case. ArrangeSegmentFields reads even positions as trapezoids.
int TFormAddDetailData::ditchKindIndex(const QString &material) {
  const QStringList &kinds = ditchKinds();
  for (int i = 0; i < kinds.size(); ++i)
    if (kinds[i].compare(material, Qt::CaseInsensitive) == 0)
      return i + 1;
  return 0;
}

void TFormAddDetailData::ArrangeSegmentFields(bool editMode, int kind) {
  // The step follows the edits' actual height plus 6 px, and the rows start where the material box
  // already stands.
  const int step = edt_PipeLength->height() + 6;
  const int top0 = cbb_Pipe->y();
  placeRow(0, Lbl_GuanCaiZHi, cbb_Pipe, nullptr, true, top0, step);
  // A pipe hides all ditch rows. Its diameter row shows only in modify mode; otherwise slope and
  // flow move up into its place, so slope sits at row 2 in modify and row 1 otherwise.
  if (kind == 0) {
    for (QWidget *w :
         {static_cast<QWidget *>(lbl_GouShen), static_cast<QWidget *>(edt_GouShen),
          static_cast<QWidget *>(lbl_GouShenDanwei), static_cast<QWidget *>(lbl_GouKuan),
          static_cast<QWidget *>(edt_GouKuan), static_cast<QWidget *>(lbl_GouKuanDanWei),
          static_cast<QWidget *>(lbl_BianPoXiShu), static_cast<QWidget *>(edt_BianPoXiShu),
          static_cast<QWidget *>(lbl_GouCuCaoXiShu), static_cast<QWidget *>(edt_GouCuCaoXiShu)})
      w->hide();
    placeRow(1, lbl_diameter, cbb_Diameter, nullptr, editMode, top0, step);
    const int b = editMode ? 2 : 1;
    lbl_HengGuanPoDu->setText(QStringLiteral("管道坡度:"));
    placeRow(b, lbl_HengGuanPoDu, edt_HengGuanPoDu, lbl_HengGuanPoDuDanWei, true, top0, step);
    placeRow(b + 1, lbl_ZhuanFlow, edt_ZhuanFlow, lbl_ZhuanFlowDanWei, true, top0, step);
    return;
  }
  lbl_diameter->hide();
  cbb_Diameter->hide();
  // A ditch hides the diameter row, shows the depth only when modifying and the side slope only
  // for an even kind, and the rows below close up. For example, kind 2 while adding gives width
  // row 1, side slope 2, roughness 3, slope 4 and flow 5.
  placeRow(1, lbl_GouShen, edt_GouShen, lbl_GouShenDanwei, editMode, top0, step);
  const int b = editMode ? 2 : 1;
  placeRow(b, lbl_GouKuan, edt_GouKuan, lbl_GouKuanDanWei, true, top0, step);
  const bool trapezoid = kind % 2 == 0;
  placeRow(b + 1, lbl_BianPoXiShu, edt_BianPoXiShu, nullptr, trapezoid, top0, step);
  const int c = trapezoid ? b + 2 : b + 1;
  placeRow(c, lbl_GouCuCaoXiShu, edt_GouCuCaoXiShu, nullptr, true, top0, step);
  lbl_HengGuanPoDu->setText(QStringLiteral("明沟坡度"));
  placeRow(c + 1, lbl_HengGuanPoDu, edt_HengGuanPoDu, lbl_HengGuanPoDuDanWei, true, top0, step);
  placeRow(c + 2, lbl_ZhuanFlow, edt_ZhuanFlow, lbl_ZhuanFlowDanWei, true, top0, step);
}

void TFormAddDetailData::cbb_PipeChange() {
  const QString material = cbb_Pipe->currentText();
  cbb_Pipe->setToolTip(material);
  const int kind = ditchKindIndex(material);
  // Only modify fixes a diameter or a depth: add and insert make a new segment, whose diameter
  // or depth the calculation chooses.
  ArrangeSegmentFields(mode() == Mode::Modify, kind);
  if (kind != 0)
    return;
  cbb_Diameter->clear();
  // The list and its inner diameters are rebuilt together, so item i of cbb_Diameter matches entry
  // i of DialogInnerDiameters. Without a catalogue both stay empty.
  DialogInnerDiameters.clear();
  if (!m_pipes)
    return;
  const PipeRecord record = m_pipes->GetPipeRecord(material);
  for (const QString &d : record.diameters)
    cbb_Diameter->addItem(record.prefix + d);
  if (cbb_Diameter->count() > 0)
    cbb_Diameter->setCurrentIndex(0);
  DialogInnerDiameters = record.innerDiameters;
}

void TFormAddDetailData::chk_HaveSubClick() {
  const bool on = chk_HaveSub->isChecked();
  // Reaches every widget in the box, including the labels and unit boxes moved into it.
  for (QWidget *w : Group_sub->findChildren<QWidget *>())
    w->setEnabled(on);
}

bool TFormAddDetailData::ReadSegmentEdit(QLineEdit *edit, const QString &labelText, double &value) {
  // When the text does not parse, the field gets the focus and a balloon naming it.
  if (parseNumber(edit->text(), value))
    return true;
  showBalloon(edit, QStringLiteral("出错：") + labelText + QStringLiteral("数值有误，请检查！"));
  return false;
}

void TFormAddDetailData::showBalloon(QLineEdit *edit, const QString &text) {
  edit->setFocus();
  m_lastBalloon = text;
  // Shown just below the field's lower left corner; the text is also kept in m_lastBalloon.
  QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), m_lastBalloon, edit, QRect(),
                     BalloonHideMs);
}

bool TFormAddDetailData::btn_AddClick() {
  // One field to read. read says whether it takes part, limits picks its check in
  // segmentValueProblem, and scale converts to the stored unit before that check.
  struct Field {
    QLineEdit *edit;
    QString label;
    bool read;
    SegmentField limits;
    double scale = 1; // to the unit the segment stores
    double value = 0;
  };
  const bool sub = chk_HaveSub->isChecked();
  const auto areaScale = [](const QComboBox *unit) {
    return unit->currentText() == SquareMetres ? 1.0 / 10000 : 1.0;
  };
  const double lengthScale = cbb_PipeLengthUnit->currentText() == QStringLiteral("km") ? 1000 : 1;
  const bool ditch = isDitchMaterial(cbb_Pipe->currentText());
  // The order matters: required reads fields[1] and fields[4] as the segment's and the branch's
  // areas, which come before their runoff coefficients and so are already read. Hidden fields are
  // skipped and stay 0.
  Field fields[] = {
      {edt_PipeLength, QStringLiteral("[管段长度]"), true, SegmentField::Length, lengthScale},
      {edt_WaterArea, QStringLiteral("[本段汇水面积]"), true, SegmentField::Area,
       areaScale(cbb_WaterAreaUnit)},
      {edt_JingLiuXiShu, QStringLiteral("[本段径流系数]"), true, SegmentField::Runoff},
      {edt_RepeatYear, QStringLiteral("[重现期]"), true, SegmentField::ReturnPeriod},
      {edt_WaterAreaSub, QStringLiteral("[支管汇水面积]"), sub, SegmentField::BranchArea,
       areaScale(cbb_WaterAreaUnitSub)},
      {edt_JingLiuXiShuSub, QStringLiteral("[支管径流系数]"), sub, SegmentField::BranchRunoff},
      {edt_FlowSub, QStringLiteral("[支管设计流量]"), sub, SegmentField::BranchFlow},
      {edt_GouShen, QStringLiteral("[有效水深]"), !edt_GouShen->isHidden(), SegmentField::Depth},
      {edt_GouKuan, QStringLiteral("[明沟底宽]"), !edt_GouKuan->isHidden(),
       SegmentField::BottomWidth},
      {edt_BianPoXiShu, QStringLiteral("[边坡系数]"), !edt_BianPoXiShu->isHidden(),
       SegmentField::SideSlope},
      {edt_GouCuCaoXiShu, QStringLiteral("[粗糙系数]"), !edt_GouCuCaoXiShu->isHidden(),
       SegmentField::Roughness},
      {edt_HengGuanPoDu, QStringLiteral("[坡度]"), !edt_HengGuanPoDu->isHidden(),
       SegmentField::Slope},
      {edt_ZhuanFlow, QStringLiteral("[附加流量]"), !edt_ZhuanFlow->isHidden(),
       SegmentField::AdditionalFlow},
  };
  // A value above 0 is needed where 0 would make no sense: the runoff coefficient of an area
  // that is not 0, a ditch's bottom width and roughness, a trapezoid's side slope.
  const auto required = [&fields, ditch](const Field &f) {
    // With an area of 0 the runoff coefficient may be 0, but with 0.5 ha it must be above 0.
    switch (f.limits) {
    case SegmentField::Runoff:
      return fields[1].value > 0;
    case SegmentField::BranchRunoff:
      return fields[4].value > 0;
    case SegmentField::BottomWidth:
    case SegmentField::Roughness:
    case SegmentField::SideSlope:
      return ditch;
    default:
      return false;
    }
  };
  for (Field &f : fields) {
    if (!f.read)
      continue;
    if (!ReadSegmentEdit(f.edit, f.label, f.value))
      return false;
    // The field is rewritten in the formatted form of what was parsed, before the limits are
    // checked.
    f.edit->setText(formatGeneral(f.value));
    // Limits apply in stored units: 1000 m² is checked as 0.1 ha, and 2 km as 2000 m.
    const QString problem = segmentValueProblem(f.limits, f.value * f.scale, required(f));
    if (!problem.isEmpty()) {
      showBalloon(f.edit,
                  QStringLiteral("出错：") + f.label + problem + QStringLiteral("，请检查！"));
      return false;
    }
  }
  std::optional<double> groundStart, groundEnd;
  // Ground is read only after every other field has passed, so at most one balloon shows.
  if (!readGround(edt_GroundStart, QStringLiteral("[起点地面标高]"), groundStart) ||
      !readGround(edt_GroundEnd, QStringLiteral("[终点地面标高]"), groundEnd))
    return false;
  // Without a state nothing is written, although the fields have already been reformatted.
  if (!state)
    return false;
  // Looks up a read value by its edit; a field that was not read gives 0.
  const auto value = [&fields](QLineEdit *edit) {
    for (const Field &f : fields)
      if (f.edit == edit)
        return f.value;
    return 0.0;
  };

  std::vector<TDetailCalcData> &list = state->DetailCalcList;
  const Mode m = mode();
  // selectedRow is 1-based; without the callback it counts as 0, no selection.
  const int selected = selectedRow ? selectedRow() : 0;
  int row = 0;
  TDetailCalcData fresh;
  initDetailCalcData(fresh);
  TDetailCalcData *d = nullptr;
  if (m == Mode::Add) {
    list.push_back(fresh);
    // The new segment is appended, so its 1-based row is the new size.
    row = static_cast<int>(list.size());
  } else if (m == Mode::Modify) {
    // A modify without a valid selection changes nothing and shows no balloon.
    if (selected < 1 || selected > static_cast<int>(list.size()))
      return false;
    row = selected;
  } else {
    // Insert goes before the selected row, with the row held to 1 … size + 1. No selection inserts
    // at the top, and a row past the end appends. For example, with 3 rows and row 2 selected, the
    // new segment becomes row 2 and the old rows 2–3 become 3–4.
    const int at = std::clamp(selected, 1, static_cast<int>(list.size()) + 1);
    state->insertSegment(at - 1, fresh);
    row = at;
  }
  // d points into the list, so nothing below may add to or remove from it while d is in use.
  d = &list[row - 1];

  const QString material = cbb_Pipe->currentText();
  // Converted again here with the same factors the checks used.
  d->D_管段长度_m = value(edt_PipeLength) *
                    (cbb_PipeLengthUnit->currentText() == QStringLiteral("km") ? 1000 : 1);
  d->D_本段汇水面积_ha = cbb_WaterAreaUnit->currentText() == SquareMetres
                             ? value(edt_WaterArea) / 10000
                             : value(edt_WaterArea);
  d->D_重现期_y = value(edt_RepeatYear);
  d->D_本段径流系数 = value(edt_JingLiuXiShu);
  d->D_附加流量_ls = value(edt_ZhuanFlow);
  if (sub) {
    d->D_支管汇水面积_ha = cbb_WaterAreaUnitSub->currentText() == SquareMetres
                               ? value(edt_WaterAreaSub) / 10000
                               : value(edt_WaterAreaSub);
    d->D_支管径流系数 = value(edt_JingLiuXiShuSub);
    d->D_支管设计流量_ls = value(edt_FlowSub);
  } else {
    // Without a branch all four branch values are zeroed, including the rainfall duration the
    // dialog has no field for.
    d->D_支管汇水面积_ha = 0;
    d->D_支管径流系数 = 0;
    d->D_支管降雨历时_min = 0;
    d->D_支管设计流量_ls = 0;
  }
  d->D_管道材质 = material;
  // A ditch's depth is cleared here and set again below only when modifying; add and insert leave
  // it to the calculation.
  if (ditch) {
    d->D_沟边坡系数 = isTrapezoidDitch(material) ? value(edt_BianPoXiShu) : 0;
    d->D_粗糙系数 = value(edt_GouCuCaoXiShu);
    d->D_沟底宽_m = value(edt_GouKuan);
    d->D_沟深度_m = 0;
  }
  // Add and insert clear a pipe's sizes. Modify sets the nominal size from the chosen item's
  // digits and the inner size from the catalogue entry at the same index, 0 when that entry does
  // not parse.
  if (m != Mode::Modify) {
    if (!ditch) {
      d->D_管径mm = 0;
      d->D_内径mm = 0;
    }
  } else if (ditch) {
    d->D_沟深度_m = value(edt_GouShen);
  } else if (const int i = cbb_Diameter->currentIndex(); i >= 0) {
    d->D_管径mm = digitsOf(cbb_Diameter->itemText(i));
    double inner = 0;
    d->D_内径mm = parseNumber(DialogInnerDiameters.value(i), inner) ? inner : 0;
  }
  d->D_坡度千分之 = value(edt_HengGuanPoDu);
  d->D_起点地面标高_m = groundStart;
  d->D_终点地面标高_m = groundEnd;
  // The next segment added starts where this one ends.
  if (m == Mode::Add)
    setGround(groundEnd, std::nullopt);

  // Insert shifts every later row, so the rows from the new one to the end are refreshed; add and
  // modify redraw one row.
  if (refreshRows) {
    if (m == Mode::Insert)
      refreshRows(row, static_cast<int>(list.size()));
    else
      refreshRows(row, row);
  }
  return true;
}

// Converts the grid's metres and hectares into the dialog's chosen units: a km box gets 1500 as
// 1.5, and a m² box gets 0.1 as 1000. A cell that does not parse is shown as it is.
void TFormAddDetailData::fillFromGrid(const QStringList &cells, const QString &mainMaterial) {
  const auto cell = [&cells](int c) { return cells.value(c).trimmed(); };
  double v = 0;
  edt_PipeLength->setText(cell(DetailColumn::Length));
  if (cbb_PipeLengthUnit->currentText() == QStringLiteral("km") &&
      parseNumber(cell(DetailColumn::Length), v))
    edt_PipeLength->setText(formatGeneral(v / 1000));
  edt_WaterArea->setText(cell(DetailColumn::Area));
  if (cbb_WaterAreaUnit->currentText() == SquareMetres && parseNumber(cell(DetailColumn::Area), v))
    edt_WaterArea->setText(formatGeneral(v * 10000));
  edt_JingLiuXiShu->setText(cell(DetailColumn::Runoff));
  // A non-empty branch area cell turns the branch on; an empty one leaves the check box as it was.
  if (!cell(DetailColumn::BranchArea).isEmpty()) {
    chk_HaveSub->setChecked(true);
    chk_HaveSubClick();
    edt_WaterAreaSub->setText(cell(DetailColumn::BranchArea));
    if (cbb_WaterAreaUnitSub->currentText() == SquareMetres &&
        parseNumber(cell(DetailColumn::BranchArea), v))
      edt_WaterAreaSub->setText(formatGeneral(v * 10000));
    edt_JingLiuXiShuSub->setText(cell(DetailColumn::BranchRunoff));
    edt_FlowSub->setText(cell(DetailColumn::BranchFlow));
  }
  // The material cell is first matched whole, then any ditch kind it contains wins. If neither is
  // in the list, the main material is used, or the first item when that is missing too.
  const QString s = cells.value(DetailColumn::Material);
  int chosen = cbb_Pipe->findText(s);
  for (const QString &kind : ditchKinds())
    if (s.contains(kind)) {
      chosen = cbb_Pipe->findText(kind);
      break;
    }
  if (chosen < 0 && cbb_Pipe->count() > 0)
    chosen = std::max(0, cbb_Pipe->findText(mainMaterial));
  {
    // Blocked so that the change runs cbb_PipeChange exactly once, just below, even when the index
    // does not change.
    const QSignalBlocker block(cbb_Pipe);
    cbb_Pipe->setCurrentIndex(chosen);
  }
  cbb_PipeChange();
  // For a ditch, n and m come from the material text between "n=" or "m=" and a space, the bottom
  // width from the diameter column, and the depth from the inner diameter column between "×" and a
  // space.
  if (isTrapezoidDitch(s) || isRectDitch(s)) {
    edt_GouCuCaoXiShu->setText(extractBetween(s, QStringLiteral("n="), QStringLiteral(" ")));
    if (isTrapezoidDitch(s))
      edt_BianPoXiShu->setText(extractBetween(s, QStringLiteral("m="), QStringLiteral(" ")));
    edt_GouKuan->setText(cell(DetailColumn::Diameter));
    edt_GouShen->setText(extractBetween(cells.value(DetailColumn::InnerDiameter),
                                        QStringLiteral("×"), QStringLiteral(" ")));
  } else {
    // A pipe's item must match the cell's text exactly; otherwise findText gives −1 and no
    // diameter is selected.
    cbb_Diameter->setCurrentIndex(cbb_Diameter->findText(cell(DetailColumn::Diameter)));
  }
  edt_RepeatYear->setText(cell(DetailColumn::ReturnPeriod));
  edt_HengGuanPoDu->setText(cell(DetailColumn::Slope));
  edt_ZhuanFlow->setText(cell(DetailColumn::AdditionalFlow));
}

void TFormAddDetailData::changeEvent(QEvent *event) {
  QDialog::changeEvent(event);
  // The dialog closes as soon as it loses the focus to another window; a window of its own (the
  // branch hint) does not count.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
    QTimer::singleShot(0, this, [this] {
      for (const QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (w == this)
          return;
      if (!isActiveWindow())
        close();
    });
}
