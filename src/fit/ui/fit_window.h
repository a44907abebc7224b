#pragma once
// The window 暴雨强度公式编制 (工具 menu): a table or rainfall records pasted, typed or opened
// (CSV, xlsx), the fitted formula, the residuals coloured where a cell breaks both limits, the
// plots, and from there a custom formula, the fitted table as CSV or xlsx, and the PDF report.
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"

#include <QDialog>
#include <functional>
#include <optional>

class CalcSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class FitPlotWidget;

class FitWindow : public QDialog {
  Q_OBJECT

public:
  // `saved` runs after a formula was written to the custom formula file (the main window lists
  // it again); it gets the province and the city.
  FitWindow(CalcSession &session, std::function<void(const QString &, const QString &)> saved,
            QWidget *parent = nullptr);

  // The window's data as text (tab-separated), as a paste would put it.
  void setDataText(const QString &text);
  // Reads the data, fits and shows the results; false (with the message shown) when the data are
  // refused.
  bool compute();

  const std::optional<TableFit> &fit() const { return m_fit; }
  QString resultText() const;
  QTableWidget *residualTable() const { return m_residuals; }

private:
  void openFile();
  void pasteClipboard();
  void saveAsCustomFormula();
  void exportTable();
  void writeReport();
  void showError(const QString &message);
  TableUnit unit() const;
  bool records() const;
  void fillResiduals();

  CalcSession &m_session;
  std::function<void(const QString &, const QString &)> m_saved;
  QString m_source;
  QComboBox *m_kind = nullptr;
  QComboBox *m_unit = nullptr;
  QComboBox *m_style = nullptr;
  QCheckBox *m_pm = nullptr;
  QTableWidget *m_data = nullptr;
  QTabWidget *m_tabs = nullptr;
  QPlainTextEdit *m_result = nullptr;
  QTableWidget *m_residuals = nullptr;
  FitPlotWidget *m_curves = nullptr;
  FitPlotWidget *m_frequency = nullptr;
  QComboBox *m_duration = nullptr;
  QLabel *m_verdict = nullptr;
  QPushButton *m_save = nullptr;
  QPushButton *m_export = nullptr;
  QPushButton *m_report = nullptr;
  std::optional<StormTable> m_table;
  std::optional<TableFit> m_fit;
  std::optional<FrequencyAnalysis> m_analysis;
};

// Opens the window (one per main window, kept).
void showFitWindow(QWidget *parent, CalcSession &session,
                   std::function<void(const QString &, const QString &)> saved);
