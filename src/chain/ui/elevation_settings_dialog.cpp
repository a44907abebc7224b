/*
 * Shows a chain's elevation settings in a modal form and reads them back. setSettings copies the
 * settings in, puts each choice into its combo box by index and each number into its edit, then
 * enables only the edits those choices use. The two combo signals keep that enabling current as
 * the user changes a choice. On 确定, accept calls readSettings, which parses the used edits and
 * then judges the whole with elevationSettingsProblem. Only when both pass are the stored settings
 * replaced and the dialog closed; otherwise the reason stays shown in red.
 */
#include "chain/ui/elevation_settings_dialog.h"

#include "common/number_format.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *numberEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QString metres(double value) {
  return formatGeneral(value);
}

} // namespace

ElevationSettingsDialog::ElevationSettingsDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormElevationSettings"));
  setWindowTitle(QStringLiteral("高程设置"));
  auto *form = new QFormLayout;
  cbb_Start = new QComboBox(this);
  cbb_Start->setObjectName(QStringLiteral("cbb_Start"));
  // The item order must follow ChainStart, because setSettings and readSettings convert between
  // index and enumeration with a plain cast; the same holds for the connection and cover-place
  // boxes below.
  cbb_Start->addItems({QStringLiteral("按最小覆土"), QStringLiteral("给定起点埋深"),
                       QStringLiteral("给定起点管内底标高")});
  edt_StartValue = numberEdit(this, "edt_StartValue");
  cbb_Connection = new QComboBox(this);
  cbb_Connection->setObjectName(QStringLiteral("cbb_Connection"));
  cbb_Connection->addItems({nodeConnectionText(NodeConnection::CrownMatching),
                            nodeConnectionText(NodeConnection::WaterSurfaceMatching)});
  cbb_CoverPlace = new QComboBox(this);
  cbb_CoverPlace->setObjectName(QStringLiteral("cbb_CoverPlace"));
  // 自定 must stay at the index of CoverPlace::Typed, since coverPlaceChanged and readSettings
  // compare the index with that value.
  cbb_CoverPlace->addItems(
      {QStringLiteral("车行道下 0.7 m"), QStringLiteral("人行道下 0.6 m"), QStringLiteral("自定")});
  edt_TypedCover = numberEdit(this, "edt_TypedCover");
  edt_DropLimit = numberEdit(this, "edt_DropLimit");
  edt_DropLimit->setToolTip(QStringLiteral("检查井处跌水超过此值时应设跌水井"));
  edt_BurialLimit = numberEdit(this, "edt_BurialLimit");
  edt_BurialLimit->setToolTip(QStringLiteral("埋深超过此值时在规范校核中提示（造价和施工）"));
  form->addRow(QStringLiteral("第一管段起点："), cbb_Start);
  form->addRow(QStringLiteral("起点埋深或管内底标高(m)："), edt_StartValue);
  form->addRow(QStringLiteral("管道衔接："), cbb_Connection);
  form->addRow(QStringLiteral("管顶最小覆土："), cbb_CoverPlace);
  form->addRow(QStringLiteral("自定最小覆土(m)："), edt_TypedCover);
  form->addRow(QStringLiteral("跌水井限值(m)："), edt_DropLimit);
  form->addRow(QStringLiteral("埋深限值(m)："), edt_BurialLimit);
  lbl_Problem = new QLabel(this);
  lbl_Problem->setObjectName(QStringLiteral("lbl_Problem"));
  lbl_Problem->setStyleSheet(QStringLiteral("color: #c00000"));
  lbl_Problem->setWordWrap(true);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  auto *layout = new QVBoxLayout(this);
  auto *note = new QLabel(QStringLiteral("地面标高在管段对话框中输入，或在表格的右键菜单中"
                                         "“粘贴地面标高”（每个检查井一行）。"),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addLayout(form);
  layout->addWidget(lbl_Problem);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &ElevationSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(cbb_Start, &QComboBox::currentIndexChanged, this, [this] { startChanged(); });
  connect(cbb_CoverPlace, &QComboBox::currentIndexChanged, this, [this] { coverPlaceChanged(); });
  // Starts from default-constructed settings, so the form shows their values until the caller
  // passes its own.
  setSettings({});
}

// m_settings keeps every field, including any the form does not show, so that readSettings can
// start from it.
void ElevationSettingsDialog::setSettings(const ChainElevationSettings &s) {
  m_settings = s;
  cbb_Start->setCurrentIndex(int(s.start));
  edt_StartValue->setText(metres(s.startValue));
  cbb_Connection->setCurrentIndex(int(s.connection));
  cbb_CoverPlace->setCurrentIndex(int(s.coverPlace));
  edt_TypedCover->setText(metres(s.typedCover));
  edt_DropLimit->setText(metres(s.dropLimit));
  edt_BurialLimit->setText(metres(s.burialLimit));
  // Called directly because setCurrentIndex emits no signal when the index is already the one set,
  // which would leave the edits enabled as before.
  startChanged();
  coverPlaceChanged();
}

void ElevationSettingsDialog::startChanged() {
  edt_StartValue->setEnabled(cbb_Start->currentIndex() != int(ChainStart::MinimumCover));
}

void ElevationSettingsDialog::coverPlaceChanged() {
  edt_TypedCover->setEnabled(cbb_CoverPlace->currentIndex() == int(CoverPlace::Typed));
}

// Works on a copy of the stored settings, so a refusal leaves `out` untouched and fields outside
// the form pass through unchanged.
bool ElevationSettingsDialog::readSettings(ChainElevationSettings &out, QString &problem) const {
  ChainElevationSettings s = m_settings;
  s.start = ChainStart(cbb_Start->currentIndex());
  s.connection = NodeConnection(cbb_Connection->currentIndex());
  s.coverPlace = CoverPlace(cbb_CoverPlace->currentIndex());
  // Each edit, with the name its error message uses, the field it fills and whether the current
  // choices use it. A disabled edit is skipped and its field keeps the stored value.
  const struct {
    QLineEdit *edit;
    const char16_t *label;
    double *value;
    bool used;
  } fields[] = {
      {edt_StartValue, s.start == ChainStart::Depth ? u"起点埋深" : u"起点管内底标高",
       &s.startValue, s.start != ChainStart::MinimumCover},
      {edt_TypedCover, u"自定最小覆土", &s.typedCover, s.coverPlace == CoverPlace::Typed},
      {edt_DropLimit, u"跌水井限值", &s.dropLimit, true},
      {edt_BurialLimit, u"埋深限值", &s.burialLimit, true},
  };
  for (const auto &f : fields) {
    if (!f.used)
      continue;
    // The first used edit that does not parse is the only one named.
    if (!parseNumber(f.edit->text().trimmed(), *f.value)) {
      problem = QStringLiteral("出错：[%1]数值有误，请检查！").arg(QString::fromUtf16(f.label));
      return false;
    }
  }
  // The values are judged together against their limits only after every used field has parsed.
  if (const QString p = elevationSettingsProblem(s); !p.isEmpty()) {
    problem = QStringLiteral("出错：") + p;
    return false;
  }
  out = s;
  return true;
}

void ElevationSettingsDialog::accept() {
  QString problem;
  // readSettings writes m_settings only on success, so a refused 确定 keeps the earlier settings and
  // leaves the dialog open.
  if (!readSettings(m_settings, problem)) {
    lbl_Problem->setText(problem);
    return;
  }
  lbl_Problem->clear();
  QDialog::accept();
}
