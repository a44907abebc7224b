// Cities with a table of intensities: the value for the whole-number P and t, its text and flow,
// or the formulas when the table has no value.
#include "engine_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace EngineTest;

namespace {

const QString Province = QStringLiteral("广东");
const QString City = QStringLiteral("查表市");
constexpr int AutoCityId = 11;

TestCatalogue::Catalogue tableCatalogue(const QString &condition = QString()) {
  TestCatalogue::Catalogue cat;
  StormRow f = sampleFormula(QStringLiteral("1"), Province, City);
  f.source = QStringLiteral("表出处");
  f.area = QStringLiteral("表地区");
  f.condition = condition;
  cat.storm << f;
  cat.autocity << TestCatalogue::AutoCity{City, Province, int(AutoChoiceKind::TableLookup),
                                          AutoCityId, QString()};
  cat.substorm << SubStormRow{AutoCityId, 2, 10, FormulaType::UnitLSha, 300}
               << SubStormRow{AutoCityId, 3, 5, FormulaType::UnitMmMin, 2.5}
               << SubStormRow{AutoCityId, 5, 5, FormulaType::UnitMmH, 180}
               << SubStormRow{AutoCityId + 1, 4, 5, FormulaType::UnitLSha,
                              999}; // another city's row
  // Values no table should hold.
  cat.substorm << SubStormRow{AutoCityId, 7, 5, FormulaType::UnitLSha, 0}
               << SubStormRow{AutoCityId, 8, 5, FormulaType::UnitMmH, -36};
  return cat;
}

CalcInputs inputsWith(const QString &p, const QString &t) {
  CalcInputs in = defaultInputs(Province, City);
  in.EditRepeatYear = p;
  in.EditStormTime = t;
  return in;
}

} // namespace

class TestTableLookup : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void truncatedQueryAndTheCalculationText() {
    Fixture fx(tableCatalogue());
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("2.9"), QStringLiteral("10.5")));

    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(out.intensityComputed);
    // The test measurer gives 6 px to ASCII and 12 px to other characters: the first halves
    // are 180 px and 138 px wide and are filled up to 222 px.
    QCOMPARE(memoLines(out),
             QStringList({
                 QStringLiteral("计算过程："),
                 QStringLiteral("依据重现期P=2.9年，降雨历时t=10.5分钟进行数据库查询……"),
                 QStringLiteral("在数据库中查询到广东-查表市暴雨强度：300 (L/s.ha)"),
                 QStringLiteral("数据出处：表出处"),
                 QStringLiteral("适用地区：表地区"),
                 QStringLiteral("其中："),
                 QStringLiteral("      重现期         P = 2.9年") + QString(7, u' ') +
                     QStringLiteral("  降雨历时 t = 10.5分钟"),
                 QStringLiteral("      流量校正系数k = 1") + QString(14, u' ') +
                     QStringLiteral("汇水面积 F = 500m2 "),
                 QStringLiteral("      综合径流系数ψ = 0.65 "),
                 QStringLiteral("计算 ： "),
                 QStringLiteral("      暴雨强度q = 300(L/S.ha)"),
                 QStringLiteral("      雨水流量Q = K*ψ*q*F/10000"),
                 QStringLiteral("      =1*0.65*300*500/10000"),
                 QStringLiteral("      =9.75(L/s)"),
             }));

    const TAllData &d = fx.state.AllData;
    QCOMPARE(d.A_重现期, 2.9);
    QCOMPARE(d.A_降雨历时, 10.5);
    QCOMPARE(d.A_暴雨强度_LSha, 300.0);
    QCOMPARE(d.A_暴雨强度_MmMin, 1.8);
    QCOMPARE(d.A_暴雨强度_MmH, 108.0);
    QVERIFY(out.intensity);
    QCOMPARE(out.intensity->source, Intensity::Source::Table);
    QCOMPARE(out.intensity->q, 300.0);
    QCOMPARE(out.intensity->t, 10.5);

    // The value stands in the formula area instead of a formula; nothing is sized.
    QVERIFY(!fx.state.Panel.formulaVisible);
    QCOMPARE(fx.state.Panel.caption, QStringLiteral("q = 300 L/(s·ha)"));
    const CityFormulaList &list = fx.state.FormulaList;
    QCOMPARE(list.entries.last().text, QStringLiteral("直接查表"));
    QCOMPARE(list.selected, int(list.entries.size()) - 1);
    QCOMPARE(fx.designFlowCalls, 0);
  }

  void unitsOfTheTable_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<double>("q");
    QTest::addColumn<QString>("lookupLine");
    QTest::addColumn<QString>("roundedLine");
    QTest::addColumn<QString>("flowLine");
    QTest::addColumn<QString>("resultLine");
    QTest::newRow("2.5 mm/min") << "3" << 2.5 / 0.006
                                << "在数据库中查询到广东-查表市暴雨强度：416.666666666667 (L/s.ha)"
                                << "      暴雨强度q = 416.667(L/S.ha)"
                                << "      =1*0.65*416.667*500/10000"
                                << "      =13.54(L/s)";
    QTest::newRow("180 mm/h") << "5" << 180 / 0.006 / 60
                              << "在数据库中查询到广东-查表市暴雨强度：500 (L/s.ha)"
                              << "      暴雨强度q = 500(L/S.ha)"
                              << "      =1*0.65*500*500/10000"
                              << "      =16.25(L/s)";
  }
  void unitsOfTheTable() {
    QFETCH(QString, p);
    QFETCH(double, q);
    QFETCH(QString, lookupLine);
    QFETCH(QString, roundedLine);
    QFETCH(QString, flowLine);
    QFETCH(QString, resultLine);
    Fixture fx(tableCatalogue());
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(p, QStringLiteral("5")));
    const QStringList lines = memoLines(out);
    QCOMPARE(lines.at(2), lookupLine);
    QCOMPARE(lines.at(10), roundedLine);
    QCOMPARE(lines.at(12), flowLine);
    QCOMPARE(lines.at(13), resultLine);
    // AllData holds the unrounded value.
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, q);
    QCOMPARE(out.intensity->q, q);
    // The calculation text keeps "(L/s.ha)"; the panel's own caption writes the unit properly.
    QString value = lookupLine.mid(lookupLine.indexOf(u'：') + 1);
    QVERIFY(value.endsWith(QStringLiteral(" (L/s.ha)")));
    value.chop(QStringLiteral(" (L/s.ha)").size());
    QCOMPARE(fx.state.Panel.caption, QStringLiteral("q = ") + value + QStringLiteral(" L/(s·ha)"));
  }

  void noTableValueFallsBackToTheFormulas_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("t");
    QTest::newRow("no row for P = 4") << "4"
                                      << "5";
    QTest::newRow("no row for t = 11") << "2"
                                       << "11";
    QTest::newRow("P beyond any whole number of the table")
        << QStringLiteral("1") + QString(300, u'0') << "5";
  }
  void noTableValueFallsBackToTheFormulas() {
    QFETCH(QString, p);
    QFETCH(QString, t);
    Fixture fx(tableCatalogue());
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(p, t));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    const QStringList lines = memoLines(out);
    const TAllData &d = fx.state.AllData;
    QCOMPARE(lines.at(1), QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……")
                              .arg(formatGeneral(d.A_重现期), formatGeneral(d.A_降雨历时)));
    QCOMPARE(lines.at(2), QStringLiteral("没有在数据库中查询到广东-查表市对应暴雨强度,按公式计算"));
    QCOMPARE(lines.at(3), QStringLiteral("暴雨强度公式："));
    QCOMPARE(fx.state.CurrentFormula->id, fx.state.FormulaList.CityFormulas[0]->id);
    QCOMPARE(fx.state.FormulaList.selected, 0);
    QVERIFY(fx.state.Panel.formulaVisible);
    QVERIFY(out.intensityComputed);
    QCOMPARE(fx.designFlowCalls, 1);
  }

  void fallBackWithoutAFittingFormulaIsAnError() {
    Fixture fx(tableCatalogue(QStringLiteral("P≤3")));
    fx.selectCity(Province, City);
    QCOMPARE(fx.run(inputsWith(QStringLiteral("3"), QStringLiteral("7"))).status,
             CalcOutcome::Status::Finished);
    fx.markResults();
    const CalcOutcome out = fx.run(inputsWith(QStringLiteral("4"), QStringLiteral("5")));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText,
             QStringLiteral("出错：没有找到适用于重现期P=4年、降雨历时t=5分钟的公式"));
    QCOMPARE(
        memoLines(out),
        QStringList({QStringLiteral("计算过程："),
                     QStringLiteral("依据重现期P=4年，降雨历时t=5分钟进行数据库查询……"),
                     QStringLiteral("没有在数据库中查询到广东-查表市对应暴雨强度,按公式计算")}));
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QVERIFY(!fx.state.Panel.formulaVisible);
    QCOMPARE(fx.state.Panel.caption, QStringLiteral("没有对应的公式"));
    QCOMPARE(fx.state.FormulaList.entries.last().text, QStringLiteral("没有对应的公式"));
  }

  // A table value ≤ 0 stops like any other intensity ≤ 0: no flow follows from it.
  void tableValueNotAboveZeroStops_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("q");
    QTest::newRow("zero") << "7"
                          << "0";
    QTest::newRow("negative mm/h") << "8"
                                   << "-100";
  }
  void tableValueNotAboveZeroStops() {
    QFETCH(QString, p);
    QFETCH(QString, q);
    Fixture fx(tableCatalogue());
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(inputsWith(p, QStringLiteral("5")));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText,
             QStringLiteral("出错：计算得到的暴雨强度不大于0（q = %1(L/s.ha)），超出公式适用范围")
                 .arg(q));
    QCOMPARE(memoLines(out).at(2),
             QStringLiteral("在数据库中查询到广东-查表市暴雨强度：%1 (L/s.ha)").arg(q));
    QVERIFY(!out.intensityComputed);
    QVERIFY(!out.intensity);
  }

  void flowsTooLargeForNumbersAreAnError() {
    Fixture fx(tableCatalogue());
    fx.selectCity(Province, City);
    fx.markResults();
    CalcInputs in = inputsWith(QStringLiteral("2"), QStringLiteral("10"));
    in.EditFlowArea = QStringLiteral("1") + QString(300, u'0');
    in.EditFlowK = QStringLiteral("1") + QString(300, u'0');
    const CalcOutcome out = fx.run(in);
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, QStringLiteral("出错：雨水流量超出可计算的范围"));
    QVERIFY(!out.memoText.contains(QStringLiteral("INF")));
    QVERIFY(!out.intensityComputed);
  }
};

LINSUAN_TEST(TestTableLookup)
#include "test_table_lookup.moc"
