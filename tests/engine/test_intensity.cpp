// The intensity of one formula at P and t, the cities' rules on P and the automatic choice, as
// values: what they give, that they give it again in any order, and that no record is touched.
#include "common/app_error.h"
#include "engine/calc_messages.h"
#include "engine/intensity.h"
#include "engine/unit_conversion.h"
#include "engine_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using namespace EngineTest;
using namespace Qt::StringLiterals;

namespace {

// Checks evaluate on one formula at a given P and t against the formula written out by hand,
// including its q, mm/min and mm/h results, and checks that failures throw an AppError whose
// message names what failed. cityRules and rulePeriod give the per-city P rule; evaluate with
// those rules must equal evaluate at the ruled P. chooseFormula picks a formula by condition or
// makes one by interpolating in P, and a city's P conversion must come before that choice. Every
// path is also run repeatedly, in changing order, comparing fields() snapshots to show that no
// record is altered. The last test drives whole runs through the Fixture against a small
// catalogue.
constexpr int QLog10 = SampleType; // q in L/(s·ha), A(1+C lgP)/(t+b)^n
constexpr int IMinLn = FormulaType::GivesI | FormulaType::UnitMmMin | FormulaType::Style2 |
                       FormulaType::LogE; // i in mm/min, (A+C lnP)/(t+b)^n
constexpr int IHour = FormulaType::GivesI | FormulaType::UnitMmH | FormulaType::Style1 |
                      FormulaType::Log10; // i in mm/h
constexpr int QFree = FormulaType::GivesQ | FormulaType::UnitLSha;

// Sets id, titles and area to non-empty values, so fields() notices if a run clears or rewrites
// any of them. It also makes the empty-id check on computed formulas meaningful.
TFormulaObject formula(int type, const QString &a1, const QString &c, const QString &a1c,
                       const QString &b, const QString &n, const QString &condition = QString()) {
  TFormulaObject f;
  f.id = QStringLiteral("17");
  f.Formula_Type = type;
  f.a1 = a1;
  f.c = c;
  f.a1c = a1c;
  f.b = b;
  f.n = n;
  f.A_title = QStringLiteral("测试公式");
  f.A_source = QStringLiteral("测试出处");
  f.A_Area = QStringLiteral("测试地区");
  f.A_condition = condition;
  return f;
}

// A formula of a city with one formula per return period.
TFormulaObject periodFormula(double p, double a1, double b, double n) {
  return formula(QLog10, QString::number(a1), QStringLiteral("0"), QString(), QString::number(b),
                 QString::number(n), QStringLiteral("P=%1").arg(p));
}

// This snapshot covers every field a run could write, including both texts and the type. Equal
// snapshots before and after a run show that the record was left alone.
QStringList fields(const TFormulaObject &f) {
  return {f.id,
          f.a1,
          f.c,
          f.a1c,
          f.b,
          f.n,
          f.A_Area,
          f.A_source,
          f.A_title,
          f.A_condition,
          f.A_显示公式,
          f.A_计算公式,
          QString::number(f.Formula_Type)};
}

// The pointers point into list, so list must stay alive and unchanged for as long as the vector is
// used.
std::vector<const TFormulaObject *> pointers(const QList<TFormulaObject> &list) {
  std::vector<const TFormulaObject *> out;
  for (const TFormulaObject &f : list)
    out.push_back(&f);
  return out;
}

// Returns an empty string when call does not throw. Only AppError is caught, so any other
// exception escapes and fails the test.
QString thrownMessage(const std::function<void()> &call) {
  try {
    call();
  } catch (const AppError &e) {
    return e.message();
  }
  return QString();
}

const QString Province = QStringLiteral("江苏");
const QString PeriodCity = QStringLiteral("插值市");
const QString IntervalCity = QStringLiteral("区间市");

} // namespace

// addColumn<TFormulaObject> and QFETCH need the type declared to Qt's meta-type system.
Q_DECLARE_METATYPE(TFormulaObject)

class TestIntensity : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Every form and unit of formula against the formula written out by hand.
  void evaluatesEveryForm_data() {
    QTest::addColumn<TFormulaObject>("f");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("coefficients");
    // This is the style 1 reference, lg form, with every coefficient fixed.
    const auto style1 = [](double p, double t) {
      return 2011 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711);
    };
    QTest::newRow("q, lg P, P = 2")
        << formula(QLog10, "2011", "0.811", "", "8", "0.711") << 2.0 << 10.0 << style1(2, 10) << 0;
    QTest::newRow("q, lg P, fractional P") << formula(QLog10, "2011", "0.811", "", "8", "0.711")
                                           << 2.5 << 7.5 << style1(2.5, 7.5) << 0;
    // The evaluator's e is 2.71828.
    QTest::newRow("i mm/min, ln P")
        << formula(IMinLn, "10", "", "8", "12", "0.7") << 5.0 << 20.0
        << (10 + 8 * std::log(5.0) / std::log(2.71828)) / std::pow(32.0, 0.7) / 0.006 << 0;
    // The formula gives i in mm/h: 600·(1+0.9·lg10) = 1140, and t+b = 12.5. Dividing by 0.006 and
    // by 60 (0.36 together) turns it into the q that the asserts expect, since they check iMmH =
    // q·0.36. The mm/min row above divides by 0.006 alone for the same reason.
    QTest::newRow("i mm/h, negative b")
        << formula(IHour, "600", "0.9", "", "-2.5", "0.6") << 10.0 << 15.0
        << 600 * (1 + 0.9) / std::pow(12.5, 0.6) / 0.006 / 60 << 0;
    // Free form: 1500 over (10+5)^0.6. b and n are empty and unused.
    QTest::newRow("free form") << formula(QFree, "@", "1500", "(t+5)^0.6", "", "") << 3.0 << 10.0
                               << 1500 / std::pow(15.0, 0.6) << 0;
    // At P = 2, (1000+100·2) = 1200 and (8+2) = 10, so q = 1200/20^0.7. Three coefficients contain
    // P, which gives the expected count of 3.
    QTest::newRow("coefficients in P") << formula(QLog10, "(1000+100*P)", "0", "", "(8+P)", "(0.7)")
                                       << 2.0 << 10.0 << 1200 / std::pow(20.0, 0.7) << 3;
  }
  // Both unit results are checked against q, iMmMin = q·0.006 and iMmH = q·0.36, within the same
  // relative 1e-9.
  void evaluatesEveryForm() {
    QFETCH(TFormulaObject, f);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(double, q);
    QFETCH(int, coefficients);
    const Intensity got = evaluate(f, p, t);
    QVERIFY2(near(got.q, q, 1e-9 * q), qPrintable(QString::number(got.q, 'g', 17)));
    QVERIFY(near(got.iMmMin, q * 0.006, 1e-9 * q));
    QVERIFY(near(got.iMmH, q * 0.36, 1e-9 * q));
    QCOMPARE(got.P, p);
    QCOMPARE(got.t, t);
    QCOMPARE(got.coefficients.size(), coefficients);
    // The formula used is shown with its numbers; its expression keeps P and t.
    QVERIFY(!got.formula.A_显示公式.isEmpty());
    QVERIFY(!got.expression.contains(u'P', Qt::CaseInsensitive));
    // When coefficients depend on P, the formula handed back carries them as numbers at P = 2 and
    // has no id.
    if (coefficients > 0) {
      QCOMPARE(got.formula.a1, QStringLiteral("1200"));
      QCOMPARE(got.formula.b, QStringLiteral("10"));
      QVERIFY(got.formula.id.isEmpty()); // a computed formula is no catalogue entry
    }
  }

  void failuresNameWhatFailed_data() {
    QTest::addColumn<TFormulaObject>("f");
    QTest::addColumn<QString>("start");
    // At t = 10, (t-20) = -10, and its 0.5 power cannot be computed. The message must start with
    // the generic prefix that names P = 2 and t = 10.
    QTest::newRow("root of a negative number")
        << formula(QFree, "@", "1", "(t-20)^0.5", "", "")
        << QStringLiteral("暴雨强度公式在重现期P=2年、降雨历时t=10min时无法计算：");
    // The unbalanced "(1000+P" makes the message name that coefficient rather than the whole
    // formula.
    QTest::newRow("coefficient") << formula(QLog10, "(1000+P", "0", "", "(8)", "(0.7)")
                                 << QStringLiteral("公式系数“(1000+P”无法计算：");
  }
  void failuresNameWhatFailed() {
    QFETCH(TFormulaObject, f);
    QFETCH(QString, start);
    const QString message = thrownMessage([&] { evaluate(f, 2, 10); });
    QVERIFY2(message.startsWith(start), qPrintable(message));
  }

  // The same call gives the same answer in any order, and the record stays as it was.
  void evaluationLeavesTheRecordAlone() {
    // One record has fixed coefficients and one depends on P. The second is the record where
    // computed numbers could be written back into the record.
    const QList<TFormulaObject> records = {
        formula(QLog10, "2011", "0.811", "", "8", "0.711"),
        formula(QLog10, "(1000+100*P)", "0", "", "(8+P)", "(0.7)"),
    };
    for (const TFormulaObject &record : records) {
      const QStringList before = fields(record);
      const Intensity first = evaluate(record, 2, 10);
      // A different P and t run in between, so an answer carried over from the earlier call would
      // show up in again.
      const Intensity other = evaluate(record, 50, 120);
      const Intensity again = evaluate(record, 2, 10);
      QCOMPARE(again.q, first.q);
      QCOMPARE(again.formula.A_显示公式, first.formula.A_显示公式);
      // This guards against a cached answer that ignores P and t.
      QVERIFY(other.q != first.q);
      QCOMPARE(fields(record), before);
    }
  }

  // A used value of -1 marks a refused P, and noted says whether evaluate adds a note.
  void cityRules_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("used"); // -1: refused
    QTest::addColumn<bool>("noted");
    // 海口's P is converted with convertPEToPM, and the conversion is noted.
    QTest::newRow("海口 converts") << "海南"
                                   << "海口" << 3.0 << convertPEToPM(3) << true;
    QTest::newRow("海口 fractional P") << "海南"
                                       << "海口" << 0.5 << convertPEToPM(0.5) << true;
    QTest::newRow("平凉 refuses 1") << "甘肃"
                                    << "平凉" << 1.0 << -1.0 << false;
    QTest::newRow("平凉 refuses 4") << "甘肃"
                                    << "平凉" << 4.0 << -1.0 << false;
    QTest::newRow("平凉 takes 3") << "甘肃"
                                  << "平凉" << 3.0 << 3.0 << false;
    QTest::newRow("平凉 takes 0.5") << "甘肃"
                                    << "平凉" << 0.5 << 0.5 << false;
    QTest::newRow("成都 below one year") << "四川"
                                         << "成都" << 0.5 << -1.0 << false;
    QTest::newRow("成都 one year") << "四川"
                                   << "成都" << 1.0 << 1.0 << false;
    // The province is empty, yet 0.9 is still refused, so this rule is keyed on the city name
    // alone.
    QTest::newRow("广汉 by the city alone") << ""
                                            << "广汉" << 0.9 << -1.0 << false;
    // 平凉 under another province gets no rule, so the rule is keyed on province and city together.
    QTest::newRow("another 平凉 is no 平凉") << "海南"
                                             << "平凉" << 4.0 << 4.0 << false;
    QTest::newRow("any other city, fractional") << "江苏"
                                                << "南京" << 0.25 << 0.25 << false;
  }
  // For a refused P, evaluate with the rules must throw an AppError with a message. For an
  // accepted P, its q must equal evaluate without rules at the ruled P.
  void cityRules() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, p);
    QFETCH(double, used);
    QFETCH(bool, noted);
    const TFormulaObject f = formula(QLog10, "2011", "0.811", "", "8", "0.711");
    const CityRules rules = ::cityRules(province, city);
    const PeriodRuling ruling = rulePeriod(rules, p);
    if (used < 0) {
      QVERIFY(ruling.refused());
      QVERIFY(!thrownMessage([&] { evaluate(f, p, 10, rules); }).isEmpty());
      return;
    }
    QVERIFY(!ruling.refused());
    QCOMPARE(ruling.P, used);
    const Intensity got = evaluate(f, p, 10, rules);
    QCOMPARE(got.P, used);
    QCOMPARE(got.q, evaluate(f, used, 10).q);
    QCOMPARE(!got.notes.isEmpty(), noted);
  }

  // kind and reason go through int so that the enums can be table columns.
  void choice_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<TFormulaObject>>("formulas");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("index");        // -1: a made formula or none
    QTest::addColumn<QStringList>("made"); // a1, b, n of a made formula
    const int byCondition = static_cast<int>(AutoChoiceKind::ByCondition);
    const int interpolated = static_cast<int>(AutoChoiceKind::Interpolated);
    // The conditions use a capital T, and the rows show it is tested against t: 60 picks the first
    // formula and 150 the second.
    const QList<TFormulaObject> byT = {
        formula(QLog10, "2000", "0.8", "", "8", "0.7", "T≤120"),
        formula(QLog10, "3000", "0.8", "", "8", "0.7", "T>120"),
    };
    // At P = 0.5, "P<10" holds, yet no formula fits, so both sides of "|" must hold here. At P =
    // 10, "P<10" fails and "P≥10" picks the second formula.
    const QList<TFormulaObject> byP = {
        formula(QLog10, "2000", "0.8", "", "8", "0.7", "P≥1|P<10"),
        formula(QLog10, "3000", "0.8", "", "8", "0.7", "P≥10"),
    };
    // These are periods at P = 2, 5 and 10. The made formulas below are linear in P between the
    // two neighbouring periods.
    const QList<TFormulaObject> periods = {periodFormula(2, 1000, 10, 0.70),
                                           periodFormula(5, 1300, 12, 0.76),
                                           periodFormula(10, 1800, 15, 0.86)};
    const auto row = [&](const char *name, int kind, const QList<TFormulaObject> &list, double p,
                         double t, ChoiceReason reason, int index, const QStringList &made) {
      QTest::newRow(name) << kind << list << p << t << static_cast<int>(reason) << index << made;
    };
    row("by t, short", byCondition, byT, 2, 60, ChoiceReason::ConditionHolds, 0, {});
    row("by t, long", byCondition, byT, 2, 150, ChoiceReason::ConditionHolds, 1, {});
    row("by P band, fractional P", byCondition, byP, 2.5, 10, ChoiceReason::ConditionHolds, 0, {});
    row("by P band, at the bound", byCondition, byP, 10, 10, ChoiceReason::ConditionHolds, 1, {});
    row("by P band, none", byCondition, byP, 0.5, 10, ChoiceReason::NoneFits, -1, {});
    row("interval, a listed period", interpolated, periods, 5, 10, ChoiceReason::ConditionHolds, 1,
        {});
    // P = 3 lies one third of the way from 2 to 5. So a1 = 1000+300/3 = 1100, b = 10+2/3 =
    // 10.66667, and n = 0.70+0.06/3 = 0.72.
    row("interval, between", interpolated, periods, 3, 10, ChoiceReason::Interpolated, -1,
        {"1100", "10.66667", "0.72"});
    row("interval, fractional P", interpolated, periods, 7.5, 10, ChoiceReason::Interpolated, -1,
        {"1550", "13.5", "0.81"});
    // Above P = 10, the 5–10 slope is extended: a1 = 1800+100·10 = 2800, b = 15+0.6·10 = 21, and n
    // = 0.86+0.02·10 = 1.06.
    row("interval, above the last", interpolated, periods, 20, 10, ChoiceReason::Extrapolated, -1,
        {"2800", "21", "1.06"});
    // Below P = 2, the 2–5 slope is extended back one year: a1 = 1000-100 = 900, b = 10-2/3 =
    // 9.33333, and n = 0.70-0.02 = 0.68.
    row("interval, below the first", interpolated, periods, 1, 10, ChoiceReason::Extrapolated, -1,
        {"900", "9.33333", "0.68"});
    row("interval, one formula", interpolated, periods.mid(0, 1), 3, 10,
        ChoiceReason::TooFewToInterpolate, -1, {});
    // The conditions are "P=2", "P=5" and "P=10", and 3 matches none of them. Choosing by
    // condition never makes a formula.
    row("by condition does not interpolate", byCondition, periods, 3, 10, ChoiceReason::NoneFits,
        -1, {});
  }
  // A chosen formula is compared by fields() with the list element at the expected index. A made
  // formula has no index, has the condition "P=<p>", and must evaluate to a positive q.
  void choice() {
    QFETCH(int, kind);
    QFETCH(QList<TFormulaObject>, formulas);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(int, reason);
    QFETCH(int, index);
    QFETCH(QStringList, made);
    const FormulaChoice choice =
        chooseFormula(static_cast<AutoChoiceKind>(kind), pointers(formulas), p, t);
    QCOMPARE(static_cast<int>(choice.reason), reason);
    QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
    QVERIFY(!choice.reasonText(p, t).isEmpty());
    if (index >= 0) {
      QVERIFY(choice.found());
      // value_or(SIZE_MAX) makes a missing index fail the comparison instead of being read while
      // empty.
      QCOMPARE(choice.index.value_or(SIZE_MAX), static_cast<std::size_t>(index));
      QCOMPARE(fields(*choice.formula), fields(formulas[index]));
    } else if (!made.isEmpty()) {
      QVERIFY(choice.found());
      QVERIFY(!choice.index);
      QCOMPARE((QStringList{choice.formula->a1, choice.formula->b, choice.formula->n}), made);
      QCOMPARE(choice.formula->A_condition, QStringLiteral("P=") + QString::number(p));
      QVERIFY(evaluate(*choice.formula, p, t).q > 0);
    } else {
      QVERIFY(!choice.found());
    }
  }

  // 海口's conversion comes before the choice: the band of the converted period is chosen.
  void conversionComesBeforeTheChoice() {
    const QList<TFormulaObject> bands = {
        formula(QLog10, "2000", "0.8", "", "8", "0.7", "P<2"),
        formula(QLog10, "3000", "0.8", "", "8", "0.7", "P≥2"),
    };
    // 1.5 converts to above 2, which crosses the band boundary. So the unconverted P picks the
    // first band, and only the converted P picks the second.
    const PeriodRuling ruling = rulePeriod(::cityRules(QStringLiteral("海南"), u"海口"_s), 1.5);
    QVERIFY(ruling.P > 2);
    QCOMPARE(chooseFormula(AutoChoiceKind::ByCondition, pointers(bands), 1.5, 10)
                 .index.value_or(SIZE_MAX),
             std::size_t(0));
    QCOMPARE(chooseFormula(AutoChoiceKind::ByCondition, pointers(bands), ruling.P, 10)
                 .index.value_or(SIZE_MAX),
             std::size_t(1));
  }

  void choiceErrors() {
    // A made formula whose n falls to ≤ 0 is refused with the reason, not evaluated.
    const QList<TFormulaObject> falling = {periodFormula(2, 1000, 10, 0.5),
                                           periodFormula(5, 1300, 12, 0.2)};
    // n falls from 0.5 at P = 2 to 0.2 at P = 5, which is -0.1 per year. At P = 20 that gives n =
    // 0.2-1.5 = -1.3.
    const FormulaChoice choice =
        chooseFormula(AutoChoiceKind::Interpolated, pointers(falling), 20, 10);
    QCOMPARE(static_cast<int>(choice.reason), static_cast<int>(ChoiceReason::Extrapolated));
    QVERIFY(!choice.found());
    QCOMPARE(choice.error, CalcMessages::ExtrapolationUnreasonable);
    // A condition that is no condition stops the choice.
    const QList<TFormulaObject> broken = {formula(QLog10, "1", "0", "", "1", "1", "P≥x")};
    // A non-empty message means chooseFormula threw an AppError. Returning NoneFits would leave
    // the message empty.
    QVERIFY(!thrownMessage([&] {
               chooseFormula(AutoChoiceKind::ByCondition, pointers(broken), 2, 10);
             }).isEmpty());
  }

  // Runs of the window in any order give the same answers and leave the city's records as the
  // catalogue gave them.
  void runsLeaveTheCatalogueRecordsAlone() {
    // IntervalCity has one formula whose coefficients depend on P. PeriodCity has the sample
    // formula. Both are in the same province.
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm(u"1"_s, Province, IntervalCity, SampleType, u"(1000+100*P)"_s,
                                      u"0"_s, QString(), u"(8+P)"_s, u"(0.7)"_s, u"总公式"_s);
    cat.storm << sampleFormula(u"2"_s, Province, PeriodCity);
    Fixture fx(cat);
    for (const QString &city : {IntervalCity, PeriodCity}) {
      fx.selectCity(Province, city);
      QList<QStringList> before;
      for (const auto &record : fx.state.FormulaList.CityFormulas)
        before << fields(*record);
      QList<double> answers;
      // The runs use P = 2, then 50, then 2 again. The two runs at P = 2 must agree, and the run
      // at P = 50 must differ.
      for (const char *p : {"2", "50", "2"}) {
        CalcInputs in = defaultInputs(Province, city);
        in.EditRepeatYear = QString::fromLatin1(p);
        const CalcOutcome out = fx.run(in);
        QVERIFY2(out.intensityComputed, qPrintable(out.messageText));
        // Each run's intensity is read back from the fixture's state, not from the outcome.
        answers << fx.state.AllData.A_暴雨强度_LSha;
        QVERIFY(fx.state.CurrentFormula);
        QVERIFY(!fx.state.CurrentFormula->A_显示公式.isEmpty());
      }
      QCOMPARE(answers[2], answers[0]);
      QVERIFY(answers[1] != answers[0]);
      // The city's records are snapshotted again after all three runs and compared by value with
      // the snapshot taken before.
      QList<QStringList> after;
      for (const auto &record : fx.state.FormulaList.CityFormulas)
        after << fields(*record);
      QCOMPARE(after, before);
    }
  }
};

LINSUAN_TEST(TestIntensity)
#include "test_intensity.moc"
