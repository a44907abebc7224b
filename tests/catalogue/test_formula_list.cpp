// The formula list of a city, the province list and the city list, built from a small test
// catalogue and custom formula lines.
#include "catalogue/city_formula_list.h"
#include "catalogue/custom_formula_file.h"

#include "common/app_error.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestCatalogue::storm;

namespace {

QStringList entryTexts(const CityFormulaList &list) {
  QStringList texts;
  for (const FormulaListEntry &e : list.entries)
    texts.append(e.text);
  return texts;
}

QStringList recordIds(const CityFormulaList &list) {
  QStringList ids;
  for (const auto &f : list.CityFormulas)
    ids.append(f->id);
  return ids;
}

// A custom formula line of the city with id `id`.
QString customLine(const QString &id, const QString &province, const QString &city) {
  return u"%1|%2|%3|4369|2001|0.811||8|0.711"_s.arg(id, province, city);
}

TestCatalogue::Catalogue testCatalogue() {
  TestCatalogue::Catalogue cat;
  // 广州: three formulas whose priors are 3, 1, 2.
  StormRow r = storm(u"1"_s, u"广东"_s, u"广州"_s, 4369, u"1001"_s, u"0.811"_s, QString(), u"8"_s,
                     u"0.711"_s, u"P=3年"_s, u"P=3"_s, 3);
  r.area = u"全市"_s;
  r.source = u"广州市水务局"_s;
  cat.storm << r;
  cat.storm << storm(u"2"_s, u"广东"_s, u"广州"_s, 4369, u"1002"_s, u"0.811"_s, QString(), u"8"_s,
                     u"0.711"_s, u"总公式"_s, QString(), 1);
  cat.storm << storm(u"3"_s, u"广东"_s, u"广州"_s, 4369, u"1003"_s, u"0.811"_s, QString(), u"8"_s,
                     u"0.711"_s, u"中心城区"_s, QString(), 2);
  cat.storm << storm(u"4"_s, u"广东"_s, u"深圳"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"总公式"_s);
  cat.storm << storm(u"5"_s, u"广东"_s, u"佛山"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"总公式"_s);
  StormRow hiddenCity = storm(u"6"_s, u"广东"_s, u"湛江"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                              u"1"_s, u"总公式"_s);
  hiddenCity.hide = u"1"_s;
  cat.storm << hiddenCity;

  // 杭州, choice kind 2: a main formula, and others.
  cat.storm << storm(u"10"_s, u"浙江"_s, u"杭州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.7"_s, u"总公式"_s);
  cat.storm << storm(u"11"_s, u"浙江"_s, u"杭州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.7+0.1lgP"_s, u"区间公式 P≤10"_s);
  cat.storm << storm(u"12"_s, u"浙江"_s, u"杭州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.6"_s, u"P=2年"_s);
  cat.storm << storm(u"13"_s, u"浙江"_s, u"杭州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u" 0.5+0.01P "_s, u"P=5年 总公式"_s);
  cat.autocity << TestCatalogue::AutoCity{u"杭州"_s, u"浙江"_s, int(AutoChoiceKind::ByCondition), 1,
                                          QString()};
  // 宁波, choice kind 3: no main formula among the titles.
  cat.storm << storm(u"14"_s, u"浙江"_s, u"宁波"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.7"_s, u"A"_s);
  cat.storm << storm(u"15"_s, u"浙江"_s, u"宁波"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.7+0.1lgP"_s, u"B"_s);
  cat.storm << storm(u"16"_s, u"浙江"_s, u"宁波"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.6"_s, u"临时公式"_s);
  cat.autocity << TestCatalogue::AutoCity{u"宁波"_s, u"浙江"_s, int(AutoChoiceKind::TableLookup), 2,
                                          QString()};
  // 温州, choice kind 2: every n depends on P.
  cat.storm << storm(u"17"_s, u"浙江"_s, u"温州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"0.7+0.1lgP"_s, u"总公式"_s);
  cat.storm << storm(u"18"_s, u"浙江"_s, u"温州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"P/10"_s, u"B"_s);
  cat.autocity << TestCatalogue::AutoCity{u"温州"_s, u"浙江"_s, int(AutoChoiceKind::ByCondition), 3,
                                          QString()};
  // 南京, choice kind 5: no main formula by its kind.
  cat.storm << storm(u"20"_s, u"江苏"_s, u"南京"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"总公式"_s, u"P<=10"_s);
  cat.storm << storm(u"21"_s, u"江苏"_s, u"南京"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"P>10"_s, u"P>10"_s);
  cat.autocity << TestCatalogue::AutoCity{u"南京"_s, u"江苏"_s,
                                          int(AutoChoiceKind::ByConditionOrNotice), 4, QString()};
  // 苏州: its autocity row is deleted.
  cat.storm << storm(u"22"_s, u"江苏"_s, u"苏州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"总公式"_s);
  cat.autocity << TestCatalogue::AutoCity{u"苏州"_s, u"江苏"_s, int(AutoChoiceKind::ByCondition), 5,
                                          u"1"_s};
  // 无锡, choice kind 4 with a condition that is no return period.
  cat.storm << storm(u"23"_s, u"江苏"_s, u"无锡"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"P=abc"_s, u"P=abc"_s);
  cat.autocity << TestCatalogue::AutoCity{u"无锡"_s, u"江苏"_s,
                                          int(AutoChoiceKind::ByListedReturnPeriod), 6, QString()};
  // 上海, choice kind 4: one formula per return period.
  cat.storm << storm(u"30"_s, u"上海"_s, u"上海"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"P=1年"_s, u"P=1"_s);
  cat.storm << storm(u"31"_s, u"上海"_s, u"上海"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"P=10年"_s, u"P=10.0"_s);
  cat.storm << storm(u"32"_s, u"上海"_s, u"上海"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s, u"1"_s,
                     u"P=2.5年"_s, u"P= 2.50"_s);
  cat.autocity << TestCatalogue::AutoCity{u"上海"_s, u"上海"_s,
                                          int(AutoChoiceKind::ByListedReturnPeriod), 7, QString()};

  // A province written with blanks, and one whose every row is hidden.
  cat.storm << storm(u"40"_s, u" 福建 "_s, u"福州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                     u"1"_s, u"总公式"_s);
  StormRow hiddenProvince = storm(u"41"_s, u"湖北"_s, u"武汉"_s, 4369, u"1"_s, u"0"_s, QString(),
                                  u"1"_s, u"1"_s, u"总公式"_s);
  hiddenProvince.hide = u"x"_s;
  cat.storm << hiddenProvince;
  StormRow emptyHide = storm(u"42"_s, u"广东"_s, u"深圳"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                             u"1"_s, u"分区"_s);
  emptyHide.hide = u""_s; // the empty text hides nothing
  cat.storm << emptyHide;
  return cat;
}

} // namespace

class TestFormulaList : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  FormulaDatabase m_db;

  CityFormulaList build(const QStringList &custom, const QString &province, const QString &city,
                        bool mainOnly, CityListOutcome *outcome = nullptr) {
    CityFormulaList list;
    const CityListOutcome o = buildCityFormulaList(list, m_db, custom, province, city, mainOnly);
    if (outcome)
      *outcome = o;
    return list;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // A plain database opens with the empty password.
    m_db.open(TestCatalogue::writeDatabase(m_dir.filePath(u"storm.db"_s), testCatalogue()), {});
  }

  void encryptedFixtureNeedsItsPassword() {
    TestCatalogue::Catalogue cat;
    cat.storm << storm(u"1"_s, u"广东"_s, u"广州"_s, 4369, u"1"_s, u"0"_s, QString(), u"1"_s,
                       u"1"_s);
    const QString path = TestCatalogue::writeDatabase(m_dir.filePath(u"enc.db"_s), cat, "密码pw");
    FormulaDatabase db;
    QVERIFY_THROWS_EXCEPTION(AppError, db.open(path, {}));
    db.open(path, "密码pw");
    QCOMPARE(db.stormCount(), 1);
    QCOMPARE(db.options(), (QStringList{u"2.35"_s, u"2024/01/01"_s}));
  }

  void ordinal_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << u"一"_s;
    QTest::newRow("2") << 2 << u"二"_s;
    QTest::newRow("9") << 9 << u"九"_s;
    QTest::newRow("10") << 10 << u"十"_s;
    QTest::newRow("11") << 11 << u"十一"_s;
    QTest::newRow("19") << 19 << u"十九"_s;
    QTest::newRow("20") << 20 << u"二十"_s;
    QTest::newRow("21") << 21 << u"二十一"_s;
    QTest::newRow("55") << 55 << u"五十五"_s;
    QTest::newRow("90") << 90 << u"九十"_s;
    QTest::newRow("99") << 99 << u"九十九"_s;
    QTest::newRow("100 in digits") << 100 << u"100"_s;
    QTest::newRow("0 in digits") << 0 << u"0"_s;
  }

  void ordinal() {
    QFETCH(int, k);
    QFETCH(QString, text);
    QCOMPARE(chineseOrdinal(k), text);
  }

  void recordsInPriorOrder() {
    CityListOutcome outcome;
    const CityFormulaList list = build({}, u"广东"_s, u"广州"_s, false, &outcome);
    QCOMPARE(outcome.result, CityListResult::Listed);
    QVERIFY(outcome.calculate());
    QCOMPARE(recordIds(list), (QStringList{u"2"_s, u"3"_s, u"1"_s}));
    QCOMPARE(entryTexts(list),
             (QStringList{u"公式一 总公式"_s, u"公式二 中心城区"_s, u"公式三 P=3年"_s}));
    for (qsizetype i = 0; i < list.entries.size(); ++i)
      QCOMPARE(list.entries[i].formula, list.CityFormulas[std::size_t(i)].get());
    QCOMPARE(list.notice, u"[广东-广州] 共包括3个公式"_s);
    QCOMPARE(list.selected, 0);
    QCOMPARE(list.selectedFormula()->id, u"2"_s);
    QVERIFY(list.panelVisible);
    QVERIFY(list.dropDownEnabled);
    QVERIFY(list.commandsEnabled);
    QVERIFY(!list.autoCity);
    QVERIFY(!list.showRepeatYearList);

    const TFormulaObject &f = *list.CityFormulas[2];
    QCOMPARE(f.Formula_Type, 4369);
    QCOMPARE(f.a1, u"1001"_s);
    QCOMPARE(f.c, u"0.811"_s);
    QCOMPARE(f.b, u"8"_s);
    QCOMPARE(f.n, u"0.711"_s);
    QCOMPARE(f.A_Area, u"全市"_s);
    QCOMPARE(f.A_source, u"广州市水务局"_s);
    QCOMPARE(f.A_condition, u"P=3"_s);
    QVERIFY(f.A_显示公式.isEmpty());
  }

  void emptyHideTextHidesNothing() {
    const CityFormulaList list = build({}, u"广东"_s, u"深圳"_s, false);
    QCOMPARE(recordIds(list), (QStringList{u"4"_s, u"42"_s}));
  }

  void customLinesReplaceAndGoLast() {
    const QStringList custom{
        u"// 3|广东|广州|17|9|0||9|9"_s,
        QString(),
        u"3|广东|广州|8754|20||5|12|0.8"_s,
        u" 50001 | 广东 | 广州 | 4369 | 2001 | 0.811 | | 8 | 0.711 "_s,
        customLine(u"50002"_s, u"广东"_s, u"深圳"_s),
        customLine(u"50003"_s, u"广西"_s, u"广州"_s),
        u"50001|广东|广州|17|9|0||9|9"_s, // the same id again: the later line wins
    };
    const CityFormulaList list = build(custom, u"广东"_s, u"广州"_s, false);
    QCOMPARE(recordIds(list), (QStringList{u"2"_s, u"1"_s, u"3"_s, u"50001"_s}));
    QCOMPARE(entryTexts(list), (QStringList{u"公式一 总公式"_s, u"公式二 P=3年"_s,
                                            u"公式三 自定义"_s, u"公式四 自定义"_s}));
    QCOMPARE(list.notice, u"[广东-广州] 共包括4个公式"_s);

    const TFormulaObject &replaced = *list.CityFormulas[2];
    QCOMPARE(replaced.Formula_Type, 8754);
    QCOMPARE(replaced.a1, u"20"_s);
    QCOMPARE(replaced.c, QString());
    QCOMPARE(replaced.a1c, u"5"_s);
    QCOMPARE(replaced.b, u"12"_s);
    QCOMPARE(replaced.n, u"0.8"_s);
    QCOMPARE(replaced.A_title, u"自定义"_s);
    QVERIFY(replaced.A_Area.isEmpty());
    QVERIFY(replaced.A_source.isEmpty());
    QVERIFY(replaced.A_condition.isEmpty());

    const TFormulaObject &added = *list.CityFormulas[3];
    QCOMPARE(added.Formula_Type, 17);
    QCOMPARE(added.a1, u"9"_s);
  }

  void customFieldsAreTrimmed() {
    const QStringList custom{u" 50001 | 广东 | 广州 | 4369 | 2001 | 0.811 | | 8 | 0.711 "_s};
    const CityFormulaList list = build(custom, u"广东"_s, u"广州"_s, false);
    const TFormulaObject &f = *list.CityFormulas.back();
    QCOMPARE(f.id, u"50001"_s);
    QCOMPARE(f.Formula_Type, 4369);
    QCOMPARE((QStringList{f.a1, f.c, f.a1c, f.b, f.n}),
             (QStringList{u"2001"_s, u"0.811"_s, QString(), u"8"_s, u"0.711"_s}));
  }

  void hiddenIdLine() {
    const QStringList custom{customLine(u"50001"_s, u"广东"_s, u"广州"_s), u" 0 | 2 | 50001 "_s,
                             u"0|3"_s};
    const CityFormulaList list = build(custom, u"广东"_s, u"广州"_s, false);
    QCOMPARE(recordIds(list), (QStringList{u"3"_s, u"1"_s}));
    QCOMPARE(entryTexts(list), (QStringList{u"公式一 中心城区"_s, u"公式二 P=3年"_s}));
    QCOMPARE(list.notice, u"[广东-广州] 共包括2个公式"_s);

    const CityFormulaList none = build({u"0|1|2|3"_s}, u"广东"_s, u"广州"_s, false);
    QVERIFY(none.CityFormulas.empty());
    QVERIFY(none.entries.isEmpty());
    QCOMPARE(none.selected, -1);
    QVERIFY(!none.selectedFormula());
    QCOMPARE(none.notice, u"[广东-广州] 共包括0个公式"_s);
  }

  void numbersPastTen() {
    QStringList custom;
    for (int i = 1; i <= 21; ++i)
      custom << customLine(QString::number(50000 + i), u"湖南"_s, u"长沙"_s);
    const CityFormulaList list = build(custom, u"湖南"_s, u"长沙"_s, false);
    QCOMPARE(list.entries.size(), 21);
    QCOMPARE(list.entries[9].text, u"公式十 自定义"_s);
    QCOMPARE(list.entries[10].text, u"公式十一 自定义"_s);
    QCOMPARE(list.entries[19].text, u"公式二十 自定义"_s);
    QCOMPARE(list.entries[20].text, u"公式二十一 自定义"_s);
    QCOMPARE(list.notice, u"[湖南-长沙] 共包括21个公式"_s);
  }

  void automaticChoice_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("mainOnly");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("dropDownEnabled");
    QTest::addColumn<bool>("commandsEnabled");

    const int listed = int(CityListResult::Listed);
    QTest::newRow("kind 2: the extra item 临时, drop-down and commands disabled")
        << u"浙江"_s << u"杭州"_s << false << listed << QString()
        << QStringList{u"公式一 总公式"_s, u"公式二 区间公式 P≤10"_s, u"公式三 P=2年"_s,
                       u"公式四 P=5年 总公式"_s, u"临时"_s}
        << false << false;
    QTest::newRow("kind 2, main formula first: only the main formulas whose n has no P")
        << u"浙江"_s << u"杭州"_s << true << listed << QString() << QStringList{u"公式一 总公式"_s}
        << true << false;
    QTest::newRow("kind 3, main formula first, no 总公式: all but 临时 and n with P")
        << u"浙江"_s << u"宁波"_s << true << listed << QString() << QStringList{u"公式一 A"_s}
        << true << false;
    QTest::newRow("main formula first leaves nothing: the notice in a message box")
        << u"浙江"_s << u"温州"_s << true << int(CityListResult::NothingLeft)
        << u"[浙江-温州] 共包括2个公式 [按P-t自动选择]"_s << QStringList() << true << true;
    QTest::newRow("kind 5, main formula first: the option is cancelled with a warning")
        << u"江苏"_s << u"南京"_s << true << int(CityListResult::MainFormulaOptionCancelled)
        << u"江苏-南京 不包含总公式!\n总公式优先选项已取消！"_s
        << QStringList{u"公式一 总公式"_s, u"公式二 P>10"_s, u"临时"_s} << false << false;
    QTest::newRow("kind 5 without the option")
        << u"江苏"_s << u"南京"_s << false << listed << QString()
        << QStringList{u"公式一 总公式"_s, u"公式二 P>10"_s, u"临时"_s} << false << false;
    QTest::newRow("a deleted autocity row: no automatic choice")
        << u"江苏"_s << u"苏州"_s << true << listed << QString() << QStringList{u"公式一 总公式"_s}
        << true << true;
    QTest::newRow("no autocity row: the option changes nothing")
        << u"广东"_s << u"广州"_s << true << listed << QString()
        << QStringList{u"公式一 总公式"_s, u"公式二 中心城区"_s, u"公式三 P=3年"_s} << true << true;
  }

  void automaticChoice() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(bool, mainOnly);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QStringList, entries);
    QFETCH(bool, dropDownEnabled);
    QFETCH(bool, commandsEnabled);

    CityListOutcome outcome;
    const CityFormulaList list = build({}, province, city, mainOnly, &outcome);
    QCOMPARE(int(outcome.result), result);
    QCOMPARE(outcome.message, message);
    QCOMPARE(entryTexts(list), entries);
    QCOMPARE(list.dropDownEnabled, dropDownEnabled);
    QCOMPARE(list.commandsEnabled, commandsEnabled);
    if (outcome.result == CityListResult::NothingLeft) {
      QVERIFY(!outcome.calculate());
      return;
    }
    QVERIFY(outcome.calculate());
    QCOMPARE(list.selected, 0);
    if (entries.contains(u"临时"_s)) {
      QVERIFY(list.notice.endsWith(u" [按P-t自动选择]"_s));
      QVERIFY(!list.entries.back().formula);
      QVERIFY(list.autoCity);
    }
    // Every entry but 临时 refers to a record of the list.
    for (const FormulaListEntry &e : list.entries)
      if (e.text != u"临时"_s)
        QVERIFY(std::any_of(list.CityFormulas.begin(), list.CityFormulas.end(),
                            [&e](const auto &f) { return f.get() == e.formula; }));
  }

  void mainFormulaOptionKeepsAllRecords() {
    // The option narrows the drop-down only: the notice counts, and the engine sees, them all.
    const CityFormulaList list = build({}, u"浙江"_s, u"杭州"_s, true);
    QCOMPARE(list.CityFormulas.size(), std::size_t(4));
    QCOMPARE(list.notice, u"[浙江-杭州] 共包括4个公式 [按P-t自动选择]"_s);
    QCOMPARE(list.selectedFormula()->id, u"10"_s);
  }

  void kindFourReturnPeriods() {
    CityListOutcome outcome;
    CityFormulaList list;
    outcome = buildCityFormulaList(list, m_db, {}, u"上海"_s, u"上海"_s, false);
    QCOMPARE(outcome.result, CityListResult::Listed);
    QVERIFY(list.showRepeatYearList);
    QCOMPARE(list.repeatYears, (QStringList{u"1"_s, u"10"_s, u"2.5"_s}));
    QCOMPARE(list.entries.back().text, u"临时"_s);

    // With the main-formula option the option is cancelled and the periods are listed all the same.
    outcome = buildCityFormulaList(list, m_db, {}, u"上海"_s, u"上海"_s, true);
    QCOMPARE(outcome.result, CityListResult::MainFormulaOptionCancelled);
    QCOMPARE(outcome.message, u"上海-上海 不包含总公式!\n总公式优先选项已取消！"_s);
    QCOMPARE(list.repeatYears, (QStringList{u"1"_s, u"10"_s, u"2.5"_s}));

    // The next city of another kind puts the edit back.
    buildCityFormulaList(list, m_db, {}, u"浙江"_s, u"杭州"_s, false);
    QVERIFY(!list.showRepeatYearList);
    QVERIFY(list.repeatYears.isEmpty());
  }

  void kindFourConditionThatIsNoNumberThrows() {
    CityFormulaList list;
    QVERIFY_THROWS_EXCEPTION(AppError,
                             buildCityFormulaList(list, m_db, {}, u"江苏"_s, u"无锡"_s, false));
    // A custom formula has no condition, so it cannot be listed among the return periods.
    const QStringList custom{customLine(u"50001"_s, u"上海"_s, u"上海"_s)};
    QVERIFY_THROWS_EXCEPTION(AppError,
                             buildCityFormulaList(list, m_db, custom, u"上海"_s, u"上海"_s, false));
  }

  // A malformed line costs that line alone: every reader skips it and keeps the good lines.
  void malformedCustomLinesAreSkipped_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");

    const int malformed = int(CustomFormulaLine::Kind::Malformed);
    QTest::newRow("five fields") << u"50003|西藏|拉萨|4369|2001"_s << malformed;
    QTest::newRow("type not an integer") << u"50003|西藏|拉萨|q|2001|0.811||8|0.711"_s << malformed;
    QTest::newRow("type beyond an integer")
        << u"50003|西藏|拉萨|99999999999|2001|0.811||8|0.711"_s << malformed;
    QTest::newRow("one field") << u"50003"_s << malformed;
    QTest::newRow("two fields") << u"50003|西藏"_s << malformed;
    QTest::newRow("a megabyte of one field")
        << u"50003|西藏|拉萨|"_s + QString(1'000'000, u'x') << malformed;
    QTest::newRow("hidden-id line without ids")
        << u"0"_s << int(CustomFormulaLine::Kind::HiddenIds);
    QTest::newRow("comment with too few fields")
        << u"//50003|西藏|拉萨"_s << int(CustomFormulaLine::Kind::Skipped);
  }

  void malformedCustomLinesAreSkipped() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QCOMPARE(int(CustomFormulaLine(line, 2).kind()), kind);

    const QString good = customLine(u"50002"_s, u"广东"_s, u"广州"_s);
    const QStringList custom{u"// header"_s, line, good};
    QCOMPARE(buildProvinceList(m_db, custom), buildProvinceList(m_db, {good}));
    QVERIFY(!buildProvinceList(m_db, custom).contains(u"西藏"_s));
    QCOMPARE(buildCityList(m_db, custom, u"广东"_s), buildCityList(m_db, {good}, u"广东"_s));
    QCOMPARE(buildCityList(m_db, custom, u"西藏"_s), QStringList());
    CityFormulaList list;
    const CityListOutcome outcome =
        buildCityFormulaList(list, m_db, custom, u"广东"_s, u"广州"_s, false);
    QCOMPARE(outcome.result, CityListResult::Listed);
    QCOMPARE(recordIds(list), (QStringList{u"2"_s, u"3"_s, u"1"_s, u"50002"_s}));
  }

  void clearedWithoutProvinceOrCity() {
    CityFormulaList list;
    buildCityFormulaList(list, m_db, {}, u"浙江"_s, u"杭州"_s, false);
    QVERIFY(!list.entries.isEmpty());
    for (const auto &[province, city] :
         {std::pair{QString(), u"杭州"_s}, std::pair{u"浙江"_s, QString()}}) {
      buildCityFormulaList(list, m_db, {}, u"浙江"_s, u"杭州"_s, false);
      const CityListOutcome outcome = buildCityFormulaList(list, m_db, {}, province, city, false);
      QCOMPARE(outcome.result, CityListResult::Cleared);
      QVERIFY(!outcome.calculate());
      QVERIFY(list.CityFormulas.empty());
      QVERIFY(list.entries.isEmpty()); // no entry may outlive its record
      QVERIFY(!list.selectedFormula());
      QVERIFY(list.notice.isEmpty());
      QVERIFY(!list.panelVisible);
      QVERIFY(!list.autoCity);
    }
  }

  void provinceList_data() {
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QStringList>("provinces");

    const QStringList database{u"福建"_s, u"广东"_s, u"江苏"_s, u"上海"_s, u"浙江"_s};
    QTest::newRow("no custom file: the database provinces, trimmed, in pinyin order")
        << QStringList() << database;
    QTest::newRow("a custom-only province in its sorted place")
        << QStringList{customLine(u"50001"_s, u"湖南"_s, u"长沙"_s)}
        << QStringList{u"福建"_s, u"广东"_s, u"湖南"_s, u"江苏"_s, u"上海"_s, u"浙江"_s};
    QTest::newRow("a province whose rows are all hidden comes back by a custom line")
        << QStringList{customLine(u"50001"_s, u"湖北"_s, u"武汉"_s)}
        << QStringList{u"福建"_s, u"广东"_s, u"湖北"_s, u"江苏"_s, u"上海"_s, u"浙江"_s};
    QTest::newRow("blanks around the name: listed once")
        << QStringList{customLine(u"50001"_s, u" 福建"_s, u"厦门"_s),
                       customLine(u"50002"_s, u"福建"_s, u"泉州"_s)}
        << database;
    QTest::newRow("comments, empty lines and the hidden-id line add nothing")
        << QStringList{u"// 50001|西藏|拉萨|17|1|0||1|1"_s, QString(), u"0|1|2"_s, u"0"_s}
        << database;
    // The Chinese order puts hanzi before Latin letters.
    QTest::newRow("letter case does not make another province")
        << QStringList{customLine(u"50001"_s, u"Abc"_s, u"x"_s),
                       customLine(u"50002"_s, u"ABC"_s, u"y"_s),
                       customLine(u"50003"_s, u"abd"_s, u"z"_s)}
        << QStringList{u"福建"_s, u"广东"_s, u"江苏"_s, u"上海"_s, u"浙江"_s, u"Abc"_s, u"abd"_s};
    QTest::newRow("an empty province field is listed like any name")
        << QStringList{customLine(u"50001"_s, QString(), u"某市"_s)}
        << QStringList{QString(), u"福建"_s, u"广东"_s, u"江苏"_s, u"上海"_s, u"浙江"_s};
  }

  void provinceList() {
    QFETCH(QStringList, custom);
    QFETCH(QStringList, provinces);
    QCOMPARE(buildProvinceList(m_db, custom), provinces);
  }

  // The database answers these from its place index, which holds the names sorted; what it gives
  // back is still in the order of each name's first visible row, untrimmed.
  void databasePlacesInRowOrder() {
    QCOMPARE(m_db.visibleProvinces(),
             (QStringList{u"广东"_s, u"浙江"_s, u"江苏"_s, u"上海"_s, u" 福建 "_s}));
    const QList<QPair<QString, QString>> guangdong{{u"广州"_s, u"1"_s}, {u"广州"_s, u"2"_s},
                                                   {u"广州"_s, u"3"_s}, {u"深圳"_s, u"4"_s},
                                                   {u"佛山"_s, u"5"_s}, {u"深圳"_s, u"42"_s}};
    QCOMPARE(m_db.visibleCities(u"广东"_s), guangdong);
    QCOMPARE(m_db.visibleCities(u"湖北"_s), (QList<QPair<QString, QString>>{}));
  }

  void cityList_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QStringList>("cities");

    QTest::newRow("database cities in pinyin order, hidden rows left out")
        << u"广东"_s << QStringList() << QStringList{u"佛山"_s, u"广州"_s, u"深圳"_s};
    QTest::newRow("a city whose formulas are all hidden by id is left out")
        << u"广东"_s << QStringList{u"0|5"_s} << QStringList{u"广州"_s, u"深圳"_s};
    QTest::newRow("a city keeps its place while one formula is visible")
        << u"广东"_s << QStringList{u"0|1|2"_s} << QStringList{u"佛山"_s, u"广州"_s, u"深圳"_s};
    QTest::newRow("a custom-only city in its sorted place, others' cities not")
        << u"广东"_s
        << QStringList{customLine(u"50001"_s, u"广东"_s, u" 东莞 "_s),
                       customLine(u"50002"_s, u"广西"_s, u"南宁"_s),
                       customLine(u"50003"_s, u"广东"_s, u"广州"_s)}
        << QStringList{u"东莞"_s, u"佛山"_s, u"广州"_s, u"深圳"_s};
    QTest::newRow("a province of the custom file only")
        << u"湖南"_s << QStringList{customLine(u"50001"_s, u"湖南"_s, u"长沙"_s)}
        << QStringList{u"长沙"_s};
  }

  void cityList() {
    QFETCH(QString, province);
    QFETCH(QStringList, custom);
    QFETCH(QStringList, cities);
    QCOMPARE(buildCityList(m_db, custom, province), cities);
  }
};

LINSUAN_TEST(TestFormulaList)
#include "test_formula_list.moc"
