#pragma once
// TFormStormCalc: the main window of 霖算.
//
// Map of the program as the window sees it:
//  - the window holds the controls and nothing it computes: it reads the controls into the core,
//    calls the core and shows what the core returns;
//  - StormCalcState (src/engine) holds the calculation: AllData, CalcText, the city's formula
//    list with its drop-down entries, CurrentFormula and what the formula panel shows;
//  - StormEngine::MyCalcFuncMain (src/engine) runs one calculation and returns a CalcOutcome
//    (balloon, message box, memo text); the window's MyCalcFuncMain is the one place every
//    trigger calls, and renders that outcome;
//  - FormulaDatabase, BuildProvinceList/BuildCityList/BuildCityFormulaList (src/catalogue) give
//    the pickers and the formula list, which the window mirrors into its drop-downs;
//  - PickerPairs (src/catalogue) keeps the pickers' names with their pinyin initials for the
//    typed search; TPinyinPicker (src/catalogue/ui) is the picker widget;
//  - TFormulaPanel (src/presentation/ui) draws the formula as a fraction;
//  - AppStartup (src/shell) does the file work of start-up and shutdown.
//
// Start-up runs in two phases: the constructor (FormCreate) fixes the folders and writes the
// temporary database; StartupOnIdle runs once after the window is first shown and opens the
// database, fills the lists and runs the first calculations. The destructor (FormDestroy) closes
// the database and removes the temporary file. While IsInitializing is set every trigger of the
// calculation lays the window out but calculates nothing.
#include "catalogue/picker_pairs.h"
#include "engine/storm_calc_state.h"
#include "session/calc_session.h"

#include <QByteArray>
#include <QGridLayout>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class TBalloonHint;
class TFormulaPanel;
class TNumericEdit;
class TPinyinPicker;
class TRepeatYearCombo;

class TFormStormCalc : public QMainWindow {
  Q_OBJECT
public:
  // Where start-up takes its files from. The program uses the defaults; tests give a small
  // catalogue and their own folders.
  struct StartupSources {
    std::optional<QByteArray> databaseBytes; // default: the packaged database (resource STORM)
    std::optional<QByteArray> password;      // default: the packaged raw key (resource STORM_KEY)
    QString exeFolder;      // default: the folder of the executable (with a trailing "/")
    QString settingsFolder; // default: the per-user settings folder (with a trailing "/")
    QString temporaryFolder; // default: the system's temporary folder
  };

  explicit TFormStormCalc(QWidget *parent = nullptr);
  explicit TFormStormCalc(const StartupSources &sources, QWidget *parent = nullptr);
  ~TFormStormCalc() override;

  // "霖算(" + web address + ")"
  static QString windowCaption();
  // "霖算 " + web address: the title of plain messages and of unexpected errors' boxes.
  static QString applicationTitle();

  // The one calculation every input change runs.
  void MyCalcFuncMain();
  // Keeps the applicability-area window docked to the right side after the window moved.
  void WMMOVE();

  // The applicability-area window, once it exists; WMMOVE drags it along.
  void setAreaDefineWindow(QWidget *window) { m_areaDefineWindow = window; }
  QWidget *areaDefineWindow() const { return m_areaDefineWindow; }

  const StormCalcState &calcState() const { return m_session->state(); }
  bool isInitializing() const { return IsInitializing; }
  bool isStartupFinished() const { return m_startupFinished; }
  // True when start-up hit a fatal error (damaged or wrong database) and closed the window.
  bool startupFailed() const { return m_startupFailed; }
  QString currentProvince() const { return CurrentProvince; }
  QString currentCity() const { return CurrentCity; }
  const PickerPairs &provincePairs() const { return ProvincePairs; }
  const PickerPairs &cityPairs() const { return CityPairs; }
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
  void OpenFormulaDatabase();

Q_SIGNALS:
  // StartupOnIdle has run to its end.
  void startupFinished();
  // menu_ShowAreaDefine is checked and a city's formulas were listed: show its area picture.
  void areaDefineRequested(const QString &province, const QString &city);
  // A caption button with a picture was clicked: show the explanation picture of `tag`.
  void hintPictureRequested(int tag);

protected:
  void showEvent(QShowEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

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
  void buildMenus();
  void buildFormulaBox();
  void buildCalculationBox();
  QToolButton *makeCaptionButton(const char *name, const QString &caption, int tag,
                                 bool clickable = true);
  TNumericEdit *makeEdit(const char *name, const QString &text, const QString &placeholder = {});

  // Calculation types and fields.
  void applyFieldLayout();
  void placeField(QWidget *widget, int row, int column, int columnSpan = 1,
                  Qt::Alignment alignment = {});
  void setDitchKindsInPipeList(bool remove);
  void selectPipeByPosition(int index);
  QString selectedPipe() const;

  // Pickers and the formula list.
  void LoadCityList(const QString &province);
  void cbb_ProvinceDropDown();
  void cbb_CityDropDown();
  void cityChangeSecondHalf();
  void mirrorFormulaList();
  void showRepeatYearList(const QStringList &repeatYears);
  void hideRepeatYearList();
  void ComboBoxRepeatYearChange();
  void chk_ShowMainFOnlyKeyDown();

  // The calculation.
  CalcInputs readInputs() const;
  void renderOutcome(const CalcOutcome &outcome);
  void mirrorFormulaPanel();
  TNumericEdit *editFor(CalcEdit edit) const;
  void hideBalloon();

  // Errors of a user action are shown the way the platform shows an unhandled error.
  void guarded(const std::function<void()> &handler);
  void showErrorBox(const QString &text, const QString &title);
  void showMessage(const QString &text);
  // A problem with one of the user's files that start-up works around ("注意", warning icon).
  void showFileWarning(const QString &text);

  // Files and folders (fixed by FormCreate).
  QString SettingsFileName;
  QString ExeFolder;
  QString FormulaCountText;
  QString DatabaseUpdateDate;

  bool IsInitializing = true;
  bool m_startupScheduled = false;
  bool m_startupFinished = false;
  bool m_startupFailed = false;

  // The database, the custom formulas, the pipes, the calculation state and the engine; made
  // by FormCreate.
  std::unique_ptr<CalcSession> m_session;
  PickerPairs ProvincePairs;
  PickerPairs CityPairs;
  QString CurrentProvince;
  QString CurrentCity;
  // The province whose cities the city picker lists (ProvincePairs may be searched meanwhile).
  QString m_cityListProvince;
  // The province and city the formula list was last built for.
  QString m_listProvince;
  QString m_listCity;
  QPointer<QWidget> m_areaDefineWindow;

  // Menus.
  QAction *menu_ShowAreaDefine = nullptr;
  QAction *menu_ScrollCalcBookToBotoom = nullptr;
  QAction *menu_PipeInfo = nullptr;
  QAction *Menu_Exit = nullptr;
  QAction *menu_modify = nullptr;
  QAction *menu_Del = nullptr;
  QMenu *PopupMenu1 = nullptr;

  // Formula box.
  QGroupBox *GroupBox1 = nullptr;
  TPinyinPicker *cbb_Province = nullptr;
  TPinyinPicker *cbb_City = nullptr;
  QPushButton *buttonAdd = nullptr;
  QPushButton *ButtonModify = nullptr;
  QLabel *LabelFormulaTitle = nullptr;
  TFormulaPanel *PanelFormula = nullptr;
  QComboBox *ComboBoxFormulaInCity = nullptr;
  QCheckBox *chk_ShowMainFOnly = nullptr;
  QLabel *Label_Notice = nullptr;
  QLabel *LabelGoShare = nullptr;

  // Calculation box.
  QGroupBox *GroupBox2 = nullptr;
  QRadioButton *RadioButton1 = nullptr;
  QRadioButton *RadioButton2 = nullptr;
  QRadioButton *RadioButton3 = nullptr;
  QRadioButton *RadioButton4 = nullptr;
  QGridLayout *m_fieldGrid = nullptr;
  QVBoxLayout *m_calcBoxLayout = nullptr;
  QSpacerItem *m_resultGap = nullptr;
  QToolButton *btn_RepeatYear = nullptr;
  QToolButton *btn_StormTime = nullptr;
  QToolButton *btn_FlowK = nullptr;
  QToolButton *btn_FlowArea = nullptr;
  QToolButton *btn_RunoffCoefficient = nullptr;
  QToolButton *btn_CalcAreaNum = nullptr;
  QToolButton *btn_HengGuanPoDu = nullptr;
  QToolButton *btn_XuanDiaoGuanPoDu = nullptr;
  QToolButton *btn_Pipe = nullptr;
  QToolButton *btn_GouKuan = nullptr;
  QToolButton *btn_GouCuCaoXiShu = nullptr;
  QToolButton *btn_BianPoXiShu = nullptr;
  TNumericEdit *EditRepeatYear = nullptr;
  TNumericEdit *EditStormTime = nullptr;
  TNumericEdit *EditFlowK = nullptr;
  TNumericEdit *EditFlowArea = nullptr;
  TNumericEdit *EditRunoffCoefficient = nullptr;
  TNumericEdit *EditPipeNum = nullptr;
  TNumericEdit *EditHengGuanPoDu = nullptr;
  TNumericEdit *EditXuanDiaoGuanPoDu = nullptr;
  TNumericEdit *EditGouKuan = nullptr;
  TNumericEdit *EditGouCuCaoXiShu = nullptr;
  TNumericEdit *EditBianPoXiShu = nullptr;
  TRepeatYearCombo *ComboBoxRepeatYear = nullptr;
  QComboBox *cbb_Pipe = nullptr;
  QCheckBox *chk_CalcByInner = nullptr;
  QPlainTextEdit *Memo_Result = nullptr;
  QWidget *Panel_CalcDetail = nullptr;
  TBalloonHint *BalloonHint1 = nullptr;
};
