// The intensity window shows what the core computes: the grid and the curves are the table, the
// hyetograph and its text the storm, and a bad input leaves nothing to export.
#include "common/app_error.h"
#include "session/calc_session.h"
#include "storm/ui/intensity_window.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString Province = u"江苏"_s;
const QString City = u"条件市"_s;
} // namespace

class TestIntensityWindow : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<CalcSession> m_session;
  std::unique_ptr<IntensityWindow> m_window;

private Q_SLOTS:
  void initTestCase() {
    TestCatalogue::Catalogue cat;
    // q = 2001(1+0.811 lgP)/(t+8)^0.711 for P ≤ 10, by automatic choice; nothing above.
    cat.storm << TestCatalogue::storm(u"1"_s, Province, City, 4369, u"2001"_s, u"0.811"_s, {},
                                      u"8"_s, u"0.711"_s, u"分段"_s, u"P≤10"_s);
    cat.autocity << TestCatalogue::AutoCity{City, Province, 2, 9, QString()};
    m_session = std::make_unique<CalcSession>(TestCatalogue::sessionSources(m_dir.path(), cat));
    m_session->openOrThrow();
    m_session->listCity(Province, City, false);
    m_window = std::make_unique<IntensityWindow>(*m_session, [] {
      return FormulaSource{Province, City, false};
    });
    m_window->refresh();
  }
  void cleanupTestCase() {
    m_window.reset();
    m_session.reset();
  }

  void gridAndCurvesAreTheTable() {
    auto *grid = m_window->findChild<QTableWidget *>(u"grid_Intensity"_s);
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 11);
    QCOMPARE(grid->columnCount(), 9);
    const IntensityTable &table = m_window->table();
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 9; ++c) {
        const IntensityTableCell &cell = table.cells[r][c];
        QCOMPARE(grid->item(r, c)->text(),
                 cell.computed ? formatTableValue(cell.value, 3) : QString());
        // Empty cells say why; full ones which formula.
        QCOMPARE(grid->item(r, c)->toolTip(), cell.computed ? cell.formula : cell.reason);
        QCOMPARE(cell.computed, table.periods[c].toDouble() <= 10);
      }
    auto *view = m_window->findChild<QChartView *>(u"chart_IDF"_s);
    const QList<QAbstractSeries *> series = view->chart()->series();
    QCOMPARE(series.size(), 9);
    QCOMPARE(static_cast<QLineSeries *>(series[0])->count(), 11);
    QCOMPARE(static_cast<QLineSeries *>(series[8])->count(), 0); // P = 100: no formula

    // Another unit and other lists redraw at once.
    auto *unit = m_window->findChild<QComboBox *>(u"cbb_Unit"_s);
    unit->setCurrentIndex(2);
    m_window->findChild<QLineEdit *>(u"edt_Periods"_s)->setText(u"2, 5"_s);
    QCOMPARE(grid->columnCount(), 2);
    QCOMPARE(m_window->table().unit, IntensityUnit::MmH);
    QCOMPARE(grid->item(0, 0)->text(), formatTableValue(m_window->table().cells[0][0].value, 3));
    QCOMPARE(view->chart()->series().size(), 2);
    // A list that is no list of numbers says so and empties the grid.
    m_window->findChild<QLineEdit *>(u"edt_Periods"_s)->setText(u"2, x"_s);
    QCOMPARE(grid->columnCount(), 0);
    QVERIFY(m_window->findChild<QLabel *>(u"lbl_TableError"_s)->text().contains(u"x"_s));
  }

  // Cells outside the formula's range (here the defaults, P 1–100 and t 5–180) are computed all
  // the same, greyed, and their tooltip says why; the cells inside look as ever.
  void cellsOutsideTheRangeAreGreyed() {
    auto *grid = m_window->findChild<QTableWidget *>(u"grid_Intensity"_s);
    auto *periods = m_window->findChild<QLineEdit *>(u"edt_Periods"_s);
    auto *durations = m_window->findChild<QLineEdit *>(u"edt_Durations"_s);
    periods->setText(u"0.99, 1"_s);
    durations->setText(u"180, 180.01"_s);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 2);
    const QColor normal = grid->item(0, 1)->foreground().color();
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        const QTableWidgetItem *item = grid->item(r, c);
        QVERIFY(m_window->table().cells[r][c].computed);
        QVERIFY(!item->text().isEmpty());
        const bool outside = r == 1 || c == 0;
        QCOMPARE(item->toolTip().contains(u"超出公式适用范围"_s), outside);
        QCOMPARE(item->foreground().color() != normal, outside);
      }
    QVERIFY(grid->item(1, 0)->toolTip().contains(
        u"注意：重现期P=0.99年超出公式适用范围（1～100年），结果仅供参考"_s));
    QVERIFY(grid->item(1, 0)->toolTip().contains(
        u"注意：降雨历时t=180.01分钟超出公式适用范围（5～180分钟），结果仅供参考"_s));
    periods->setText(defaultTablePeriods().join(u", "_s));
    durations->setText(defaultTableDurations().join(u", "_s));
  }

  void stormPageFollowsItsInputs() {
    auto *info = m_window->findChild<QLabel *>(u"lbl_StormInfo"_s);
    auto *swmm = m_window->findChild<QPushButton *>(u"btn_SaveStormSwmm"_s);
    QVERIFY(m_window->storm().has_value());
    QCOMPARE(m_window->storm()->endMinutes.size(), size_t(24)); // T 120 at Δt 5
    QVERIFY2(info->text().contains(QString::number(m_window->storm()->totalDepth, 'f', 3)),
             qPrintable(info->text()));
    QVERIFY(swmm->isEnabled());

    m_window->findChild<QComboBox *>(u"cbb_StormStep"_s)->setCurrentText(u"7"_s);
    QVERIFY(!m_window->storm().has_value());
    QVERIFY2(info->text().contains(u"整数倍"_s), qPrintable(info->text()));
    QVERIFY(!swmm->isEnabled());
    QVERIFY(m_window->findChild<QChartView *>(u"chart_Hyetograph"_s)->chart()->series().isEmpty());

    m_window->findChild<QComboBox *>(u"cbb_StormStep"_s)->setCurrentText(u"1"_s);
    QCOMPARE(m_window->storm()->endMinutes.size(), size_t(120));
    QCOMPARE(m_window->findChild<QChartView *>(u"chart_Hyetograph"_s)->chart()->series().size(), 1);
    // P = 50 has no formula in this city.
    m_window->findChild<QLineEdit *>(u"edt_StormP"_s)->setText(u"50"_s);
    QVERIFY(!m_window->storm().has_value());
    QVERIFY2(info->text().contains(u"没有对应的公式"_s), qPrintable(info->text()));
  }

  // The exports say what they show: the place and the unit in the title, round steps on linear
  // axes; nothing to export while the lists cannot be read.
  void exportsFollowTheInputs() {
    auto *periods = m_window->findChild<QLineEdit *>(u"edt_Periods"_s);
    auto *unit = m_window->findChild<QComboBox *>(u"cbb_Unit"_s);
    auto *view = m_window->findChild<QChartView *>(u"chart_IDF"_s);
    const QStringList exports{u"btn_CopyTable"_s, u"btn_SaveTableCsv"_s, u"btn_SaveCurves"_s};
    periods->setText(u"1, 2, 5"_s);
    unit->setCurrentIndex(0);
    for (const QString &name : exports)
      QVERIFY2(m_window->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
    QVERIFY2(view->chart()->title().contains(City) &&
                 view->chart()->title().contains(u"L/(s·ha)"_s),
             qPrintable(view->chart()->title()));

    // mm/h: the title says so, also once the list has become unreadable.
    unit->setCurrentIndex(2);
    QVERIFY2(view->chart()->title().contains(u"mm/h"_s), qPrintable(view->chart()->title()));
    periods->setText(u"1, x"_s);
    for (const QString &name : exports)
      QVERIFY2(!m_window->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
    QVERIFY2(view->chart()->title().contains(u"mm/h"_s) &&
                 !view->chart()->title().contains(u"L/(s·ha)"_s),
             qPrintable(view->chart()->title()));
    // Only return periods without a formula: a table without a value exports nothing either.
    periods->setText(u"50, 100"_s);
    QVERIFY(!m_window->findChild<QPushButton *>(u"btn_SaveTableCsv"_s)->isEnabled());

    // Linear axes step in round numbers from 0.
    periods->setText(u"1, 2, 5"_s);
    m_window->findChild<QCheckBox *>(u"chk_LogAxes"_s)->setChecked(false);
    for (QAbstractAxis *axis : view->chart()->axes()) {
      auto *linear = qobject_cast<QValueAxis *>(axis);
      QVERIFY(linear);
      QCOMPARE(linear->min(), 0.0);
      const double step = linear->max() / (linear->tickCount() - 1);
      const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
      const double leading = step / magnitude;
      QVERIFY2(std::abs(leading - std::round(leading * 2) / 2) < 1e-9,
               qPrintable(u"step %1 up to %2"_s.arg(step).arg(linear->max())));
    }
    m_window->findChild<QCheckBox *>(u"chk_LogAxes"_s)->setChecked(true);
    unit->setCurrentIndex(0);
  }

  // Pictures for a report: PNG at least 1600 px wide on white to its edges, with the place in the
  // title; SVG whose text is drawn (so every renderer shows it alike); written beside the target
  // and renamed, so a failure leaves the old file as it was.
  void chartsSaveAsPngAndSvg() {
    QTemporaryDir out;
    m_window->findChild<QLineEdit *>(u"edt_Periods"_s)->setText(u"1, 2, 5, 10"_s);
    m_window->findChild<QLineEdit *>(u"edt_StormP"_s)->setText(u"5"_s);
    for (const auto kind :
         {IntensityWindow::ChartKind::Curves, IntensityWindow::ChartKind::Hyetograph}) {
      const std::unique_ptr<QChart> chart = m_window->exportChart(kind);
      QVERIFY2(chart->title().contains(City), qPrintable(chart->title()));
      const QString png = out.filePath(u"chart.png"_s);
      writeChartImage(chart.get(), png);
      const QImage image(png);
      QVERIFY2(image.width() >= 1600, qPrintable(QString::number(image.width())));
      QVERIFY(image.height() >= 900);
      for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1),
                                  QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1)})
        QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
      // Something is drawn: the curves are not all white.
      int coloured = 0;
      for (int x = 0; x < image.width(); x += 7)
        for (int y = 0; y < image.height(); y += 7)
          coloured += image.pixelColor(x, y) != QColor(Qt::white);
      QVERIFY(coloured > 200);

      const QString svg = out.filePath(u"chart.svg"_s);
      writeChartImage(chart.get(), svg);
      QFile file(svg);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      QVERIFY(text.contains("<svg") && text.contains("</svg>") && text.contains("<path"));
      QVERIFY2(!text.contains("<text"), "text left to the renderer's fonts");
    }
    // No temporaries left beside the targets.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A folder that does not exist is a failure that says so, not silence.
    const std::unique_ptr<QChart> chart = m_window->exportChart(IntensityWindow::ChartKind::Curves);
    bool failed = false;
    try {
      writeChartImage(chart.get(), out.filePath(u"none/x.png"_s));
    } catch (const AppError &e) {
      failed = e.message().contains(u"none"_s);
    }
    QVERIFY(failed);
  }
};

LINSUAN_TEST(TestIntensityWindow)
#include "test_intensity_window.moc"
