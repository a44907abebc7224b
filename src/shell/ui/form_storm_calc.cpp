// The main window: its frame and menus, start-up and shutdown, and the calculation every input
// change runs.
#include "shell/ui/form_storm_calc.h"

#include "build_settings.h"
#include "catalogue/custom_formula_file.h"
#include "chain/chain_data_file.h"
#include "chain/chain_profile_source.h"
#include "chain/ui/chain_calc_panel.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "common/ui/desktop_open.h"
#include "common/ui/file_dialogs.h"
#include "engine/calc_messages.h"
#include "fit/ui/fit_window.h"
#include "help/about_links.h"
#include "help/ui/form_about.h"
#include "help/ui/form_my_hint.h"
#include "help/ui/help_commands.h"
#include "presentation/render/font_measurer.h"
#include "presentation/ui/form_area_define.h"
#include "presentation/ui/formula_picture_dialog.h"
#include "sheets/ui/calc_sheet_commands.h"
#include "sheets/ui/profile_view.h"
#include "shell/app_startup.h"
#include "shell/help_sections.h"
#include "shell/settings_file.h"
#include "shell/ui/calculation_box.h"
#include "shell/ui/custom_formula_commands.h"
#include "shell/ui/formula_box.h"
#include "shell/ui/help_key.h"
#include "shell/ui/help_window.h"
#include "shell/ui/installed_commands.h"
#include "shell/ui/live_commands.h"
#include "shell/ui/message_boxes.h"
#include "storm/swmm_rain.h"
#include "storm/ui/intensity_window.h"
#include "update/ui/form_update.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Client area of the window (below the menu bar).
constexpr int ClientWidth = 466;
constexpr int ClientHeight = 623;
} // namespace

QFont TFormStormCalc::windowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(12);
  return font;
}

TFormStormCalc::TFormStormCalc(QWidget *parent) : TFormStormCalc(StartupSources{}, parent) {}

TFormStormCalc::TFormStormCalc(const StartupSources &sources, QWidget *parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("FormStormCalc"));
  setWindowTitle(windowCaption());
  // Where the application font is already this one (the program sets it first), every widget
  // is created in it; elsewhere (a test's window) the window's own font is inherited instead.
  setFont(windowFont());
  // System menu and minimise button only: the window is not maximised.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  buildWindow();
  FormCreate(sources);
  // F1 in any of the program's windows opens the manual at that window's section.
  qApp->installEventFilter(
      new HelpKey([this](const QString &section) { showHelp(section); }, this));
}

TFormStormCalc::~TFormStormCalc() {
  FormDestroy();
  // The controls go before the session they call into.
  delete takeCentralWidget();
}

QString TFormStormCalc::applicationTitle() {
  return programTitle();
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
  // Commands whose action is not built yet stay disabled; the formula panel opens its menu only
  // when something in it works.
  LiveCommands::disableDeadItems(menuBar(), PopupMenu1);
  GroupBox1 = new FormulaBox(this, LiveCommands::hasLiveItem(PopupMenu1) ? PopupMenu1 : nullptr);
  GroupBox2 = new CalculationBox(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2, 1);
  connectBoxes();

  // The window's client area is 466 × 623 below the menu bar; centred on the screen. It may grow,
  // but not shrink below that: the fields and the outdoor chain's panel need all of it.
  resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
  setMinimumSize(size());
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

namespace {
QMenu *addNamedMenu(QMenuBar *bar, const char *name, const QString &title) {
  QMenu *menu = bar->addMenu(title);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction *addNamedItem(QMenu *menu, const char *name, const QString &caption) {
  QAction *action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}
} // namespace

void TFormStormCalc::buildMenus() {
  QMenuBar *bar = menuBar();
  buildFileMenu(addNamedMenu(bar, "menu_File", QStringLiteral("文件(&F)")));
  buildEditMenu(addNamedMenu(bar, "menu_Edit", QStringLiteral("编辑(&E)")));
  buildToolsMenu(addNamedMenu(bar, "menu_Tools", QStringLiteral("工具(&T)")));
  buildHelpMenu(addNamedMenu(bar, "menu_Help", QStringLiteral("帮助(&H)")));
  QAction *visitWeb = bar->addAction(QStringLiteral("访问官网(&W)"));
  visitWeb->setObjectName(QStringLiteral("menu_VisitWeb"));
  connect(visitWeb, &QAction::triggered, this,
          [this] { runGuarded(this, [this] { menu_VisitWebClick(); }); });
  buildFormulaPopupMenu();
  connectMenuCommands();
}

void TFormStormCalc::buildFileMenu(QMenu *file) {
  menu_ShowAreaDefine =
      addNamedItem(file, "menu_ShowAreaDefine", QStringLiteral("显示适用范围图示"));
  menu_ShowAreaDefine->setCheckable(true);
  menu_ShowAreaDefine->setChecked(true);
  menu_ScrollCalcBookToBotoom =
      addNamedItem(file, "menu_ScrollCalcBookToBotoom", QStringLiteral("计算书自动滚动至末尾"));
  menu_ScrollCalcBookToBotoom->setCheckable(true);
  menu_PipeInfo = addNamedItem(file, "menu_PipeInfo", QStringLiteral("编辑管道参数"));
  connect(menu_PipeInfo, &QAction::triggered, this, [this] { menu_PipeInfoClick(); });
  // The calculation sheet of what the window shows: the text, or the chain's table.
  file->addSeparator();
  m_calcSheets = new CalcSheetCommands(this);
  m_calcSheets->setHost(
      {[this] { return m_session.get(); }, [this] { return GroupBox2->calcType(); },
       [this] { return GroupBox2->memoText(); },
       [this]() -> const DetailCalcState * { return &GroupBox2->detailPanel()->detailState(); },
       [this] { return GroupBox2->calcByInner(); },
       [this] { return menu_StandardChecks->isChecked(); },
       [this] { return readTitleBlock(SettingsFileName, todayText()); },
       [this](const TitleBlock &block) { writeTitleBlock(SettingsFileName, block, todayText()); },
       [this](const QString &text) { showErrorBox(this, text, Messages::ErrorTitle); }});
  connect(addNamedItem(file, "mni_CalcSheetPdf", QStringLiteral("输出计算书(PDF)…")),
          &QAction::triggered, this, [this] { m_calcSheets->mni_CalcSheetPdfClick(); });
  connect(addNamedItem(file, "mni_PrintCalcSheet", QStringLiteral("打印计算书…")),
          &QAction::triggered, this, [this] { m_calcSheets->mni_PrintCalcSheetClick(); });
  connect(addNamedItem(file, "mni_ProfileView", QStringLiteral("纵断面图")), &QAction::triggered,
          this, &TFormStormCalc::mni_ProfileViewClick);
  file->addSeparator();
  Menu_Exit = addNamedItem(file, "Menu_Exit", QStringLiteral("退出"));
  connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);
  // The area pictures may not be installed: the command says so.
  file->setToolTipsVisible(true);
  connect(file, &QMenu::aboutToShow, this, &TFormStormCalc::updateInstalledCommands);
}

void TFormStormCalc::buildEditMenu(QMenu *edit) {
  addNamedItem(edit, "BMP2", QStringLiteral("保存公式图片(BMP格式)"));
  addNamedItem(edit, "mniJPG2", QStringLiteral("保存公式图片(JPG格式)"));
  addNamedItem(edit, "mniPNG2", QStringLiteral("保存公式图片(PNG格式)"));
  edit->addSeparator();
  connect(addNamedItem(edit, "Menu_AddNew", QStringLiteral("添加新公式")), &QAction::triggered,
          this, [this] { buttonAddClick(FormulaCommand::Add); });
  menu_modify = addNamedItem(edit, "menu_modify", QStringLiteral("修改公式"));
  connect(menu_modify, &QAction::triggered, this,
          [this] { buttonAddClick(FormulaCommand::Modify); });
  menu_Del = addNamedItem(edit, "menu_Del", QStringLiteral("删除公式"));
  // The catalogue's formulas the user deleted come back.
  connect(addNamedItem(edit, "menu_RestoreHidden", QStringLiteral("恢复隐藏的公式")),
          &QAction::triggered, this, [this] { m_customFormulas->menu_RestoreHiddenClick(); });
  // The checks against the outdoor drainage standard below the calculation text.
  edit->addSeparator();
  menu_StandardChecks = addNamedItem(edit, "menu_StandardChecks", QStringLiteral("规范校核"));
  menu_StandardChecks->setCheckable(true);
  menu_StandardChecks->setChecked(true);
  connect(menu_StandardChecks, &QAction::triggered, this, [this] {
    if (calcType() != CalcType::OutdoorDetail)
      runGuarded(this, [this] { MyCalcFuncMain(); });
  });
}

void TFormStormCalc::buildToolsMenu(QMenu *tools) {
  connect(addNamedItem(tools, "N12", QStringLiteral("雨水管优化计算")), &QAction::triggered, this,
          [this] { SmallToolClick(SmallTool::RainPipe); });
  connect(addNamedItem(tools, "N13", QStringLiteral("矩形(梯形)明沟计算")), &QAction::triggered,
          this, [this] { SmallToolClick(SmallTool::Ditch); });
  connect(addNamedItem(tools, "mni_IntensityTable", QStringLiteral("暴雨强度查算表与曲线")),
          &QAction::triggered, this, &TFormStormCalc::openIntensityWindow);
  // A formula compiled from a table or from rainfall records; a saved one is listed at once.
  connect(addNamedItem(tools, "mni_FitFormula", QStringLiteral("暴雨强度公式编制")),
          &QAction::triggered, this, [this] {
            showFitWindow(this, session(),
                          [this](const QString &, const QString &) { openFormulaDatabase(); });
          });
}

void TFormStormCalc::buildHelpMenu(QMenu *help) {
  addNamedItem(help, "Menu_help1", QStringLiteral("帮助"));
  addNamedItem(help, "menuVisitCity", QStringLiteral("公式城市列表"));
  connect(addNamedItem(help, "Menu_Update", QStringLiteral("检查更新...")), &QAction::triggered,
          this, &TFormStormCalc::Menu_UpdateClick);
  addNamedItem(help, "Menu_AddQQ", QStringLiteral("加QQ讨论群"));
  addNamedItem(help, "Menu_About", QStringLiteral("关于"));
  // The manual may not be installed: the command says so.
  help->setToolTipsVisible(true);
  connect(help, &QMenu::aboutToShow, this, &TFormStormCalc::updateInstalledCommands);
}

void TFormStormCalc::buildFormulaPopupMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  addNamedItem(PopupMenu1, "BMP1", QStringLiteral("保存公式图片(BMP格式)"));
  addNamedItem(PopupMenu1, "JPG1", QStringLiteral("保存公式图片(JPG格式)"));
  addNamedItem(PopupMenu1, "PNG1", QStringLiteral("保存公式图片(PNG格式)"));
  PopupMenu1->addSeparator();
  addNamedItem(PopupMenu1, "mni_EditFormula", QStringLiteral("编辑公式"));
  addNamedItem(PopupMenu1, "Menu_DelCurrentFormula", QStringLiteral("删除公式"));
  PopupMenu1->addSeparator();
  connect(addNamedItem(PopupMenu1, "mni_IntensityTable1", QStringLiteral("暴雨强度查算表与曲线")),
          &QAction::triggered, this, &TFormStormCalc::openIntensityWindow);
}

// The commands that sit in more than one menu (the menu bar and the formula panel's pop-up menu),
// and the window's own requests.
void TFormStormCalc::connectMenuCommands() {
  for (QAction *del : {menu_Del, findChild<QAction *>(QStringLiteral("Menu_DelCurrentFormula"))})
    connect(del, &QAction::triggered, this, [this] { Menu_DelCurrentFormulaClick(); });

  // Pictures, the about box, the manual and the links.
  const auto onAction = [this](const char *name, auto handler) {
    for (QAction *action : findChildren<QAction *>(QString::fromLatin1(name)))
      connect(action, &QAction::triggered, this,
              [this, handler] { runGuarded(this, [this, handler] { handler(this); }); });
  };
  const std::pair<const char *, FormulaPictureFormat> pictureCommands[] = {
      {"BMP1", FormulaPictureFormat::Bmp}, {"BMP2", FormulaPictureFormat::Bmp},
      {"JPG1", FormulaPictureFormat::Jpg}, {"mniJPG2", FormulaPictureFormat::Jpg},
      {"PNG1", FormulaPictureFormat::Png}, {"mniPNG2", FormulaPictureFormat::Png}};
  for (const auto &command : pictureCommands) {
    const FormulaPictureFormat format = command.second;
    onAction(command.first, [format](TFormStormCalc *w) { w->BMP1Click(format); });
  }
  onAction("menu_ShowAreaDefine", [](TFormStormCalc *w) { w->menu_ShowAreaDefineClick(); });
  onAction("Menu_About", [](TFormStormCalc *w) { w->Menu_AboutClick(); });
  onAction("Menu_help1", [](TFormStormCalc *w) { w->Menu_help1Click(); });
  onAction("menuVisitCity", [](TFormStormCalc *w) { w->menuVisitCityClick(); });
  onAction("Menu_AddQQ", [](TFormStormCalc *w) { w->Menu_AddQQClick(); });
  connect(this, &TFormStormCalc::areaDefineRequested, this,
          [this](const QString &province, const QString &city) {
            runGuarded(this, [&] { ShowAreaPicture(province, city); });
          });
  connect(this, &TFormStormCalc::hintPictureRequested, this,
          [this](int picture) { btn_RepeatYearClick(picture); });
}

// The intensity table, IDF curves and the Chicago storm of the formula chosen here.
void TFormStormCalc::openIntensityWindow() {
  showIntensityWindow(this, session(), [this] {
    const CalcInputs in = readInputs();
    return FormulaSource{in.province, in.city, in.showMainFOnly};
  });
}

void TFormStormCalc::mni_ProfileViewClick() {
  if (!m_profileView) {
    m_profileView = new ProfileView(this);
    m_profileView->setWindowFlag(Qt::Window);
    m_profileView->setAttribute(Qt::WA_DeleteOnClose, false);
    DetailCalcPanel *panel = GroupBox2->detailPanel();
    m_profileView->setSource([panel] { return chainProfileOf(panel->detailState()); });
    connect(panel, &DetailCalcPanel::chainCalculated, m_profileView, &ProfileView::refresh);
    m_profileView->resize(960, 700);
  }
  m_profileView->refresh();
  m_profileView->show();
  m_profileView->raise();
  m_profileView->activateWindow();
}

void TFormStormCalc::BMP1Click(FormulaPictureFormat format) {
  const StormCalcState &state = m_session->state();
  const CityFormulaList &list = state.FormulaList;
  const QString item = list.selected >= 0 && list.selected < list.entries.size()
                           ? list.entries[list.selected].text
                           : QString();
  // A panel that shows a message instead of a formula has nothing to draw.
  if (!state.Panel.formulaVisible || state.Panel.texts.top.isEmpty()) {
    showErrorBox(this, Messages::ErrorPrefix + CalcMessages::NoFormula, Messages::ErrorTitle);
    return;
  }
  FormulaPictureDialog::BMP1Click(this, format, state.Panel.texts, state.AllData.Province,
                                  state.AllData.City, item);
}

void TFormStormCalc::ShowAreaPicture(const QString &province, const QString &city) {
  if (!m_areaDefine) {
    m_areaDefine = new TFormAreaDefine(this, AppFolders::dataFolder(ExeFolder));
    setAreaDefineWindow(m_areaDefine);
  }
  m_areaDefine->ShowAreaPicture(province, city);
}

void TFormStormCalc::menu_ShowAreaDefineClick() {
  if (!isVisible())
    return;
  if (menu_ShowAreaDefine->isChecked())
    ShowAreaPicture(currentProvince(), currentCity());
  else
    delete m_areaDefine;
}

void TFormStormCalc::Menu_AboutClick() {
  if (!m_about)
    m_about = new TFormAbout(this);
  m_about->setManualFile(AboutLinks::findManual(AppFolders::dataFolder(ExeFolder)));
  m_about->ShowAbout(QString::fromUtf8(BuildSettings::ProgramVersion), FormulaCountText,
                     DatabaseUpdateDate);
}

void TFormStormCalc::Menu_help1Click() {
  showHelp(QString());
}

QString TFormStormCalc::helpPage() const {
  return AppFolders::dataFolder(ExeFolder) + HelpSections::HelpPage;
}

void TFormStormCalc::showHelp(const QString &section) {
  if (QFileInfo(helpPage()).isFile()) {
    HelpWindow::open(helpPage(), section, this);
    return;
  }
  // An installation with only a printed manual beside the program: the desktop shows it.
  if (!HelpCommands::Menu_help1Click(AppFolders::dataFolder(ExeFolder)).isEmpty())
    return;
  QMessageBox box(
      QMessageBox::Information, QStringLiteral("提示"),
      InstalledCommands::NoManual.arg(QDir::toNativeSeparators(AppFolders::dataFolder(ExeFolder))),
      QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}
void TFormStormCalc::menuVisitCityClick() {
  HelpCommands::menuVisitCityClick(this);
}
void TFormStormCalc::Menu_AddQQClick() {
  HelpCommands::Menu_AddQQClick(this);
}
void TFormStormCalc::menu_VisitWebClick() {
  HelpCommands::visitHomePage(this);
}

void TFormStormCalc::btn_RepeatYearClick(int picture) {
  if (!m_hint)
    m_hint = new TFormMyHint(this);
  QString caption = GroupBox2->hintCaption();
  caption.chop(1); // the full-width colon
  m_hint->showPicture(picture, caption, this);
}

void TFormStormCalc::Menu_UpdateClick() {
  // An upgrade that ran through has started the new program: this one ends as on closing.
  if (showUpdateWindow(this, defaultUpdateSettings(ExeFolder))) {
    close();
    QCoreApplication::exit(0);
  }
}

void TFormStormCalc::connectBoxes() {
  // The outdoor chain calculates on the session with the window's inputs.
  GroupBox2->detailPanel()->setHost({[this] { return m_session.get(); },
                                     [this] { return readInputs(); },
                                     [this](CalcEdit edit, const QString &text) {
                                       CalcOutcome balloon;
                                       balloon.status = CalcOutcome::Status::InputRejected;
                                       balloon.balloonEdit = edit;
                                       balloon.balloonText = text;
                                       GroupBox2->showOutcome(balloon);
                                     }});
  GroupBox2->detailPanel()->modelRain = [this](const CalcInputs &in, double P, double duration) {
    const ModelRain rain =
        modelDesignRain(*m_session, {in.province, in.city, in.showMainFOnly}, P, duration);
    return SwmmRain{rain.gage, rain.sections, rain.description, duration};
  };
  GroupBox2->detailPanel()->applyFileSettings = [this](const DetailFileLoad &load) {
    applyDetailFileSettings(load);
  };
  GroupBox1->setHost({[this] { MyCalcFuncMain(); }, [this] { GroupBox2->clearMemo(); },
                      [this](const QStringList &years) { GroupBox2->showRepeatYearList(years); },
                      [this] { GroupBox2->hideRepeatYearList(); }});
  connect(GroupBox1, &FormulaBox::cityListed, this,
          [this](const QString &province, const QString &city) {
            if (menu_ShowAreaDefine->isChecked())
              Q_EMIT areaDefineRequested(province, city);
          });
  connect(GroupBox1, &FormulaBox::formulaCommandRequested, this,
          [this](FormulaCommand command) { buttonAddClick(command); });
  connect(GroupBox1, &FormulaBox::shareLinkActivated, this, [this] { LabelGoShareClick(); });
  connect(GroupBox1, &FormulaBox::commandsEnabledChanged, this, [this](bool enabled) {
    LiveCommands::setEnabled(menu_Del, enabled);
    LiveCommands::setEnabled(menu_modify, enabled);
  });
  GroupBox2->calculate = [this] { MyCalcFuncMain(); };
  connect(GroupBox2, &CalculationBox::hintPictureRequested, this,
          &TFormStormCalc::hintPictureRequested);
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

void TFormStormCalc::FormCreate(const StartupSources &sources) {
  IsInitializing = true;

  QString settingsFolder = sources.settingsFolder;
  if (settingsFolder.isEmpty())
    settingsFolder = AppFolders::ensureSettingsFolder();
  else if (!settingsFolder.endsWith(u'/'))
    settingsFolder += u'/';
  QDir().mkpath(settingsFolder);
  SettingsFileName = settingsFolder + QStringLiteral("options.ini");
  // Every file dialog opens where the user last put a file of its kind, across runs.
  FileDialogs::setFolderStore(
      {[file = SettingsFileName](const QString &key) {
         return readSettingsText(file, FolderKeys::Section, key);
       },
       [file = SettingsFileName](const QString &key, const QString &folder) {
         try {
           writeSettingsTexts(file, FolderKeys::Section, {{key, folder}});
         } catch (const std::exception &) {
           // A folder not remembered costs one click; the file itself was written.
         }
       }});
  RestoreWindowPlacement();

  ExeFolder = sources.exeFolder.isEmpty() ? AppFolders::exeFolder() : sources.exeFolder;
  if (!ExeFolder.endsWith(u'/'))
    ExeFolder += u'/';

  // An installed program belongs to the system's package manager, which updates it; it writes
  // nothing beside its executable, so it neither finishes staged pictures nor updates itself.
  if (AppFolders::installedDataFolder(ExeFolder).isEmpty()) {
    try {
      AppStartup::finishStagedPictureUpdate(ExeFolder);
    } catch (...) {
      // A staged picture update that cannot be finished is tried again at the next start.
    }
  } else if (auto *update = findChild<QAction *>(QStringLiteral("Menu_Update"))) {
    LiveCommands::setEnabled(update, false);
  }

  // The session writes the temporary database; when it cannot, opening the database reports
  // why and ends the program.
  CalcSession::Sources session;
  session.exeFolder = ExeFolder;
  session.databaseBytes = sources.databaseBytes;
  session.key = sources.password;
  session.temporaryFolder = sources.temporaryFolder;
  // Aligned result lines are measured in the memo's font, as they are shown there.
  session.measure = fontWidthMeasurer([this] { return GroupBox2->memoFont(); });
  m_session = std::make_unique<CalcSession>(std::move(session));
  GroupBox1->setSession(m_session.get());
  m_customFormulas = new CustomFormulaCommands(this, m_session.get(), GroupBox1);
  m_customFormulas->setSettingsFile(SettingsFileName);
  updateInstalledCommands();
}

void TFormStormCalc::updateInstalledCommands() {
  InstalledCommands::update(findChild<QAction *>(QStringLiteral("Menu_help1")), menu_ShowAreaDefine,
                            AppFolders::dataFolder(ExeFolder), helpPage());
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
    openFormulaDatabase();
    if (m_startupFailed)
      return;
    LoadPipeNames();
    GroupBox2->checkFirstType();
    RadioButton1Click(GroupBox2->typeButton(CalcType::RoofSingle));
    IsInitializing = false;
    MyCalcFuncMain();
  } catch (const std::exception &e) {
    showErrorBox(this, Messages::withErrorPrefix(errorMessage(e)), Messages::ErrorTitle);
  }
  if (m_startupFailed)
    return;

  updateInstalledCommands();
  IsInitializing = true;
  GroupBox1->enablePickers();
  try {
    RestoreSettings();
  } catch (const std::exception &e) {
    showErrorBox(this, Messages::withErrorPrefix(errorMessage(e)), Messages::ErrorTitle);
  }
  m_settingsRestored = true;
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
    showErrorBox(this, Messages::ErrorPrefix + m_session->databaseWriteError(),
                 Messages::ErrorTitle);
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
    showErrorBox(this, result.message, QStringLiteral("信息"));
    break;
  case DatabaseFile::OpenResult::ConnectFailed:
    showErrorBox(this, result.message, Messages::ErrorTitle);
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

void TFormStormCalc::openFormulaDatabase() {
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
  if (!loadError.isEmpty())
    showErrorBox(this, Messages::ErrorPrefix + loadError, Messages::ErrorTitle);
  else if (const QString skipped = skippedLinesMessage(m_session->customFormulas());
           loaded && !skipped.isEmpty())
    showFileWarning(skipped);
  GroupBox1->fillProvinces();
}

void TFormStormCalc::LoadPipeNames() {
  GroupBox2->setPipeNames(m_session->pipes().pipeNames());
  if (const QString problem = m_session->pipes().customFileProblem(); !problem.isEmpty())
    showFileWarning(problem);
}

void TFormStormCalc::FormDestroy() {
  m_session->close();
  SaveSettings();
  // The temporary database file goes with the session.
}

void TFormStormCalc::closeEvent(QCloseEvent *event) {
  SaveSettings();
  QMainWindow::closeEvent(event);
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

// ---------------------------------------------------------------------------------------------
// The calculation and the handlers the boxes carry out

CalcInputs TFormStormCalc::readInputs() const {
  CalcInputs in;
  GroupBox2->readInputs(in);
  GroupBox1->readInputs(in);
  in.scrollCalcBookToBottom = menu_ScrollCalcBookToBotoom->isChecked();
  in.standardChecks = menu_StandardChecks->isChecked();
  in.isInitializing = IsInitializing;
  return in;
}

void TFormStormCalc::MyCalcFuncMain() {
  GroupBox2->clearResult();
  GroupBox1->showFormulaLabels();
  if (IsInitializing)
    return;

  const CalcOutcome outcome = m_session->calculate(readInputs());
  GroupBox1->mirrorFormulaPanel();
  GroupBox1->mirrorFormulaList();
  if (GroupBox2->showOutcome(outcome) && !outcome.messageText.isEmpty())
    showErrorBox(this, outcome.messageText, Messages::ErrorTitle);
}

void TFormStormCalc::showFileWarning(const QString &text) {
  showWarning(this, text, QStringLiteral("注意"));
}

CalcType TFormStormCalc::calcType() const {
  return GroupBox2->calcType();
}
QString TFormStormCalc::currentProvince() const {
  return GroupBox1->currentProvince();
}
QString TFormStormCalc::currentCity() const {
  return GroupBox1->currentCity();
}
const PickerPairs &TFormStormCalc::provincePairs() const {
  return GroupBox1->provincePairs();
}
const PickerPairs &TFormStormCalc::cityPairs() const {
  return GroupBox1->cityPairs();
}

void TFormStormCalc::applyDetailFileSettings(const DetailFileLoad &load) {
  // The place as the user would pick it: a province change lists its cities and selects the
  // first, then the file's city where that list holds it. Names the pickers lack change nothing.
  if (load.province)
    GroupBox1->selectProvinceNamed(*load.province);
  if (load.city)
    GroupBox1->selectCityNamed(*load.city);
  const CalcInputs before = readInputs();
  CalcInputs in = before;
  const auto *pipes = GroupBox2->findChild<QComboBox *>(QStringLiteral("cbb_Pipe"));
  QStringList materials;
  for (int i = 0; pipes && i < pipes->count(); ++i)
    materials << pipes->itemText(i);
  applyDetailFileInputs(load, materials, in);
  GroupBox2->setEditText(CalcEdit::EditRepeatYear, in.EditRepeatYear);
  GroupBox2->selectRepeatYearItem(in.EditRepeatYear);
  GroupBox2->setEditText(CalcEdit::EditStormTime, in.EditStormTime);
  if (in.pipeMaterial != before.pipeMaterial &&
      GroupBox2->selectPipeIndex(static_cast<int>(materials.indexOf(in.pipeMaterial))))
    cbb_PipeChange();
  if (in.calcByInner != before.calcByInner) {
    GroupBox2->setCalcByInner(in.calcByInner);
    cbb_PipeChange();
  }
  GroupBox2->setEditText(CalcEdit::EditHengGuanPoDu, in.EditHengGuanPoDu);
}

void TFormStormCalc::RadioButton1Click(QRadioButton *sender) {
  GroupBox2->RadioButton1Click(sender);
}
void TFormStormCalc::cbb_PipeChange() {
  GroupBox2->cbb_PipeChange();
}
void TFormStormCalc::cbb_ProvinceChange() {
  GroupBox1->cbb_ProvinceChange();
}
void TFormStormCalc::cbb_CityChange() {
  GroupBox1->cbb_CityChange();
}
void TFormStormCalc::chk_ShowMainFOnlyClick() {
  GroupBox1->chk_ShowMainFOnlyClick();
}
void TFormStormCalc::ComboBoxFormulaInCityChange() {
  GroupBox1->ComboBoxFormulaInCityChange();
}

void TFormStormCalc::buttonAddClick(FormulaCommand command) {
  m_customFormulas->buttonAddClick(command);
}
void TFormStormCalc::LabelGoShareClick() {
  m_customFormulas->LabelGoShareClick();
}
void TFormStormCalc::Menu_DelCurrentFormulaClick() {
  m_customFormulas->Menu_DelCurrentFormulaClick();
}
