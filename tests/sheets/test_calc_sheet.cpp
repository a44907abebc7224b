// What a calculation sheet holds before it is painted: the chain's columns as the grid shows
// them, the formula block, the text's lines, and the refusals of an empty sheet.
#include "../chain/chain_fixture.h"
#include "chain/chain_grid.h"
#include "common/app_error.h"
#include "sheets/calc_sheet.h"
#include "test_registry.h"

#include <QTest>

using namespace DetailTest;

class TestCalcSheet : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Without a branch the four branch columns go; with one only the branch duration, which is
  // never computed. Every row has a cell under every header, the cells where the grid has them.
  void chainColumnsFollowTheGrid_data() {
    QTest::addColumn<bool>("branch");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("areaHeader");
    QTest::newRow("no branch") << false << 20 << QStringLiteral("汇水面积ha");
    QTest::newRow("a branch") << true << 23 << QStringLiteral("本段面积ha");
  }
  void chainColumnsFollowTheGrid() {
    QFETCH(bool, branch);
    QFETCH(int, columns);
    QFETCH(QString, areaHeader);
    DetailCalcState chain;
    TDetailCalcData first = pipeSegment(1.5);
    first.D_管径mm = 300;
    first.D_内径mm = 285.2;
    first.D_管径前缀 = QStringLiteral("DN");
    chain.DetailCalcList.push_back(first);
    TDetailCalcData second = pipeSegment(2);
    if (branch) {
      second.D_支管汇水面积_ha = 0.25;
      second.D_支管设计流量_ls = 12.5;
    }
    chain.DetailCalcList.push_back(second);
    chain.totalPipeLength_m = 200;
    chain.totalArea_ha = 3.5;
    chain.totalsSet = true;
    chain.computed = true;

    const CalcSheet sheet = chainCalcSheet({}, chain, true);
    QCOMPARE(sheet.kind, CalcSheet::Kind::ChainTable);
    QCOMPARE(sheet.headers.size(), columns);
    QCOMPARE(sheet.headers.at(2), areaHeader);
    QVERIFY(!sheet.headers.contains(QStringLiteral("支管降雨历时min")));
    QCOMPARE(sheet.headers.contains(QStringLiteral("支管流量L/s")), branch);
    QCOMPARE(sheet.rows.size(), 2);
    for (const QStringList &row : sheet.rows)
      QCOMPARE(row.size(), columns);
    QCOMPARE(sheet.rows[0][0], QStringLiteral("1-2"));
    QCOMPARE(sheet.rows[1][0], QStringLiteral("2-3"));
    const auto cell = [&sheet](int row, const QString &header) {
      return sheet.rows[row][sheet.headers.indexOf(header)];
    };
    QCOMPARE(cell(0, QStringLiteral("管段长度m")), QStringLiteral("100.00"));
    QCOMPARE(cell(0, QStringLiteral("管径|沟底宽(m)")), QStringLiteral("DN300"));
    QCOMPARE(cell(0, QStringLiteral("内径mm|沟W×H(m)")), QStringLiteral("285.2"));
    QCOMPARE(cell(1, QStringLiteral("管(沟)材质")), Pipe);
    QCOMPARE(cell(1, QStringLiteral("坡度‰")), QStringLiteral("5.00"));
    if (branch)
      QCOMPARE(cell(1, QStringLiteral("支管流量L/s")), QStringLiteral("12.50"));
    QCOMPARE(sheet.totals, (QStringList{QStringLiteral("管(沟)总长(不含支管)：200.00 m"),
                                        QStringLiteral("总汇水面积：3.5000 ha")}));
  }

  // Nothing to hand over is said, not printed as an empty sheet; nor is a chain whose results
  // no longer belong to it.
  void emptySheetsAreRefused() {
    try {
      chainCalcSheet({}, DetailCalcState{}, true);
      QFAIL("an empty chain gave a sheet");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), SheetTexts::NoSegments);
    }
    DetailCalcState changed;
    changed.DetailCalcList = {pipeSegment(), pipeSegment()};
    changed.computed = true;
    QVERIFY(changed.moveSegmentDown(0));
    try {
      chainCalcSheet({}, changed, true);
      QFAIL("a changed chain gave a sheet");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), QStringLiteral("请先计算（初算或复算）"));
    }
    for (const QString &text : {QString(), QStringLiteral(" \r\n\r\n")}) {
      try {
        textCalcSheet({}, SheetTexts::TextHeading, {}, text, false);
        QFAIL("an empty text gave a sheet");
      } catch (const AppError &e) {
        QCOMPARE(e.message(), SheetTexts::NothingToPrint);
      }
    }
  }

  // The text's lines as they stand (blanks kept), without the empty line after the last end.
  void textLinesKeepTheirBlanks() {
    const CalcSheet sheet =
        textCalcSheet({}, SheetTexts::TextHeading, {},
                      QStringLiteral("计算过程：\r\n      q=1\r\n\r\nQ=2\r\n"), true);
    QCOMPARE(sheet.textLines,
             (QStringList{QStringLiteral("计算过程："), QStringLiteral("      q=1"), QString(),
                          QStringLiteral("Q=2")}));
    QVERIFY(sheet.monospaceText);
  }

  // The formula block names the formula the run evaluated with its source; without a formula it
  // names the city alone.
  void formulaBlock() {
    Fixture f;
    CalcInputs in = f.inputs;
    in.calcType = CalcType::OutdoorEstimate;
    in.pipeMaterial = Pipe;
    const CalcOutcome outcome = f.session.calculate(in);
    QVERIFY(outcome.intensity);
    TFormulaObject formula = outcome.intensity->formula;
    QVERIFY(!formula.A_显示公式.isEmpty());
    formula.A_source = QStringLiteral("测试市暴雨强度公式编制报告");
    const QStringList lines = sheetFormulaLines(in.province, in.city, &formula);
    QCOMPARE(lines.value(0), QStringLiteral("城市：广东 测试市"));
    QCOMPARE(lines.value(1), QStringLiteral("暴雨强度公式：") + formula.A_显示公式);
    QCOMPARE(lines.value(2), QStringLiteral("公式出处：测试市暴雨强度公式编制报告"));
    QCOMPARE(sheetFormulaLines(in.province, in.city, nullptr),
             QStringList{QStringLiteral("城市：广东 测试市")});
    QVERIFY(sheetFormulaLines(QString(), QString(), nullptr).isEmpty());
  }

  void pageNumberText() { QCOMPARE(sheetPageNumber(3, 12), QStringLiteral("第 3 页 共 12 页")); }
};

LINSUAN_TEST(TestCalcSheet)
#include "test_calc_sheet.moc"
