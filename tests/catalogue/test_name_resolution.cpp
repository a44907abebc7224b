// Finding a province or a city by its exact name, the start of its name or of its pinyin
// initials, and the candidates offered when the text fits none or several.
#include "catalogue/name_resolution.h"

#include "catalogue/formula_database.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(NameMatch)

namespace {

// A city list as the pickers order it, with zones that begin like one another.
const QStringList Cities = {u"成都"_s,
                            u"成都第1降雨分区"_s,
                            u"成都第3降雨分区"_s,
                            u"广州从化区"_s,
                            u"广州番禺区"_s,
                            u"广州中心城区"_s,
                            u"广州中心城区（单一重现期）"_s,
                            u"深圳西部流域"_s,
                            u"天津第Ⅱ区"_s,
                            u"天津第Ⅲ区"_s};

} // namespace

class TestNameResolution : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void resolve_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<NameMatch>("match");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("candidates");
    const QStringList guangzhou = {u"广州从化区"_s, u"广州番禺区"_s, u"广州中心城区"_s,
                                   u"广州中心城区（单一重现期）"_s};

    QTest::newRow("exact name") << u"成都"_s << NameMatch::Exact << u"成都"_s << QStringList();
    QTest::newRow("exact name with blanks")
        << u" 深圳西部流域 "_s << NameMatch::Exact << u"深圳西部流域"_s << QStringList();
    QTest::newRow("exact name that begins others")
        << u"广州中心城区"_s << NameMatch::Exact << u"广州中心城区"_s << QStringList();
    QTest::newRow("the one name beginning so")
        << u"深圳"_s << NameMatch::Prefix << u"深圳西部流域"_s << QStringList();
    QTest::newRow("the shortest of names that all begin with it")
        << u"广州中"_s << NameMatch::Prefix << u"广州中心城区"_s << QStringList();
    QTest::newRow("a longer start picks the longer name")
        << u"广州中心城区（"_s << NameMatch::Prefix << u"广州中心城区（单一重现期）"_s
        << QStringList();
    QTest::newRow("initials") << u"gzch"_s << NameMatch::Initials << u"广州从化区"_s
                              << QStringList();
    QTest::newRow("initials in capitals")
        << u"GZCH"_s << NameMatch::Initials << u"广州从化区"_s << QStringList();
    QTest::newRow("initials shared by a longer name")
        << u"gzzx"_s << NameMatch::Initials << u"广州中心城区"_s << QStringList();
    QTest::newRow("initials with a digit")
        << u"cdd3"_s << NameMatch::Initials << u"成都第3降雨分区"_s << QStringList();
    QTest::newRow("initials of the shortest name")
        << u"cd"_s << NameMatch::Initials << u"成都"_s << QStringList();
    QTest::newRow("hanzi and letters mixed")
        << u"广州zx"_s << NameMatch::Initials << u"广州中心城区"_s << QStringList();
    // 番 is F in GB2312's order, so the district is found by gzfy.
    QTest::newRow("番禺 by the letters of GB2312")
        << u"gzfy"_s << NameMatch::Initials << u"广州番禺区"_s << QStringList();

    QTest::newRow("several names begin so")
        << u"广州"_s << NameMatch::Ambiguous << QString() << guangzhou;
    QTest::newRow("several names share the initials")
        << u"cdd"_s << NameMatch::Ambiguous << QString()
        << QStringList{u"成都第1降雨分区"_s, u"成都第3降雨分区"_s};
    QTest::newRow("zones whose numerals give no letter")
        << u"tjdq"_s << NameMatch::Ambiguous << QString()
        << QStringList{u"天津第Ⅱ区"_s, u"天津第Ⅲ区"_s};

    QTest::newRow("unknown, its start fits")
        << u"广州市"_s << NameMatch::Unknown << QString() << guangzhou;
    QTest::newRow("unknown initials, their start fits")
        << u"gzx"_s << NameMatch::Unknown << QString() << guangzhou;
    QTest::newRow("nothing fits") << u"上海"_s << NameMatch::Unknown << QString() << Cities;
    QTest::newRow("empty text") << u"  "_s << NameMatch::Unknown << QString() << Cities;
  }
  void resolve() {
    QFETCH(QString, typed);
    QFETCH(NameMatch, match);
    QFETCH(QString, name);
    QFETCH(QStringList, candidates);
    const NameResolution r = resolveName(Cities, typed);
    QCOMPARE(r.match, match);
    QCOMPARE(r.name, name);
    QCOMPARE(r.candidates, candidates);
    QCOMPARE(r.found(), !name.isEmpty());
  }

  void messages() {
    QCOMPARE(unresolvedCityText(u"广东"_s, u" 广州 "_s, {u"广州中心城区"_s, u"广州番禺区"_s}),
             u"没有这个城市：广东-广州；可选：广州中心城区、广州番禺区"_s);
    QCOMPARE(unresolvedCityText(u"广东"_s, u"火星"_s, {}), u"没有这个城市：广东-火星"_s);
    QCOMPARE(unresolvedProvinceText(u"湖"_s, {u"湖北"_s, u"湖南"_s}),
             u"没有这个省份：湖；可选：湖北、湖南"_s);
  }

  // Both names over a catalogue: the lists are the pickers' (database and custom lines), and a
  // city is looked for only among the cities of the province found.
  void provinceAndCity_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("foundProvince");
    QTest::addColumn<QString>("foundCity");
    QTest::addColumn<QString>("error");
    QTest::newRow("exact names") << u"广东"_s << u"广州中心城区"_s << u"广东"_s << u"广州中心城区"_s
                                 << QString();
    QTest::newRow("province initials, city start")
        << u"gd"_s << u"广州中"_s << u"广东"_s << u"广州中心城区"_s << QString();
    QTest::newRow("a city of the custom file")
        << u"广东"_s << u"sg"_s << u"广东"_s << u"韶关"_s << QString();
    QTest::newRow("a city of another province is not found")
        << u"广东"_s << u"成都"_s << u"广东"_s << QString()
        << u"没有这个城市：广东-成都；可选：广州番禺区、广州中心城区、韶关"_s;
    QTest::newRow("a hidden city is not found")
        << u"广东"_s << u"湛江"_s << u"广东"_s << QString()
        << u"没有这个城市：广东-湛江；可选：广州番禺区、广州中心城区、韶关"_s;
    QTest::newRow("several cities fit")
        << u"广东"_s << u"广州"_s << u"广东"_s << QString()
        << u"没有这个城市：广东-广州；可选：广州番禺区、广州中心城区"_s;
    QTest::newRow("unknown province") << u"火星"_s << u"广州"_s << QString() << QString()
                                      << u"没有这个省份：火星；可选：广东、四川"_s;
  }
  void provinceAndCity() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, foundProvince);
    QFETCH(QString, foundCity);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestCatalogue::Catalogue cat;
    using TestCatalogue::storm;
    cat.storm << storm(u"1"_s, u"广东"_s, u"广州中心城区"_s, 4369, u"2001"_s, u"0.811"_s, {},
                       u"8"_s, u"0.711"_s)
              << storm(u"2"_s, u"广东"_s, u"广州番禺区"_s, 4369, u"2001"_s, u"0.811"_s, {}, u"8"_s,
                       u"0.711"_s)
              << storm(u"3"_s, u"四川"_s, u"成都"_s, 4369, u"2001"_s, u"0.811"_s, {}, u"8"_s,
                       u"0.711"_s);
    StormRow hidden =
        storm(u"4"_s, u"广东"_s, u"湛江"_s, 4369, u"2001"_s, u"0.811"_s, {}, u"8"_s, u"0.711"_s);
    hidden.hide = u"低可信度"_s;
    cat.storm << hidden;
    FormulaDatabase db;
    db.open(TestCatalogue::writeDatabase(dir.filePath(u"storm.db"_s), cat), {});
    const QStringList custom = {u"50001|广东|韶关|4369|2001|0.811||8|0.711"_s};

    const ResolvedCity r = resolveProvinceAndCity(db, custom, province, city);
    QCOMPARE(r.error, error);
    QCOMPARE(r.ok(), error.isEmpty());
    QCOMPARE(r.province, foundProvince);
    QCOMPARE(r.city, foundCity);
  }
};

LINSUAN_TEST(TestNameResolution)
#include "test_name_resolution.moc"
