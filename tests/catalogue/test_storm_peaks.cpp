// The published peak coefficients of the Chicago storm: the shipped table, which duration takes
// which r, and the table's checks.
#include "catalogue/storm_peaks.h"
#include "common/app_error.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Header = u"province\tcity\tzone\tduration_from\tduration_to\tr\tpublished\t"
                       u"confidence\thide\tsource\tnotes\n"_s;

} // namespace

class TestStormPeaks : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Every row of the shipped table is read, and each used one is a coefficient with a source.
  void shippedTableIsSane() {
    const QList<PublishedPeak> &rows = shippedPublishedPeaks();
    QVERIFY(rows.size() >= 8);
    int used = 0;
    for (const PublishedPeak &row : rows) {
      QVERIFY2(row.r > 0 && row.r < 1, qPrintable(row.city));
      QVERIFY2(row.label.contains(u"市"_s) && row.label.contains(u"年"_s), qPrintable(row.label));
      QVERIFY2(!row.source.isEmpty(), qPrintable(row.city));
      if (row.hide.isEmpty())
        ++used;
    }
    QVERIFY(used >= 7);
  }

  // Which published r a storm of T minutes takes.
  void peakForDuration_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("r"); // 0: none
    QTest::addColumn<QString>("caption");
    QTest::newRow("郑州 inside its span")
        << u"河南"_s << u"郑州"_s << 120.0 << 0.433 << u"r=0.433（郑州市2023年发布）"_s;
    QTest::newRow("郑州 at its lower end") << u"河南"_s << u"郑州"_s << 5.0 << 0.433 << QString();
    QTest::newRow("郑州 at its upper end") << u"河南"_s << u"郑州"_s << 180.0 << 0.433 << QString();
    // The notice gives one r for the districts the catalogue lists as cities of their own.
    QTest::newRow("郑州巩义市") << u"河南"_s << u"郑州巩义市"_s << 60.0 << 0.433
                                << u"r=0.433（郑州市2023年发布）"_s;
    QTest::newRow("郑州 beyond") << u"河南"_s << u"郑州"_s << 181.0 << 0.0 << QString();
    QTest::newRow("郑州 below") << u"河南"_s << u"郑州"_s << 4.0 << 0.0 << QString();
    QTest::newRow("苏州 180") << u"江苏"_s << u"苏州"_s << 180.0 << 0.43
                              << u"r=0.43（苏州市2025年发布）"_s;
    QTest::newRow("苏州 1440") << u"江苏"_s << u"苏州"_s << 1440.0 << 0.77 << QString();
    // Between the two published storm lengths there is none.
    QTest::newRow("苏州 360") << u"江苏"_s << u"苏州"_s << 360.0 << 0.0 << QString();
    QTest::newRow("苏州 120") << u"江苏"_s << u"苏州"_s << 120.0 << 0.0 << QString();
    QTest::newRow("常州 no lower end") << u"江苏"_s << u"常州"_s << 10.0 << 0.462 << QString();
    QTest::newRow("海口市 by its catalogue name")
        << u"海南"_s << u"海口市"_s << 1440.0 << 0.139 << QString();
    QTest::newRow("the city of another province")
        << u"河北"_s << u"郑州"_s << 120.0 << 0.0 << QString();
    // Drafts and papers are kept with their reason and never used.
    QTest::newRow("武汉 draft") << u"湖北"_s << u"武汉"_s << 120.0 << 0.0 << QString();
    QTest::newRow("济南 paper") << u"山东"_s << u"济南"_s << 60.0 << 0.0 << QString();
    QTest::newRow("北京 none published") << u"北京"_s << u"北京"_s << 120.0 << 0.0 << QString();
  }
  void peakForDuration() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, T);
    QFETCH(double, r);
    QFETCH(QString, caption);
    const std::optional<PublishedPeak> peak = publishedPeak(province, city, T);
    if (r == 0) {
      QVERIFY2(!peak, peak ? qPrintable(peak->caption()) : "");
      return;
    }
    QVERIFY(peak);
    QCOMPARE(peak->r, r);
    if (!caption.isEmpty())
      QCOMPARE(peak->caption(), caption);
  }

  void durationTexts() {
    const QList<PublishedPeak> rows = parsePublishedPeaks(
        Header + u"省\t甲\t\t5\t180\t0.4\t甲市2020年发布\tmedium\t\t文件\t\n"_s +
        u"省\t乙\t\t\t120\t0.4\t乙市2020年发布\tmedium\t\t文件\t\n"_s +
        u"省\t丙\t\t1440\t1440\t0.7\t丙市2020年发布\thigh\t\t文件\t\n"_s);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].durationText(), u"5～180分钟"_s);
    QCOMPARE(rows[1].durationText(), u"不超过120分钟"_s);
    QCOMPARE(rows[2].durationText(), u"1440分钟"_s);
    QVERIFY(rows[1].holdsFor(1) && rows[1].holdsFor(120) && !rows[1].holdsFor(120.5));
  }

  // A broken table is refused naming the line and the column.
  void badTablesRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing column") << u"province\tcity\n"_s << u"缺少列[zone]"_s;
    QTest::newRow("r of 1") << Header + u"省\t甲\t\t5\t180\t1\t甲市2020年发布\tmedium\t\t文件\t\n"_s
                            << u"第2行[r]应在0与1之间"_s;
    QTest::newRow("r no number")
        << Header + u"省\t甲\t\t5\t180\tr=0.4\t甲市2020年发布\tmedium\t\t文件\t\n"_s
        << u"第2行[r]不是数"_s;
    QTest::newRow("span upside down")
        << Header + u"省\t甲\t\t180\t5\t0.4\t甲市2020年发布\tmedium\t\t文件\t\n"_s
        << u"第2行[duration_to]历时范围不成立"_s;
    QTest::newRow("low without reason")
        << Header + u"省\t甲\t\t5\t180\t0.4\t甲市2020年论文\tlow\t\t文件\t\n"_s << u"第2行[hide]"_s;
    QTest::newRow("no source") << Header +
                                      u"省\t甲\t\t5\t180\t0.4\t甲市2020年发布\tmedium\t\t\t\n"_s
                               << u"第2行[source]为空"_s;
    QTest::newRow("short line") << Header + u"省\t甲\t\t5\t180\n"_s << u"第2行有5个字段"_s;
    QTest::newRow("overlapping spans of one city")
        << Header + u"省\t甲\t\t5\t180\t0.4\t甲市2020年发布\tmedium\t\t文件\t\n"_s +
               u"省\t甲市\t\t120\t240\t0.5\t甲市2021年发布\tmedium\t\t文件\t\n"_s
        << u"第2行与第3行的历时范围重叠"_s;
  }
  void badTablesRefused() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
      parsePublishedPeaks(text);
      QFAIL("no error");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
  }

  // A hidden row may overlap a used one: it is never chosen.
  void hiddenRowsMayOverlap() {
    const QList<PublishedPeak> rows = parsePublishedPeaks(
        Header + u"省\t甲\t\t5\t180\t0.4\t甲市2020年发布\tmedium\t\t文件\t\n"_s +
        u"省\t甲\t\t5\t180\t0.5\t甲市2019年论文\tlow\t论文\t文件\t\n"_s);
    QCOMPARE(rows.size(), 2);
  }
};

LINSUAN_TEST(TestStormPeaks)
#include "test_storm_peaks.moc"
