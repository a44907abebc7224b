/*
 * Provides a dialog with two tabs: the intensity table with its IDF curves, and the Chicago design
 * storm. Each edit reruns a step. recalcTable parses the lists, builds m_table, fills the grid and
 * redraws the curves. recalcStorm reads P, T, Δt and r, checks T against the city's formulas,
 * builds m_storm and draws the hyetograph. m_source is called on every rerun, so both pages follow
 * whatever city the caller returns at that moment. Exports draw a fresh chart with the same fill
 * functions and render it off screen to PNG or SVG.
 */
#include "storm/ui/intensity_window.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "common/ui/file_dialogs.h"
#include "common/ui/window_size.h"
#include "session/calc_session.h"
#include "storm/intensity_export.h"
#include "storm/ui/outline_svg.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <cmath>

namespace {

// The grid, the clipboard, the CSV and the hover label all show three decimals.
constexpr int TableDigits = 3;

// An export button of a page, in its row of buttons and in the page's list of exports (they are
// enabled together, once there is something to export).
template <typename Handler>
void addExportButton(QObject *receiver, QWidget *page, QHBoxLayout *row, QList<QWidget *> &exports,
                     const char *name, const QString &caption, Handler handler) {
  // The button belongs to the page, and the click is connected with receiver as context, so the
  // handler is dropped if the receiver is destroyed.
  auto *b = new QPushButton(caption, page);
  b->setObjectName(QString::fromLatin1(name));
  QObject::connect(b, &QPushButton::clicked, receiver, handler);
  row->addWidget(b);
  exports.append(b);
}
// Exported pictures: laid out on this canvas (the chart's fonts keep their size on it), a PNG at
// twice its pixels, 2000 px wide, which at 300 dpi is the width of an A4 page's text.
const QSize ExportCanvas(1000, 640);
// The canvas is rendered at twice its size: 1000×640 becomes 2000×1280 pixels.
constexpr int PngScale = 2;
// The resolution is only stored in the PNG and does not change its pixels.
constexpr int PngDpi = 300;

// Messages that already carry the error prefix keep it once instead of getting it twice.
void showError(QWidget *parent, const QString &message) {
  const QString text =
      message.startsWith(Messages::ErrorPrefix) ? message : Messages::ErrorPrefix + message;
  QMessageBox::critical(parent, QStringLiteral("错误"), text);
}

// CSV in the encoding the user picks in the save dialog: GB18030 opens in Excel on a Chinese
// Windows, UTF-8 with its mark everywhere else.
const QString CsvUtf8Filter = QStringLiteral("CSV 文件，UTF-8 带签名 (*.csv)");
const QString CsvGbFilter = QStringLiteral("CSV 文件，GB18030 (*.csv)");

// Returns false when the dialog is cancelled. The filter the user chose decides the encoding:
// GB18030 with no mark, or UTF-8 with its byte-order mark (the third argument). A path typed
// without .csv gets it appended.
bool saveCsv(QWidget *parent, const QString &suggested, const QString &text) {
  QString filter = CsvUtf8Filter;
  QString path = FileDialogs::getSaveFileName(
      parent, FileDialogs::Kind::Csv, QStringLiteral("保存 CSV"), suggested,
      CsvUtf8Filter + QStringLiteral(";;") + CsvGbFilter, &filter);
  if (path.isEmpty())
    return false;
  if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
    path += QStringLiteral(".csv");
  const bool gb = filter == CsvGbFilter;
  writeFileAtomically(path, encodeText(text, gb ? TextEncoding::Gb18030 : TextEncoding::Utf8, !gb));
  return true;
}

// A linear axis from 0 to a round top with round steps, labelled without needless decimals.
void setRoundRange(QValueAxis *axis, double maximum) {
  const RoundAxis round = roundAxisFromZero(maximum);
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(0, round.top);
  axis->setTickCount(round.ticks);
  axis->setLabelFormat(QStringLiteral("%g"));
}

// Throws AppError naming the field by its caption when the text is not a number.
double readNumber(QLineEdit *edit, const QString &caption) {
  double v = 0;
  if (!parseNumber(edit->text(), v))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("[%1]数值有误，请检查！").arg(caption));
  return v;
}

} // namespace

// The source is kept as a function rather than a value, so each recalculation reads the city as it
// is then. The object name is how showIntensityWindow finds this window again.
IntensityWindow::IntensityWindow(CalcSession &session, std::function<FormulaSource()> source,
                                 QWidget *parent)
    : QDialog(parent), m_session(session), m_source(std::move(source)) {
  setObjectName(QStringLiteral("FormIntensity"));
  setWindowTitle(QStringLiteral("暴雨强度查算表与曲线"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  auto *layout = new QVBoxLayout(this);
  m_formulaLabel = new QLabel(this);
  m_formulaLabel->setObjectName(QStringLiteral("lbl_IntensityCity"));
  m_formulaLabel->setWordWrap(true);
  layout->addWidget(m_formulaLabel);
  m_pages = new QTabWidget(this);
  m_pages->addTab(buildTablePage(), QStringLiteral("查算表与 IDF 曲线"));
  m_pages->addTab(buildStormPage(), QStringLiteral("芝加哥雨型"));
  layout->addWidget(m_pages);
  resize(sizeOnScreen(this, QSize(980, 720)));
}

QWidget *IntensityWindow::buildTablePage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  // The lists are joined with ", " because parseNumberList accepts that separator.
  edt_Periods = new QLineEdit(defaultTablePeriods().join(QStringLiteral(", ")), page);
  edt_Periods->setObjectName(QStringLiteral("edt_Periods"));
  edt_Durations = new QLineEdit(defaultTableDurations().join(QStringLiteral(", ")), page);
  edt_Durations->setObjectName(QStringLiteral("edt_Durations"));
  form->addRow(QStringLiteral("重现期 P (年)："), edt_Periods);
  form->addRow(QStringLiteral("降雨历时 t (分钟)："), edt_Durations);
  auto *options = new QHBoxLayout;
  cbb_Unit = new QComboBox(page);
  cbb_Unit->setObjectName(QStringLiteral("cbb_Unit"));
  // Each item holds its enum as an int, which unit() reads back, so the order of items here need
  // not match the enum.
  for (IntensityUnit u :
       {IntensityUnit::LSha, IntensityUnit::MmMin, IntensityUnit::MmH, IntensityUnit::DepthMm})
    cbb_Unit->addItem(intensityUnitCaption(u), int(u));
  chk_LogAxes = new QCheckBox(QStringLiteral("对数坐标"), page);
  chk_LogAxes->setObjectName(QStringLiteral("chk_LogAxes"));
  // Log axes are on by default.
  chk_LogAxes->setChecked(true);
  options->addWidget(cbb_Unit);
  options->addWidget(chk_LogAxes);
  options->addStretch();
  form->addRow(QStringLiteral("单位："), options);
  layout->addLayout(form);
  lbl_TableError = new QLabel(page);
  lbl_TableError->setObjectName(QStringLiteral("lbl_TableError"));
  lbl_TableError->setStyleSheet(QStringLiteral("color: #b00020"));
  // The error label stays hidden until a list cannot be parsed.
  lbl_TableError->hide();
  layout->addWidget(lbl_TableError);

  auto *split = new QHBoxLayout;
  grid_Intensity = new QTableWidget(page);
  grid_Intensity->setObjectName(QStringLiteral("grid_Intensity"));
  grid_Intensity->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_Intensity->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  split->addWidget(grid_Intensity, 1);
  auto *chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignRight);
  m_curveView = new QChartView(chart, page);
  m_curveView->setObjectName(QStringLiteral("chart_IDF"));
  m_curveView->setRenderHint(QPainter::Antialiasing);
  m_curveView->setMinimumWidth(420);
  split->addWidget(m_curveView, 1);
  layout->addLayout(split, 1);
  lbl_Hover = new QLabel(QStringLiteral(" "), page);
  lbl_Hover->setObjectName(QStringLiteral("lbl_Hover"));
  layout->addWidget(lbl_Hover);

  auto *buttons = new QHBoxLayout;
  // Each button joins m_tableExports, which recalcTable enables or disables as a group.
  const auto button = [&](const char *name, const QString &caption, auto handler) {
    addExportButton(this, page, buttons, m_tableExports, name, caption, handler);
  };
  button("btn_CopyTable", QStringLiteral("复制表格"), [this] { copyTable(); });
  button("btn_SaveTableCsv", QStringLiteral("保存 CSV..."), [this] { saveTableCsv(); });
  button("btn_SaveCurves", QStringLiteral("保存曲线图..."),
         [this] { saveChart(ChartKind::Curves); });
  buttons->addStretch();
  layout->addLayout(buttons);

  // Each keystroke recalculates the table. Toggling the log axes only redraws, since the values do
  // not depend on the axes.
  connect(edt_Periods, &QLineEdit::textChanged, this, [this] { recalcTable(); });
  connect(edt_Durations, &QLineEdit::textChanged, this, [this] { recalcTable(); });
  connect(cbb_Unit, &QComboBox::currentIndexChanged, this, [this] { recalcTable(); });
  connect(chk_LogAxes, &QCheckBox::toggled, this, [this] { drawCurves(); });
  return page;
}

QWidget *IntensityWindow::buildStormPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  // The storm page opens at P = 5 years, T = 120 min and Δt = 5 min.
  edt_StormP = new QLineEdit(QStringLiteral("5"), page);
  edt_StormP->setObjectName(QStringLiteral("edt_StormP"));
  edt_StormT = new QLineEdit(QStringLiteral("120"), page);
  edt_StormT->setObjectName(QStringLiteral("edt_StormT"));
  cbb_StormStep = new QComboBox(page);
  cbb_StormStep->setObjectName(QStringLiteral("cbb_StormStep"));
  // The step box can be edited, so any step can be typed; currentTextChanged reports typed text as
  // well as picked items.
  cbb_StormStep->setEditable(true);
  cbb_StormStep->addItems(
      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")});
  cbb_StormStep->setCurrentText(QStringLiteral("5"));
  // Empty: the city's published r for the duration, else 0.4 (the placeholder says which).
  edt_StormPeak = new QLineEdit(page);
  edt_StormPeak->setObjectName(QStringLiteral("edt_StormPeak"));
  form->addRow(QStringLiteral("重现期 P (年)："), edt_StormP);
  form->addRow(QStringLiteral("降雨总历时 T (分钟)："), edt_StormT);
  form->addRow(QStringLiteral("时间步长 Δt (分钟)："), cbb_StormStep);
  form->addRow(QStringLiteral("雨峰位置系数 r："), edt_StormPeak);
  layout->addLayout(form);
  lbl_StormInfo = new QLabel(page);
  lbl_StormInfo->setObjectName(QStringLiteral("lbl_StormInfo"));
  lbl_StormInfo->setWordWrap(true);
  lbl_StormInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lbl_StormInfo);
  m_hyetographView = new QChartView(new QChart, page);
  m_hyetographView->setObjectName(QStringLiteral("chart_Hyetograph"));
  m_hyetographView->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(m_hyetographView, 1);
  auto *buttons = new QHBoxLayout;
  const auto button = [&](const char *name, const QString &caption, auto handler) {
    addExportButton(this, page, buttons, m_stormExports, name, caption, handler);
  };
  button("btn_SaveStormCsv", QStringLiteral("保存 CSV..."), [this] { saveStormCsv(); });
  button("btn_SaveStormSwmm", QStringLiteral("导出 SWMM..."), [this] { saveStormSwmm(); });
  button("btn_SaveHyetograph", QStringLiteral("保存雨型图..."),
         [this] { saveChart(ChartKind::Hyetograph); });
  buttons->addStretch();
  layout->addLayout(buttons);

  // These recalculations pass ask = false, so a duration beyond the formulas is refused without a
  // question while it is being typed.
  for (QLineEdit *edit : {edt_StormP, edt_StormT, edt_StormPeak})
    connect(edit, &QLineEdit::textChanged, this, [this] { recalcStorm(); });
  connect(cbb_StormStep, &QComboBox::currentTextChanged, this, [this] { recalcStorm(); });
  // While the duration is typed a long one is only refused; once it is entered the window asks.
  connect(edt_StormT, &QLineEdit::editingFinished, this, [this] { recalcStorm(true); });
  return page;
}

IntensityUnit IntensityWindow::unit() const {
  return IntensityUnit(cbb_Unit->currentData().toInt());
}

// Clearing the remembered answer makes a new city ask again about a long duration, even when T is
// the same. Then both pages are recalculated.
void IntensityWindow::refresh() {
  const FormulaSource source = m_source();
  m_formulaLabel->setText(QStringLiteral("%1 - %2%3")
                              .arg(source.province, source.city,
                                   source.mainOnly ? QStringLiteral("（总公式优先）") : QString()));
  m_extrapolationAskedFor.reset();
  recalcTable();
  recalcStorm();
}

// On an unreadable list the table is reset to empty. The grid and curves then go blank, and the
// message is shown in red above them.
void IntensityWindow::recalcTable() {
  try {
    const QStringList periods = parseNumberList(edt_Periods->text(), QStringLiteral("重现期P"));
    const QStringList durations =
        parseNumberList(edt_Durations->text(), QStringLiteral("降雨历时t"));
    m_table = buildIntensityTable(m_session, m_source(), periods, durations, unit());
    lbl_TableError->hide();
  } catch (const AppError &e) {
    m_table = IntensityTable{};
    lbl_TableError->setText(e.message());
    lbl_TableError->show();
  }
  // Nothing to copy or save from a list that is not one, nor from a table without a value.
  bool any = false;
  for (const QList<IntensityTableCell> &row : m_table.cells)
    for (const IntensityTableCell &cell : row)
      any = any || cell.computed;
  for (QWidget *w : m_tableExports)
    w->setEnabled(any);
  // clear() drops the items and headers. The counts then follow m_table and are zero after an
  // error.
  grid_Intensity->clear();
  grid_Intensity->setColumnCount(int(m_table.periods.size()));
  grid_Intensity->setRowCount(int(m_table.durations.size()));
  QStringList header;
  for (const QString &P : m_table.periods)
    header << QStringLiteral("P=%1").arg(P);
  grid_Intensity->setHorizontalHeaderLabels(header);
  QStringList rows;
  for (const QString &t : m_table.durations)
    rows << QStringLiteral("t=%1").arg(t);
  grid_Intensity->setVerticalHeaderLabels(rows);
  for (int r = 0; r < m_table.cells.size(); ++r)
    for (int c = 0; c < m_table.cells[r].size(); ++c) {
      const IntensityTableCell &cell = m_table.cells[r][c];
      auto *item = new QTableWidgetItem(cell.computed ? formatTableValue(cell.value, TableDigits)
                                                      : QString());
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The tooltip shows the formula used for a value, or the reason a cell is empty.
      item->setToolTip(cell.computed ? cell.formula : cell.reason);
      if (cell.computed && !cell.rangeWarnings.isEmpty()) {
        // Computed all the same, but outside the formula's range: greyed, and the tooltip says
        // why.
        item->setForeground(grid_Intensity->palette().color(QPalette::Disabled, QPalette::Text));
        item->setBackground(grid_Intensity->palette().color(QPalette::Window));
        item->setToolTip(cell.formula + u'\n' + cell.rangeWarnings.join(u'\n'));
      }
      grid_Intensity->setItem(r, c, item);
    }
  drawCurves();
}

void IntensityWindow::drawCurves() {
  fillCurveChart(m_curveView->chart(), true);
}

// Serves both the window's chart (interactive) and the export charts. removeAllSeries deletes the
// old curves. removeAxis gives each axis back to the caller, so it is deleted here.
void IntensityWindow::fillCurveChart(QChart *chart, bool interactive) {
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes())
    chart->removeAxis(axis), delete axis;
  chart->legend()->setAlignment(Qt::AlignRight);
  // The unit chosen now, also while the lists cannot be read and the table is empty.
  chart->setTitle(intensityChartTitle(m_source(), unit()));
  const bool log = chk_LogAxes->isChecked();
  QAbstractAxis *x = nullptr;
  QAbstractAxis *y = nullptr;
  if (log) {
    auto *lx = new QLogValueAxis;
    lx->setBase(10);
    lx->setLabelFormat(QStringLiteral("%g"));
    lx->setMinorTickCount(8);
    auto *ly = new QLogValueAxis;
    ly->setBase(10);
    ly->setLabelFormat(QStringLiteral("%g"));
    ly->setMinorTickCount(8);
    x = lx;
    y = ly;
  } else {
    auto *vx = new QValueAxis;
    vx->setLabelFormat(QStringLiteral("%g"));
    auto *vy = new QValueAxis;
    vy->setLabelFormat(QStringLiteral("%g"));
    x = vx;
    y = vy;
  }
  x->setTitleText(QStringLiteral("降雨历时 t (分钟)"));
  y->setTitleText(intensityUnitCaption(unit()));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // lo and hi track the values, and tlo and thi the durations, across all curves. The first point
  // seeds them through `any`, so none starts from 0.
  double lo = 0, hi = 0, tlo = 0, thi = 0;
  bool any = false;
  for (int c = 0; c < m_table.periods.size(); ++c) {
    auto *series = new QLineSeries;
    series->setName(QStringLiteral("P=%1年").arg(m_table.periods[c]));
    // Point markers are shown only for 30 durations or fewer.
    series->setPointsVisible(m_table.durations.size() <= 30);
    for (int r = 0; r < m_table.durations.size(); ++r) {
      const IntensityTableCell &cell = m_table.cells[r][c];
      const double t = m_table.durations[r].toDouble();
      // Cells without a value, and non-positive values that a log axis cannot show, are skipped,
      // and the line joins the neighbouring points across the gap.
      if (!cell.computed || !(cell.value > 0))
        continue;
      series->append(t, cell.value);
      lo = any ? std::min(lo, cell.value) : cell.value;
      hi = any ? std::max(hi, cell.value) : cell.value;
      tlo = any ? std::min(tlo, t) : t;
      thi = any ? std::max(thi, t) : t;
      any = true;
    }
    // Distinct colours for the usual nine periods; the theme's palette repeats after five.
    static const QList<QColor> colours{
        QColor(0x1f77b4), QColor(0xff7f0e), QColor(0x2ca02c), QColor(0xd62728), QColor(0x9467bd),
        QColor(0x8c564b), QColor(0xe377c2), QColor(0x7f7f7f), QColor(0xbcbd22), QColor(0x17becf)};
    // With more than ten periods the colours repeat: the 11th curve (c = 10) takes the first
    // colour.
    series->setColor(colours[c % colours.size()]);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    // Export charts get no hover handler, since no one points at them.
    if (!interactive)
      continue;
    const QString name = series->name();
    connect(series, &QLineSeries::hovered, this, [this, series, name](const QPointF &p, bool on) {
      if (!on)
        return;
      // The nearest point of the curve in the axis' own scale.
      const QList<QPointF> points = series->points();
      QPointF best;
      double distance = -1;
      for (const QPointF &q : points) {
        // Distances are compared as differences of ln t. The pointer's x is kept at or above 1e-9
        // so its logarithm stays finite.
        const double d = std::fabs(std::log(q.x()) - std::log(std::max(p.x(), 1e-9)));
        if (distance < 0 || d < distance)
          distance = d, best = q;
      }
      if (distance >= 0)
        lbl_Hover->setText(QStringLiteral("%1，t=%2分钟：%3 %4")
                               .arg(name, formatGeneral(best.x()),
                                    formatTableValue(best.y(), TableDigits),
                                    intensityUnitCaption(m_table.unit)));
    });
  }
  // With no point at all, the axes keep their own default ranges.
  if (any) {
    if (log) {
      // Close around the data: whole decades would squeeze the curves into a corner.
      x->setRange(tlo / 1.25, thi * 1.25);
      y->setRange(lo / 1.25, hi * 1.25);
    } else {
      setRoundRange(static_cast<QValueAxis *>(x), thi);
      // The values get 5% headroom before rounding: a highest value of 437 becomes 458.9 and then
      // an axis from 0 to 500.
      setRoundRange(static_cast<QValueAxis *>(y), hi * 1.05);
    }
  }
}

// While the question box is open, a call that reaches this method returns at once. This keeps the
// question from being asked twice, and keeps the storm from being rebuilt under it.
void IntensityWindow::recalcStorm(bool ask) {
  if (m_asking)
    return;
  // The storm is cleared first, so any input that throws leaves no storm: the exports are disabled
  // and the chart is blank.
  m_storm.reset();
  try {
    const FormulaSource source = m_source();
    const double T = readNumber(edt_StormT, QStringLiteral("降雨总历时T"));
    double step = 0;
    if (!parseNumber(cbb_StormStep->currentText(), step))
      throw AppError(Messages::ErrorPrefix + QStringLiteral("[时间步长Δt]数值有误，请检查！"));
    std::optional<double> givenPeak;
    // An empty r field lets choosePeak take the published r or the default.
    if (!edt_StormPeak->text().trimmed().isEmpty())
      givenPeak = readNumber(edt_StormPeak, QStringLiteral("雨峰位置系数r"));
    const PeakChoice peak = choosePeak(source, T, givenPeak);
    edt_StormPeak->setPlaceholderText(
        choosePeak(source, T, std::nullopt).text.replace(QStringLiteral("r="), QString()));
    double P = 0;
    if (!parseNumber(edt_StormP->text(), P))
      throw AppError(Messages::ErrorPrefix + QStringLiteral("[重现期P]数值有误，请检查！"));
    // The chosen r is checked here too, so a typed r out of range is reported with T and Δt.
    checkStormInputs(T, step, peak.r);
    Extrapolation extrapolation = Extrapolation::Refuse;
    // The duration is tested against the city's whole formula list, as the session holds it now.
    if (const QString refusal = stormDurationRefusal(m_session.state().FormulaList, T);
        !refusal.isEmpty()) {
      // The question is asked only on editingFinished, and once per value of T. The answer is kept
      // in m_extrapolationAskedFor and m_extrapolationAllowed, so later keystrokes that land on
      // the same T reuse it. Any other T is refused with the hint to press Enter.
      if (ask && m_extrapolationAskedFor != T) {
        m_asking = true;
        const auto answer = QMessageBox::question(
            this, QStringLiteral("超出公式适用范围"),
            refusal + QStringLiteral("。\n\n是否仍按公式外推生成芝加哥雨型？外推的结果仅供参考。"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        m_asking = false;
        m_extrapolationAskedFor = T;
        m_extrapolationAllowed = answer == QMessageBox::Yes;
      }
      if (m_extrapolationAskedFor == T && m_extrapolationAllowed)
        extrapolation = Extrapolation::Allow;
      else
        throw AppError(Messages::ErrorPrefix + refusal +
                       QStringLiteral("。在“降雨总历时 T”中按回车可选择仍按公式外推。"));
    }
    // P is passed as the trimmed text typed.
    m_storm = buildDesignStorm(m_session, source, edt_StormP->text().trimmed(), T, step, peak.r,
                               extrapolation);
    const DesignStorm &s = *m_storm;
    QString info =
        QStringLiteral("公式：%1　%2\n按 i = A/(t+b)^n (mm/min)：A = %3，b = %4，n = %5\n"
                       "雨峰位置系数 %6\n"
                       "总降雨量 %7 mm，峰值雨强 %8 mm/h（第 %9 时段，%10–%11 分钟）")
            .arg(s.shape.formula, s.shape.formulaSource, formatSignificant(4, 6, s.shape.A),
                 formatGeneral(s.shape.b), formatGeneral(s.shape.n), peak.text,
                 QString::number(s.totalDepth, 'f', 3), QString::number(s.peakIntensityMmH, 'f', 3),
                 QString::number(s.peakStep + 1))
            .arg(formatGeneral(s.peakStep * s.step), formatGeneral((s.peakStep + 1) * s.step));
    if (!peak.note.isEmpty())
      info += u'\n' + peak.note;
    for (const QString &warning : s.warnings)
      info += u'\n' + warning;
    // The text is amber when the storm carries range warnings, and red when an error replaced it.
    lbl_StormInfo->setStyleSheet(s.warnings.isEmpty() ? QString()
                                                      : QStringLiteral("color: #8a5a00"));
    lbl_StormInfo->setText(info);
  } catch (const AppError &e) {
    lbl_StormInfo->setStyleSheet(QStringLiteral("color: #b00020"));
    lbl_StormInfo->setText(e.message());
  }
  // The storm exports follow whether a storm was built.
  for (QWidget *w : m_stormExports)
    w->setEnabled(m_storm.has_value());
  drawHyetograph();
}

void IntensityWindow::drawHyetograph() {
  fillHyetograph(m_hyetographView->chart());
}

// Serves both the window's chart and the export chart. With no storm it leaves an empty chart with
// no title.
void IntensityWindow::fillHyetograph(QChart *chart) {
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes())
    chart->removeAxis(axis), delete axis;
  chart->legend()->hide();
  if (!m_storm) {
    chart->setTitle(QString());
    return;
  }
  const DesignStorm &s = *m_storm;
  chart->setTitle(QStringLiteral("%1 芝加哥雨型 P=%2年 T=%3分钟 Δt=%4分钟 r=%5")
                      .arg(intensityPlaceText(m_source()),
                           formatGeneral(s.shape.P == 0 ? 0 : edt_StormP->text().toDouble()),
                           formatGeneral(s.duration), formatGeneral(s.step),
                           formatGeneral(s.peakRatio))
                      .trimmed());
  // Bars as one filled outline: thousands of steps draw as fast as a dozen.
  auto *upper = new QLineSeries;
  // The outline starts at the origin and runs flat at each step's intensity from its start to its
  // end. It drops to zero at T, while the lower line runs along the axis, and the area between
  // them fills the bars. With 5-min steps: (0,0), (0,i₁), (5,i₁), (5,i₂), (10,i₂) and so on.
  upper->append(0, 0);
  for (size_t k = 0; k < s.endMinutes.size(); ++k) {
    const double start = s.endMinutes[k] - s.step;
    upper->append(start, s.intensityMmH[k]);
    upper->append(s.endMinutes[k], s.intensityMmH[k]);
  }
  upper->append(s.duration, 0);
  auto *lower = new QLineSeries;
  lower->append(0, 0);
  lower->append(s.duration, 0);
  auto *bars = new QAreaSeries(upper, lower);
  // The area does not own its outlines; they go with it when the chart removes it.
  upper->setParent(bars);
  lower->setParent(bars);
  bars->setName(QStringLiteral("雨强"));
  bars->setColor(QColor(0x3a, 0x7b, 0xd5));
  bars->setBorderColor(QColor(0x1f, 0x4e, 0x8c));
  chart->addSeries(bars);
  auto *x = new QValueAxis;
  x->setTitleText(QStringLiteral("时间 (分钟)"));
  x->setLabelFormat(QStringLiteral("%g"));
  x->setRange(0, s.duration);
  auto *y = new QValueAxis;
  y->setTitleText(QStringLiteral("雨强 i (mm/h)"));
  y->setLabelFormat(QStringLiteral("%g"));
  // The peak gets 10% headroom, then applyNiceNumbers rounds the range and the ticks.
  y->setRange(0, s.peakIntensityMmH * 1.1);
  y->applyNiceNumbers();
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(x);
  bars->attachAxis(y);
}

void IntensityWindow::copyTable() {
  QApplication::clipboard()->setText(intensityTableClipboardText(m_table, TableDigits));
}

// The suggested name drops the blanks of the place: "暴雨强度查算表_江苏南京.csv".
void IntensityWindow::saveTableCsv() {
  try {
    const FormulaSource source = m_source();
    saveCsv(this,
            QStringLiteral("暴雨强度查算表_%1.csv").arg(intensityPlaceText(source).remove(u' ')),
            intensityExportCsv(m_table, source, TableDigits));
  } catch (const AppError &e) {
    showError(this, e.message());
  }
}

// The chart is new, so exporting leaves the charts in the window unchanged. It is drawn without
// hover handlers and owned by the caller.
std::unique_ptr<QChart> IntensityWindow::exportChart(ChartKind kind) {
  auto chart = std::make_unique<QChart>();
  if (kind == ChartKind::Curves)
    fillCurveChart(chart.get(), false);
  else
    fillHyetograph(chart.get());
  return chart;
}

void IntensityWindow::saveChart(ChartKind kind) {
  const QString base =
      kind == ChartKind::Curves ? QStringLiteral("IDF曲线") : QStringLiteral("芝加哥雨型");
  const QString place = intensityPlaceText(m_source()).remove(u' ');
  QString filter = QStringLiteral("PNG 图片 (*.png)");
  QString path =
      FileDialogs::getSaveFileName(this, FileDialogs::Kind::Chart, QStringLiteral("保存图片"),
                                   base + u'_' + place + QStringLiteral(".png"),
                                   QStringLiteral("PNG 图片 (*.png);;SVG 矢量图 (*.svg)"), &filter);
  if (path.isEmpty())
    return;
  // The format is SVG when the SVG filter was chosen or the path ends in .svg. The matching suffix
  // is appended when the path lacks it.
  const bool svg = filter.contains(QStringLiteral("svg")) ||
                   path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  const QString suffix = svg ? QStringLiteral(".svg") : QStringLiteral(".png");
  if (!path.endsWith(suffix, Qt::CaseInsensitive))
    path += suffix;
  try {
    const std::unique_ptr<QChart> chart = exportChart(kind);
    writeChartImage(chart.get(), path);
  } catch (const AppError &e) {
    showError(this, e.message());
  }
}

void IntensityWindow::saveStormCsv() {
  // With no storm there is nothing to write, and the button is disabled anyway.
  if (!m_storm)
    return;
  try {
    saveCsv(this, QStringLiteral("芝加哥雨型.csv"), designStormCsv(*m_storm));
  } catch (const AppError &e) {
    showError(this, e.message());
  }
}

void IntensityWindow::saveStormSwmm() {
  if (!m_storm)
    return;
  QString path = FileDialogs::getSaveFileName(
      this, FileDialogs::Kind::Swmm, QStringLiteral("导出 SWMM"), QStringLiteral("chicago.inp"),
      QStringLiteral("SWMM 输入文件片段 (*.inp *.txt)"));
  if (path.isEmpty())
    return;
  try {
    // The series is named after the P typed: P "5" gives "Chicago_P5".
    const QString name = QStringLiteral("Chicago_P") + edt_StormP->text().trimmed();
    // SWMM reads plain ASCII; the fragment holds nothing else.
    writeFileAtomically(path, designStormSwmm(*m_storm, name).toUtf8());
  } catch (const AppError &e) {
    showError(this, e.message());
  }
}

QByteArray chartImageBytes(QChart *chart, bool svg) {
  // The chart alone on a white page of its own: no frame, no window colour, square corners.
  QGraphicsScene scene;
  // The scene takes the chart only for rendering. It is removed again at the end, so the scene's
  // destructor does not delete it along with its items.
  scene.addItem(chart);
  chart->setBackgroundRoundness(0);
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundPen(Qt::NoPen);
  chart->setPlotAreaBackgroundVisible(false);
  chart->resize(ExportCanvas);
  // Lay the chart out on the canvas before it is painted.
  if (chart->layout())
    chart->layout()->activate();
  // Posted events are handled first, so the chart's pending layout is applied before the scene is
  // painted.
  QCoreApplication::sendPostedEvents();
  const QRectF source(QPointF(0, 0), QSizeF(ExportCanvas));
  QByteArray bytes;
  if (svg) {
    bytes = paintOutlineSvg(ExportCanvas, chart->title(), [&](QPainter &painter) {
      painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
      painter.fillRect(source, Qt::white);
      scene.render(&painter, source, source);
    });
  } else {
    // Rendering the canvas rectangle into an image twice its size scales the text and lines with
    // it.
    QImage image(ExportCanvas * PngScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 300 dpi is stored as dots per metre: 300 / 0.0254 ≈ 11811.
    image.setDotsPerMeterX(qRound(PngDpi / 0.0254));
    image.setDotsPerMeterY(qRound(PngDpi / 0.0254));
    image.setText(QStringLiteral("Title"), chart->title());
    {
      QPainter painter(&image);
      painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                             QPainter::SmoothPixmapTransform);
      scene.render(&painter, QRectF(image.rect()), source);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed encode leaves the bytes empty, which writeChartImage reports as an error.
    if (!writer.write(image))
      bytes.clear();
  }
  scene.removeItem(chart);
  return bytes;
}

void writeChartImage(QChart *chart, const QString &path) {
  // The file's suffix alone decides the format here.
  const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  const QByteArray bytes = chartImageBytes(chart, svg);
  if (bytes.isEmpty())
    throw AppError(Messages::ErrorPrefix + QStringLiteral("无法生成图片：") + path);
  // Beside the target and renamed over it: an old picture is never left half written.
  writeFileAtomically(path, bytes);
}

// Keeps one window per parent, found among the parent's direct children by its object name. A
// reused window keeps the source it was created with, and the source passed later is not used.
// Each call refreshes the window and brings it to the front.
void showIntensityWindow(QWidget *parent, CalcSession &session,
                         std::function<FormulaSource()> source) {
  auto *window = parent->findChild<IntensityWindow *>(QStringLiteral("FormIntensity"),
                                                      Qt::FindDirectChildrenOnly);
  if (!window)
    window = new IntensityWindow(session, std::move(source), parent);
  window->refresh();
  window->show();
  window->raise();
  window->activateWindow();
}
