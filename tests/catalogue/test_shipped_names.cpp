// Every province and city name the catalogue ships, hidden ones included, against the initials a
// designer types for it in the pickers, written here by hand from the names' readings.
#include "build_settings.h"
#include "catalogue/database_file.h"
#include "catalogue/picker_pairs.h"
#include "catalogue/pinyin_initials.h"
#include "catalogue/temporary_database.h"
#include "shell/app_startup.h"
#include "test_registry.h"

#include <QHash>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Roman zone numerals (Ⅰ, Ⅱ …) and full-width brackets have no initial; ASCII digits stay.
const QHash<QString, QString> &designerInitials() {
  static const QHash<QString, QString> table = {
      // provinces
      {u"北京"_s, u"BJ"_s},
      {u"上海"_s, u"SH"_s},
      {u"天津"_s, u"TJ"_s},
      {u"重庆"_s, u"CQ"_s},
      {u"河北"_s, u"HB"_s},
      {u"山西"_s, u"SX"_s},
      {u"辽宁"_s, u"LN"_s},
      {u"吉林"_s, u"JL"_s},
      {u"江苏"_s, u"JS"_s},
      {u"浙江"_s, u"ZJ"_s},
      {u"安徽"_s, u"AH"_s},
      {u"福建"_s, u"FJ"_s},
      {u"江西"_s, u"JX"_s},
      {u"山东"_s, u"SD"_s},
      {u"河南"_s, u"HN"_s},
      {u"湖北"_s, u"HB"_s},
      {u"湖南"_s, u"HN"_s},
      {u"广东"_s, u"GD"_s},
      {u"广西"_s, u"GX"_s},
      {u"海南"_s, u"HN"_s},
      {u"四川"_s, u"SC"_s},
      {u"贵州"_s, u"GZ"_s},
      {u"云南"_s, u"YN"_s},
      {u"陕西"_s, u"SX"_s},
      {u"甘肃"_s, u"GS"_s},
      {u"青海"_s, u"QH"_s},
      {u"内蒙古"_s, u"NMG"_s},
      {u"宁夏"_s, u"NX"_s},
      {u"新疆"_s, u"XJ"_s},
      // cities and zones
      {u"北京第Ⅰ区"_s, u"BJDQ"_s},
      {u"苏州"_s, u"SZ"_s},
      {u"南京"_s, u"NJ"_s},
      {u"南京江北"_s, u"NJJB"_s},
      {u"常州"_s, u"CZ"_s},
      {u"武汉"_s, u"WH"_s},
      {u"南宁"_s, u"NN"_s},
      {u"海口"_s, u"HK"_s},
      {u"海口市"_s, u"HKS"_s},
      {u"天津第Ⅱ区"_s, u"TJDQ"_s},
      {u"天津第Ⅲ区"_s, u"TJDQ"_s},
      {u"天津第Ⅳ区"_s, u"TJDQ"_s},
      {u"石家庄"_s, u"SJZ"_s},
      {u"太原"_s, u"TY"_s},
      {u"太原清徐县"_s, u"TYQXX"_s},
      {u"太原阳曲县"_s, u"TYYQX"_s},
      {u"沈阳"_s, u"SY"_s},
      {u"沈阳苏家屯"_s, u"SYSJT"_s},
      {u"沈阳沈北新区"_s, u"SYSBXQ"_s},
      {u"大连"_s, u"DL"_s},
      {u"长春"_s, u"CC"_s},
      {u"杭州"_s, u"HZ"_s},
      {u"宁波"_s, u"NB"_s},
      {u"宁波镇海区"_s, u"NBZHQ"_s},
      {u"宁波北仑区"_s, u"NBBLQ"_s},
      {u"宁波奉化区"_s, u"NBFHQ"_s},
      {u"合肥"_s, u"HF"_s},
      {u"南昌"_s, u"NC"_s},
      {u"济南"_s, u"JN"_s},
      {u"青岛"_s, u"QD"_s},
      {u"郑州"_s, u"ZZ"_s},
      {u"郑州巩义市"_s, u"ZZGYS"_s},
      {u"郑州登封市"_s, u"ZZDFS"_s},
      {u"郑州新密市"_s, u"ZZXMS"_s},
      {u"长沙"_s, u"CS"_s},
      {u"成都"_s, u"CD"_s},
      {u"成都第1降雨分区"_s, u"CDD1JYFQ"_s},
      {u"成都第3降雨分区"_s, u"CDD3JYFQ"_s},
      {u"西安"_s, u"XA"_s},
      {u"兰州"_s, u"LZ"_s},
      {u"贵阳"_s, u"GY"_s},
      {u"昆明"_s, u"KM"_s},
      {u"呼和浩特"_s, u"HHHT"_s},
      {u"乌鲁木齐"_s, u"WLMQ"_s},
      {u"银川"_s, u"YC"_s},
      {u"西宁"_s, u"XN"_s},
      {u"厦门"_s, u"XM"_s},
      {u"厦门同安区"_s, u"XMTAQ"_s},
      {u"广州中心城区"_s, u"GZZXCQ"_s},
      {u"茂名"_s, u"MM"_s},
      {u"广州中心城区（单一重现期）"_s, u"GZZXCQDYZXQ"_s},
      {u"广州花都区"_s, u"GZHDQ"_s},
      {u"广州花都区（单一重现期）"_s, u"GZHDQDYZXQ"_s},
      {u"广州从化区"_s, u"GZCHQ"_s},
      {u"广州从化区（单一重现期）"_s, u"GZCHQDYZXQ"_s},
      {u"广州番禺区"_s, u"GZPYQ"_s},
      {u"广州番禺区（单一重现期）"_s, u"GZPYQDYZXQ"_s},
      {u"广州增城区"_s, u"GZZCQ"_s},
      {u"广州增城区（单一重现期）"_s, u"GZZCQDYZXQ"_s},
      {u"广州黄埔区"_s, u"GZHPQ"_s},
      {u"广州黄埔区（单一重现期）"_s, u"GZHPQDYZXQ"_s},
      {u"深圳西部流域"_s, u"SZXBLY"_s},
      {u"深圳西部流域（单一重现期）"_s, u"SZXBLYDYZXQ"_s},
      {u"深圳中部流域"_s, u"SZZBLY"_s},
      {u"深圳中部流域（单一重现期）"_s, u"SZZBLYDYZXQ"_s},
      {u"深圳东部流域"_s, u"SZDBLY"_s},
      {u"深圳东部流域（单一重现期）"_s, u"SZDBLYDYZXQ"_s},
      {u"深圳深汕特别合作区"_s, u"SZSSTBHZQ"_s},
      {u"深圳深汕特别合作区（单一重现期）"_s, u"SZSSTBHZQDYZXQ"_s},
      // 重庆's districts and counties
      {u"渝中区"_s, u"YZQ"_s},
      {u"大渡口区"_s, u"DDKQ"_s},
      {u"江北区"_s, u"JBQ"_s},
      {u"沙坪坝区"_s, u"SPBQ"_s},
      {u"九龙坡区"_s, u"JLPQ"_s},
      {u"南岸区"_s, u"NAQ"_s},
      {u"北碚区"_s, u"BBQ"_s},
      {u"渝北区"_s, u"YBQ"_s},
      {u"巴南区"_s, u"BNQ"_s},
      {u"綦江区"_s, u"QJQ"_s},
      {u"大足区"_s, u"DZQ"_s},
      {u"长寿区"_s, u"CSQ"_s},
      {u"江津区"_s, u"JJQ"_s},
      {u"合川区"_s, u"HCQ"_s},
      {u"永川区"_s, u"YCQ"_s},
      {u"南川区"_s, u"NCQ"_s},
      {u"璧山区"_s, u"BSQ"_s},
      {u"铜梁区"_s, u"TLQ"_s},
      {u"荣昌区"_s, u"RCQ"_s},
      {u"开州区"_s, u"KZQ"_s},
      {u"梁平区"_s, u"LPQ"_s},
      {u"武隆区"_s, u"WLQ"_s},
      {u"潼南区"_s, u"TNQ"_s},
      {u"万州区"_s, u"WZQ"_s},
      {u"涪陵区"_s, u"FLQ"_s},
      {u"黔江区"_s, u"QJQ"_s},
      {u"城口县"_s, u"CKX"_s},
      {u"丰都县"_s, u"FDX"_s},
      {u"垫江县"_s, u"DJX"_s},
      {u"忠县"_s, u"ZX"_s},
      {u"云阳县"_s, u"YYX"_s},
      {u"奉节县"_s, u"FJX"_s},
      {u"巫山县"_s, u"WSX"_s},
      {u"巫溪县"_s, u"WXX"_s},
      {u"石柱县"_s, u"SZX"_s},
      {u"秀山县"_s, u"XSX"_s},
      {u"酉阳县"_s, u"YYX"_s},
      {u"彭水县"_s, u"PSX"_s},
  };
  return table;
}

// The distinct province and city names of every storm row, hidden ones too, in row order.
QStringList shippedNames() {
  const TemporaryDatabaseFile file(DatabaseFile::packagedDatabase());
  const QString path = file.path();
  QStringList names;
  sqlite3 *db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QByteArray key(BuildSettings::DatabasePassword);
  sqlite3_key(db, key.constData(), int(key.size()));
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT province, city FROM storm ORDER BY rowid", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    for (int column = 0; column < 2; ++column) {
      const QString name =
          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
      if (!names.contains(name))
        names << name;
    }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return names;
}

} // namespace

class TestShippedNames : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void everyShippedNameHasTheDesignersInitials_data() {
    QTest::addColumn<QString>("name");
    const QStringList names = shippedNames();
    QVERIFY(names.size() > 100);
    for (const QString &name : names)
      QTest::newRow(qPrintable(name)) << name;
  }
  void everyShippedNameHasTheDesignersInitials() {
    QFETCH(QString, name);
    QVERIFY2(designerInitials().contains(name),
             qPrintable(name + u" is shipped; add the initials a designer types for it"_s));
    // GB2312 files 番 under fān, its common reading, while the district is read Pānyú: the
    // pickers find it by gzfy, not gzpy.
    QEXPECT_FAIL("广州番禺区", "GB2312 gives 番 the letter F", Continue);
    QEXPECT_FAIL("广州番禺区（单一重现期）", "GB2312 gives 番 the letter F", Continue);
    QCOMPARE(getPinyinInitials(name), designerInitials().value(name));
    // And the pickers' search by those initials, typed in small letters, lists it.
    PickerPairs pairs;
    pairs.assign({name});
    QEXPECT_FAIL("广州番禺区", "GB2312 gives 番 the letter F", Continue);
    QEXPECT_FAIL("广州番禺区（单一重现期）", "GB2312 gives 番 the letter F", Continue);
    QCOMPARE(pairs.namesMatching(PickerPairs::searchKey(designerInitials().value(name).toLower())),
             QStringList{name});
  }
};

LINSUAN_TEST(TestShippedNames)
#include "test_shipped_names.moc"
