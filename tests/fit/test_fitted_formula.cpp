// A fitted formula saved as a custom formula line, and the fitted table through a workbook.
#include "fit/fitted_formula.h"
#include "fit/intensity_table.h"
#include "fit/workbook_cells.h"

#include "common/app_error.h"
#include "fit_fixture.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace FitFixture;

class TestFittedFormula : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The line the add dialog would write: q, 样式一, lg (type 4369) with the catalogue's digits;
  // 样式二 in mm/h puts its second coefficient into field 7 (type 4658).
  void savedAsACustomFormulaLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    CustomFormulaList list;
    const TableFit q = fitTable(tableOf(style1(13290.630 / 167, 0.607, 39.126, 0.956)),
                                FormulaStyle::Style1, TableUnit::LitresPerSecondHectare);
    saveCustomFormula(path, list,
                      customFormulaInput(q, QStringLiteral(" 广东 "), QStringLiteral("广州")));
    const TableFit h = fitTable(tableOf(style2(15.99, 11.74, 16.28, 0.793)), FormulaStyle::Style2,
                                TableUnit::MmPerHour);
    saveCustomFormula(path, list,
                      customFormulaInput(h, QStringLiteral("云南"), QStringLiteral("昆明")));
    CustomFormulaList read;
    QVERIFY(loadCustomFormulaList(path, read));
    QCOMPARE(read.lines,
             (QStringList{QStringLiteral("50001|广东|广州|4369|13290.630|0.607||39.126|0.956"),
                          QStringLiteral("50002|云南|昆明|4658|959.400||704.400|16.280|0.793")}));
  }

  void aFormulaThatCannotBeWrittenIsRefused() {
    StormTable table = tableOf(style1(10, 0.8, 10, 0.7), {2, 3, 5, 10});
    const TableFit converted = fitTable(table, FormulaStyle::Style1, TableUnit::MmPerMinute,
                                        PeriodBasis::AnnualMaximumToExceedance);
    QVERIFY_THROWS_EXCEPTION(
        AppError, customFormulaInput(converted, QStringLiteral("a"), QStringLiteral("b")));
    for (int j = 0; j < table.durationCount(); ++j)
      table.intensity[0][j] = 0.5 + 0.1 * j;
    TableFit failed = fitTable(table, FormulaStyle::Style1, TableUnit::MmPerMinute);
    failed.total.outcome = FitOutcome::NotConverged;
    QVERIFY_THROWS_EXCEPTION(AppError,
                             customFormulaInput(failed, QStringLiteral("a"), QStringLiteral("b")));
  }

  // The exported workbook reads back as the same table.
  void workbookRoundTrip() {
    QTemporaryDir dir;
    const StormTable table = tableOf(style1(10, 0.8, 10, 0.7));
    const QString csv = intensityTableCsv(table, TableUnit::LitresPerSecondHectare, 3);
    const QString path = dir.filePath(QStringLiteral("查算表.xlsx"));
    writeTableWorkbook(path, splitDelimitedText(csv));
    const StormTable back =
        parseIntensityTable(readWorkbookAsText(path), TableUnit::LitresPerSecondHectare);
    QCOMPARE(back.periods, table.periods);
    QCOMPARE(back.durations, table.durations);
    QCOMPARE(intensityTableCsv(back, TableUnit::LitresPerSecondHectare, 3), csv);
    // Not a workbook at all.
    QFile text(dir.filePath(QStringLiteral("x.xlsx")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("t,2\n");
    text.close();
    QVERIFY_THROWS_EXCEPTION(AppError, readWorkbookAsText(text.fileName()));
  }
};

LINSUAN_TEST(TestFittedFormula)
#include "test_fitted_formula.moc"
