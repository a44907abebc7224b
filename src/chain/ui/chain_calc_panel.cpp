#include "chain/ui/chain_calc_panel.h"

#include "chain/calc_workbook.h"
#include "chain/chain_checks.h"
#include "chain/chain_elevation_columns.h"
#include "chain/chain_grid.h"
#include "chain/chain_network.h"
#include "chain/network_data_file.h"
#include "chain/ui/add_detail_data.h"
#include "chain/ui/elevation_settings_dialog.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "common/ui/file_dialogs.h"
#include "hydraulics/ditch_hydraulics.h"
#include "session/calc_session.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>

namespace {

struct ButtonInfo {
  int tag;
  QString caption;
  QString hint;
};

// Space between the six buttons; a grid column grows with its texts up to MaxColumnWidth.
constexpr int ButtonSpacing = 4;
constexpr int CellPadding = 12;
constexpr int MaxColumnWidth = 280;

const QString InformationTitle = QStringLiteral("提示");
const QString QuestionTitle = QStringLiteral("询问");

// A row whose pipe or ditch does not carry its design flow, and the check text of a broken rule.
const QColor OverloadedRowTint(0xFF, 0xD6, 0xD6);
const QColor BrokenCheckText(0xC0, 0x00, 0x00);

} // namespace

DetailCalcPanel::DetailCalcPanel(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel_CalcDetail"));
  confirm = [this](const QString &text, const QString &title) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  };
  showError = [this](const QString &text) {
    QMessageBox box(QMessageBox::Critical, Messages::ErrorTitle, text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
  };
  showInformation = [this](const QString &text, const QString &title) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box.exec();
  };
  askQuestion = [this](const QString &text, const QString &title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  };
  // The file must exist to be opened; the save dialog asks before replacing one. The filters
  // show their names only: the names already carry their patterns.
  askSaveFileName = [this](const QString &proposedPath) {
    return FileDialogs::getSaveFileName(
        this, FileDialogs::Kind::DataFile, QString(), proposedPath,
        QStringLiteral("文本文件（*.txt）(*.txt);;文本文件（*.*）(*)"), nullptr,
        QFileDialog::HideNameFilterDetails);
  };
  askSwmmFileName = [this](const QString &proposedPath) {
    return FileDialogs::getSaveFileName(this, FileDialogs::Kind::DataFile, QString(), proposedPath,
                                        QStringLiteral("SWMM 5 模型（*.inp）(*.inp)"), nullptr,
                                        QFileDialog::HideNameFilterDetails);
  };
  askOpenFileName = [this](const QString &) {
    return FileDialogs::getOpenFileName(
        this, FileDialogs::Kind::DataFile, QString(),
        QStringLiteral("文本文件（*.txt）(*.txt);;  所有文件（*.*）(*)"), nullptr,
        QFileDialog::HideNameFilterDetails);
  };
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The window sizes the panel; the buttons follow its width (sizeButtons), never the reverse.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  buildButtons();
  buildGrid();
  buildPopupMenu();
  // A new table: the header and one empty data row, its number cell blank.
  RefreshStringGridHeader(true, false);
}

void DetailCalcPanel::buildButtons() {
  const ButtonInfo buttons[] = {
      {1, QStringLiteral("输入数据"), QStringLiteral("输入原始数据")},
      {2, QStringLiteral("保存数据"), QString()},
      {3, QStringLiteral("载入数据"), QStringLiteral("载入保存的数据")},
      {4, QStringLiteral("初  算"), QStringLiteral("锁定坡度自动计算")},
      {5, QStringLiteral("输出结果"), QStringLiteral("输入计算书到excel表格")},
      {6, QStringLiteral("复  算"), QStringLiteral("锁定管径、坡度自动计算")},
  };
  auto *row = new QHBoxLayout;
  row->setSpacing(ButtonSpacing);
  for (const ButtonInfo &b : buttons) {
    auto *button = new QPushButton(b.caption, this);
    button->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(b.tag));
    button->setToolTip(b.hint);
    button->setProperty("tag", b.tag);
    connect(button, &QPushButton::clicked, this, [this, tag = b.tag] { btn_XiangSuan1Click(tag); });
    row->addWidget(button);
  }
  row->addStretch(1);
  static_cast<QVBoxLayout *>(layout())->addLayout(row);

  auto *totals = new QHBoxLayout;
  const auto addTotal = [this, totals](const char *name, const QString &caption,
                                       const QString &unit) {
    totals->addWidget(new QLabel(caption, this));
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // A line edit's own minimum is the font's widest glyph, which in a CJK font would push the
    // unit past the panel's right edge at the window's smallest width.
    edit->setMinimumWidth(48);
    totals->addWidget(edit, 1);
    totals->addWidget(new QLabel(unit, this));
    return edit;
  };
  edt_TotalPipeLength = addTotal("edt_TotalPipeLength", QStringLiteral("管(沟)总长(不含支管)："),
                                 QStringLiteral("m"));
  edt_TotalAreaNum =
      addTotal("edt_TotalAreaNum", QStringLiteral("总汇水面积："), QStringLiteral("ha"));
  static_cast<QVBoxLayout *>(layout())->addLayout(totals);
  showTotals();
}

void DetailCalcPanel::buildGrid() {
  SG_DetailCalc = new QTableWidget(this);
  SG_DetailCalc->setObjectName(QStringLiteral("SG_DetailCalc"));
  SG_DetailCalc->setSelectionBehavior(QAbstractItemView::SelectRows);
  SG_DetailCalc->setSelectionMode(QAbstractItemView::SingleSelection);
  SG_DetailCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG_DetailCalc->verticalHeader()->hide();
  SG_DetailCalc->verticalHeader()->setDefaultSectionSize(22);
  SG_DetailCalc->horizontalHeader()->setDefaultSectionSize(90);
  SG_DetailCalc->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  SG_DetailCalc->setContextMenuPolicy(Qt::CustomContextMenu);
  static_cast<QVBoxLayout *>(layout())->addWidget(SG_DetailCalc, 1);
}

void DetailCalcPanel::buildPopupMenu() {
  PopupMenu_StringGrid = new QMenu(this);
  PopupMenu_StringGrid->setObjectName(QStringLiteral("PopupMenu_StringGrid"));
  const auto add = [this](const char *name, const QString &caption, const QKeySequence &key,
                          auto handler) {
    QAction *action = PopupMenu_StringGrid->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
      action->setShortcut(key);
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // The grid takes the keys while it has the focus, not only through the open menu.
      SG_DetailCalc->addAction(action);
    }
    if constexpr (std::is_same_v<decltype(handler), std::nullptr_t>)
      action->setEnabled(false);
    else
      connect(action, &QAction::triggered, this, handler);
    return action;
  };
  add("mni_Add", QStringLiteral("添加 ..."), {}, [this] { ShowAddSegmentDialog(); });
  add("mni_Modify", QStringLiteral("修改 ..."), {}, [this] { ShowModifySegmentDialog(); });
  add("mni_InsertRow", QStringLiteral("插入一行"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
      [this] { mni_InsertRowClick(); });
  add("mni_DeleteRow", QStringLiteral("删除一行"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
      [this] { DeleteSegment(); });
  PopupMenu_StringGrid->addSeparator();
  add("mni_moveUp", QStringLiteral("向上移动"), QKeySequence(Qt::CTRL | Qt::Key_U),
      [this] { MoveSegmentUp(); });
  add("mni_MoveDown", QStringLiteral("向下移动"), QKeySequence(Qt::CTRL | Qt::Key_D),
      [this] { MoveSegmentDown(); });
  PopupMenu_StringGrid->addSeparator();
  add("mni_ClearAllData", QStringLiteral("清空所有数据"), {}, [this] { ClearAllData(); });
  add("mni_ExportSwmm", QStringLiteral("输出SWMM模型…"), {}, [this] { exportSwmmModel(); });
  PopupMenu_StringGrid->addSeparator();
  add("mni_ElevationSettings", QStringLiteral("高程设置..."), {},
      [this] { showElevationSettings(); });
  add("mni_PasteGround", QStringLiteral("粘贴地面标高"), {},
      [this] { pasteGround(QGuiApplication::clipboard()->text()); });
  PopupMenu_StringGrid->addSeparator();
  mni_MaxXiangSuanArea = add("mni_MaxXiangSuanArea", QStringLiteral("最大化计算区"),
                             QKeySequence(Qt::Key_F11), [this] { mni_MaxXiangSuanAreaClick(); });
  mni_MaxXiangSuanArea->setCheckable(true);
  connect(SG_DetailCalc, &QTableWidget::cellDoubleClicked, this,
          [this] { ShowModifySegmentDialog(); });
  connect(SG_DetailCalc, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    PopupMenu_StringGrid->popup(SG_DetailCalc->viewport()->mapToGlobal(pos));
  });
}

void DetailCalcPanel::sizeButtons() {
  // Six buttons and the five spaces between them fit the panel: none is cut at its right edge.
  const int width = (contentsRect().width() - 5 * ButtonSpacing) / 6;
  for (int i = 1; i <= 6; ++i)
    for (QWidget *button : findChildren<QWidget *>(QStringLiteral("btn_XiangSuan%1").arg(i)))
      button->setFixedWidth(std::max(0, width));
}

QSize DetailCalcPanel::minimumSizeHint() const {
  return {0, 0};
}

void DetailCalcPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  sizeButtons();
}

void DetailCalcPanel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  sizeButtons();
}

int DetailCalcPanel::dataRows() const {
  return SG_DetailCalc->rowCount();
}

void DetailCalcPanel::showTotals() {
  edt_TotalPipeLength->setText(m_state.shownTotalLength());
  edt_TotalAreaNum->setText(m_state.shownTotalArea());
}

void DetailCalcPanel::showStaleCells() {
  // The results of a chain changed since its calculation stay readable, greyed.
  const QBrush stale = m_state.computed ? QBrush() : QBrush(Qt::gray);
  const auto &schema = detailColumnSchema();
  for (int row = 0; row < SG_DetailCalc->rowCount(); ++row)
    for (int c = 0; c <= DetailGridCheckColumn; ++c)
      if (c == DetailGridCheckColumn || schema[size_t(c)].computed)
        if (QTableWidgetItem *item = SG_DetailCalc->item(row, c))
          item->setForeground(stale);
  // The worked-out elevations too; a cover found too small stays red.
  const auto &elevation = elevationColumnSchema();
  for (int row = 0; row < SG_DetailCalc->rowCount(); ++row)
    for (int e = 0; e < ElevationColumns && FirstElevationColumn + e < SG_DetailCalc->columnCount();
         ++e)
      if (elevation[size_t(e)].computed)
        if (QTableWidgetItem *item = SG_DetailCalc->item(row, FirstElevationColumn + e))
          item->setForeground(!m_state.computed                   ? QBrush(Qt::gray)
                              : item->data(Qt::UserRole).toBool() ? QBrush(BrokenCheckText)
                                                                  : QBrush());
}

bool DetailCalcPanel::showsElevations() const {
  return hasElevationData(m_state.DetailCalcList, m_state.elevation);
}

void DetailCalcPanel::fillElevationCells() {
  if (!showsElevations())
    return;
  const ElevationTable table = elevationTable(m_state);
  const int rows = std::min(dataRows(), int(table.rows.size()));
  for (int row = 0; row < rows; ++row)
    for (int e = 0; e < ElevationColumns; ++e) {
      QTableWidgetItem *item = SG_DetailCalc->item(row, FirstElevationColumn + e);
      if (!item) {
        item = new QTableWidgetItem;
        SG_DetailCalc->setItem(row, FirstElevationColumn + e, item);
      }
      item->setText(table.rows[row].value(e));
      item->setToolTip(QString());
      item->setData(Qt::UserRole, false);
    }
  // What was found shows at the cell it is about.
  for (const ElevationFinding &f : table.elevation.findings) {
    int row = -1, column = -1;
    if (f.kind == ElevationFinding::Kind::CoverBelowMinimum ||
        f.kind == ElevationFinding::Kind::DitchAboveGround) {
      row = f.segment;
      const bool atStart = f.node == f.segment;
      column = f.kind == ElevationFinding::Kind::CoverBelowMinimum
                   ? (atStart ? ElevationColumn::CoverStart : ElevationColumn::CoverEnd)
                   : (atStart ? ElevationColumn::BurialStart : ElevationColumn::BurialEnd);
    } else if (f.segment >= 0) {
      row = f.segment;
      column = ElevationColumn::InvertStart;
    }
    if (row < 0 || row >= rows)
      continue;
    QTableWidgetItem *item = SG_DetailCalc->item(row, FirstElevationColumn + column);
    const QString tip = item->toolTip();
    item->setToolTip(tip.isEmpty() ? f.text : tip + u'\n' + f.text);
    if (f.broken())
      item->setData(Qt::UserRole, true);
  }
  if (!table.elevation.computed())
    for (int row = 0; row < rows; ++row)
      SG_DetailCalc->item(row, FirstElevationColumn + ElevationColumn::InvertStart)
          ->setToolTip(QStringLiteral("高程未推算：") + table.elevation.missing);
}

void DetailCalcPanel::showElevationSettings() {
  ElevationSettingsDialog dialog(m_hostWindow ? m_hostWindow : window());
  dialog.setSettings(m_state.elevation);
  if (!runElevationDialog(dialog))
    return;
  if (dialog.settings() == m_state.elevation)
    return;
  m_state.elevation = dialog.settings();
  m_state.markChanged();
  RefreshDetailGridRows(1, dataRows());
}

QString DetailCalcPanel::pasteGround(const QString &text) {
  const QString problem = pasteGroundColumn(m_state.DetailCalcList, text);
  if (!problem.isEmpty()) {
    showError(Messages::ErrorPrefix + problem + QStringLiteral("。地面标高未改变。"));
    return problem;
  }
  m_state.markChanged();
  RefreshDetailGridRows(1, dataRows());
  return {};
}

void DetailCalcPanel::RefreshStringGridHeader(bool isStartInit, bool haveSubArea) {
  if (isStartInit) {
    m_contentWidths.clear();
    SG_DetailCalc->clear();
    SG_DetailCalc->setColumnCount(DetailGridCheckColumn + 1);
    SG_DetailCalc->setRowCount(1);
  }
  const bool elevations = showsElevations();
  SG_DetailCalc->setColumnCount(FirstElevationColumn + (elevations ? ElevationColumns : 0));
  QStringList headers = detailGridHeaders(haveSubArea) << detailGridCheckHeader();
  if (elevations)
    headers += elevationGridHeaders();
  SG_DetailCalc->setHorizontalHeaderLabels(headers);
  const QFontMetrics metrics(font());
  const auto widths = detailGridColumnWidths(
      haveSubArea, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
  for (int c = 0; c < DetailGridColumns; ++c) {
    SG_DetailCalc->setColumnHidden(c, widths[c] < 0);
    if (widths[c] >= 0)
      SG_DetailCalc->setColumnWidth(c, widths[c]);
  }
  // Wide enough for its longest text as well as for its header.
  SG_DetailCalc->setColumnWidth(DetailGridCheckColumn,
                                std::max(metrics.horizontalAdvance(detailGridCheckHeader()),
                                         metrics.horizontalAdvance(detailGridCheckWidestText())) +
                                    10);
  for (int e = 0; elevations && e < ElevationColumns; ++e)
    SG_DetailCalc->setColumnWidth(FirstElevationColumn + e,
                                  metrics.horizontalAdvance(headers[FirstElevationColumn + e]) +
                                      10);
  // The texts already shown keep their columns wide.
  for (int c = 0; c < std::min(int(m_contentWidths.size()), SG_DetailCalc->columnCount()); ++c)
    if (!SG_DetailCalc->isColumnHidden(c) && m_contentWidths[c] > SG_DetailCalc->columnWidth(c))
      SG_DetailCalc->setColumnWidth(c, std::min(m_contentWidths[c], MaxColumnWidth));
}

void DetailCalcPanel::sizeColumnsToContents(int first, int last) {
  const QFontMetrics metrics(SG_DetailCalc->font());
  const int columns = SG_DetailCalc->columnCount();
  if (m_contentWidths.size() < columns)
    m_contentWidths.resize(columns, 0);
  for (int row = std::max(first, 1); row <= std::min(last, dataRows()); ++row)
    for (int c = 0; c < columns; ++c) {
      QTableWidgetItem *item = SG_DetailCalc->item(row - 1, c);
      if (!item || item->text().isEmpty())
        continue;
      const int width = metrics.horizontalAdvance(item->text()) + CellPadding;
      m_contentWidths[c] = std::max(m_contentWidths[c], width);
      // The check cell's tip is its list of findings; any other cut text shows whole.
      if (c != DetailGridCheckColumn)
        item->setToolTip(width > MaxColumnWidth ? item->text() : QString());
    }
  for (int c = 0; c < columns; ++c)
    if (!SG_DetailCalc->isColumnHidden(c) && m_contentWidths[c] > SG_DetailCalc->columnWidth(c))
      SG_DetailCalc->setColumnWidth(c, std::min(m_contentWidths[c], MaxColumnWidth));
}

DetailCheckCell DetailCalcPanel::checkCell(int index) const {
  const TDetailCalcData &data = m_state.DetailCalcList[index];
  StandardChecks::PipeKind pipe;
  const QString material = data.D_管道材质.trimmed();
  if (CalcSession *session = m_host.session ? m_host.session() : nullptr;
      session && !isDitchMaterial(material))
    pipe = sessionPipeTypes(*session)(material);
  return detailGridCheckText(m_state.DetailCalcList, index, pipe);
}

void DetailCalcPanel::RefreshDetailGridRows(int first, int last) {
  RefreshStringGridHeader(false, m_state.HasBranchArea());
  if (dataRows() < last)
    SG_DetailCalc->setRowCount(last);
  const auto setCell = [this](int row, int column, const QString &text) {
    QTableWidgetItem *item = SG_DetailCalc->item(row - 1, column);
    if (!item) {
      item = new QTableWidgetItem;
      SG_DetailCalc->setItem(row - 1, column, item);
    }
    item->setText(text);
  };
  for (int row = 1; row <= dataRows(); ++row)
    setCell(row, DetailColumn::Number, segmentName(row - 1));
  const bool byInner = m_host.readInputs ? m_host.readInputs().calcByInner : false;
  for (int row = first; row <= last; ++row) {
    const int index = row - 1;
    const bool segment = index >= 0 && index < static_cast<int>(m_state.DetailCalcList.size());
    const DetailCheckCell check = segment ? checkCell(index) : DetailCheckCell();
    for (const DetailColumnSpec &spec : detailColumnSchema())
      if (spec.id != DetailColumn::Number)
        setCell(row, spec.id,
                segment ? detailCellText(m_state.DetailCalcList[size_t(index)], spec.id, byInner)
                        : QString());
    setCell(row, DetailGridCheckColumn, check.text);
    markCheckedRow(row - 1, check);
  }
  // An elevation depends on every segment above it: all rows at once.
  fillElevationCells();
  sizeColumnsToContents(first, last);
  showStaleCells();
  showTotals();
}

void DetailCalcPanel::markCheckedRow(int gridRow, const DetailCheckCell &check) {
  // A pipe or ditch that does not carry its flow is seen at a glance: the whole row tinted and
  // its check cell in bold red; another broken rule shows in the check cell only.
  const bool overloaded = check.mark == DetailCheckCell::Mark::Overloaded;
  const bool broken = overloaded || check.mark == DetailCheckCell::Mark::Broken;
  for (int c = 0; c <= DetailGridCheckColumn; ++c)
    if (QTableWidgetItem *item = SG_DetailCalc->item(gridRow, c))
      item->setBackground(overloaded ? QBrush(OverloadedRowTint) : QBrush());
  QTableWidgetItem *cell = SG_DetailCalc->item(gridRow, DetailGridCheckColumn);
  cell->setToolTip(check.tip);
  cell->setForeground(broken ? QBrush(BrokenCheckText) : QBrush());
  QFont font = cell->font();
  font.setBold(overloaded);
  cell->setFont(font);
}

int DetailCalcPanel::selectedRow() const {
  const int row = SG_DetailCalc->currentRow();
  return row < 0 ? 0 : row + 1;
}

void DetailCalcPanel::selectRow(int row) {
  SG_DetailCalc->setCurrentCell(row - 1, 0);
  SG_DetailCalc->selectRow(row - 1);
}

void DetailCalcPanel::DeleteSegment() {
  const int row = selectedRow();
  if (row == 0 || m_state.DetailCalcList.empty() ||
      row > static_cast<int>(m_state.DetailCalcList.size()))
    return;
  const QTableWidgetItem *number = SG_DetailCalc->item(row - 1, DetailColumn::Number);
  const QString name = number ? number->text().trimmed() : QString();
  if (!confirm(QStringLiteral("确定要删除管段“%1”吗？").arg(name), QStringLiteral("删除")))
    return;
  m_state.removeSegment(row - 1);
  if (dataRows() > 1)
    SG_DetailCalc->removeRow(row - 1);
  if (m_state.DetailCalcList.empty())
    m_state.clearAll();
  RefreshDetailGridRows(std::min(row, dataRows()), dataRows());
}

void DetailCalcPanel::MoveSegmentUp() {
  const int row = selectedRow();
  if (row < 2 || !m_state.moveSegmentUp(row - 1))
    return;
  RefreshDetailGridRows(row - 1, row);
  selectRow(row - 1);
}

void DetailCalcPanel::MoveSegmentDown() {
  const int row = selectedRow();
  if (row == 0 || row >= dataRows() || !m_state.moveSegmentDown(row - 1))
    return;
  RefreshDetailGridRows(row, row + 1);
  selectRow(row + 1);
}

void DetailCalcPanel::ClearAllData() {
  if (!confirm(QStringLiteral("确定要清空所有的数据吗？"), QStringLiteral("确认")))
    return;
  SG_DetailCalc->clearContents();
  SG_DetailCalc->setRowCount(1);
  m_state.clearAll();
  // Without segments there is no ground left: the elevation columns go unless settings remain.
  RefreshStringGridHeader(false, false);
  showTotals();
}

void DetailCalcPanel::btn_XiangSuan1Click(int tag) {
  if (tag == 1)
    ShowAddSegmentDialog();
  else if (tag == 2)
    SaveDetailData();
  else if (tag == 3)
    LoadDetailData();
  else if (tag == 5)
    exportCalcWorkbook();
  else
    CalcDetailNetwork(tag == 6);
}

TFormAddDetailData *DetailCalcPanel::entryDialog() const {
  return m_dialog.data();
}

TFormAddDetailData *DetailCalcPanel::newDialog() {
  if (m_dialog)
    delete m_dialog.data();
  CalcSession *session = m_host.session ? m_host.session() : nullptr;
  // Owned by the maximised host window while it is open, so it stands above it.
  QWidget *owner = m_hostWindow ? m_hostWindow : window();
  auto *dialog = new TFormAddDetailData(owner, session ? &session->pipes() : nullptr);
  m_dialog = dialog;
  dialog->state = &m_state;
  dialog->selectedRow = [this] { return selectedRow(); };
  // The dialog calls back after each change it made to the chain.
  dialog->refreshRows = [this](int first, int last) {
    m_state.markChanged();
    RefreshDetailGridRows(first, last);
  };
  return dialog;
}

namespace {
// The main window's materials: the pipe catalogue, then the ditch kinds the detailed calculation
// offers.
QStringList windowMaterials(CalcSession *session) {
  QStringList names = session ? session->pipes().pipeNames() : QStringList();
  setDitchKindsInList(names, false);
  return names;
}
} // namespace

TFormAddDetailData *DetailCalcPanel::newEntryDialog(TFormAddDetailData::Mode mode) {
  TFormAddDetailData *dialog = newDialog();
  const CalcInputs in = m_host.readInputs ? m_host.readInputs() : CalcInputs{};
  dialog->setMaterials(windowMaterials(m_host.session ? m_host.session() : nullptr),
                       in.pipeMaterial);
  dialog->edt_HengGuanPoDu->setText(in.EditHengGuanPoDu);
  dialog->edt_RepeatYear->setText(in.EditRepeatYear);
  dialog->edt_GouKuan->setText(in.EditGouKuan);
  dialog->edt_GouCuCaoXiShu->setText(in.EditGouCuCaoXiShu);
  if (!in.EditBianPoXiShu.trimmed().isEmpty())
    dialog->edt_BianPoXiShu->setText(in.EditBianPoXiShu);
  dialog->setMode(mode);
  dialog->edt_ZhuanFlow->setText(QStringLiteral("0"));
  dialog->cbb_PipeChange();
  return dialog;
}

void DetailCalcPanel::ShowAddSegmentDialog() {
  TFormAddDetailData *dialog = newEntryDialog(TFormAddDetailData::Mode::Add);
  // A new segment starts at the last manhole.
  const int n = static_cast<int>(m_state.DetailCalcList.size());
  dialog->setGround(n > 0 ? nodeGround(m_state.DetailCalcList, n) : std::nullopt, std::nullopt);
  dialog->show();
}

void DetailCalcPanel::ShowInsertSegmentDialog() {
  // A new segment before the selected one: the same materials, defaults and fields as add.
  TFormAddDetailData *dialog = m_dialog ? m_dialog.data() : nullptr;
  if (dialog) {
    dialog->setMode(TFormAddDetailData::Mode::Insert);
    dialog->cbb_PipeChange();
  } else {
    dialog = newEntryDialog(TFormAddDetailData::Mode::Insert);
  }
  // Centred over the main window, its bottom edge at the top of the grid, on the screen.
  const QWidget *main = window();
  const QPoint gridTop = SG_DetailCalc->mapToGlobal(QPoint(0, 0));
  QRect frame(QPoint(0, 0), dialog->frameGeometry().size());
  frame.moveTopLeft(
      QPoint(main->geometry().center().x() - frame.width() / 2, gridTop.y() - frame.height()));
  if (const QScreen *screen = main->screen()) {
    const QRect area = screen->availableGeometry();
    frame.moveLeft(std::clamp(frame.left(), area.left(),
                              std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), area.top(),
                             std::max(area.top(), area.bottom() - frame.height() + 1)));
  }
  dialog->move(frame.topLeft());
  dialog->show();
}

void DetailCalcPanel::ShowModifySegmentDialog() {
  const int row = selectedRow();
  if (row < 1 || row > static_cast<int>(m_state.DetailCalcList.size()))
    return;
  TFormAddDetailData *dialog = newDialog();
  const CalcInputs in = m_host.readInputs ? m_host.readInputs() : CalcInputs{};
  dialog->setMaterials(windowMaterials(m_host.session ? m_host.session() : nullptr),
                       in.pipeMaterial);
  dialog->setMode(TFormAddDetailData::Mode::Modify);
  // The segment as the model holds it, in the grid's texts the dialog reads.
  QStringList cells{segmentName(row - 1)};
  cells += detailGridRowTexts(m_state.DetailCalcList[size_t(row - 1)], in.calcByInner);
  dialog->fillFromGrid(cells, in.pipeMaterial);
  const TDetailCalcData &segment = m_state.DetailCalcList[size_t(row - 1)];
  dialog->setGround(segment.D_起点地面标高_m, segment.D_终点地面标高_m);
  dialog->show();
}

void DetailCalcPanel::mni_InsertRowClick() {
  const QTableWidgetItem *number = SG_DetailCalc->item(0, DetailColumn::Number);
  const bool emptyTable = dataRows() == 1 && (!number || number->text().trimmed().isEmpty());
  if (selectedRow() < 1 || emptyTable)
    ShowAddSegmentDialog();
  else
    ShowInsertSegmentDialog();
}

void DetailCalcPanel::CalcDetailNetwork(bool recalc) {
  CalcSession *session = m_host.session ? m_host.session() : nullptr;
  if (!session || !m_host.readInputs)
    return;
  DetailNetworkOutcome out;
  try {
    out = ::calcDetailNetwork(*session, m_state, m_host.readInputs(),
                              recalc ? ChainPass::Recalc : ChainPass::Initial);
  } catch (const std::exception &e) {
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText = Messages::withErrorPrefix(errorMessage(e));
  }
  if (out.refreshGrid) {
    RefreshDetailGridRows(1, dataRows());
  } else {
    showStaleCells();
    showTotals();
  }
  if (out.balloonEdit && m_host.showInputBalloon)
    m_host.showInputBalloon(*out.balloonEdit, out.balloonText);
  if (!out.messageText.isEmpty())
    showError(out.messageText);
  Q_EMIT chainCalculated();
}

void DetailCalcPanel::exportCalcWorkbook() {
  // The workbook comes from the chain's own results, as the command line writes it; the grid
  // only shows the same model.
  CalcSession *session = m_host.session ? m_host.session() : nullptr;
  const CalcInputs in = m_host.readInputs ? m_host.readInputs() : CalcInputs{};
  CalcWorkbookData data = calcWorkbookDataOf(
      m_state, in.calcByInner, session ? sessionPipeTypes(*session) : PipeTypeLookup());
  data.defaultMaterial = in.pipeMaterial;
  m_workbook.run(m_state, data);
}

QScreen *DetailCalcPanel::windowScreen() const {
  const QWidget *main = window();
  if (QScreen *screen = QGuiApplication::screenAt(main->frameGeometry().center()))
    return screen;
  return main->screen() ? main->screen() : QGuiApplication::primaryScreen();
}

QRect maximisedAreaGeometry(int gridWidth, const QRect &available) {
  // The window manager's frame around the client area, as far as it can be known before the
  // window is shown: enough that the title bar and its close box stay on the screen.
  constexpr int FrameWidth = 16;
  constexpr int FrameHeight = 40;
  const QSize client(std::min(gridWidth + 10, std::max(200, available.width() - FrameWidth)),
                     std::min(518, std::max(150, available.height() - FrameHeight)));
  QRect frame(QPoint(0, 0), client + QSize(FrameWidth, FrameHeight));
  frame.moveCenter(available.center());
  frame.moveLeft(std::max(frame.left(), available.left()));
  frame.moveTop(std::max(frame.top(), available.top()));
  return {frame.topLeft(), client};
}

void DetailCalcPanel::mni_MaxXiangSuanAreaClick() {
  if (!mni_MaxXiangSuanArea->isChecked()) {
    if (m_hostWindow)
      m_hostWindow->close();
    return;
  }
  if (m_hostWindow)
    return;
  int width = 0;
  // Every column the grid has: the elevation columns after the check column too.
  for (int c = 0; c < SG_DetailCalc->columnCount(); ++c)
    width += (SG_DetailCalc->isColumnHidden(c) ? -1 : SG_DetailCalc->columnWidth(c)) + 4;

  QWidget *oldParent = parentWidget();
  QLayout *oldLayout = oldParent ? oldParent->layout() : nullptr;
  int oldIndex = oldLayout ? oldLayout->indexOf(this) : -1;
  const QRect oldGeometry = geometry();
  // On the screen that holds the main window, as wide as the grid but never wider than that
  // screen.
  const QScreen *screen = windowScreen();
  auto *window = new QDialog(nullptr);
  m_hostWindow = window;
  try {
    window->setObjectName(QStringLiteral("TFormDetailCalc"));
    window->setWindowTitle(QStringLiteral("室外详算"));
    const QRect place = maximisedAreaGeometry(width, screen ? screen->availableGeometry()
                                                            : QRect(0, 0, width + 100, 700));
    window->resize(place.size());
    window->move(place.topLeft());
    auto *hostLayout = new QVBoxLayout(window);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(this);
    // F11 (the menu item itself) closes the area again wherever the focus is in it; one action
    // for the grid and the window, so that the key is never ambiguous.
    window->addAction(mni_MaxXiangSuanArea);
    SG_DetailCalc->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    show();
    window->exec();
  } catch (...) {
  }
  // Give the panel back to where it stood.
  setParent(oldParent);
  if (auto *box = qobject_cast<QBoxLayout *>(oldLayout); box && oldIndex >= 0)
    box->insertWidget(oldIndex, this, 1);
  else
    setGeometry(oldGeometry);
  show();
  mni_MaxXiangSuanArea->setChecked(false);
  m_hostWindow = nullptr;
  delete window;
}

QString DetailCalcPanel::dataFolder() const {
  return FileDialogs::startFolder(FileDialogs::Kind::DataFile);
}

void DetailCalcPanel::SaveDetailData() {
  if (m_state.DetailCalcList.empty()) {
    showInformation(DetailFileMessages::NothingToSave, InformationTitle);
    return;
  }
  const QString proposed =
      QDir(dataFolder()).filePath(defaultDetailDataFileName(QDate::currentDate()));
  const QString chosen = askSaveFileName(proposed);
  if (chosen.trimmed().isEmpty())
    return;
  const QString path = withTxtExtension(chosen);
  // The dialog asked about the name it was given; another existing file is not replaced unasked.
  if (path != chosen && QFileInfo::exists(path) &&
      !askQuestion(
          QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
          QuestionTitle))
    return;
  FileDialogs::remember(FileDialogs::Kind::DataFile, path);
  const CalcInputs in = m_host.readInputs ? m_host.readInputs() : CalcInputs{};
  DetailFileSettings settings;
  settings.province = in.province;
  settings.city = in.city;
  settings.repeatYear = in.EditRepeatYear;
  settings.stormTime = in.EditStormTime;
  settings.pipeMaterial = in.pipeMaterial;
  settings.calcByInner = in.calcByInner;
  settings.defaultSlope = in.EditHengGuanPoDu;
  try {
    writeDetailDataFile(path, settings, m_state.DetailCalcList, m_state.elevation);
  } catch (const std::exception &e) {
    showError(Messages::withErrorPrefix(errorMessage(e)));
  }
}

void DetailCalcPanel::exportSwmmModel() {
  if (m_state.DetailCalcList.empty()) {
    showInformation(CalcWorkbookMessages::NoResults, InformationTitle);
    return;
  }
  if (!m_state.computed) {
    showError(QStringLiteral("管线还没有计算（或计算后又修改过），请先初算或复算，再输出SWMM模型"));
    return;
  }
  CalcSession *session = m_host.session ? m_host.session() : nullptr;
  if (!session || !m_host.readInputs || !modelRain)
    return;
  const CalcInputs in = m_host.readInputs();
  const QString proposed =
      QDir(dataFolder()).filePath(QStringLiteral("%1-%2 SWMM模型.inp").arg(in.province, in.city));
  QString path = askSwmmFileName(proposed);
  if (path.trimmed().isEmpty())
    return;
  if (!path.endsWith(QStringLiteral(".inp"), Qt::CaseInsensitive))
    path += QStringLiteral(".inp");
  try {
    double P = 0;
    if (!parseNumber(in.EditRepeatYear, P) || !(P > 0))
      throw AppError(QStringLiteral("重现期“%1”无效，应为大于0的数值").arg(in.EditRepeatYear));
    ChainNetwork one;
    one.chains.push_back({NetworkTexts::MainChain, m_state, std::nullopt});
    SwmmExport model;
    model.network = &one;
    model.profiles = computedProfiles(one);
    model.rain = modelRain(in, P, 120);
    PipeCatalogue &pipes = session->pipes();
    model.pipeRoughness = [&pipes](const QString &material) {
      try {
        return pipes.GetPipeRecord(material).roughness;
      } catch (const std::exception &) {
        return 0.0;
      }
    };
    model.title = QFileInfo(path).completeBaseName();
    writeSwmmFile(path, model);
  } catch (const std::exception &e) {
    showError(Messages::withErrorPrefix(errorMessage(e)));
    return;
  }
  showInformation(QStringLiteral("SWMM模型已输出：") + QDir::toNativeSeparators(path),
                  InformationTitle);
}

void DetailCalcPanel::LoadDetailData() {
  if (!m_state.DetailCalcList.empty() &&
      !askQuestion(DetailFileMessages::ConfirmLoad, QuestionTitle))
    return;
  const QString path = askOpenFileName(dataFolder());
  if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
    return;
  FileDialogs::remember(FileDialogs::Kind::DataFile, path);
  DetailFileLoad load;
  try {
    load = readDetailDataFile(path);
  } catch (const std::exception &e) {
    showError(Messages::withErrorPrefix(errorMessage(e)));
    return;
  }
  switch (load.status) {
  case DetailFileLoad::Status::NotDataFile:
    showError(DetailFileMessages::NotDataFile);
    return;
  case DetailFileLoad::Status::UnknownVersion: {
    // Nothing of this program's versions to read: the table stays as it is. A network is a
    // version of this program's own, which the window's single chain cannot show.
    bool network = false;
    try {
      network = isNetworkDataHeader(splitLines(readTextFile(path).text).value(0));
    } catch (const std::exception &) {
    }
    showError(network ? NetworkFileInWindowText : DetailFileMessages::UnknownVersion);
    return;
  }
  case DetailFileLoad::Status::Failed:
    // A file read only in part is not loaded at all: the table and the settings stay as they
    // were, so nothing of the file is shown, calculated or saved back short.
    showError(Messages::ErrorPrefix + load.errorText +
              QStringLiteral("。数据未载入，原有数据不变。"));
    return;
  case DetailFileLoad::Status::Loaded:
    break;
  }

  SG_DetailCalc->clearContents();
  SG_DetailCalc->setRowCount(1);
  m_state.clearAll();
  if (applyFileSettings)
    applyFileSettings(load);
  m_state.DetailCalcList = std::move(load.segments);
  m_state.elevation = load.elevation;
  if (m_state.DetailCalcList.empty()) {
    // An empty table keeps its one blank row.
    RefreshStringGridHeader(false, false);
    showTotals();
  } else {
    RefreshDetailGridRows(1, static_cast<int>(m_state.DetailCalcList.size()));
  }
  CalcDetailNetwork(true);
  showInformation(DetailFileMessages::Loaded, InformationTitle);
}
