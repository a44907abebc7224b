// The cities of the shipped catalogue through the whole engine: a value of every formula against
// its published coefficients, the formula each automatic-choice city takes on either side of its
// limits, the size of the steps the published segments make there, and the rules the catalogue
// keeps for its sources and hidden rows.
#include "build_settings.h"
#include "catalogue/city_formula_list.h"
#include "catalogue/database_file.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "common/app_error.h"
#include "engine/formula_expression.h"
#include "engine/intensity.h"
#include "engine/storm_calc_state.h"
#include "engine/storm_engine.h"
#include "test_registry.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cmath>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

enum class Unit { Q, MmMin };

// Runs a query on the packaged database and returns its rows as texts (NULL as an empty text).
QList<QStringList> query(const QString &path, const char *sql) {
  QList<QStringList> rows;
  sqlite3 *db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QByteArray key(BuildSettings::DatabasePassword);
  sqlite3_key(db, key.constData(), int(key.size()));
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    QStringList row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
      row << (p ? QString::fromUtf8(p) : QString());
    }
    rows << row;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

struct Run {
  CalcOutcome outcome;
  QString chosenId; // id of the selected entry's record; empty when no formula was used
  double q = 0;
  double iMin = 0;
  double p = 0; // the return period the calculation used
};

// A value of a published formula, computed from the coefficients of the collected facts
// (formulas-*.tsv of the shared catalogue material, file:line) by python3, not from the catalogue
// text. i formulas compare in mm/min, q formulas in L/(s·ha).
struct PublishedPoint {
  int id;
  const char16_t *province;
  const char16_t *city;
  bool hidden; // a hidden row is evaluated on its own, as it would be once shown
  double p, t;
  Unit unit;
  double value;
};

// clang-format off
const PublishedPoint PublishedPoints[] = {
    {1004, u"北京", u"北京第Ⅰ区", false, 3, 5, Unit::Q, 317.0841116},    // north:9 q=1558(1+0.955lgP)/(t+5.551)^0.835
    {1005, u"北京", u"北京第Ⅰ区", false, 3, 15, Unit::Q, 205.6207329},   // north:10 q=2719(1+0.96lgP)/(t+11.591)^0.902
    {1006, u"北京", u"北京", false, 3, 5, Unit::Q, 364.0142586},          // north:11 q=591(1+0.893lgP)/(t+1.859)^0.436
    {1007, u"北京", u"北京", false, 3, 15, Unit::Q, 256.431698},          // north:12 q=1602(1+1.037lgP)/(t+11.593)^0.681
    {1102, u"上海", u"上海", true, 3, 15, Unit::MmMin, 1.411874912},      // east:19 i=17.53(1+0.95lgP)/(t+11.77)^0.88
    {1302, u"湖北", u"武汉", true, 3, 15, Unit::Q, 263.1916459},          // south:125 q=885[1+1.58lg(P+0.66)]/(t+6.37)^0.604
    {1402, u"广西", u"南宁", false, 3, 15, Unit::MmMin, 2.223185747},     // south:128 i=41.909(1+0.529lgP)/(t+20.893)^0.883
    {1403, u"广西", u"南宁", true, 3, 15, Unit::Q, 358.9339564},          // south:129 q=4306.586(1+0.516lgP)/(t+15.293)^0.793
    // south:130 i=16.742(1+0.490lgP_E)/(t+19.757)^0.642, P_E=1/[lnP_M−ln(P_M−1)]; hand-computed
    // in the catalogue README.
    {1502, u"海南", u"海口市", false, 2, 10, Unit::MmMin, 2.043525513},
    {1503, u"海南", u"海口市", false, 20, 30, Unit::MmMin, 2.582587751},  // south:131 i=16.98(1+1.357lgP_E)/(t+27.664)^0.714
    {5001, u"江苏", u"南京", false, 3, 15, Unit::MmMin, 1.726114792},     // east:5 i=16.696(1+0.954lgP)/(t+18.825)^0.751
    {5002, u"江苏", u"南京江北", false, 3, 15, Unit::MmMin, 1.796117624}, // east:6 i=18.896(1+0.628lgP)/(t+16.802)^0.756
    {5011, u"天津", u"天津", false, 3, 15, Unit::Q, 320.2771521},         // north:5 q=2141(1+0.7562lgP)/(t+9.6093)^0.6893
    {5012, u"天津", u"天津第Ⅱ区", false, 3, 15, Unit::Q, 314.0764295},   // north:6 q=2728(1+0.7672lgP)/(t+13.4757)^0.7386
    {5013, u"天津", u"天津第Ⅲ区", false, 3, 15, Unit::Q, 300.4285128},   // north:7 q=3034(1+0.7589lgP)/(t+13.2148)^0.7849
    {5014, u"天津", u"天津第Ⅳ区", false, 3, 15, Unit::Q, 268.7847893},   // north:8 q=2583(1+0.778lgP)/(t+13.7521)^0.7677
    {5021, u"江苏", u"常州", false, 3, 15, Unit::MmMin, 1.63030693},      // east:7 i=22.315(1+0.558lgP)/(t+13.9)^0.848
    {5031, u"河北", u"石家庄", true, 3, 15, Unit::Q, 272.22802},          // north:13 q=2614.051(1+0.8921lgP)/(t+13.15)^0.784
    {5041, u"山西", u"太原", true, 3, 30, Unit::Q, 139.5453135},          // north:14 q=10491.942(1+1.627lgP)/(t+23.651)^1.229
    {5042, u"山西", u"太原", true, 3, 90, Unit::Q, 61.83194566},          // north:15 q=1808.276(1+1.173lgP)/(t+11.994)^0.826
    {5043, u"山西", u"太原清徐县", true, 3, 15, Unit::Q, 185.5745241},    // north:16 q=1231.792(1+0.947lgP)/(t+8.157)^0.721
    {5044, u"山西", u"太原阳曲县", true, 3, 15, Unit::Q, 181.1122774},    // north:17 q=5855.688(1+1.31lgP)/(t+20.141)^1.113
    {5051, u"辽宁", u"沈阳", false, 3, 15, Unit::Q, 235.3812577},         // north:18 q=2192.079(1+0.997lgP)/(t+12.697)^0.789
    {5052, u"辽宁", u"沈阳苏家屯", false, 3, 15, Unit::Q, 177.1592901},   // north:19 q=2801.422(1+0.932lgP)/(t+14.877)^0.921
    {5053, u"辽宁", u"沈阳沈北新区", false, 3, 15, Unit::Q, 235.4712354}, // north:20 q=1496.618(1+0.997lgP)/(t+9.258)^0.702
    {5061, u"辽宁", u"大连", true, 3, 15, Unit::Q, 222.7503386},          // north:21 q=1230.157(1+0.724lgP)/(t+5.783)^0.661
    {5071, u"吉林", u"长春", false, 3, 15, Unit::Q, 208.5245019},         // north:22 q=1112.22(1+0.96lgP)/(t+5.6)^0.678
    {5072, u"吉林", u"长春", false, 3, 240, Unit::Q, 36.37450149},        // north:23 q=1457.91(1+0.977lgP)/(t+7.7)^0.739
    {5081, u"浙江", u"杭州", false, 3, 15, Unit::Q, 273.7028358},         // east:8 q=1455.55(1+0.958lgP)/(t+5.861)^0.674
    {5091, u"浙江", u"宁波", false, 3, 15, Unit::Q, 289.9014051},         // east:9 q=6576.744(1+0.685lgP)/(t+25.309)^0.921
    {5092, u"浙江", u"宁波镇海区", false, 3, 15, Unit::Q, 288.4293724},   // east:10 q=2710.303(1+0.958lgP)/(t+15.05)^0.769
    {5093, u"浙江", u"宁波北仑区", false, 3, 15, Unit::Q, 301.9952768},   // east:11 q=2664.628(1+0.945lgP)/(t+13.262)^0.763
    {5094, u"浙江", u"宁波奉化区", false, 3, 15, Unit::Q, 256.9210938},   // east:12 q=799.935(1+0.75lgP)/(t+2.08)^0.508
    {5101, u"安徽", u"合肥", false, 3, 15, Unit::Q, 293.1997349},         // east:13 q=4234.323(1+0.952lgP)/(t+18.1)^0.87
    {5111, u"江西", u"南昌", false, 3, 15, Unit::Q, 354.6723822},         // east:14 q=1598(1+0.691lgP)/(t+1.4)^0.64
    {5121, u"山东", u"济南", true, 3, 15, Unit::Q, 291.4233744},          // east:15 q=1869.916(1+0.7573lgP)/(t+11.0911)^0.6645
    {5131, u"山东", u"青岛", false, 3, 15, Unit::Q, 257.657631},          // east:16 q=1919.009(1+0.997lgP)/(t+10.74)^0.738
    {5141, u"河南", u"郑州", false, 3, 15, Unit::Q, 218.6315245},         // south:121 q=2001.829(1+3.264lgP)/(t+24.8)^0.856
    {5142, u"河南", u"郑州巩义市", false, 3, 15, Unit::Q, 228.6184119},   // south:122 q=2926.341(1+1.005lgP)/(t+18.3)^0.839
    {5143, u"河南", u"郑州登封市", false, 3, 15, Unit::Q, 249.3540398},   // south:123 q=3632.918(1+0.75lgP)/(t+18.5)^0.85
    {5144, u"河南", u"郑州新密市", false, 3, 15, Unit::Q, 281.0189861},   // south:124 q=3737.385(1+0.798lgP)/(t+18.9)^0.826
    {5151, u"湖南", u"长沙", false, 3, 15, Unit::Q, 251.7937334},         // south:126 q=3424.84(1+0.8185lgP)/(t+21.299)^0.8185
    {5152, u"湖南", u"长沙", false, 20, 15, Unit::Q, 375.0716276},        // south:127 q=13931.34(1+0.5136lgP)/(t+37.869)^1.04
    {5161, u"四川", u"成都", false, 3, 15, Unit::MmMin, 1.591106726},     // west:41 i=50.752(1+0.725lgP)/(t+33.808)^0.967
    {5162, u"四川", u"成都", false, 3, 240, Unit::MmMin, 0.3613520228},   // west:44 i=12.527(1+0.745lgP)/(t+16.581)^0.694
    {5163, u"四川", u"成都第1降雨分区", false, 3, 15, Unit::MmMin, 1.591106726},  // west:41
    {5164, u"四川", u"成都第1降雨分区", false, 3, 240, Unit::MmMin, 0.3718539185}, // west:43 i=12.587(1+0.795lgP)/(t+18.319)^0.692
    {5165, u"四川", u"成都第3降雨分区", false, 3, 15, Unit::MmMin, 1.567871669},  // west:42 i=7.339(1+1.053lgP)/(t+11.824)^0.593
    {5166, u"四川", u"成都第3降雨分区", false, 3, 240, Unit::MmMin, 0.3295724372}, // west:45 i=28.686(1+1.105lgP)/(t+29.012)^0.874
    {5171, u"陕西", u"西安", false, 3, 15, Unit::MmMin, 1.005549732},     // west:46 i=35.7293(1+2.407lgP)/(t+31.948)^1.1263
    {5172, u"陕西", u"西安", false, 3, 240, Unit::MmMin, 0.1594556409},   // west:47 i=10.1775(1+2.436lgP)/(t+18.539)^0.887
    {5181, u"甘肃", u"兰州", false, 3, 15, Unit::Q, 123.7667548},         // west:48 q=856.899(1+3.057lgP)/(t+12.635)^0.854
    {5191, u"贵州", u"贵阳", true, 3, 15, Unit::Q, 271.8962966},          // west:49 q=1887(1+0.707lgP)/(t+9.35P^0.031)^0.695
    {5201, u"云南", u"昆明", true, 3, 15, Unit::MmMin, 1.407778557},      // west:50 i=(15.99+11.74lgP)/(t+16.28)^0.793
    {5211, u"内蒙古", u"呼和浩特", false, 3, 15, Unit::Q, 157.3792467},   // north:24 q=973.99(1+0.906lgP)/(t+5.622)^0.721
    {5221, u"新疆", u"乌鲁木齐", false, 3, 15, Unit::Q, 60.92716212},     // west:51 q=693(1+1.123lgP)/(t+15)^0.841
    {5231, u"宁夏", u"银川", true, 3, 15, Unit::MmMin, 0.6870337656},     // west:52 i=4.595(1+1.792lgP)/(t+10.452)^0.778
    {5241, u"青海", u"西宁", true, 3, 15, Unit::Q, 101.7004423},          // west:53 q=656.591(1+0.997lgP)/(t+4.49)^0.759
    {5251, u"福建", u"厦门", true, 3, 15, Unit::Q, 254.8433966},          // east:17 q=928.15(1+0.716lgP)/(t+4.4)^0.535
    {5252, u"福建", u"厦门同安区", true, 3, 15, Unit::Q, 318.065931},     // east:18 q=3026.708(1+0.514lgP)/(t+16.9)^0.714
};

// The largest step, in percent, that the published segments of a city make at their limits
// (computed from the published coefficients; the program only chooses between them). A step
// beyond it means a coefficient of one segment changed.
const struct {
  const char16_t *city;
  double percent;
  const char *why;
} SegmentSteps[] = {
    {u"北京", 8, "DB11/T 969-2016 第Ⅱ区 at t = 5: -7.3 % at P = 1, -4.2 % at P = 2"},
    {u"北京第Ⅰ区", 1, "DB11/T 969-2016 第Ⅰ区 at t = 5: below 1 %"},
    {u"长春", 6, "short and long formulas at the 180 min split: -4.4 % to -5.5 %"},
    {u"长沙", 7, "P ≤ 10 and P > 10 at P = 10: -3.7 % to +6.0 % over t"},
    {u"成都", 16, "第2降雨分区 at t = 180: +13.2 % to +15.0 % (the published split)"},
    {u"成都第1降雨分区", 21, "第1降雨分区 at t = 180: +14.2 % to +20.8 % (the published split)"},
    {u"成都第3降雨分区", 18, "第3降雨分区 at t = 180: -14.4 % to -17.2 % (the published split)"},
    {u"西安", 10, "short and long formulas at the 180 min split: +8.8 % to +9.8 %"},
    {u"海口市", 25, "总公式I/II: P = 10 up to +8.8 %; t = 180 at P = 2 -24.0 %, at P = 10 +6.0 %"},
    {u"广州中心城区", 2, "bands at P = 10: up to 1.6 %"},
    {u"广州花都区", 3, "bands at P = 10: up to 2.1 %"},
    {u"广州从化区", 3, "bands at P = 10: up to 2.5 %"},
    {u"广州番禺区", 3, "bands at P = 10: up to 2.4 %"},
    {u"广州增城区", 5, "bands at P = 10: up to 4.1 %"},
    {u"广州黄埔区", 3, "bands at P = 10: up to 2.4 %"},
    {u"深圳西部流域", 8, "bands at P = 10: up to 7.1 %"},
    {u"深圳中部流域", 3, "bands at P = 10: up to 2.7 %"},
    {u"深圳东部流域", 8, "bands at P = 10: up to 7.2 %"},
    {u"深圳深汕特别合作区", 5, "bands at P = 10: up to 4.3 %"},
};

// clang-format on

const double CheckedPeriods[] = {1, 2, 3, 5, 10, 20, 50, 100};
// Every split by P is published for the short durations (5–180 min); beyond them the P bands of
// 广州 and 深圳 are only extended, not published.
const double CheckedDurations[] = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};

} // namespace

class TestShippedCities : public QObject {
  Q_OBJECT

  std::optional<TemporaryDatabaseFile> m_dbCopy;
  QString m_dbFile;
  FormulaDatabase m_db;

  Run run(const QString &province, const QString &city, double p, double t) {
    StormCalcState state;
    buildCityFormulaList(state.FormulaList, m_db, {}, province, city, false);
    StormEngine engine(state, m_db, TestSupport::simpleMeasurer());
    CalcInputs in;
    in.calcType = CalcType::RoofSingle;
    in.EditRepeatYear = QString::number(p, 'g', 15);
    in.EditStormTime = QString::number(t, 'g', 15);
    in.EditFlowK = in.EditFlowArea = in.EditRunoffCoefficient = in.EditPipeNum = u"1"_s;
    in.EditHengGuanPoDu = in.EditXuanDiaoGuanPoDu = u"10"_s;
    in.province = province;
    in.city = city;
    Run r;
    r.outcome = engine.MyCalcFuncMain(in);
    if (r.outcome.intensityComputed) {
      if (const TFormulaObject *f = state.FormulaList.selectedFormula())
        r.chosenId = f->id;
      r.q = state.AllData.A_暴雨强度_LSha;
      r.iMin = state.AllData.A_暴雨强度_MmMin;
    }
    r.p = state.AllData.A_重现期;
    return r;
  }

  // A row on its own, through the engine's steps for a selected formula.
  Run runRow(const QString &id, double p, double t) {
    const QList<QStringList> rows =
        query(m_dbFile,
              qPrintable(u"SELECT type, a1, c, a1c, b, n FROM storm WHERE id = '%1'"_s.arg(id)));
    Run r;
    if (rows.size() != 1)
      return r;
    TFormulaObject record;
    record.id = id;
    record.Formula_Type = rows[0][0].toInt();
    record.a1 = rows[0][1];
    record.c = rows[0][2];
    record.a1c = rows[0][3];
    record.b = rows[0][4];
    record.n = rows[0][5];
    const Intensity intensity = evaluate(record, p, t);
    r.chosenId = id;
    r.q = intensity.q;
    r.iMin = intensity.iMmMin;
    r.p = p;
    return r;
  }

private Q_SLOTS:
  void initTestCase() {
    m_dbCopy.emplace(DatabaseFile::packagedDatabase());
    m_dbFile = m_dbCopy->path();
    m_db.open(m_dbFile, QByteArray(BuildSettings::DatabasePassword));
  }
  void cleanupTestCase() {
    m_db.close();
    m_dbCopy.reset();
  }

  void publishedValues_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(PublishedPoints)); ++i) {
      const PublishedPoint &pt = PublishedPoints[i];
      QTest::newRow(qPrintable(
          u"%1 %2 P=%3 t=%4"_s.arg(pt.id).arg(QString::fromUtf16(pt.city)).arg(pt.p).arg(pt.t)))
          << i;
    }
  }
  void publishedValues() {
    QFETCH(int, index);
    const PublishedPoint &pt = PublishedPoints[index];
    const QString id = QString::number(pt.id);
    const Run r =
        pt.hidden ? runRow(id, pt.p, pt.t)
                  : run(QString::fromUtf16(pt.province), QString::fromUtf16(pt.city), pt.p, pt.t);
    QVERIFY2(r.outcome.messageText.isEmpty(), qPrintable(r.outcome.messageText));
    QCOMPARE(r.chosenId, id);
    const double value = pt.unit == Unit::Q ? r.q : r.iMin;
    // Coefficients that are expressions of P are rounded to five decimals before use.
    const QList<QStringList> a1 =
        query(m_dbFile, qPrintable(u"SELECT a1 FROM storm WHERE id = '%1'"_s.arg(id)));
    const double tolerance = !a1.isEmpty() && a1[0][0].contains(u'(') ? 1e-6 : 1e-9;
    QVERIFY2(
        std::fabs(value - pt.value) <= tolerance * pt.value,
        qPrintable(
            u"%1 against the published %2"_s.arg(value, 0, 'g', 12).arg(pt.value, 0, 'g', 12)));
  }

  // 海口's formulas take the designer's return period as the annual-maximum period P_M and turn
  // it into P_E themselves. The program's own conversion of P for a city named 海口 must not act
  // on them: P = 2 stays 2 (P_E = 1/ln 2 = 1.44270), i = 16.742 × (1 + 0.490 lg 1.44270) /
  // (10 + 19.757)^0.642 = 16.742 × 1.077996 / 8.831698 = 2.04353 mm/min, q = 340.59 L/(s·ha).
  void haikouTakesTheDesignersReturnPeriod() {
    const Run r = run(u"海南"_s, u"海口市"_s, 2, 10);
    QCOMPARE(r.chosenId, u"1502"_s);
    QCOMPARE(r.p, 2.0);
    QVERIFY2(std::fabs(r.iMin - 2.04353) < 0.000005, qPrintable(QString::number(r.iMin, 'g', 12)));
    QVERIFY2(std::fabs(r.q - 340.588) < 0.001, qPrintable(QString::number(r.q, 'g', 12)));
    QVERIFY(r.outcome.memoText.contains(u"适用条件：P≥2|P≤10|T≤180"_s));
  }

  void segmentChoiceAtTheLimits_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("id"); // empty: no formula applies
    QTest::newRow("北京 t=5") << u"北京"_s << u"北京"_s << 3.0 << 5.0 << u"1006"_s;
    QTest::newRow("北京 t=5.01") << u"北京"_s << u"北京"_s << 3.0 << 5.01 << u"1007"_s;
    QTest::newRow("北京第Ⅰ区 t=5") << u"北京"_s << u"北京第Ⅰ区"_s << 3.0 << 5.0 << u"1004"_s;
    QTest::newRow("北京第Ⅰ区 t=5.01") << u"北京"_s << u"北京第Ⅰ区"_s << 3.0 << 5.01 << u"1005"_s;
    QTest::newRow("长沙 P=10") << u"湖南"_s << u"长沙"_s << 10.0 << 15.0 << u"5151"_s;
    QTest::newRow("长沙 P=10.01") << u"湖南"_s << u"长沙"_s << 10.01 << 15.0 << u"5152"_s;
    QTest::newRow("成都 t=180") << u"四川"_s << u"成都"_s << 5.0 << 180.0 << u"5161"_s;
    QTest::newRow("成都 t=181") << u"四川"_s << u"成都"_s << 5.0 << 181.0 << u"5162"_s;
    QTest::newRow("成都第1降雨分区 t=180")
        << u"四川"_s << u"成都第1降雨分区"_s << 5.0 << 180.0 << u"5163"_s;
    QTest::newRow("成都第1降雨分区 t=181")
        << u"四川"_s << u"成都第1降雨分区"_s << 5.0 << 181.0 << u"5164"_s;
    QTest::newRow("成都第3降雨分区 t=180")
        << u"四川"_s << u"成都第3降雨分区"_s << 5.0 << 180.0 << u"5165"_s;
    QTest::newRow("成都第3降雨分区 t=181")
        << u"四川"_s << u"成都第3降雨分区"_s << 5.0 << 181.0 << u"5166"_s;
    QTest::newRow("西安 t=180") << u"陕西"_s << u"西安"_s << 5.0 << 180.0 << u"5171"_s;
    QTest::newRow("西安 t=180.5") << u"陕西"_s << u"西安"_s << 5.0 << 180.5 << u"5172"_s;
    QTest::newRow("长春 t=180") << u"吉林"_s << u"长春"_s << 5.0 << 180.0 << u"5071"_s;
    QTest::newRow("长春 t=180.5") << u"吉林"_s << u"长春"_s << 5.0 << 180.5 << u"5072"_s;
    QTest::newRow("海口市 P=2 t=5") << u"海南"_s << u"海口市"_s << 2.0 << 5.0 << u"1502"_s;
    QTest::newRow("海口市 P=10 t=180") << u"海南"_s << u"海口市"_s << 10.0 << 180.0 << u"1502"_s;
    QTest::newRow("海口市 P=10.01 t=10") << u"海南"_s << u"海口市"_s << 10.01 << 10.0 << u"1503"_s;
    QTest::newRow("海口市 P=10 t=181") << u"海南"_s << u"海口市"_s << 10.0 << 181.0 << u"1503"_s;
    QTest::newRow("海口市 P=100 t=60") << u"海南"_s << u"海口市"_s << 100.0 << 60.0 << u"1503"_s;
    QTest::newRow("海口市 below P=2") << u"海南"_s << u"海口市"_s << 1.99 << 10.0 << QString();
    QTest::newRow("海口市 P=1, where P_E has no value")
        << u"海南"_s << u"海口市"_s << 1.0 << 10.0 << QString();
    QTest::newRow("海口市 above P=100") << u"海南"_s << u"海口市"_s << 100.5 << 60.0 << QString();
  }
  void segmentChoiceAtTheLimits() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(QString, id);
    const Run r = run(province, city, p, t);
    QCOMPARE(r.outcome.status, CalcOutcome::Status::Finished);
    QCOMPARE(r.chosenId, id);
    if (id.isEmpty())
      QVERIFY(r.outcome.memoText.contains(u"没有找到合适的公式"_s));
  }

  // The program refuses a return period below 1 year for the city named 成都; its other zones
  // are not named 成都 and accept one.
  void chengduRefusesReturnPeriodsBelowOneYear() {
    QCOMPARE(run(u"四川"_s, u"成都"_s, 0.5, 10).outcome.status, CalcOutcome::Status::InputRejected);
    QCOMPARE(run(u"四川"_s, u"成都"_s, 1, 10).chosenId, u"5161"_s);
    QCOMPARE(run(u"四川"_s, u"成都第3降雨分区"_s, 0.5, 10).chosenId, u"5165"_s);
  }

  // Walks every limit of every automatic-choice city chosen by condition and measures the step
  // between the formulas on its two sides; prints them, and fails beyond the published size.
  void stepsAtTheSegmentLimits() {
    const QList<QStringList> cities = query(
        m_dbFile, "SELECT province, city FROM autocity WHERE (deleted IS NULL OR deleted = '') "
                  "AND calc_type IN (2, 5, 6) ORDER BY autocityid");
    QVERIFY(cities.size() >= 19);
    static const QRegularExpression limitPiece(u"^([PT])[=><≥≤]([0-9.]+)$"_s);
    for (const QStringList &c : cities) {
      const QString province = c[0], city = c[1];
      double allowed = -1;
      QString published;
      for (const auto &s : SegmentSteps)
        if (QString::fromUtf16(s.city) == city) {
          allowed = s.percent;
          published = QString::fromUtf8(s.why);
        }
      QVERIFY2(allowed >= 0, qPrintable(city + u": no published step size in the table"_s));

      StormCalcState state;
      buildCityFormulaList(state.FormulaList, m_db, {}, province, city, false);
      QSet<double> pLimits, tLimits;
      for (const auto &f : state.FormulaList.CityFormulas)
        for (const QString &piece : f->A_condition.split(u'|', Qt::SkipEmptyParts)) {
          const auto m = limitPiece.match(piece.toUpper());
          QVERIFY2(m.hasMatch(), qPrintable(city + u": "_s + piece));
          (m.captured(1) == u"P"_s ? pLimits : tLimits).insert(m.captured(2).toDouble());
        }

      double largest = 0;
      int steps = 0;
      const auto measure = [&](double p1, double t1, double p2, double t2) {
        const Run a = run(province, city, p1, t1);
        const Run b = run(province, city, p2, t2);
        if (a.chosenId.isEmpty() || b.chosenId.isEmpty() || a.chosenId == b.chosenId)
          return;
        const double step = (b.q - a.q) / a.q * 100;
        largest = std::max(largest, std::fabs(step));
        ++steps;
        qInfo("%s P=%g t=%g: formula %s %.2f → %s %.2f L/(s·ha), %+.2f %%", qPrintable(city), p1,
              t1, qPrintable(a.chosenId), a.q, qPrintable(b.chosenId), b.q, step);
      };
      const double d = 1e-6;
      for (double limit : tLimits)
        for (double p : CheckedPeriods) {
          measure(p, limit - d, p, limit);
          measure(p, limit, p, limit + d);
        }
      for (double limit : pLimits)
        for (double t : CheckedDurations) {
          measure(limit - d, t, limit, t);
          measure(limit, t, limit + d, t);
        }
      QVERIFY2(steps > 0, qPrintable(city + u": its limits separate no two formulas"_s));
      QVERIFY2(largest <= allowed,
               qPrintable(
                   u"%1: a step of %2 %, beyond the %3 % of the published segments (%4)"_s.arg(city)
                       .arg(largest)
                       .arg(allowed)
                       .arg(published)));
    }
  }

  // Every source names its confidence for the reviewer; a low one is never shown, and every
  // hidden row says why.
  void sourcesNameTheirConfidence() {
    const QList<QStringList> rows = query(m_dbFile, "SELECT id, source, hide FROM storm");
    QVERIFY(rows.size() > 200);
    static const QRegularExpression marker(u"可信度：([高中低])）$"_s);
    for (const QStringList &r : rows) {
      const auto m = marker.match(r[1]);
      QVERIFY2(m.hasMatch(), qPrintable(r[0] + u": "_s + r[1]));
      if (m.captured(1) == u"低"_s)
        QVERIFY2(!r[2].isEmpty(), qPrintable(r[0] + u" is of low confidence and shown"_s));
      if (!r[2].isEmpty())
        QVERIFY2(r[2].startsWith(u"低可信度"_s) ||
                     (r[2].startsWith(u"已被"_s) && r[2].contains(u"取代"_s)),
                 qPrintable(r[0] + u": "_s + r[2]));
    }
  }
};

LINSUAN_TEST(TestShippedCities)
#include "test_shipped_cities.moc"
