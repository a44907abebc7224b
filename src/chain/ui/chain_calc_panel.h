#pragma once
// DetailCalcPanel: Panel_CalcDetail of the main window, the area of the outdoor detailed
// calculation (室外详算) that stands in the place of the calculation text for that type.
//
// It holds the six buttons btn_XiangSuan1 … btn_XiangSuan6, the two read-only totals and the
// segment grid SG_DetailCalc with its pop-up menu. The chain itself is a DetailCalcState
// (chain/chain_calc_data.h) the panel owns; the grid only shows it, through the texts of
// chain/chain_grid.h, and the calculation is calcDetailNetwork (chain/chain_network.h) on the
// session the window gives. The panel never reaches into the window: what it needs from it (the
// inputs, the balloon at an edit) comes through Host.
#include "chain/chain_calc_data.h"
#include "chain/chain_checks.h"
#include "chain/chain_data_file.h"
#include "chain/swmm_export.h"
#include "chain/ui/add_detail_data.h"
#include "chain/ui/calc_workbook_command.h"
#include "engine/storm_calc_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class CalcSession;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QScreen;
class QTableWidget;

// Where the maximised calculation area (最大化计算区) stands on a screen whose available area is
// `available`: the client area as wide as the grid (`gridWidth`) plus a margin, 518 high, both
// cut to what the screen holds with the window frame around it; centred, its frame's top-left
// corner on the screen, so that the title bar and its close box can always be reached.
QRect maximisedAreaGeometry(int gridWidth, const QRect &available);

class DetailCalcPanel : public QWidget {
  Q_OBJECT
public:
  explicit DetailCalcPanel(QWidget *parent = nullptr);

  struct Host {
    std::function<CalcSession *()> session; // null until the window has made its session
    // The main window's inputs as they stand (t1, default slope, 按内径计算, city …).
    std::function<CalcInputs()> readInputs;
    // The balloon at a main-window edit the calculation refused.
    std::function<void(CalcEdit edit, const QString &text)> showInputBalloon;
  };
  void setHost(Host host) { m_host = std::move(host); }

  // Asked before deleting and clearing: (text, title) → OK. Shown for the calculation's stops
  // and errors: (text). Tests replace both.
  std::function<bool(const QString &text, const QString &title)> confirm;
  std::function<void(const QString &text)> showError;
  // 载入数据 puts a file's settings into the main window as the user would choose them: province
  // and city (only where the pickers list them), the three edits, the default material and
  // 按内径计算, each as far as the file was read. The window sets it.
  std::function<void(const DetailFileLoad &load)> applyFileSettings;
  // The data file's dialogs and boxes; tests replace them. The save dialog gets the proposed
  // path and the open dialog the folder; both give the chosen path, or empty for cancel.
  std::function<QString(const QString &proposedPath)> askSaveFileName;
  std::function<QString(const QString &folder)> askOpenFileName;
  std::function<void(const QString &text, const QString &title)> showInformation;
  std::function<bool(const QString &text, const QString &title)> askQuestion;
  // The design storm of the SWMM model for the inputs' city at P over the duration (min);
  // throws AppError where the city has no storm of that shape. The window sets it.
  std::function<SwmmRain(const CalcInputs &inputs, double P, double durationMin)> modelRain;
  // The save dialog of 输出SWMM模型…: the proposed path in, the chosen one (or empty) out.
  std::function<QString(const QString &proposedPath)> askSwmmFileName;

  DetailCalcState &detailState() { return m_state; }
  QTableWidget *grid() const { return SG_DetailCalc; }

  // Gives btn_XiangSuan1 … btn_XiangSuan6 equal widths that, with the spaces between them, fill
  // the panel's width and no more.
  void sizeButtons();
  // The window decides the panel's size, as it does the memo's in the other types; the buttons
  // and the grid follow it and never enlarge the window.
  QSize minimumSizeHint() const override;

  // The grid: header texts and widths; rows first … last (1-based grid rows) from the records.
  void RefreshStringGridHeader(bool isStartInit, bool haveSubArea);
  void RefreshDetailGridRows(int first, int last);
  // The selected grid row, 1-based; 0 for none.
  int selectedRow() const;
  void selectRow(int row);

  // The pop-up menu's commands.
  void DeleteSegment();
  void MoveSegmentUp();
  void MoveSegmentDown();
  void ClearAllData();
  // 高程设置...: the chain's elevation settings in their dialog; a change marks the chain changed.
  void showElevationSettings();
  // 粘贴地面标高: a column of ground elevations, one manhole a line (pasteGroundColumn). Returns
  // the reason it was refused (also shown), or empty.
  QString pasteGround(const QString &text);
  // Runs the elevation settings dialog; tests replace it. True for 确定.
  std::function<bool(QDialog &dialog)> runElevationDialog = [](QDialog &d) {
    return d.exec() == QDialog::Accepted;
  };
  // Checked: moves the panel into the maximised host window on the main window's screen and
  // waits there until the window is closed (its close box, F11 again, or this item unchecked).
  void mni_MaxXiangSuanAreaClick();
  QWidget *hostWindow() const { return m_hostWindow; } // TFormDetailCalc while it is open

  // The entry dialog in its three modes.
  void ShowAddSegmentDialog();
  void ShowInsertSegmentDialog();
  void ShowModifySegmentDialog();
  void mni_InsertRowClick();
  TFormAddDetailData *entryDialog() const; // the open dialog, or null

  // The six buttons, by their tag.
  void btn_XiangSuan1Click(int tag);
  // 初算 (recalc false) or 复算 (true).
  void CalcDetailNetwork(bool recalc);
Q_SIGNALS:
  // After every 初算 or 复算, whatever its outcome: what shows the chain's results redraws.
  void chainCalculated();

public:
  // 保存数据 and 载入数据: the chain and the main-window settings to and from a data file
  // (chain/chain_data_file.h). A load ends with 复算.
  void SaveDetailData();
  // 输出SWMM模型…: the computed chain as a SWMM 5 model (chain/swmm_export.h) with the city's
  // design storm at the window's P over 120 min.
  void exportSwmmModel();
  void LoadDetailData();
  // 输出结果: the workbook of the rows the grid shows. Tests replace the command's dialogs.
  void exportCalcWorkbook();
  CalcWorkbookCommand &workbookCommand() { return m_workbook; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void buildButtons();
  void buildGrid();
  void buildPopupMenu();
  void showTotals();
  // Greys the computed cells of every row while the chain is not computed since its last change.
  void showStaleCells();
  // The elevation columns come after the check column, for a chain with elevation inputs.
  static constexpr int FirstElevationColumn = DetailGridCheckColumn + 1;
  bool showsElevations() const;
  // The elevation cells of every row, with the findings as tips (a broken rule in red).
  void fillElevationCells();
  int dataRows() const;

  Host m_host;
  DetailCalcState m_state;
  QTableWidget *SG_DetailCalc = nullptr;
  QLineEdit *edt_TotalPipeLength = nullptr;
  QLineEdit *edt_TotalAreaNum = nullptr;
  QMenu *PopupMenu_StringGrid = nullptr;
  QAction *mni_MaxXiangSuanArea = nullptr;
  QWidget *m_hostWindow = nullptr;       // TFormDetailCalc while the area is maximised
  QPointer<TFormAddDetailData> m_dialog; // at most one; it deletes itself when closed
  CalcWorkbookCommand m_workbook{this};

  QString dataFolder() const;
  // Widens the grid's columns to the widest text of rows first … last seen since the table was
  // started, up to a limit; a text cut at the limit shows whole as its cell's tip.
  void sizeColumnsToContents(int first, int last);
  QList<int> m_contentWidths; // per column, the widest text so far

  TFormAddDetailData *newDialog();
  // A new dialog prepared as add prepares it: the window's materials and defaults, the fields
  // of the chosen material.
  TFormAddDetailData *newEntryDialog(TFormAddDetailData::Mode mode);
  QScreen *windowScreen() const;
  // The check column of segment `index` (0-based), with the material's pipe kind.
  DetailCheckCell checkCell(int index) const;
  // Shows a check on its grid row (0-based): tip, colour, and the tint of an overloaded row.
  void markCheckedRow(int gridRow, const DetailCheckCell &check);
};
