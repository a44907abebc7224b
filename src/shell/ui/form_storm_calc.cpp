// The main window: its frame, menus and boxes, start-up and shutdown.
#include "shell/ui/form_storm_calc.h"

#include "build_settings.h"
#include "catalogue/ui/pinyin_picker.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "common/ui/elided_label.h"
#include "common/ui/wide_popup_combo.h"
#include "presentation/render/font_measurer.h"
#include "presentation/ui/formula_panel.h"
#include "shell/app_startup.h"
#include "shell/ui/balloon_hint.h"
#include "shell/ui/numeric_edit.h"
#include "shell/ui/repeat_year_combo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Client area of the window (below the menu bar) and the height of the formula box.
constexpr int ClientWidth = 466;
constexpr int ClientHeight = 623;
constexpr int FormulaBoxHeight = 141;
// One row of input fields: caption buttons and edits are this high, rows this far apart.
constexpr int RowHeight = 25;
constexpr int RowGap = 6;
constexpr int CaptionButtonWidth = 105;
constexpr int RightEditWidth = 100;

QFont windowFont() {
  // 微软雅黑 12 px, with the CJK sans face as the fallback where it is not installed.
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(12);
  return font;
}
} // namespace

TFormStormCalc::TFormStormCalc(QWidget *parent) : TFormStormCalc(StartupSources{}, parent) {}

TFormStormCalc::TFormStormCalc(const StartupSources &sources, QWidget *parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("FormStormCalc"));
  setWindowTitle(windowCaption());
  setFont(windowFont());
  // System menu and minimise button only: the window is not maximised.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  buildWindow();
  FormCreate(sources);
}

TFormStormCalc::~TFormStormCalc() {
  FormDestroy();
  // The controls go before the engine and the database they call into.
  delete takeCentralWidget();
}

QString TFormStormCalc::applicationTitle() {
  return QStringLiteral("霖算 ") + QString::fromUtf8(BuildSettings::WebAddress);
}

QString TFormStormCalc::windowCaption() {
  return QStringLiteral("霖算(") + QString::fromUtf8(BuildSettings::WebAddress) +
         QStringLiteral(")");
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TFormStormCalc::buildWindow() {
  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(central);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);

  buildMenus();
  buildFormulaBox();
  buildCalculationBox();
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2, 1);

  BalloonHint1 = new TBalloonHint(this);

  // The window's client area is 466 × 623 below the menu bar; centred on the screen.
  resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TFormStormCalc::buildMenus() {
  QMenuBar *bar = menuBar();
  const auto addMenu = [bar](const char *name, const QString &title) {
    QMenu *menu = bar->addMenu(title);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
  };
  const auto addItem = [](QMenu *menu, const char *name, const QString &caption) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };

  QMenu *file = addMenu("menu_File", QStringLiteral("文件(&F)"));
  menu_ShowAreaDefine = addItem(file, "menu_ShowAreaDefine", QStringLiteral("显示适用范围图示"));
  menu_ShowAreaDefine->setCheckable(true);
  menu_ShowAreaDefine->setChecked(true);
  menu_ScrollCalcBookToBotoom =
      addItem(file, "menu_ScrollCalcBookToBotoom", QStringLiteral("计算书自动滚动至末尾"));
  menu_ScrollCalcBookToBotoom->setCheckable(true);
  menu_PipeInfo = addItem(file, "menu_PipeInfo", QStringLiteral("编辑管道参数"));
  file->addSeparator();
  Menu_Exit = addItem(file, "Menu_Exit", QStringLiteral("退出"));
  connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);

  QMenu *edit = addMenu("menu_Edit", QStringLiteral("编辑(&E)"));
  addItem(edit, "BMP2", QStringLiteral("保存公式图片(BMP格式)"));
  addItem(edit, "mniJPG2", QStringLiteral("保存公式图片(JPG格式)"));
  addItem(edit, "mniPNG2", QStringLiteral("保存公式图片(PNG格式)"));
  edit->addSeparator();
  addItem(edit, "Menu_AddNew", QStringLiteral("添加新公式"));
  menu_modify = addItem(edit, "menu_modify", QStringLiteral("修改公式"));
  menu_Del = addItem(edit, "menu_Del", QStringLiteral("删除公式"));

  QMenu *tools = addMenu("menu_Tools", QStringLiteral("工具(&T)"));
  addItem(tools, "N12", QStringLiteral("雨水管优化计算"));
  addItem(tools, "N13", QStringLiteral("矩形(梯形)明沟计算"));

  QMenu *help = addMenu("menu_Help", QStringLiteral("帮助(&H)"));
  addItem(help, "Menu_help1", QStringLiteral("帮助"));
  addItem(help, "menuVisitCity", QStringLiteral("公式城市列表"));
  addItem(help, "Menu_Update", QStringLiteral("检查更新..."));
  addItem(help, "Menu_AddQQ", QStringLiteral("加QQ讨论群"));
  addItem(help, "Menu_About", QStringLiteral("关于"));

  QAction *visitWeb = bar->addAction(QStringLiteral("访问官网(&W)"));
  visitWeb->setObjectName(QStringLiteral("menu_VisitWeb"));

  // The formula panel's pop-up menu.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  addItem(PopupMenu1, "BMP1", QStringLiteral("保存公式图片(BMP格式)"));
  addItem(PopupMenu1, "JPG1", QStringLiteral("保存公式图片(JPG格式)"));
  addItem(PopupMenu1, "PNG1", QStringLiteral("保存公式图片(PNG格式)"));
  PopupMenu1->addSeparator();
  addItem(PopupMenu1, "mni_EditFormula", QStringLiteral("编辑公式"));
  addItem(PopupMenu1, "Menu_DelCurrentFormula", QStringLiteral("删除公式"));
}

void TFormStormCalc::buildFormulaBox() {
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setFixedHeight(FormulaBoxHeight);
  auto *box = new QVBoxLayout(GroupBox1);
  box->setContentsMargins(6, 6, 6, 5);
  box->setSpacing(3);

  // Province and city, and the custom formula commands.
  auto *pickers = new QHBoxLayout;
  pickers->setSpacing(4);
  auto *provinceLabel = new QLabel(QStringLiteral("省/直辖市："), GroupBox1);
  provinceLabel->setObjectName(QStringLiteral("LabelProvince"));
  cbb_Province = new TPinyinPicker(GroupBox1);
  cbb_Province->setObjectName(QStringLiteral("cbb_Province"));
  auto *cityLabel = new QLabel(QStringLiteral("市/地："), GroupBox1);
  cityLabel->setObjectName(QStringLiteral("LabelCity"));
  cbb_City = new TPinyinPicker(GroupBox1);
  cbb_City->setObjectName(QStringLiteral("cbb_City"));
  for (TPinyinPicker *picker : {cbb_Province, cbb_City}) {
    picker->setFixedHeight(RowHeight);
    picker->setMinimumWidth(60);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Enabled once start-up has listed the provinces.
    picker->setEnabled(false);
  }
  buttonAdd = new QPushButton(QStringLiteral("添加"), GroupBox1);
  buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
  ButtonModify = new QPushButton(QStringLiteral("修改"), GroupBox1);
  ButtonModify->setObjectName(QStringLiteral("ButtonModify"));
  for (QPushButton *button : {buttonAdd, ButtonModify})
    button->setFixedSize(44, RowHeight);
  provinceLabel->setBuddy(cbb_Province);
  cityLabel->setBuddy(cbb_City);
  pickers->addWidget(provinceLabel);
  pickers->addWidget(cbb_Province, 1);
  pickers->addSpacing(4);
  pickers->addWidget(cityLabel);
  pickers->addWidget(cbb_City, 1);
  pickers->addSpacing(4);
  pickers->addWidget(buttonAdd);
  pickers->addWidget(ButtonModify);
  box->addLayout(pickers);

  // The formula.
  auto *formula = new QHBoxLayout;
  formula->setSpacing(2);
  LabelFormulaTitle = new QLabel(QStringLiteral("暴雨强度："), GroupBox1);
  LabelFormulaTitle->setObjectName(QStringLiteral("LabelFormulaTitle"));
  PanelFormula = new TFormulaPanel(GroupBox1);
  PanelFormula->setFixedHeight(48);
  PanelFormula->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  PanelFormula->setPopupMenu(PopupMenu1);
  formula->addWidget(LabelFormulaTitle, 0, Qt::AlignVCenter);
  formula->addWidget(PanelFormula, 1);
  box->addLayout(formula);

  // The city's formulas and the main-formula option.
  auto *list = new QHBoxLayout;
  list->setSpacing(6);
  ComboBoxFormulaInCity = new TWidePopupComboBox(GroupBox1);
  ComboBoxFormulaInCity->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
  ComboBoxFormulaInCity->setFixedHeight(23);
  ComboBoxFormulaInCity->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ComboBoxFormulaInCity->setMinimumContentsLength(8);
  ComboBoxFormulaInCity->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  chk_ShowMainFOnly = new QCheckBox(QStringLiteral("总公式优先，取消自动选择"), GroupBox1);
  chk_ShowMainFOnly->setObjectName(QStringLiteral("chk_ShowMainFOnly"));
  chk_ShowMainFOnly->setToolTip(QStringLiteral("优先显示主公式，取消根据P-t自动选择"));
  list->addWidget(ComboBoxFormulaInCity, 1);
  list->addWidget(chk_ShowMainFOnly);
  box->addLayout(list);

  // How many formulas the city has, and the link to share a formula.
  auto *notice = new QHBoxLayout;
  notice->setSpacing(6);
  Label_Notice = new TElidedLabel(GroupBox1);
  Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
  Label_Notice->setFrameShape(QFrame::Panel);
  Label_Notice->setFrameShadow(QFrame::Sunken);
  Label_Notice->setFixedHeight(20);
  Label_Notice->setTextFormat(Qt::PlainText);
  LabelGoShare = new QLabel(GroupBox1);
  LabelGoShare->setObjectName(QStringLiteral("LabelGoShare"));
  LabelGoShare->setTextFormat(Qt::RichText);
  LabelGoShare->setText(QStringLiteral("<a href=\"share\"> 我有新公式 </a>"));
  LabelGoShare->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  notice->addWidget(Label_Notice, 1);
  notice->addWidget(LabelGoShare);
  box->addLayout(notice);

  connect(cbb_Province, &TPinyinPicker::changed, this,
          [this] { guarded([this] { cbb_ProvinceChange(); }); });
  connect(cbb_Province, &TPinyinPicker::aboutToDropDown, this, [this] { cbb_ProvinceDropDown(); });
  connect(cbb_City, &TPinyinPicker::changed, this,
          [this] { guarded([this] { cbb_CityChange(); }); });
  connect(cbb_City, &TPinyinPicker::aboutToDropDown, this, [this] { cbb_CityDropDown(); });
  connect(ComboBoxFormulaInCity, &QComboBox::activated, this, [this](int index) {
    m_session->state().FormulaList.selected = index;
    guarded([this] { ComboBoxFormulaInCityChange(); });
  });
  connect(chk_ShowMainFOnly, &QCheckBox::clicked, this,
          [this] { guarded([this] { chk_ShowMainFOnlyClick(); }); });
  chk_ShowMainFOnly->installEventFilter(this);
}

QToolButton *TFormStormCalc::makeCaptionButton(const char *name, const QString &caption, int tag,
                                               bool clickable) {
  auto *button = new QToolButton(GroupBox2);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(CaptionButtonWidth, RowHeight);
  button->setProperty("tag", tag);
  if (clickable)
    connect(button, &QToolButton::clicked, this, [this, tag] { Q_EMIT hintPictureRequested(tag); });
  return button;
}

TNumericEdit *TFormStormCalc::makeEdit(const char *name, const QString &text,
                                       const QString &placeholder) {
  auto *edit = new TNumericEdit(GroupBox2);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setText(text);
  edit->setPlaceholderText(placeholder);
  edit->setFixedHeight(RowHeight);
  connect(edit, &TNumericEdit::keyReleased, this,
          [this] { guarded([this] { MyCalcFuncMain(); }); });
  connect(edit, &TNumericEdit::mousePressed, this, &TFormStormCalc::hideBalloon);
  return edit;
}

void TFormStormCalc::buildCalculationBox() {
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  m_calcBoxLayout = new QVBoxLayout(GroupBox2);
  m_calcBoxLayout->setContentsMargins(4, 8, 4, 4);
  m_calcBoxLayout->setSpacing(0);

  // Calculation types.
  auto *types = new QHBoxLayout;
  types->setContentsMargins(6, 0, 0, 0);
  types->setSpacing(0);
  const auto makeRadio = [this](const char *name, const QString &caption, int tag) {
    auto *radio = new QRadioButton(caption, GroupBox2);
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
  {
    const QSignalBlocker blocker(RadioButton1);
    RadioButton1->setChecked(true);
  }
  // Left edges 10, 139, 267 and 363 inside the box.
  RadioButton1->setFixedWidth(129);
  RadioButton2->setFixedWidth(128);
  RadioButton3->setFixedWidth(96);
  types->addWidget(RadioButton1);
  types->addWidget(RadioButton2);
  types->addWidget(RadioButton3);
  types->addWidget(RadioButton4);
  types->addStretch(1);
  m_calcBoxLayout->addLayout(types);
  m_calcBoxLayout->addSpacing(12);

  // Caption buttons and fields.
  btn_RepeatYear = makeCaptionButton("btn_RepeatYear", QStringLiteral("重现期P(年)："), 1);
  btn_StormTime = makeCaptionButton("btn_StormTime", QStringLiteral("降雨历时t(分钟)："), 2);
  btn_FlowK = makeCaptionButton("btn_FlowK", QStringLiteral("流量校正系数k："), 3);
  btn_FlowArea = makeCaptionButton("btn_FlowArea", QStringLiteral("汇水面积F(m²)："), 4);
  btn_RunoffCoefficient =
      makeCaptionButton("btn_RunoffCoefficient", QStringLiteral("综合径流系数ψ："), 5);
  btn_CalcAreaNum = makeCaptionButton("btn_CalcAreaNum", QStringLiteral("管道数量n："), 6);
  btn_HengGuanPoDu = makeCaptionButton("btn_HengGuanPoDu", QStringLiteral("排出管坡度(‰)："), 7);
  btn_XuanDiaoGuanPoDu =
      makeCaptionButton("btn_XuanDiaoGuanPoDu", QStringLiteral("悬吊管坡度(‰)："), 7);
  btn_Pipe = makeCaptionButton("btn_Pipe", QStringLiteral("管道材质："), 8);
  btn_GouKuan = makeCaptionButton("btn_GouKuan", QStringLiteral("沟渠底宽(m)："), 9, false);
  btn_GouCuCaoXiShu =
      makeCaptionButton("btn_GouCuCaoXiShu", QStringLiteral("沟渠粗糙系数："), 9, false);
  btn_BianPoXiShu = makeCaptionButton("btn_BianPoXiShu", QStringLiteral("边坡系数："), 9);

  EditRepeatYear = makeEdit("EditRepeatYear", QStringLiteral("5"), QStringLiteral("重现期P"));
  EditStormTime = makeEdit("EditStormTime", QStringLiteral("5"), QStringLiteral("输入暴雨历时t"));
  EditFlowK = makeEdit("EditFlowK", QStringLiteral("1"), QStringLiteral("流量矫正系数k"));
  EditFlowArea = makeEdit("EditFlowArea", QStringLiteral("500"), QStringLiteral("汇水面积F"));
  EditRunoffCoefficient =
      makeEdit("EditRunoffCoefficient", QStringLiteral("0.65"), QStringLiteral("综合径流系数ψ"));
  EditPipeNum = makeEdit("EditPipeNum", QStringLiteral("1"));
  EditHengGuanPoDu = makeEdit("EditHengGuanPoDu", QStringLiteral("10"));
  EditXuanDiaoGuanPoDu = makeEdit("EditXuanDiaoGuanPoDu", QStringLiteral("10"));
  EditGouKuan = makeEdit("EditGouKuan", QStringLiteral("0.40"));
  EditGouCuCaoXiShu = makeEdit("EditGouCuCaoXiShu", QStringLiteral("0.013"));
  EditBianPoXiShu = makeEdit("EditBianPoXiShu", QStringLiteral("2.0"));
  for (TNumericEdit *edit : {EditStormTime, EditRunoffCoefficient, EditPipeNum,
                             EditXuanDiaoGuanPoDu, EditGouCuCaoXiShu, EditBianPoXiShu})
    edit->setFixedWidth(RightEditWidth);

  ComboBoxRepeatYear = new TRepeatYearCombo(GroupBox2);
  ComboBoxRepeatYear->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
  ComboBoxRepeatYear->setFixedHeight(RowHeight);
  ComboBoxRepeatYear->hide();
  connect(ComboBoxRepeatYear, &QComboBox::activated, this,
          [this] { guarded([this] { ComboBoxRepeatYearChange(); }); });

  cbb_Pipe = new TWidePopupComboBox(GroupBox2);
  cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
  cbb_Pipe->setFixedHeight(RowHeight);
  cbb_Pipe->setMinimumContentsLength(6);
  cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbb_Pipe->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Narrowed beside the side slope it must not widen the window; its list shows names whole.
  cbb_Pipe->setMinimumWidth(60);
  connect(cbb_Pipe, &QComboBox::activated, this, [this] { guarded([this] { cbb_PipeChange(); }); });

  chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), GroupBox2);
  chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));
  connect(chk_CalcByInner, &QCheckBox::clicked, this,
          [this] { guarded([this] { cbb_PipeChange(); }); });

  // Columns: left caption, left field (stretches), a gap, right caption, right field. The right
  // column keeps its distance to the box's right edge.
  m_fieldGrid = new QGridLayout;
  m_fieldGrid->setContentsMargins(4, 0, 22, 0);
  m_fieldGrid->setHorizontalSpacing(RowGap);
  m_fieldGrid->setVerticalSpacing(RowGap);
  m_fieldGrid->addItem(new QSpacerItem(1, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
  m_fieldGrid->setColumnStretch(1, 1);
  m_calcBoxLayout->addLayout(m_fieldGrid);

  // The result: the calculation text, or the detailed calculation's panel for type 4.
  m_resultGap = new QSpacerItem(0, 18, QSizePolicy::Minimum, QSizePolicy::Fixed);
  m_calcBoxLayout->addItem(m_resultGap);
  Memo_Result = new QPlainTextEdit(GroupBox2);
  Memo_Result->setObjectName(QStringLiteral("Memo_Result"));
  Memo_Result->setReadOnly(true);
  Memo_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_calcBoxLayout->addWidget(Memo_Result, 1);
  Panel_CalcDetail = new QWidget(GroupBox2);
  Panel_CalcDetail->setObjectName(QStringLiteral("Panel_CalcDetail"));
  Panel_CalcDetail->hide();
  m_calcBoxLayout->addWidget(Panel_CalcDetail, 1);

  applyFieldLayout();
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

void TFormStormCalc::FormCreate(const StartupSources &sources) {
  IsInitializing = true;
  ProvincePairs.clear();
  CityPairs.clear();

  QString settingsFolder = sources.settingsFolder;
  if (settingsFolder.isEmpty())
    settingsFolder = AppStartup::ensureSettingsFolder();
  else if (!settingsFolder.endsWith(u'/'))
    settingsFolder += u'/';
  SettingsFileName = settingsFolder + QStringLiteral("options.ini");

  ExeFolder = sources.exeFolder.isEmpty() ? AppFolders::exeFolder() : sources.exeFolder;
  if (!ExeFolder.endsWith(u'/'))
    ExeFolder += u'/';

  try {
    AppStartup::finishStagedPictureUpdate(ExeFolder);
  } catch (...) {
    // A staged picture update that cannot be finished is tried again at the next start.
  }

  // The session writes the temporary database; when it cannot, opening the database reports
  // why and ends the program.
  CalcSession::Sources session;
  session.exeFolder = ExeFolder;
  session.databaseBytes = sources.databaseBytes;
  session.key = sources.password;
  session.temporaryFolder = sources.temporaryFolder;
  // Aligned result lines are measured in the memo's font, as they are shown there.
  session.measure = fontWidthMeasurer([this] { return Memo_Result->font(); });
  m_session = std::make_unique<CalcSession>(std::move(session));
}

void TFormStormCalc::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The second phase waits for the event loop, so the window is on the screen meanwhile.
  if (!m_startupScheduled) {
    m_startupScheduled = true;
    QTimer::singleShot(0, this, &TFormStormCalc::StartupOnIdle);
  }
}

void TFormStormCalc::StartupOnIdle() {
  if (m_startupFinished || m_startupFailed)
    return;
  try {
    OpenFormulaDatabase();
    if (m_startupFailed)
      return;
    LoadPipeNames();
    {
      const QSignalBlocker blocker(RadioButton1);
      RadioButton1->setChecked(true);
    }
    RadioButton1Click(RadioButton1);
    IsInitializing = false;
    MyCalcFuncMain();
  } catch (const std::exception &e) {
    showErrorBox(Messages::ErrorPrefix + errorMessage(e), Messages::ErrorTitle);
  }
  if (m_startupFailed)
    return;

  IsInitializing = true;
  cbb_Province->setEnabled(true);
  cbb_City->setEnabled(true);
  // RestoreSettings belongs here, once the settings file is read: until then the window starts
  // with the first type's defaults and the first province and city.
  IsInitializing = false;

  try {
    MyCalcFuncMain();
  } catch (...) {
    // An error that escapes the last calculation of start-up is dropped.
  }
  m_startupFinished = true;
  Q_EMIT startupFinished();
}

bool TFormStormCalc::openDatabaseOrEnd() {
  // A full or unwritable temporary folder is no damaged program: say what failed and where.
  if (!m_session->databaseWriteError().isEmpty()) {
    showErrorBox(Messages::ErrorPrefix + m_session->databaseWriteError(), Messages::ErrorTitle);
    endProgram();
    return false;
  }
  const DatabaseFile::OpenResult result = m_session->open();
  switch (result.outcome) {
  case DatabaseFile::OpenResult::Opened:
    FormulaCountText = result.formulaCountText;
    DatabaseUpdateDate = result.databaseUpdateDate;
    return true;
  case DatabaseFile::OpenResult::MissingFile:
    showErrorBox(result.message, QStringLiteral("信息"));
    break;
  case DatabaseFile::OpenResult::ConnectFailed:
    showErrorBox(result.message, Messages::ErrorTitle);
    break;
  case DatabaseFile::OpenResult::WrongVersion:
    break;
  }
  endProgram();
  return false;
}

void TFormStormCalc::endProgram() {
  m_startupFailed = true;
  close();
}

void TFormStormCalc::OpenFormulaDatabase() {
  if (!openDatabaseOrEnd())
    return;
  // The custom formula file is read again; without it the lines read before stay. A file that
  // cannot be read costs its own formulas, not the database's: the lists are still filled.
  QString loadError;
  bool loaded = false;
  try {
    loaded = m_session->loadCustomFormulas();
  } catch (const AppError &e) {
    loadError = e.message();
  }
  ProvincePairs.assign(m_session->provinces());
  cbb_Province->setNamesSelectFirst(ProvincePairs.names());
  if (!loadError.isEmpty())
    showErrorBox(Messages::ErrorPrefix + loadError, Messages::ErrorTitle);
  else if (const QString skipped = SkippedLinesMessage(m_session->customFormulas());
           loaded && !skipped.isEmpty())
    showFileWarning(skipped);
  if (cbb_Province->count() > 0)
    cbb_ProvinceChange();
}

void TFormStormCalc::LoadPipeNames() {
  const QStringList names = m_session->pipes().pipeNames();
  const QSignalBlocker blocker(cbb_Pipe);
  cbb_Pipe->clear();
  cbb_Pipe->addItems(names);
  cbb_Pipe->setCurrentIndex(names.isEmpty() ? -1 : 0);
  if (const QString problem = m_session->pipes().customFileProblem(); !problem.isEmpty())
    showFileWarning(problem);
}

void TFormStormCalc::FormDestroy() {
  m_session->close();
  // SaveSettings belongs here, once the settings file is written; it must be skipped when
  // start-up ended before the settings were restored, or it would overwrite them with blanks.
  // The temporary database file goes with it.
}

// ---------------------------------------------------------------------------------------------
// Window events

void TFormStormCalc::moveEvent(QMoveEvent *event) {
  QMainWindow::moveEvent(event);
  WMMOVE();
}

void TFormStormCalc::WMMOVE() {
  if (m_areaDefineWindow && m_areaDefineWindow->isVisible()) {
    const QRect frame = frameGeometry();
    m_areaDefineWindow->move(frame.left() + frame.width(), frame.top());
  }
}

bool TFormStormCalc::eventFilter(QObject *watched, QEvent *event) {
  if (watched == chk_ShowMainFOnly && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
      guarded([this] { chk_ShowMainFOnlyKeyDown(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TFormStormCalc::guarded(const std::function<void()> &handler) {
  try {
    handler();
  } catch (const std::exception &e) {
    showErrorBox(errorMessage(e), applicationTitle());
  }
}

void TFormStormCalc::showErrorBox(const QString &text, const QString &title) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

void TFormStormCalc::showFileWarning(const QString &text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("注意"), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("FileWarningBox"));
  box.exec();
}

void TFormStormCalc::showMessage(const QString &text) {
  QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}
