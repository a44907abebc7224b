// The design storm and the ranges of its formulas: a duration beyond every formula of the city is
// refused unless extrapolation is allowed, a duration or period beyond the formula used is
// warned about; and the peak coefficient r: given, published, else 0.4.
#include "common/app_error.h"
#include "session/calc_session.h"
#include "storm/design_storm.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Province = u"江苏"_s;
// One formula, held for t 5–120 min.
const QString OneCity = u"甲市"_s;
// Chosen by P: a short formula (t 5–120) for P ≤ 10 and a long one (t 5–1440) for P > 10.
const QString TwoCity = u"乙市"_s;

// One formula with coefficients in P (167A, b and n in brackets), held for t 5–120 min.
const QString IntervalCity = u"丙市"_s;

constexpr int TypeQ =
    FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10;

TestCatalogue::Catalogue catalogue() {
  TestCatalogue::Catalogue cat;
  cat.storm << TestCatalogue::storm(u"1"_s, Province, OneCity, TypeQ, u"2001"_s, u"0.811"_s, {},
                                    u"8"_s, u"0.711"_s, u"总公式"_s);
  cat.storm << TestCatalogue::storm(u"2"_s, Province, TwoCity, TypeQ, u"2001"_s, u"0.811"_s, {},
                                    u"8"_s, u"0.711"_s, u"短历时"_s, u"P≤10"_s, 1);
  cat.storm << TestCatalogue::storm(u"3"_s, Province, TwoCity, TypeQ, u"3001"_s, u"0.811"_s, {},
                                    u"18"_s, u"0.811"_s, u"长历时"_s, u"P>10"_s, 2);
  cat.storm << TestCatalogue::storm(u"4"_s, Province, IntervalCity, TypeQ, u"(2001+P)"_s, u"0"_s,
                                    {}, u"(8+0*P)"_s, u"(0.711+0*P)"_s, u"总公式"_s);
  cat.autocity << TestCatalogue::AutoCity{TwoCity, Province, int(AutoChoiceKind::ByCondition), 9,
                                          QString()};
  return cat;
}

} // namespace

class TestStormRange : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<CalcSession> m_session;

  // Lists the city and gives its formulas, in list order, the durations they hold for.
  FormulaSource select(const QString &city) {
    m_session->listCity(Province, city, false);
    auto &records = m_session->state().FormulaList.CityFormulas;
    const double tMax[] = {120, 1440};
    for (std::size_t k = 0; k < records.size() && k < 2; ++k) {
      records[k]->range = ValidityRange{1, 100, 5, tMax[k], false};
    }
    return {Province, city, false};
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_session =
        std::make_unique<CalcSession>(TestCatalogue::sessionSources(m_dir.path(), catalogue()));
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  void durationAgainstTheRanges_data() {
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("P");
    QTest::addColumn<double>("T");
    QTest::addColumn<QString>("refusal"); // empty: computed without being allowed to extrapolate
    QTest::addColumn<QString>("warning"); // expected warning, empty for none
    const QString beyond120 =
        u"注意：降雨历时t=%1分钟超出公式适用范围（5～120分钟），结果仅供参考"_s;
    // The formula is used with its coefficients computed at P: it keeps its range.
    QTest::newRow("coefficients in P, at its end")
        << IntervalCity << u"5"_s << 120.0 << QString() << QString();
    QTest::newRow("coefficients in P, beyond")
        << IntervalCity << u"5"_s << 121.0
        << u"降雨总历时T=121分钟超出该城市各公式的适用范围（最长为5～120分钟）"_s
        << beyond120.arg(121);
    QTest::newRow("one formula, at its end")
        << OneCity << u"5"_s << 120.0 << QString() << QString();
    QTest::newRow("one formula, one minute beyond")
        << OneCity << u"5"_s << 121.0
        << u"降雨总历时T=121分钟超出该城市各公式的适用范围（最长为5～120分钟）"_s
        << beyond120.arg(121);
    // The long formula holds for 180 min, so the storm is made from the short one with a warning.
    QTest::newRow("beyond the formula used, within another")
        << TwoCity << u"5"_s << 180.0 << QString() << beyond120.arg(180);
    QTest::newRow("the long formula used")
        << TwoCity << u"20"_s << 1440.0 << QString() << QString();
    QTest::newRow("beyond every formula")
        << TwoCity << u"20"_s << 1445.0
        << u"降雨总历时T=1445分钟超出该城市各公式的适用范围（最长为5～1440分钟）"_s
        << u"注意：降雨历时t=1445分钟超出公式适用范围（5～1440分钟），结果仅供参考"_s;
  }
  void durationAgainstTheRanges() {
    QFETCH(QString, city);
    QFETCH(QString, P);
    QFETCH(double, T);
    QFETCH(QString, refusal);
    QFETCH(QString, warning);
    const FormulaSource source = select(city);
    QCOMPARE(stormDurationRefusal(m_session->state().FormulaList, T), refusal);
    if (refusal.isEmpty()) {
      const DesignStorm storm =
          buildDesignStorm(*m_session, source, P, T, 1, 0.4, Extrapolation::Refuse);
      QCOMPARE(storm.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
      return;
    }
    try {
      buildDesignStorm(*m_session, source, P, T, 1, 0.4, Extrapolation::Refuse);
      QFAIL("a storm beyond every formula was made");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), u"出错："_s + refusal);
    }
    const DesignStorm storm =
        buildDesignStorm(*m_session, source, P, T, 1, 0.4, Extrapolation::Allow);
    QCOMPARE(storm.endMinutes.size(), std::size_t(T));
    QCOMPARE(storm.warnings, QStringList{warning});
  }

  // The return period is warned about as it was given, both ways out of the range.
  void periodAgainstTheRange_data() {
    QTest::addColumn<QString>("P");
    QTest::addColumn<QString>("warning");
    QTest::newRow("at the upper end") << u"100"_s << QString();
    QTest::newRow("above") << u"200"_s
                           << u"注意：重现期P=200年超出公式适用范围（1～100年），结果仅供参考"_s;
    QTest::newRow("at the lower end") << u"1"_s << QString();
    QTest::newRow("below") << u"0.5"_s
                           << u"注意：重现期P=0.5年超出公式适用范围（1～100年），结果仅供参考"_s;
  }
  void periodAgainstTheRange() {
    QFETCH(QString, P);
    QFETCH(QString, warning);
    const DesignStorm storm =
        buildDesignStorm(*m_session, select(OneCity), P, 60, 5, 0.4, Extrapolation::Refuse);
    QCOMPARE(storm.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
  }

  // r: the one given wins; else the city's published one for the duration; else 0.4, saying
  // which durations the city did publish one for.
  void peakChoice_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("given"); // 0: none
    QTest::addColumn<double>("r");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::newRow("published") << u"河南"_s << u"郑州"_s << 120.0 << 0.0 << 0.433
                               << u"r=0.433（郑州市2023年发布）"_s << QString();
    QTest::newRow("given wins") << u"河南"_s << u"郑州"_s << 120.0 << 0.5 << 0.5 << u"r=0.5"_s
                                << QString();
    QTest::newRow("published for other durations")
        << u"江苏"_s << u"苏州"_s << 360.0 << 0.0 << 0.4 << u"r=0.4（默认）"_s
        << u"苏州公布的雨峰位置系数只适用于其他历时：r=0.43（苏州市2025年发布，180分钟）、"
           u"r=0.77（苏州市2025年发布，1440分钟）"_s;
    QTest::newRow("none published")
        << u"北京"_s << u"北京"_s << 120.0 << 0.0 << 0.4 << u"r=0.4（默认）"_s << QString();
  }
  void peakChoice() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, T);
    QFETCH(double, given);
    QFETCH(double, r);
    QFETCH(QString, text);
    QFETCH(QString, note);
    const PeakChoice choice = choosePeak({province, city, false}, T,
                                         given > 0 ? std::optional<double>(given) : std::nullopt);
    QCOMPARE(choice.r, r);
    QCOMPARE(choice.text, text);
    QCOMPARE(choice.note, note);
  }
};

LINSUAN_TEST(TestStormRange)
#include "test_storm_range.moc"
