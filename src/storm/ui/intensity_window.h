#pragma once
// IntensityWindow: "暴雨强度查算表与曲线" — two pages on the formula the main window has chosen:
//  - the intensity table (P × t, four units) with its IDF curves, copy, CSV, PNG and SVG;
//  - the Chicago design storm with its hyetograph, CSV and the SWMM fragment.
// Everything it shows comes from storm/design_storm.h through the session it is given; the
// window only reads its edits and draws. Every edit recomputes at once.
#include "storm/design_storm.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class CalcSession;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;

class IntensityWindow : public QDialog {
  Q_OBJECT
public:
  // `source` gives the province, city and main-formula option as the main window has them now.
  IntensityWindow(CalcSession &session, std::function<FormulaSource()> source,
                  QWidget *parent = nullptr);

  // Recomputes both pages for the main window's current formula.
  void refresh();

  const IntensityTable &table() const { return m_table; }

  enum class ChartKind { Curves, Hyetograph };
  // A new chart as the picture exports draw it: the view's chart at export size, titled with the
  // place, without the window's hover handling.
  std::unique_ptr<QChart> exportChart(ChartKind kind);
  const std::optional<DesignStorm> &storm() const { return m_storm; }

private:
  QWidget *buildTablePage();
  QWidget *buildStormPage();
  void recalcTable();
  // `ask`: a duration beyond every formula of the city is put to the user (a question box) rather
  // than only refused; the answer holds for that duration until the place changes.
  void recalcStorm(bool ask = false);
  void drawCurves();
  void drawHyetograph();
  void fillCurveChart(QChart *chart, bool interactive);
  void fillHyetograph(QChart *chart);
  void copyTable();
  void saveTableCsv();
  void saveChart(ChartKind kind);
  void saveStormCsv();
  void saveStormSwmm();
  IntensityUnit unit() const;

  CalcSession &m_session;
  std::function<FormulaSource()> m_source;
  IntensityTable m_table;
  std::optional<DesignStorm> m_storm;
  // The duration the user was asked about, and whether extrapolating it was allowed.
  std::optional<double> m_extrapolationAskedFor;
  bool m_extrapolationAllowed = false;
  bool m_asking = false;

  QTabWidget *m_pages = nullptr;
  QLabel *m_formulaLabel = nullptr;
  QLineEdit *edt_Periods = nullptr;
  QLineEdit *edt_Durations = nullptr;
  QComboBox *cbb_Unit = nullptr;
  QCheckBox *chk_LogAxes = nullptr;
  QLabel *lbl_TableError = nullptr;
  QTableWidget *grid_Intensity = nullptr;
  QChartView *m_curveView = nullptr;
  QLabel *lbl_Hover = nullptr;
  QList<QWidget *> m_tableExports;

  QLineEdit *edt_StormP = nullptr;
  QLineEdit *edt_StormT = nullptr;
  QComboBox *cbb_StormStep = nullptr;
  QLineEdit *edt_StormPeak = nullptr;
  QLabel *lbl_StormInfo = nullptr;
  QChartView *m_hyetographView = nullptr;
  QList<QWidget *> m_stormExports;
};

// The chart as a picture on a white canvas of its own: a PNG 2000 px wide at 300 dpi, or an SVG
// (its text as outlines). Empty when it cannot be drawn. The chart is laid out for it.
QByteArray chartImageBytes(QChart *chart, bool svg);
// Writes chartImageBytes (SVG for a path ending in ".svg", else PNG) through a temporary file
// beside `path`; throws AppError saying what failed.
void writeChartImage(QChart *chart, const QString &path);

// Opens the window (one per main window, kept and refreshed when opened again).
void showIntensityWindow(QWidget *parent, CalcSession &session,
                         std::function<FormulaSource()> source);
