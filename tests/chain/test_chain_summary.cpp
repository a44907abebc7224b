// What the sheets say about a chain as a whole, from its segments' own results: the formulas of
// a city that chooses them by P and t, each named with its source and the segments that used
// it, and the return periods; the segment runs they are named by.
#include "chain/chain_network.h"
#include "chain/chain_summary.h"
#include "chain_fixture.h"
#include "sheets/calc_sheet.h"
#include "test_registry.h"

#include <QTest>

using namespace DetailTest;

namespace {

const QString AutoCity = QStringLiteral("自动市");

// A city choosing between two formulas by P: 总公式I up to P = 3, 总公式II above, each with a
// source of its own; the pipe of the chain fixture.
TestCatalogue::Catalogue autoCatalogue() {
  TestCatalogue::Catalogue cat = catalogue();
  cat.storm.clear();
  const int type =
      FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10;
  StormRow first = TestCatalogue::storm(QStringLiteral("1"), Province, AutoCity, type,
                                        QStringLiteral("2011"), QStringLiteral("0.811"), QString(),
                                        QStringLiteral("8"), QStringLiteral("0.711"),
                                        QStringLiteral("总公式I"), QStringLiteral("P≤3"));
  first.source = QStringLiteral("出处甲");
  StormRow second = TestCatalogue::storm(QStringLiteral("2"), Province, AutoCity, type,
                                         QStringLiteral("2500"), QStringLiteral("0.7"), QString(),
                                         QStringLiteral("10"), QStringLiteral("0.75"),
                                         QStringLiteral("总公式II"), QStringLiteral("P>3"));
  second.source = QStringLiteral("出处乙");
  cat.storm << first << second;
  cat.autocity << TestCatalogue::AutoCity{AutoCity, Province, int(AutoChoiceKind::ByCondition), 7,
                                          QString()};
  return cat;
}

// A city that reads q from its table where the table has P and t (P = 2, t = 10 here), else
// computes it with its formula.
const QString TableCity = QStringLiteral("查表市");
TestCatalogue::Catalogue tableCatalogue() {
  TestCatalogue::Catalogue cat = catalogue();
  cat.storm.clear();
  StormRow f = TestCatalogue::storm(
      QStringLiteral("1"), Province, TableCity,
      FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10,
      QStringLiteral("2011"), QStringLiteral("0.811"), QString(), QStringLiteral("8"),
      QStringLiteral("0.711"), QStringLiteral("总公式"));
  f.source = QStringLiteral("表出处");
  cat.storm << f;
  cat.autocity << TestCatalogue::AutoCity{TableCity, Province, int(AutoChoiceKind::TableLookup), 21,
                                          QString()};
  cat.substorm << SubStormRow{21, 2, 10, FormulaType::UnitLSha, 300};
  return cat;
}

struct AutoChain {
  QTemporaryDir dir;
  CalcSession session;
  DetailCalcState detail;
  CalcInputs inputs = designInputs();

  // One pipe segment per return period, computed by 初算.
  explicit AutoChain(const QList<double> &periods, const QString &city = AutoCity)
      : session(TestCatalogue::sessionSources(dir.path(), city == AutoCity ? autoCatalogue()
                                                                           : tableCatalogue())) {
    session.openOrThrow();
    session.listCity(Province, city, false);
    inputs.calcType = CalcType::OutdoorDetail;
    inputs.province = Province;
    inputs.city = city;
    inputs.EditStormTime = QStringLiteral("10");
    inputs.EditHengGuanPoDu = QStringLiteral("5");
    for (double p : periods) {
      TDetailCalcData s = pipeSegment();
      s.D_重现期_y = p;
      detail.DetailCalcList.push_back(s);
    }
    const DetailNetworkOutcome out = calcDetailNetwork(session, detail, inputs, ChainPass::Initial);
    if (out.status != DetailNetworkOutcome::Status::Finished)
      qFatal("the chain did not calculate: %s", qPrintable(out.messageText));
  }
};

} // namespace

class TestChainSummary : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void segmentRuns_data() {
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QList<int>{} << QString();
    QTest::newRow("one") << QList<int>{4} << QStringLiteral("5-6");
    QTest::newRow("a run") << QList<int>{0, 1, 2, 3} << QStringLiteral("1-2～4-5");
    QTest::newRow("two neighbours") << QList<int>{2, 3} << QStringLiteral("3-4～4-5");
    QTest::newRow("runs and singles")
        << QList<int>{0, 1, 2, 3, 5, 7, 8} << QStringLiteral("1-2～4-5、6-7、8-9～9-10");
  }
  void segmentRuns() {
    QFETCH(QList<int>, indexes);
    QFETCH(QString, text);
    QCOMPARE(segmentRangesText(std::vector<int>(indexes.begin(), indexes.end())), text);
  }

  // Each segment keeps the formula it was computed with; the sheet names every one with its
  // source and the segments that used it, in the order the chain first used them.
  void automaticChoiceNamesEveryFormula() {
    AutoChain c({2, 2, 5, 2});
    const auto &list = c.detail.DetailCalcList;
    QCOMPARE(list[0].usedFormula.name, QStringLiteral("总公式I"));
    QCOMPARE(list[2].usedFormula.name, QStringLiteral("总公式II"));
    QCOMPARE(list[2].usedFormula.source, QStringLiteral("出处乙"));
    QVERIFY(list[0].usedFormula.display.contains(QStringLiteral("2011")));
    QVERIFY(list[2].usedFormula.display.contains(QStringLiteral("2500")));

    const QStringList lines = chainCalcSheet({}, c.detail, false).formulaLines;
    const QString block = lines.join(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("城市：广东 自动市"));
    QVERIFY2(lines.value(2).startsWith(QStringLiteral("总公式I（1-2～2-3、4-5）：") +
                                       list[0].usedFormula.display),
             qPrintable(block));
    QVERIFY2(lines.value(3).contains(QStringLiteral("公式出处：出处甲")), qPrintable(block));
    QVERIFY2(lines.value(3).contains(QStringLiteral("适用条件：P≤3")), qPrintable(block));
    QVERIFY2(lines.value(4).startsWith(QStringLiteral("总公式II（3-4）：") +
                                       list[2].usedFormula.display),
             qPrintable(block));
    QVERIFY2(lines.value(5).contains(QStringLiteral("公式出处：出处乙")), qPrintable(block));
    QCOMPARE(lines.size(), 6);

    QCOMPARE(chainFormulaSummary(c.detail),
             QStringLiteral("总公式I（1-2～2-3、4-5）") + list[0].usedFormula.display +
                 QStringLiteral("；总公式II（3-4）") + list[2].usedFormula.display);
    QCOMPARE(chainReturnPeriodText(c.detail), QStringLiteral("2、5"));
  }

  // One formula for the whole chain is printed as any calculation prints its formula.
  void oneFormulaIsPrintedAsForAnyCalculation() {
    AutoChain c({5, 5});
    const QString display = c.detail.DetailCalcList[0].usedFormula.display;
    QCOMPARE(chainFormulaLines(c.detail),
             (QStringList{QStringLiteral("城市：广东 自动市"),
                          QStringLiteral("暴雨强度公式：") + display,
                          QStringLiteral("公式出处：出处乙"), QStringLiteral("适用条件：P>3")}));
    QCOMPARE(chainFormulaSummary(c.detail), display);
    QCOMPARE(chainReturnPeriodText(c.detail), QStringLiteral("5"));
  }

  // A segment whose q came from the city's table says so, with the table's source; the next
  // one, outside the table, names its formula.
  void tableValuesAreNamedAsSuch() {
    AutoChain c({2, 3}, TableCity);
    const auto &list = c.detail.DetailCalcList;
    QCOMPARE(list[0].D_暴雨强度_lsha, 300.0);
    QVERIFY(list[0].usedFormula.fromTable);
    QVERIFY(!list[1].usedFormula.fromTable);
    const QStringList lines = chainFormulaLines(c.detail);
    QCOMPARE(lines.value(2), QStringLiteral("暴雨强度表（1-2）：按重现期P和降雨历时t查表"));
    QCOMPARE(lines.value(3), QStringLiteral("    公式出处：表出处"));
    QCOMPARE(lines.value(4), QStringLiteral("总公式（2-3）：") + list[1].usedFormula.display);
  }

  // A run that stops part-way leaves no formula on the segments it did not reach, and the chain
  // not computed.
  void stoppedRunLeavesTheChainUncomputed() {
    AutoChain c({2, 5});
    QVERIFY(c.detail.computed);
    c.detail.DetailCalcList[0].D_管道材质 = QStringLiteral("没有的管材");
    const DetailNetworkOutcome out =
        calcDetailNetwork(c.session, c.detail, c.inputs, ChainPass::Initial);
    QVERIFY(out.status != DetailNetworkOutcome::Status::Finished);
    QVERIFY(!c.detail.computed);
    QVERIFY(c.detail.DetailCalcList[1].usedFormula.isEmpty());
    QCOMPARE(c.detail.shownTotalLength(), QStringLiteral("需重新计算"));
  }
};

LINSUAN_TEST(TestChainSummary)
#include "test_chain_summary.moc"
