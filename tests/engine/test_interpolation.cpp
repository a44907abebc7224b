// Cities with one formula per return period: a listed P uses its formula, any other P a formula
// interpolated (or extrapolated) along the straight line through two neighbours.
#include "engine/intensity.h"
#include "engine_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace EngineTest;

Q_DECLARE_METATYPE(StormRow)

namespace {

const QString Province = QStringLiteral("浙江");
const QString City = QStringLiteral("插值市");

StormRow perPeriod(const QString &id, const QString &condition, const QString &a1, const QString &c,
                   const QString &b, const QString &n, const QString &city = City) {
  StormRow r = TestCatalogue::storm(id, Province, city, SampleType, a1, c, QStringLiteral("0"), b,
                                    n, condition, condition);
  r.source = QStringLiteral("插值出处") + id;
  r.area = QStringLiteral("插值地区") + id;
  return r;
}

TestCatalogue::Catalogue interpolationCatalogue(const QList<StormRow> &rows,
                                                const QString &city = City) {
  TestCatalogue::Catalogue cat;
  cat.storm = rows;
  cat.autocity << TestCatalogue::AutoCity{city, Province, int(AutoChoiceKind::Interpolated), 3,
                                          QString()};
  return cat;
}

// The worked example: P = 2 and P = 5.
QList<StormRow> twoPeriods() {
  return {perPeriod("1", "P=2", "1000", "0.5", "10", "0.70"),
          perPeriod("2", "P=5", "1300", "0.9", "12", "0.76")};
}

CalcInputs inputsWith(const QString &p, const QString &t = QStringLiteral("5"),
                      const QString &city = City) {
  CalcInputs in = defaultInputs(Province, city);
  in.EditRepeatYear = p;
  in.EditStormTime = t;
  return in;
}

double styleOneQ(double a1, double c, double b, double n, double p, double t) {
  return a1 * (1 + c * std::log10(p)) / std::pow(t + b, n);
}

} // namespace

class TestInterpolation : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void interpolateValue_data() {
    QTest::addColumn<double>("pu");
    QTest::addColumn<double>("pl");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("vu");
    QTest::addColumn<double>("vl");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside") << 5.0 << 2.0 << 3.0 << 1300.0 << 1000.0 << "1100";
    QTest::newRow("five decimals") << 5.0 << 2.0 << 3.0 << 12.0 << 10.0 << "10.66667";
    QTest::newRow("above") << 5.0 << 2.0 << 10.0 << 12.0 << 10.0 << "15.33333";
    QTest::newRow("below") << 5.0 << 2.0 << 1.0 << 0.76 << 0.70 << "0.68";
    QTest::newRow("at the upper end") << 5.0 << 2.0 << 5.0 << 0.76 << 0.70 << "0.76";
    QTest::newRow("falling line") << 10.0 << 5.0 << 20.0 << 0.5 << 0.7 << "0.1";
  }
  void interpolateValue() {
    QFETCH(double, pu);
    QFETCH(double, pl);
    QFETCH(double, p);
    QFETCH(double, vu);
    QFETCH(double, vl);
    QFETCH(QString, text);
    QCOMPARE(::interpolateValue(pu, pl, p, vu, vl), text);
  }

  void madeFormula_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("note"); // the line after the interpolation line, if any
    QTest::newRow("between, P = 3") << "3"
                                    << "1100"
                                    << "10.66667"
                                    << "0.72" << QString();
    QTest::newRow("above the last, P = 10")
        << "10"
        << "1800"
        << "15.33333"
        << "0.86"
        << "注意：重现期P=10年超出公式的重现期范围（2～5年），计算结果为外推值";
    QTest::newRow("below the first, P = 1")
        << "1"
        << "900"
        << "9.33333"
        << "0.68"
        << "注意：重现期P=1年超出公式的重现期范围（2～5年），计算结果为外推值";
    QTest::newRow("between, P = 2.5") << "2.5"
                                      << "1050"
                                      << "10.33333"
                                      << "0.71" << QString();
  }
  void madeFormula() {
    QFETCH(QString, p);
    QFETCH(QString, a1);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(QString, note);
    Fixture fx(interpolationCatalogue(twoPeriods()));
    fx.selectCity(Province, City);
    fx.state.SpareFormula.a1c = QStringLiteral("999"); // left by an earlier run
    const CalcOutcome out = fx.run(inputsWith(p));

    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(out.intensityComputed);
    const TFormulaObject &made = fx.state.SpareFormula;
    QCOMPARE(fx.state.CurrentFormula, &made);
    QCOMPARE(made.a1, a1);
    QCOMPARE(made.b, b);
    QCOMPARE(made.n, n);
    QCOMPARE(made.c, QStringLiteral("0.5")); // always the lower formula's
    QCOMPARE(made.a1c, QStringLiteral("0"));
    QCOMPARE(made.A_title, QStringLiteral("P=") + p);
    QCOMPARE(made.A_source, QStringLiteral("插值出处1"));

    const CityFormulaList &list = fx.state.FormulaList;
    QCOMPARE(list.entries.last().text, QStringLiteral("插值法公式 P=") + p);
    QCOMPARE(list.selected, int(list.entries.size()) - 1);

    QStringList lines = memoLines(out);
    QCOMPARE(lines.at(1), QStringLiteral("公式重现期没有符合要求的，用插值法确定公式"));
    if (!note.isEmpty())
      QCOMPARE(lines.takeAt(2), note);
    QCOMPARE(lines.at(2), QStringLiteral("暴雨强度公式："));
    QCOMPARE(lines.at(3), QStringLiteral("      q=%1(1+0.5lgP)/(t+%2)^%3 (L/s.ha)").arg(a1, b, n));
    QCOMPARE(lines.last(), QStringLiteral("      适用条件：P=") + p);
    const double q = styleOneQ(a1.toDouble(), 0.5, b.toDouble(), n.toDouble(), p.toDouble(), 5);
    QVERIFY(near(fx.state.AllData.A_暴雨强度_LSha, q, 1e-9 * q));
  }

  void listedPeriodUsesItsFormula_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<int>("entry");
    QTest::newRow("P = 2") << "2" << 0;
    QTest::newRow("P = 5") << "5" << 1;
  }
  void listedPeriodUsesItsFormula() {
    QFETCH(QString, p);
    QFETCH(int, entry);
    Fixture fx(interpolationCatalogue(twoPeriods()));
    fx.selectCity(Province, City);
    const CalcOutcome out = fx.run(inputsWith(p));
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QCOMPARE(fx.state.CurrentFormula->id, fx.state.FormulaList.CityFormulas[entry]->id);
    QCOMPARE(fx.state.FormulaList.selected, entry);
    QCOMPARE(fx.state.FormulaList.entries.last().text, QStringLiteral("临时"));
    QVERIFY(!out.memoText.contains(QStringLiteral("插值法")));
    const TFormulaObject &f = *fx.state.CurrentFormula;
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha,
             styleOneQ(f.a1.toDouble(), f.c.toDouble(), f.b.toDouble(), f.n.toDouble(),
                       p.toDouble(), 5));
  }

  // With more records the neighbours enclosing P are used, and the last two above the range.
  void neighboursOfALongerList_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::newRow("between the first two") << "3"
                                           << "1100"
                                           << "0.5";
    QTest::newRow("between the last two") << "7"
                                          << "1500"
                                          << "0.9";
    QTest::newRow("above the last") << "20"
                                    << "2800"
                                    << "0.9";
  }
  void neighboursOfALongerList() {
    QFETCH(QString, p);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QList<StormRow> rows = twoPeriods();
    rows << perPeriod("3", "P=10", "1800", "1.2", "15", "0.80");
    Fixture fx(interpolationCatalogue(rows));
    fx.selectCity(Province, City);
    QCOMPARE(fx.run(inputsWith(p)).status, CalcOutcome::Status::Finished);
    QCOMPARE(fx.state.SpareFormula.a1, a1);
    QCOMPARE(fx.state.SpareFormula.c, c);
  }

  // Where no formula can be made the run ends with a message and no result.
  void noFormulaCanBeMade_data() {
    QTest::addColumn<QList<StormRow>>("rows");
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("memo");
    const QString interpolating =
        QStringLiteral("计算过程：\r\n公式重现期没有符合要求的，用插值法确定公式\r\n");
    QTest::newRow("one formula only")
        << QList<StormRow>{perPeriod("1", "P=2", "1000", "0.5", "10", "0.70")} << "3"
        << "出错：插值法至少需要两个公式，浙江-插值市只有1个" << interpolating;
    // The second record's condition reads 5 as its return period but holds only for t = 5.
    QTest::newRow("listed period whose condition does not fit")
        << QList<StormRow>{perPeriod("1", "P=2", "1000", "0.5", "10", "0.70"),
                           perPeriod("2", "T=5", "1300", "0.9", "12", "0.76")}
        << "5"
        << "出错：没有找到适用于重现期P=5年、降雨历时t=10分钟的公式" << interpolating;
    QTest::newRow("coefficient that is not a number")
        << QList<StormRow>{perPeriod("1", "P=2", "1000", "0.5", "10", "0.70"),
                           perPeriod("2", "P=5", "1300a", "0.9", "12", "0.76")}
        << "3"
        << "出错：“1300a”不是有效的数值" << interpolating;
    QTest::newRow("return period that is not a number")
        << QList<StormRow>{perPeriod("1", "P=2", "1000", "0.5", "10", "0.70"),
                           perPeriod("2", "P=5年", "1300", "0.9", "12", "0.76")}
        << "3"
        << "出错：“5年”不是有效的数值" << QStringLiteral("计算过程：\r\n");
    QTest::newRow("two formulas of the same period")
        << QList<StormRow>{perPeriod("1", "P=2", "1000", "0.5", "10", "0.70"),
                           perPeriod("2", "P=2.0", "1300", "0.9", "12", "0.76")}
        << "1"
        << "出错：插值所用的两个公式重现期相同（P=2）"
        << interpolating + "注意：重现期P=1年超出公式的重现期范围（2～2年），计算结果为外推值\r\n";
    // The made formula overflows: no value at all is as unreasonable as a negative one.
    QTest::newRow("P of 1e300 overflows the made formula")
        << twoPeriods() << QStringLiteral("1") + QString(300, u'0')
        << "出错：重现期超出公式适用范围，外推结果不合理"
        << interpolating +
               "注意：重现期P=1E300年超出公式的重现期范围（2～5年），计算结果为外推值\r\n";
  }
  void noFormulaCanBeMade() {
    QFETCH(QList<StormRow>, rows);
    QFETCH(QString, p);
    QFETCH(QString, message);
    QFETCH(QString, memo);
    Fixture fx(interpolationCatalogue(rows));
    fx.selectCity(Province, City);
    // An earlier good run leaves its formula and result behind.
    QCOMPARE(fx.run(inputsWith(QStringLiteral("2"))).status, CalcOutcome::Status::Finished);
    fx.markResults();

    const CalcOutcome out = fx.run(inputsWith(p, QStringLiteral("10")));
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, message);
    QCOMPARE(out.memoText, memo);
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QCOMPARE(fx.designFlowCalls, 1); // only the earlier run
  }

  // Extrapolation keeps the straight line, but a line that leads to an impossible formula stops
  // the run with one clear message. The last two published periods of a real city: q falls with
  // P above 100 years, A reaches 0 near P = 390, b near 457 and n near 637.
  void unreasonableExtrapolationStops_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("t");
    QTest::addColumn<bool>("stops");
    QTest::newRow("P = 200: still positive") << "200"
                                             << "10" << false;
    QTest::newRow("P = 400: q below zero") << "400"
                                           << "10" << true;
    QTest::newRow("P = 500, t = 1: t + b below zero") << "500"
                                                      << "1" << true;
    QTest::newRow("P = 637: n of zero") << "637"
                                        << "60" << true;
    QTest::newRow("P = 1000: n below zero") << "1000"
                                            << "10" << true;
  }
  void unreasonableExtrapolationStops() {
    QFETCH(QString, p);
    QFETCH(QString, t);
    QFETCH(bool, stops);
    Fixture fx(
        interpolationCatalogue({perPeriod("1", "P=50", "4088.828", "0", "18.532", "0.587"),
                                perPeriod("2", "P=100", "3487.962", "0", "16.257", "0.537")}));
    fx.selectCity(Province, City);
    fx.markResults();
    const CalcOutcome out = fx.run(inputsWith(p, t));

    const QString note =
        QStringLiteral("注意：重现期P=%1年超出公式的重现期范围（50～100年），计算结果为外推值")
            .arg(p);
    QCOMPARE(memoLines(out).at(2), note);
    if (!stops) {
      QCOMPARE(out.status, CalcOutcome::Status::Finished);
      QVERIFY(fx.state.AllData.A_暴雨强度_LSha > 0);
      QCOMPARE(fx.designFlowCalls, 1);
      return;
    }
    QCOMPARE(out.status, CalcOutcome::Status::Failed);
    QCOMPARE(out.messageText, QStringLiteral("出错：重现期超出公式适用范围，外推结果不合理"));
    QCOMPARE(out.memoText,
             QStringLiteral("计算过程：\r\n公式重现期没有符合要求的，用插值法确定公式\r\n") + note +
                 QStringLiteral("\r\n"));
    QVERIFY(!out.intensityComputed);
    QCOMPARE(fx.state.AllData.A_暴雨强度_LSha, 777.0);
    QVERIFY(!out.intensity);
    QCOMPARE(fx.designFlowCalls, 0);
  }

  // No formula: the formula area does not keep showing the earlier one.
  void noFormulaClearsTheFormulaArea() {
    Fixture fx(interpolationCatalogue({perPeriod("1", "P=2", "1000", "0.5", "10", "0.70")}));
    fx.selectCity(Province, City);
    QCOMPARE(fx.run(inputsWith(QStringLiteral("2"))).status, CalcOutcome::Status::Finished);
    QVERIFY(fx.state.Panel.formulaVisible);
    fx.run(inputsWith(QStringLiteral("3")));
    QVERIFY(!fx.state.Panel.formulaVisible);
    QCOMPARE(fx.state.Panel.caption, QStringLiteral("没有对应的公式"));
    QCOMPARE(fx.state.FormulaList.entries.last().text, QStringLiteral("没有对应的公式"));
    QCOMPARE(fx.state.FormulaList.selected, 1);
  }
};

LINSUAN_TEST(TestInterpolation)
#include "test_interpolation.moc"
