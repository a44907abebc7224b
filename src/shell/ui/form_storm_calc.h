#pragma once
// TFormStormCalc: the main window of 霖算.
//
// Naming (the rule is in the README, "Names"): names the program's description gives
// (TFormStormCalc, MyCalcFuncMain, cbb_CityChange, EditRepeatYear, SettingsFileName …) are used as
// they stand; members of our own carry "m_"; functions of our own are camelCase (buildMenus,
// readInputs). A specified handler that a feature class carries out stays here as a one-line
// delegation, so every name of the description can still be found on the window.
//
// Map of the program as the window sees it:
//  - the window holds the frame, the menus, start-up and shutdown, and nothing it computes;
//  - CalcSession (src/session) owns the calculation: the temporary formula database, the custom
//    formulas, the pipes, the StormCalcState (AllData, CalcText, the city's formula list,
//    CurrentFormula, the formula panel) and the StormEngine with the design-flow sizing. Later
//    features take the session, never the window;
//  - FormulaBox (GroupBox1, src/shell/ui) lists provinces, cities and the city's formulas from
//    the session and mirrors its formula list and panel (FormulaPanel, src/presentation/ui;
//    PinyinPicker, src/catalogue/ui);
//  - CalculationBox (GroupBox2, src/shell/ui) holds the calculation types, the input fields
//    built from the field table (src/engine/calc_fields.h), the material list, and shows the
//    result: the memo, the error balloon, or the detailed calculation's panel
//    (DetailCalcPanel, src/chain/ui);
//  - MyCalcFuncMain here is the one place every trigger calls: it reads both boxes into
//    CalcInputs, runs the session and shows the CalcOutcome it returns.
//
// Start-up runs in two phases: the constructor (FormCreate) fixes the folders and makes the
// session, which writes the temporary database; StartupOnIdle runs once after the window is
// first shown and opens the database, fills the lists and runs the first calculations. The
// destructor (FormDestroy) closes the database; the temporary file goes with the session. While
// IsInitializing is set every trigger of the calculation lays the window out but calculates
// nothing.
#include "catalogue/picker_pairs.h"
#include "engine/storm_calc_state.h"
#include "presentation/render/formula_picture.h"
#include "presentation/ui/form_area_define.h"
#include "session/calc_session.h"
#include "shell/ui/formula_box.h"

#include <QByteArray>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

struct DetailFileLoad;
class QAction;
class QMenu;
class QRadioButton;
class CalculationBox;
class TFormAbout;
class TFormMyHint;
class CalcSheetCommands;
class ProfileView;
class CustomFormulaCommands;
class FormulaBox;

class TFormStormCalc : public QMainWindow {
  Q_OBJECT
public:
  // Where start-up takes its files from. The program uses the defaults; tests give a small
  // catalogue and their own folders.
  struct StartupSources {
    std::optional<QByteArray> databaseBytes; // default: the packaged database (resource STORM)
    std::optional<QByteArray> password;      // default: the packaged raw key (resource STORM_KEY)
    QString exeFolder;       // default: the folder of the executable (with a trailing "/")
    QString settingsFolder;  // default: the per-user settings folder (with a trailing "/")
    QString temporaryFolder; // default: the system's temporary folder
  };

  explicit TFormStormCalc(QWidget *parent = nullptr);
  explicit TFormStormCalc(const StartupSources &sources, QWidget *parent = nullptr);
  ~TFormStormCalc() override;

  // "霖算(" + web address + ")"
  static QString windowCaption();
  // "霖算 " + web address: the title of plain messages and of unexpected errors' boxes.
  static QString applicationTitle();
  // 微软雅黑 12 px, with the CJK sans face as the fallback where it is not installed. The program
  // sets it as the application's font before the window exists, so that no widget is laid out
  // in another font first.
  static QFont windowFont();

  // The one calculation every input change runs.
  void MyCalcFuncMain();
  // Keeps the applicability-area window docked to the right side after the window moved.
  void WMMOVE();

  // The applicability-area window, once it exists; WMMOVE drags it along.
  void setAreaDefineWindow(QWidget *window) { m_areaDefineWindow = window; }
  QWidget *areaDefineWindow() const { return m_areaDefineWindow; }

  CalcSession &session() { return *m_session; }
  const StormCalcState &calcState() const { return m_session->state(); }
  bool isInitializing() const { return IsInitializing; }
  bool isStartupFinished() const { return m_startupFinished; }
  // True when start-up hit a fatal error (damaged or wrong database) and closed the window.
  bool startupFailed() const { return m_startupFailed; }
  QString currentProvince() const;
  QString currentCity() const;
  const PickerPairs &provincePairs() const;
  const PickerPairs &cityPairs() const;
  CalcType calcType() const;
  QString databaseTempFileName() const { return m_session->databaseFileName(); }
  QString settingsFileName() const { return SettingsFileName; }
  QString exeFolder() const { return ExeFolder; }

  // Handlers that other parts of the window (settings, custom formulas, the detailed
  // calculation) run as the user's actions would.
  void RadioButton1Click(QRadioButton *sender);
  void cbb_PipeChange();
  void cbb_ProvinceChange();
  void cbb_CityChange();
  void chk_ShowMainFOnlyClick();
  void ComboBoxFormulaInCityChange();
  void openFormulaDatabase();
  // 帮助 → 检查更新...
  void Menu_UpdateClick();

  // The commands that show or save pictures, and the Help menu (one-line delegations).
  void BMP1Click(FormulaPictureFormat format);
  void menu_ShowAreaDefineClick();
  void ShowAreaPicture(const QString &province, const QString &city);
  void Menu_AboutClick();
  void Menu_help1Click();
  // The help window at the manual's section `section` (the top when empty); where only a printed
  // manual is installed the desktop shows it, where there is none a message says so.
  void showHelp(const QString &section);
  // The manual's page for the help window (it may not be installed).
  QString helpPage() const;
  void menuVisitCityClick();
  void Menu_AddQQClick();
  void menu_VisitWebClick();
  // The explanation picture `picture` (1 … 10) of a field's caption.
  void btn_RepeatYearClick(int picture);
  TFormAreaDefine *areaDefineForm() const { return m_areaDefine; }

  // The user's own formulas (CustomFormulaCommands): add or modify, the share link, delete.
  void buttonAddClick(FormulaCommand command);
  void LabelGoShareClick();
  void Menu_DelCurrentFormulaClick();
  CustomFormulaCommands *customFormulaCommands() const { return m_customFormulas; }
  // 文件 → 输出计算书(PDF)… and 打印计算书… (CalcSheetCommands).
  CalcSheetCommands *calcSheetCommands() const { return m_calcSheets; }
  // 文件 → 纵断面图: the chain's profile view, made at its first opening and kept; it follows
  // every 初算 and 复算 of the chain.
  void mni_ProfileViewClick();
  ProfileView *profileView() const { return m_profileView; }

  // options.ini: written once at shutdown (only after it was read at start, so a start that
  // failed leaves the user's file alone), read once at the end of start-up.
  void SaveSettings();
  void RestoreSettings();
  // The window's place and size: saved with the settings, restored before it is first shown.
  void SaveWindowPlacement();
  void RestoreWindowPlacement();
  // The Tools menu (the rain-pipe tool, the ditch tool) and the pipe parameter editor.
  enum class SmallTool { RainPipe, Ditch };
  void SmallToolClick(SmallTool tool);
  void menu_PipeInfoClick();

Q_SIGNALS:
  // StartupOnIdle has run to its end.
  void startupFinished();
  // menu_ShowAreaDefine is checked and a city's formulas were listed: show its area picture.
  void areaDefineRequested(const QString &province, const QString &city);
  // A caption button with a picture was clicked: show the explanation picture `picture`.
  void hintPictureRequested(int picture);

protected:
  void showEvent(QShowEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  // The settings are saved as the window closes, by the user, a termination signal or the end
  // of the session, and again (once only) if it is destroyed without closing.
  void closeEvent(QCloseEvent *event) override;

private:
  // Start-up and shutdown.
  void FormCreate(const StartupSources &sources);
  void StartupOnIdle();
  void FormDestroy();
  bool openDatabaseOrEnd();
  void endProgram();
  void LoadPipeNames();

  // Building the window.
  void buildWindow();
  // The menu bar and the formula panel's pop-up menu, one piece per menu.
  void buildMenus();
  void buildFileMenu(QMenu *file);
  void buildEditMenu(QMenu *edit);
  void buildToolsMenu(QMenu *tools);
  void buildHelpMenu(QMenu *help);
  void buildFormulaPopupMenu();
  void connectMenuCommands();
  void openIntensityWindow();
  // Help and the area picture, disabled with a tooltip where their files are not installed.
  void updateInstalledCommands();
  void connectBoxes();
  // A problem with one of the user's files that start-up works around ("注意", warning icon).
  void showFileWarning(const QString &text);

  CalcInputs readInputs() const;
  // 载入数据: the settings of a data file put into both boxes.
  void applyDetailFileSettings(const DetailFileLoad &load);

  // Files and folders (fixed by FormCreate).
  QString SettingsFileName;
  QString ExeFolder;
  QString FormulaCountText;
  QString DatabaseUpdateDate;

  bool IsInitializing = true;
  bool m_startupScheduled = false;
  bool m_startupFinished = false;
  bool m_startupFailed = false;
  bool m_settingsRestored = false;
  bool m_settingsSaved = false;

  // Made by FormCreate, after the boxes it measures its texts in.
  std::unique_ptr<CalcSession> m_session;
  QPointer<QWidget> m_areaDefineWindow;
  QPointer<TFormAreaDefine> m_areaDefine;
  TFormAbout *m_about = nullptr;
  TFormMyHint *m_hint = nullptr;
  CustomFormulaCommands *m_customFormulas = nullptr;
  CalcSheetCommands *m_calcSheets = nullptr;
  ProfileView *m_profileView = nullptr; // a child of the window, hidden when closed

  // Menus.
  QAction *menu_ShowAreaDefine = nullptr;
  QAction *menu_ScrollCalcBookToBotoom = nullptr;
  QAction *menu_StandardChecks = nullptr; // 规范校核: the block below the calculation text
  QAction *menu_PipeInfo = nullptr;
  class TFormPipeInfo *FormPipeInfo = nullptr; // made at its first opening, kept for the run
  QAction *Menu_Exit = nullptr;
  QAction *menu_modify = nullptr;
  QAction *menu_Del = nullptr;
  QMenu *PopupMenu1 = nullptr;

  FormulaBox *GroupBox1 = nullptr;
  CalculationBox *GroupBox2 = nullptr;
};
