#include "fit/ui/fit_window.h"

#include "catalogue/custom_formula_file.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "common/ui/window_size.h"
#include "fit/fit_report_text.h"
#include "fit/fitted_formula.h"
#include "fit/render/fit_plots.h"
#include "fit/render/fit_report_pdf.h"
#include "fit/workbook_cells.h"
#include "session/calc_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// A plot painted by the render layer's functions.
class FitPlotWidget : public QWidget {
public:
  using QWidget::QWidget;
  std::function<void(QPainter &, const QRectF &)> paint;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (paint)
      paint(painter, QRectF(rect()).adjusted(6, 6, -6, -6));
  }
};

namespace {

const int DataRows = 60;
const int DataColumns = 16;

} // namespace

FitWindow::FitWindow(CalcSession &session,
                     std::function<void(const QString &, const QString &)> saved, QWidget *parent)
    : QDialog(parent), m_session(session), m_saved(std::move(saved)) {
  setObjectName(QStringLiteral("FormFit"));
  setWindowTitle(QStringLiteral("暴雨强度公式编制"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  resize(sizeOnScreen(this, QSize(1180, 760)));

  m_kind = new QComboBox;
  m_kind->setObjectName(QStringLiteral("ComboBoxKind"));
  m_kind->addItems({QStringLiteral("暴雨强度查算表（每行一个 t，每列一个 P）"),
                    QStringLiteral("降雨资料：年最大值法（每行一年，每列一个历时）"),
                    QStringLiteral("降雨资料：年多个样法（第一列年份，每行一场）")});
  m_unit = new QComboBox;
  m_unit->setObjectName(QStringLiteral("ComboBoxUnit"));
  m_unit->addItems({QStringLiteral("q (L/(s·ha))"), QStringLiteral("i (mm/min)"),
                    QStringLiteral("i (mm/h)"), QStringLiteral("降雨量 (mm)")});
  m_style = new QComboBox;
  m_style->setObjectName(QStringLiteral("ComboBoxStyle"));
  m_style->addItems(
      {QStringLiteral("样式一 A1(1+C·lgP)/(t+b)^n"), QStringLiteral("样式二 (A1+C·lgP)/(t+b)^n")});
  m_pm = new QCheckBox(QStringLiteral("表中 P 为年最大值法 P_M（公式用 P_E）"));
  m_pm->setObjectName(QStringLiteral("CheckBoxPm"));
  connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int kind) {
    // Records are depths as a rule; a table as the intensity table writes it, in q.
    m_unit->setCurrentIndex(kind == 0 ? 0 : 3);
  });

  auto *open = new QPushButton(QStringLiteral("打开..."));
  open->setObjectName(QStringLiteral("ButtonOpen"));
  auto *paste = new QPushButton(QStringLiteral("粘贴"));
  paste->setObjectName(QStringLiteral("ButtonPaste"));
  auto *calc = new QPushButton(QStringLiteral("编制"));
  calc->setObjectName(QStringLiteral("ButtonCompute"));
  calc->setDefault(true);
  connect(open, &QPushButton::clicked, this, &FitWindow::openFile);
  connect(paste, &QPushButton::clicked, this, &FitWindow::pasteClipboard);
  connect(calc, &QPushButton::clicked, this, &FitWindow::compute);

  auto *options = new QHBoxLayout;
  options->addWidget(new QLabel(QStringLiteral("数据：")));
  options->addWidget(m_kind);
  options->addWidget(new QLabel(QStringLiteral("单位：")));
  options->addWidget(m_unit);
  options->addWidget(new QLabel(QStringLiteral("公式样式：")));
  options->addWidget(m_style);
  options->addWidget(m_pm);
  options->addStretch();
  options->addWidget(open);
  options->addWidget(paste);
  options->addWidget(calc);

  m_data = new QTableWidget(DataRows, DataColumns);
  m_data->setObjectName(QStringLiteral("GridData"));
  m_data->horizontalHeader()->setDefaultSectionSize(62);

  m_result = new QPlainTextEdit;
  m_result->setObjectName(QStringLiteral("MemoResult"));
  m_result->setReadOnly(true);
  m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_residuals = new QTableWidget;
  m_residuals->setObjectName(QStringLiteral("GridResiduals"));
  m_residuals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_curves = new FitPlotWidget;
  m_curves->setObjectName(QStringLiteral("PlotCurves"));
  auto *frequencyPage = new QWidget;
  m_duration = new QComboBox;
  m_duration->setObjectName(QStringLiteral("ComboBoxDuration"));
  m_frequency = new FitPlotWidget;
  m_frequency->setObjectName(QStringLiteral("PlotFrequency"));
  auto *frequencyLayout = new QVBoxLayout(frequencyPage);
  auto *durationRow = new QHBoxLayout;
  durationRow->addWidget(new QLabel(QStringLiteral("降雨历时：")));
  durationRow->addWidget(m_duration);
  durationRow->addWidget(
      new QLabel(QStringLiteral("点：经验频率；粗线：选用的分布；虚线：其余两种")));
  durationRow->addStretch();
  frequencyLayout->addLayout(durationRow);
  frequencyLayout->addWidget(m_frequency, 1);
  connect(m_duration, &QComboBox::currentIndexChanged, m_frequency, qOverload<>(&QWidget::update));

  m_tabs = new QTabWidget;
  m_tabs->setObjectName(QStringLiteral("TabsResult"));
  m_tabs->addTab(m_result, QStringLiteral("公式与误差"));
  m_tabs->addTab(m_residuals, QStringLiteral("偏差（mm/min）"));
  m_tabs->addTab(m_curves, QStringLiteral("强度—历时曲线"));
  m_tabs->addTab(frequencyPage, QStringLiteral("频率曲线"));

  auto *splitter = new QSplitter;
  splitter->addWidget(m_data);
  splitter->addWidget(m_tabs);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({430, 750});

  m_verdict = new QLabel;
  m_verdict->setObjectName(QStringLiteral("LabelVerdict"));
  m_verdict->setWordWrap(true);
  m_save = new QPushButton(QStringLiteral("保存为自定义公式..."));
  m_save->setObjectName(QStringLiteral("ButtonSaveFormula"));
  m_export = new QPushButton(QStringLiteral("导出查算表..."));
  m_export->setObjectName(QStringLiteral("ButtonExportTable"));
  m_report = new QPushButton(QStringLiteral("PDF 报告..."));
  m_report->setObjectName(QStringLiteral("ButtonReport"));
  for (QPushButton *b : {m_save, m_export, m_report})
    b->setEnabled(false);
  connect(m_save, &QPushButton::clicked, this, &FitWindow::saveAsCustomFormula);
  connect(m_export, &QPushButton::clicked, this, &FitWindow::exportTable);
  connect(m_report, &QPushButton::clicked, this, &FitWindow::writeReport);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(m_verdict, 1);
  buttons->addWidget(m_save);
  buttons->addWidget(m_export);
  buttons->addWidget(m_report);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(options);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);

  m_curves->paint = [this](QPainter &painter, const QRectF &area) {
    if (m_table)
      paintIntensityPlot(painter, area, *m_table, m_fit ? &*m_fit : nullptr, font());
  };
  m_frequency->paint = [this](QPainter &painter, const QRectF &area) {
    const int d = m_duration->currentIndex();
    if (m_analysis && d >= 0 && d < m_analysis->durations.size())
      paintFrequencyPlot(painter, area, *m_analysis, d, font());
  };
}

TableUnit FitWindow::unit() const {
  static const TableUnit units[] = {TableUnit::LitresPerSecondHectare, TableUnit::MmPerMinute,
                                    TableUnit::MmPerHour, TableUnit::DepthMm};
  return units[std::clamp(m_unit->currentIndex(), 0, 3)];
}

bool FitWindow::records() const {
  return m_kind->currentIndex() > 0;
}

void FitWindow::setDataText(const QString &text) {
  const QList<QStringList> rows = splitDelimitedText(text);
  int columns = DataColumns;
  for (const QStringList &row : rows)
    columns = std::max(columns, int(row.size()));
  m_data->clearContents();
  m_data->setRowCount(std::max(DataRows, int(rows.size()) + 5));
  m_data->setColumnCount(columns);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      m_data->setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

void FitWindow::openFile() {
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("打开查算表或降雨资料"), QString(),
                                   QStringLiteral("表格 (*.csv *.txt *.xlsx);;所有文件 (*)"));
  if (path.isEmpty())
    return;
  try {
    setDataText(path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                    ? readWorkbookAsText(path)
                    : readTextFile(path).text);
    m_source = QFileInfo(path).fileName();
  } catch (const std::exception &e) {
    showError(errorMessage(e));
  }
}

void FitWindow::pasteClipboard() {
  const QString text = QApplication::clipboard()->text();
  if (text.trimmed().isEmpty())
    return;
  setDataText(text);
  m_source = QStringLiteral("粘贴的数据");
}

bool FitWindow::compute() {
  // The grid as text, up to its last filled row and column.
  int lastRow = -1, lastColumn = -1;
  for (int r = 0; r < m_data->rowCount(); ++r)
    for (int c = 0; c < m_data->columnCount(); ++c)
      if (const QTableWidgetItem *item = m_data->item(r, c);
          item && !item->text().trimmed().isEmpty()) {
        lastRow = std::max(lastRow, r);
        lastColumn = std::max(lastColumn, c);
      }
  QString text;
  for (int r = 0; r <= lastRow; ++r) {
    QStringList fields;
    for (int c = 0; c <= lastColumn; ++c) {
      const QTableWidgetItem *item = m_data->item(r, c);
      fields.append(item ? item->text().trimmed() : QString());
    }
    text += fields.join(u'\t') + u'\n';
  }
  m_fit.reset();
  m_analysis.reset();
  m_table.reset();
  for (QPushButton *b : {m_save, m_export, m_report})
    b->setEnabled(false);
  try {
    if (records()) {
      const Sampling sampling =
          m_kind->currentIndex() == 1 ? Sampling::AnnualMaximum : Sampling::AnnualMultiple;
      const RainfallRecords data = parseRainfallRecords(text, unit(), sampling);
      m_analysis = analyseRecords(data, sampling, defaultRecordPeriods());
      m_table = m_analysis->table;
    } else {
      m_table = parseIntensityTable(text, unit());
    }
    const TableUnit tableUnit = records() ? TableUnit::MmPerMinute : unit();
    const FormulaStyle style =
        m_style->currentIndex() == 0 ? FormulaStyle::Style1 : FormulaStyle::Style2;
    m_fit =
        fitTable(*m_table, style, tableUnit,
                 m_pm->isChecked() ? PeriodBasis::AnnualMaximumToExceedance : PeriodBasis::AsGiven);
  } catch (const std::exception &e) {
    m_result->setPlainText(Messages::withErrorPrefix(errorMessage(e)));
    m_verdict->setText(Messages::withErrorPrefix(errorMessage(e)));
    m_curves->update();
    showError(errorMessage(e));
    return false;
  }
  const TableUnit tableUnit = records() ? TableUnit::MmPerMinute : unit();
  QString result = fitText(*m_table, tableUnit, *m_fit);
  if (m_analysis)
    result = recordsAnalysisText(*m_analysis) + u'\n' + result;
  m_result->setPlainText(result);
  const bool converged = m_fit->total.outcome == FitOutcome::Converged;
  m_verdict->setText(converged ? totalFormulaText(*m_fit) + QStringLiteral("    ") +
                                     verdictText(m_fit->statistics)
                               : QStringLiteral("出错：总公式的拟合%1，未给出公式。")
                                     .arg(fitOutcomeText(m_fit->total.outcome)));
  m_duration->clear();
  if (m_analysis)
    for (const DurationAnalysis &d : m_analysis->durations)
      m_duration->addItem(QStringLiteral("%1 分钟").arg(d.duration));
  fillResiduals();
  m_save->setEnabled(converged && m_fit->basis == PeriodBasis::AsGiven);
  m_export->setEnabled(true);
  m_report->setEnabled(converged);
  m_curves->update();
  m_frequency->update();
  return converged;
}

QString FitWindow::resultText() const {
  return m_result->toPlainText();
}

void FitWindow::fillResiduals() {
  m_residuals->clear();
  if (!m_fit || m_fit->total.outcome != FitOutcome::Converged)
    return;
  const StormTable &table = *m_table;
  const ErrorStatistics &s = m_fit->statistics;
  m_residuals->setRowCount(table.durationCount() + 2);
  m_residuals->setColumnCount(table.periodCount());
  QStringList columns, rows;
  for (double P : table.periods)
    columns.append(QStringLiteral("P=%1").arg(P));
  for (double t : table.durations)
    rows.append(QStringLiteral("t=%1").arg(t));
  rows << QStringLiteral("绝对均方差") << QStringLiteral("相对均方差%");
  m_residuals->setHorizontalHeaderLabels(columns);
  m_residuals->setVerticalHeaderLabels(rows);
  for (int k = 0; k < table.periodCount(); ++k) {
    for (int j = 0; j < table.durationCount(); ++j) {
      auto *item = new QTableWidgetItem(fixedText(s.deviation[k][j], 4));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (cellBreaksLimits(table.intensity[k][j], s.deviation[k][j])) {
        item->setBackground(QColor(255, 190, 190));
        item->setToolTip(QStringLiteral("偏差超过 0.05 mm/min 且超过 5 %"));
      }
      m_residuals->setItem(j, k, item);
    }
    const bool inRange =
        table.periods[k] >= VerdictPeriodLow && table.periods[k] <= VerdictPeriodHigh;
    auto *absolute = new QTableWidgetItem(fixedText(s.absoluteRms[k], 4));
    auto *relative = new QTableWidgetItem(fixedText(s.relativeRms[k] * 100, 2));
    if (s.absoluteRms[k] > AbsoluteRmsLimit && s.relativeRms[k] > RelativeRmsLimit) {
      absolute->setBackground(QColor(255, 190, 190));
      relative->setBackground(QColor(255, 190, 190));
    }
    if (!inRange) {
      absolute->setForeground(Qt::gray);
      relative->setForeground(Qt::gray);
    }
    m_residuals->setItem(table.durationCount(), k, absolute);
    m_residuals->setItem(table.durationCount() + 1, k, relative);
  }
}

void FitWindow::saveAsCustomFormula() {
  if (!m_fit)
    return;
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("保存为自定义公式"));
  auto *province = new QLineEdit;
  province->setObjectName(QStringLiteral("EditProvince"));
  auto *city = new QLineEdit;
  city->setObjectName(QStringLiteral("EditCity"));
  auto *form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("省/直辖市："), province);
  form->addRow(QStringLiteral("市/地："), city);
  form->addRow(QStringLiteral("公式："), new QLabel(totalFormulaText(*m_fit)));
  form->addRow(
      new QLabel(QStringLiteral("据%1编制。自定义公式文件只记省、市和系数；名称显示为“自定义”。")
                     .arg(m_source.isEmpty() ? QStringLiteral("所给数据") : m_source)));
  auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  form->addRow(box);
  connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return;
  if (province->text().trimmed().isEmpty() || city->text().trimmed().isEmpty()) {
    showError(QStringLiteral("请填写省/直辖市和市/地。"));
    return;
  }
  try {
    const CustomFormulaInput input = customFormulaInput(*m_fit, province->text(), city->text());
    saveCustomFormula(m_session.customFormulaFileName(), m_session.customFormulas(), input);
    if (m_saved)
      m_saved(input.province, input.city);
    QMessageBox::information(
        this, QStringLiteral("信息"),
        QStringLiteral("已保存为%1-%2的自定义公式。").arg(input.province, input.city));
  } catch (const std::exception &e) {
    showError(errorMessage(e));
  }
}

void FitWindow::exportTable() {
  if (!m_table)
    return;
  QString selected;
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("导出查算表"), QStringLiteral("暴雨强度查算表.csv"),
      QStringLiteral("CSV (*.csv);;Excel 工作簿 (*.xlsx)"), &selected);
  if (path.isEmpty())
    return;
  const TableUnit tableUnit = records() ? TableUnit::MmPerMinute : unit();
  try {
    // The table the written formula gives, in the data's unit.
    StormTable fitted = *m_table;
    if (m_fit && m_fit->total.outcome == FitOutcome::Converged)
      fitted.intensity = m_fit->writtenIntensities(*m_table);
    const QString csv = intensityTableCsv(fitted, tableUnit, 3);
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
      writeTableWorkbook(path, splitDelimitedText(csv));
    else
      writeFileAtomically(path, csv.toUtf8());
  } catch (const std::exception &e) {
    showError(errorMessage(e));
  }
}

void FitWindow::writeReport() {
  if (!m_fit)
    return;
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDF 报告"),
                                                    QStringLiteral("暴雨强度公式编制.pdf"),
                                                    QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty())
    return;
  try {
    writeFitReportPdf(path, m_source.isEmpty() ? QStringLiteral("所给数据") : m_source, *m_table,
                      records() ? TableUnit::MmPerMinute : unit(), *m_fit,
                      m_analysis ? &*m_analysis : nullptr);
  } catch (const std::exception &e) {
    showError(errorMessage(e));
  }
}

void FitWindow::showError(const QString &message) {
  if (!isVisible())
    return;
  QMessageBox box(QMessageBox::Critical, Messages::ErrorTitle, Messages::withErrorPrefix(message),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void showFitWindow(QWidget *parent, CalcSession &session,
                   std::function<void(const QString &, const QString &)> saved) {
  static QPointer<FitWindow> window;
  if (!window || window->parent() != parent)
    window = new FitWindow(session, std::move(saved), parent);
  window->show();
  window->raise();
  window->activateWindow();
}
