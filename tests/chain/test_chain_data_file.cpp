// The chain's data file: the 1.30 text written, every version read, and reads that stop.
#include "chain/chain_data_file.h"
#include "chain_fixture.h"
#include "common/app_error.h"
#include "hydraulics/ditch_hydraulics.h"
#include "test_registry.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace DetailTest;

namespace {

const QString Header130 = QStringLiteral("室外详细计算文件，版本号1.30，http://example.invalid");

// Lines as the test gives them, in GBK with CR LF, as the program's users have them on disk.
QByteArray gbk(const QStringList &lines) {
  // QStringEncoder sets hasError when a character has no GBK form, and the run then stops with
  // qFatal, so a fixture never carries replaced characters into a read.
  QStringEncoder encoder("GBK");
  // A CR LF is added after the last line as well, so every line ends the way a saved file's lines
  // do.
  const QByteArray bytes = encoder.encode(lines.join(QStringLiteral("\r\n")) + "\r\n");
  if (encoder.hasError())
    qFatal("fixture text outside GBK");
  return bytes;
}

// Writes the bytes to the given name in the test's temporary folder and returns the path. A failed
// open or a short write ends the run, so a later read failure cannot come from a half-written
// fixture.
QString writeFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("fixture not written");
  return path;
}

// A 1.10 file: two pipe segments and a rectangular ditch, cells as the grid showed them; the
// first segment's transferred area was blank (zero).
QStringList columns110() {
  // Each line is one row: its name, then one cell per segment. Other tests find rows by index: 2
  // is length, 9 is runoff, 12 is additional flow, 14 is material, 16 is W×H and 18 is velocity.
  // With the header this makes 21 lines.
  return {
      QStringLiteral("室外详细计算文件，版本号1.10，http://example.invalid"),
      QStringLiteral("管段编号,1-2,2-3,3-4"),
      QStringLiteral("管段长度m,30.00,40.00,50.00"),
      QStringLiteral("汇水面积ha,0.5000,0.6000,0.7000"),
      QStringLiteral("转输面积ha,,0.5000,1.1000"),
      QStringLiteral("重现期Y,2.0,2.0,3.0"),
      QStringLiteral("降雨历时min,10.00,11.00,12.00"),
      QStringLiteral("管内时间min,1.00,1.00,1.00"),
      QStringLiteral("暴雨强度L/s.ha,300.000,290.000,280.000"),
      QStringLiteral("径流系数,0.650,0.650,0.700"),
      QStringLiteral("平均径流系数,0.650,0.650,0.660"),
      QStringLiteral("单位流量(L/s)/ha,195.000,190.000,185.000"),
      QStringLiteral("附加流量L/s,0.00,5.00,0.00"),
      QStringLiteral("设计流量L/s,97.50,200.00,300.00"),
      QStringLiteral("管(沟)材质,钢管A,钢管A,矩形明沟 n=0.013"),
      QStringLiteral("管径|沟底宽(m),DN300,DN400,0.40"),
      QStringLiteral("内径mm|沟W×H(m),285.2,380,0.40×0.25"),
      QStringLiteral("坡度‰,5.00,4.00,3.00"),
      QStringLiteral("流速m/s,1.20,1.30,1.10"),
      QStringLiteral("排水能力L/s,100.00,210.00,320.00"),
      QStringLiteral("管道坡降m,0.15,0.16,0.15"),
  };
}

// The same network written by the first version, without the additional-flow column.
QStringList columns100() {
  // Removing index 12 drops the additional-flow row and leaves 20 lines. Rows after it move up by
  // one, so here 18 is 排水能力, not 流速.
  QStringList lines = columns110();
  lines.removeAt(12);
  // Only the header changes. The 转输面积 row's 1.1000 holds the same digits and is left as it was.
  lines[0].replace(QStringLiteral("1.10"), QStringLiteral("1.00"));
  return lines;
}

// Every field different, with values the general number form must carry exactly.
TDetailCalcData awkwardSegment() {
  // Values that test the general number form: up to 14 significant digits, exponents at both ends
  // (1e-7 and 1.5e20), a negative and a fraction. The material holds "|", which is the record's
  // field separator, and must still come back whole.
  TDetailCalcData d;
  d.D_管段长度_m = 30.123456789012;
  d.D_本段汇水面积_ha = 0.1;
  d.D_转输汇水面积_ha = 1.0000000000001;
  d.D_重现期_y = 0.5;
  d.D_汇流时间_min = 12345678901234.5;
  d.D_管内时间_min = 1e-7;
  d.D_暴雨强度_lsha = 1.5e20;
  d.D_本段径流系数 = 0.65;
  d.D_综合径流系数 = 2.0 / 3.0;
  d.D_单位流量lsha = -0.001;
  d.D_附加流量_ls = 5;
  d.D_设计流量_ls = 123.456;
  d.D_管道材质 = QStringLiteral("PE|100 \"双壁\"");
  d.D_粗糙系数 = 0.013;
  d.D_沟底宽_m = 0.4;
  d.D_沟深度_m = 0.25;
  d.D_沟边坡系数 = 1.75;
  // The leading space shows that the prefix comes back untrimmed.
  d.D_管径前缀 = QStringLiteral(" dn");
  d.D_管径mm = 300;
  d.D_内径mm = 285.2;
  d.D_坡度千分之 = 3.3;
  d.D_流速_ms = 1.23;
  d.D_排水能力_ls = 98.7;
  d.D_管道坡降_m = 0.099;
  d.D_支管汇水面积_ha = 0.25;
  d.D_支管径流系数 = 0.9;
  d.D_支管设计流量_ls = 20;
  d.D_支管降雨历时_min = 7.5;
  return d;
}

// D_综合径流系数 is left out here; roundTripOfAllFields compares it on its own. A failed QCOMPARE
// returns from this helper only. The calling test goes on, but it is already marked failed.
void compareSegments(const TDetailCalcData &a, const TDetailCalcData &b) {
  QCOMPARE(a.D_管段长度_m, b.D_管段长度_m);
  QCOMPARE(a.D_本段汇水面积_ha, b.D_本段汇水面积_ha);
  QCOMPARE(a.D_转输汇水面积_ha, b.D_转输汇水面积_ha);
  QCOMPARE(a.D_重现期_y, b.D_重现期_y);
  QCOMPARE(a.D_汇流时间_min, b.D_汇流时间_min);
  QCOMPARE(a.D_管内时间_min, b.D_管内时间_min);
  QCOMPARE(a.D_暴雨强度_lsha, b.D_暴雨强度_lsha);
  QCOMPARE(a.D_本段径流系数, b.D_本段径流系数);
  QCOMPARE(a.D_单位流量lsha, b.D_单位流量lsha);
  QCOMPARE(a.D_附加流量_ls, b.D_附加流量_ls);
  QCOMPARE(a.D_设计流量_ls, b.D_设计流量_ls);
  QCOMPARE(a.D_管道材质, b.D_管道材质);
  QCOMPARE(a.D_粗糙系数, b.D_粗糙系数);
  QCOMPARE(a.D_沟底宽_m, b.D_沟底宽_m);
  QCOMPARE(a.D_沟深度_m, b.D_沟深度_m);
  QCOMPARE(a.D_沟边坡系数, b.D_沟边坡系数);
  QCOMPARE(a.D_管径前缀, b.D_管径前缀);
  QCOMPARE(a.D_管径mm, b.D_管径mm);
  QCOMPARE(a.D_内径mm, b.D_内径mm);
  QCOMPARE(a.D_坡度千分之, b.D_坡度千分之);
  QCOMPARE(a.D_流速_ms, b.D_流速_ms);
  QCOMPARE(a.D_排水能力_ls, b.D_排水能力_ls);
  QCOMPARE(a.D_管道坡降_m, b.D_管道坡降_m);
  QCOMPARE(a.D_支管汇水面积_ha, b.D_支管汇水面积_ha);
  QCOMPARE(a.D_支管径流系数, b.D_支管径流系数);
  QCOMPARE(a.D_支管设计流量_ls, b.D_支管设计流量_ls);
  QCOMPARE(a.D_支管降雨历时_min, b.D_支管降雨历时_min);
}

// The reader returns repeatYear and stormTime with two decimals and defaultSlope with three. So
// "3", "12.5" and "4" come back as "3.00", "12.50" and "4.000".
DetailFileSettings someSettings() {
  DetailFileSettings s;
  s.province = Province;
  s.city = City;
  s.repeatYear = QStringLiteral("3");
  s.stormTime = QStringLiteral("12.5");
  s.pipeMaterial = Pipe;
  s.calcByInner = true;
  s.defaultSlope = QStringLiteral("4");
  return s;
}

} // namespace

// m_dir is one temporary folder shared by the whole class. Both rows of columnVersions write
// columns.txt, so the second row overwrites the first.
class TestDetailDataFile : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

private Q_SLOTS:
  // Three segments: the header, eight setting lines and three records, GBK without a mark,
  // CR LF after every line.
  void savesVersion130() {
    // Segment 2 gets a DN prefix and diameters so that its whole record can be compared below. The
    // other two segments are checked only by their first two fields.
    std::vector<TDetailCalcData> segments{pipeSegment(1), pipeSegment(0.5), pipeSegment(2)};
    segments[1].D_管径前缀 = QStringLiteral("DN");
    segments[1].D_管径mm = 400;
    segments[1].D_内径mm = 380;
    DetailFileSettings s = someSettings();
    // A false flag is written as 0, as the eighth line of the expected list shows.
    s.calcByInner = false;
    const QString path = m_dir.filePath(QStringLiteral("three.txt"));
    writeDetailDataFile(path, s, segments);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xca\xd2\xcd\xe2")); // 室外 in GBK, no mark before it
    QVERIFY(bytes.endsWith("\r\n"));
    // Both counts are 12, so no line ends with a bare LF. The 12 lines are the header, eight
    // settings and three records.
    QCOMPARE(bytes.count("\r\n"), 12);
    QCOMPARE(bytes.count('\n'), 12);
    QStringDecoder decoder("GBK");
    const QStringList lines = QString(decoder.decode(bytes)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 13); // the last line end leaves an empty tail
    QVERIFY(lines[0].startsWith(QStringLiteral("室外详细计算文件，版本号1.30，")));
    QCOMPARE(lines.mid(1, 8),
             (QStringList{QStringLiteral("省=广东"), QStringLiteral("市=测试市"),
                          QStringLiteral("重现期=3"), QStringLiteral("地面集水时间t1=12.5"),
                          QStringLiteral("默认管道材质=测试钢管"), QStringLiteral("按内径计算=0"),
                          QStringLiteral("默认坡度=4"), QStringLiteral("管段数=3")}));
    // Twenty-eight fields in awkwardSegment's order. Length 100 is field 0, area 0.5 is 1, return
    // period 2 is 3 and runoff 0.65 is 7. The material is 12, prefix, diameter and inner diameter
    // are 17 to 19, and slope is 20. Zero values are written as 0.
    QCOMPARE(lines[10], QStringLiteral("2=100|0.5|0|2|0|0|0|0.65|0|0|0|0|测试钢管|0|0|0|0|DN|400|"
                                       "380|5|0|0|0|0|0|0|0"));
    // Records are numbered from 1 in "k=" form, and each one follows the 管段数 line.
    QVERIFY(lines[9].startsWith(QStringLiteral("1=100|1|")));
    QVERIFY(lines[11].startsWith(QStringLiteral("3=100|2|")));
  }

  // Every field comes back as it went out, the texts with "|" and quotes included, through the
  // record text and through a whole file.
  void roundTripOfAllFields() {
    const TDetailCalcData d = awkwardSegment();
    const QString text = DetailDataToText(d);
    // Very small and very large values switch to an exponent with a capital E, such as 1E-7 and
    // 1.5E20. Other values keep their significant digits without trailing zeros.
    QVERIFY(text.startsWith(QStringLiteral("30.123456789012|0.1|1.0000000000001|0.5|"
                                           "12345678901234.5|1E-7|1.5E20|")));
    TDetailCalcData back;
    detailDataFromText(back, text);
    compareSegments(back, d);
    // The general form has 15 digits: 2/3 comes back as 0.666666666666667.
    QCOMPARE(back.D_综合径流系数, 0.666666666666667);

    const QString path = m_dir.filePath(QStringLiteral("round.txt"));
    // A second, default segment follows, so the reader has to separate two records.
    writeDetailDataFile(path, someSettings(), {d, pipeSegment()});
    const DetailFileLoad load = readDetailDataFile(path);
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(load.version, QStringLiteral("1.30"));
    QCOMPARE(load.segments.size(), size_t(2));
    compareSegments(load.segments[0], back);
    compareSegments(load.segments[1], pipeSegment());
    // The settings are optionals, filled when their lines are read. Here every one of them is
    // present.
    QCOMPARE(*load.province, Province);
    QCOMPARE(*load.city, City);
    QCOMPARE(*load.repeatYear, QStringLiteral("3.00"));
    QCOMPARE(*load.stormTime, QStringLiteral("12.50"));
    QCOMPARE(*load.pipeMaterial, Pipe);
    QCOMPARE(*load.calcByInner, true);
    QCOMPARE(*load.defaultSlope, QStringLiteral("4.000"));
  }

  // Builds a 1.20 file by hand: the header has no text after its version, and each record is cut
  // to its first 24 fields. The four branch fields, 24 to 27, must load as zero while the 24 kept
  // fields keep their values.
  void version120HasNoBranchFields() {
    QStringList lines{QStringLiteral("室外详细计算文件，版本号1.20，"),
                      QStringLiteral("省=广东"),
                      QStringLiteral("市=测试市"),
                      QStringLiteral("重现期=2"),
                      QStringLiteral("地面集水时间t1=10"),
                      QStringLiteral("默认管道材质=测试钢管"),
                      QStringLiteral("按内径计算=-1"),
                      QStringLiteral("默认坡度=5"),
                      QStringLiteral("管段数=2")};
    // awkwardSegment's material contains "|", so splitting its record text at "|" would cut that
    // field apart. A plain material keeps the 24 fields aligned.
    TDetailCalcData plain = awkwardSegment();
    plain.D_管道材质 = Pipe;
    for (int k = 1; k <= 2; ++k)
      lines << QString::number(k) + u'=' +
                   DetailDataToText(plain).split(u'|').mid(0, 24).join(u'|');
    // Goes through GBK bytes on disk, the same way a user's file would.
    const DetailFileLoad load =
        readDetailDataFile(writeFixture(m_dir, QStringLiteral("v120.txt"), gbk(lines)));
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(load.version, QStringLiteral("1.20"));
    QCOMPARE(load.segments.size(), size_t(2));
    for (const TDetailCalcData &d : load.segments) {
      QCOMPARE(d.D_管段长度_m, 30.123456789012);
      QCOMPARE(d.D_管道坡降_m, 0.099);
      QCOMPARE(d.D_支管汇水面积_ha, 0.0);
      QCOMPARE(d.D_支管径流系数, 0.0);
      QCOMPARE(d.D_支管设计流量_ls, 0.0);
      QCOMPARE(d.D_支管降雨历时_min, 0.0);
    }
  }

  // The column layouts: pipe cells split into prefix and diameter, the ditch cells into
  // material, roughness and depth; 1.00 gains a zero additional flow and keeps its columns.
  void columnVersions_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("version");
    // additional2 is segment 2's additional flow: 5 from the 1.10 row, and 0 for 1.00, which has
    // no such row.
    QTest::addColumn<double>("additional2");
    QTest::newRow("1.10") << columns110() << QStringLiteral("1.10") << 5.0;
    QTest::newRow("1.00") << columns100() << QStringLiteral("1.00") << 0.0;
  }
  void columnVersions() {
    QFETCH(QStringList, lines);
    QFETCH(QString, version);
    QFETCH(double, additional2);
    const DetailFileLoad load =
        readDetailDataFile(writeFixture(m_dir, QStringLiteral("columns.txt"), gbk(lines)));
    QVERIFY2(load.status == DetailFileLoad::Status::Loaded, qPrintable(load.errorText));
    QCOMPARE(load.version, version);
    // The column layouts have no place lines, so province and city load empty. The other settings
    // still come back filled: 2.00, 10.00, true and 5.000.
    QCOMPARE(*load.province, QString());
    QCOMPARE(*load.city, QString());
    QCOMPARE(*load.repeatYear, QStringLiteral("2.00"));
    QCOMPARE(*load.stormTime, QStringLiteral("10.00"));
    QCOMPARE(*load.calcByInner, true);
    QCOMPARE(*load.defaultSlope, QStringLiteral("5.000"));
    QCOMPARE(load.segments.size(), size_t(3));
    const TDetailCalcData &a = load.segments[0];
    const TDetailCalcData &b = load.segments[1];
    const TDetailCalcData &c = load.segments[2];
    QCOMPARE(a.D_管道材质, QStringLiteral("钢管A"));
    // The cell DN300 splits into the prefix DN and the diameter 300. A pipe's roughness stays 0.
    QCOMPARE(a.D_管径前缀, QStringLiteral("DN"));
    QCOMPARE(a.D_管径mm, 300.0);
    QCOMPARE(a.D_内径mm, 285.2);
    // The first segment's blank 转输面积 cell reads as zero.
    QCOMPARE(a.D_转输汇水面积_ha, 0.0);
    QCOMPARE(a.D_粗糙系数, 0.0);
    QCOMPARE(b.D_管径mm, 400.0);
    QCOMPARE(b.D_管段长度_m, 40.0);
    QCOMPARE(b.D_附加流量_ls, additional2);
    QCOMPARE(b.D_设计流量_ls, 200.0);
    QCOMPARE(b.D_坡度千分之, 4.0);
    QCOMPARE(b.D_管道坡降_m, 0.16);
    // The ditch cell splits into material and roughness at " n=", and 0.40×0.25 gives the bottom
    // width and the depth. A rectangle has side slope 0 and no prefix or diameter.
    QCOMPARE(c.D_管道材质, QStringLiteral("矩形明沟"));
    QCOMPARE(c.D_粗糙系数, 0.013);
    QCOMPARE(c.D_沟底宽_m, 0.4);
    QCOMPARE(c.D_沟深度_m, 0.25);
    QCOMPARE(c.D_沟边坡系数, 0.0);
    QCOMPARE(c.D_管径前缀, QString());
    QCOMPARE(c.D_管径mm, 0.0);
    QCOMPARE(c.D_本段径流系数, 0.7);
    QCOMPARE(c.D_支管汇水面积_ha, 0.0);
  }

  // A trapezoid's material cell goes on after the roughness with " m=": both numbers are read.
  void trapezoidDitchCellOf110() {
    QStringList lines = columns110();
    lines[14] = QStringLiteral("管(沟)材质,钢管A,钢管A,梯形明沟 n=0.015 m=2.00");
    lines[16] = QStringLiteral("内径mm|沟W×H(m),285.2,380,");
    // Reads lines that are already in memory, with no file and no decoding.
    const DetailFileLoad load = readDetailDataLines(lines);
    QVERIFY2(load.status == DetailFileLoad::Status::Loaded, qPrintable(load.errorText));
    const TDetailCalcData &c = load.segments[2];
    QCOMPARE(c.D_管道材质, QStringLiteral("梯形明沟"));
    QCOMPARE(c.D_粗糙系数, 0.015);
    QCOMPARE(c.D_沟边坡系数, 2.0);
    QCOMPARE(c.D_沟深度_m, 0.0); // a blank W×H cell: not calculated yet
  }

  // Lines found by name in any order, without regard to letter case; the first of a name counts;
  // a value keeps every "=" after the first.
  void namedLinesInAnyOrder() {
    // Two records are numbered 1: the first, with area 0.25, counts and the later 9 is ignored. Of
    // the two 重现期 lines, the first gives 5. "T1" in upper case still matches. "PE=100" keeps its
    // second "=".
    const QStringList lines{Header130,
                            QStringLiteral("2=") + DetailDataToText(pipeSegment(0.5)),
                            QStringLiteral("管段数=2"),
                            QStringLiteral("默认坡度=2.5"),
                            QStringLiteral("默认管道材质=PE=100"),
                            QStringLiteral("1=") + DetailDataToText(pipeSegment(0.25)),
                            QStringLiteral("地面集水时间T1=15"),
                            QStringLiteral("按内径计算=False"),
                            QStringLiteral("市=测试市"),
                            QStringLiteral("重现期=5"),
                            QStringLiteral("省=广东"),
                            QStringLiteral("重现期=9"),
                            QStringLiteral("1=") + DetailDataToText(pipeSegment(9))};
    const DetailFileLoad load = readDetailDataLines(lines);
    QVERIFY2(load.status == DetailFileLoad::Status::Loaded, qPrintable(load.errorText));
    QCOMPARE(*load.pipeMaterial, QStringLiteral("PE=100"));
    QCOMPARE(*load.stormTime, QStringLiteral("15.00"));
    QCOMPARE(*load.repeatYear, QStringLiteral("5.00"));
    QCOMPARE(*load.calcByInner, false);
    QCOMPARE(*load.defaultSlope, QStringLiteral("2.500"));
    QCOMPARE(load.segments.size(), size_t(2));
    QCOMPARE(load.segments[0].D_本段汇水面积_ha, 0.25);
    QCOMPARE(load.segments[1].D_本段汇水面积_ha, 0.5);
  }

  // 按内径计算: 0 is false, any other number true, and the words true and false.
  void calcByInnerValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    // Cases for the boolean setting: zero, a negative number, a positive number, and the words in
    // both letter cases.
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("-1") << QStringLiteral("-1") << true;
    QTest::newRow("2") << QStringLiteral("2") << true;
    QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
    QTest::newRow("false") << QStringLiteral("false") << false;
  }
  void calcByInnerValues() {
    QFETCH(QString, value);
    QFETCH(bool, expected);
    // detailDataLines builds the lines a write would save. Index 0 is the header; indexes 1 to 7
    // are province, city, return period, t1, material, the flag and slope; 8 is the count; records
    // start at 9.
    QStringList lines = detailDataLines(someSettings(), {pipeSegment()});
    lines[6] = QStringLiteral("按内径计算=") + value;
    const DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(*load.calcByInner, expected);
  }

  void notADataFileOrNoKnownVersion() {
    // An empty list is not a data file. A header that is not on the first line is not one either.
    QCOMPARE(readDetailDataLines({}).status, DetailFileLoad::Status::NotDataFile);
    QCOMPARE(readDetailDataLines({QStringLiteral("管段数=1"), Header130}).status,
             DetailFileLoad::Status::NotDataFile);
    // A header of the right form with a version the reader does not know stops before anything is
    // filled.
    const DetailFileLoad unknown = readDetailDataLines(
        {QStringLiteral("室外详细计算文件，版本号2.00，"), QStringLiteral("管段数=0")});
    QCOMPARE(unknown.status, DetailFileLoad::Status::UnknownVersion);
    QVERIFY(unknown.segments.empty());
    QVERIFY(!unknown.province.has_value());
  }

  // A read that stops keeps the settings and the whole segments read before, and says where.
  void readsThatStop_data() {
    QTest::addColumn<int>("line"); // 0-based line of the 1.30 text to replace
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("segmentsRead");
    QTest::addColumn<bool>("settingsRead");
    QTest::addColumn<QString>("error");
    const QStringList record = DetailDataToText(pipeSegment()).split(u'|');
    // Segment 2's record is cut to 20 of its 28 fields. Segment 1, read before it, is kept.
    QTest::newRow("truncated record")
        << 10 << QStringLiteral("2=") + record.mid(0, 20).join(u'|') << 1 << true
        << QStringLiteral("数据文件第11行：管段2的数据只有20个，应有28个");
    QStringList bad = record;
    // A comma as the decimal mark is not read as a number.
    bad[4] = QStringLiteral("12,5");
    QTest::newRow("field no number")
        << 11 << QStringLiteral("3=") + bad.join(u'|') << 2 << true
        << QStringLiteral("数据文件第12行：管段3的降雨历时“12,5”不是有效的数值");
    // 重现期 comes before 默认坡度, so the read stops before the slope is set and settingsRead is false.
    // The province on index 1 is still kept.
    QTest::newRow("return period no number")
        << 3 << QStringLiteral("重现期=abc") << 0 << false
        << QStringLiteral("数据文件第4行：重现期“abc”不是有效的数值");
    // A line whose name is not 管段数 does not count, so the message has no line number to give.
    QTest::newRow("count missing") << 8 << QStringLiteral("段数=3") << 0 << true
                                   << QStringLiteral("数据文件中没有“管段数=”一行");
    QTest::newRow("count not whole") << 8 << QStringLiteral("管段数=2.5") << 0 << true
                                     << QStringLiteral("数据文件第9行：管段数“2.5”不是有效的整数");
    // Index 11 no longer holds a record, so only segments 1 and 2 load.
    QTest::newRow("record missing") << 11 << QStringLiteral("备注=x") << 2 << true
                                    << QStringLiteral("数据文件中没有管段3的数据（“3=”一行）");
    QTest::newRow("bad flag") << 6 << QStringLiteral("按内径计算=yes") << 0 << false
                              << QStringLiteral("数据文件第7行：按内径计算“yes”不是有效的逻辑值");
  }
  void readsThatStop() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(int, segmentsRead);
    QFETCH(bool, settingsRead);
    QFETCH(QString, error);
    QStringList lines =
        detailDataLines(someSettings(), {pipeSegment(1), pipeSegment(2), pipeSegment(3)});
    lines[line] = text;
    const DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText, error);
    QCOMPARE(int(load.segments.size()), segmentsRead);
    // pipeSegment(1), (2) and (3) give segment k the area k + 1, so each kept segment is matched
    // to its place.
    for (int k = 0; k < segmentsRead; ++k)
      QCOMPARE(load.segments[size_t(k)].D_本段汇水面积_ha, double(k + 1));
    QCOMPARE(*load.province, Province);
    QCOMPARE(load.defaultSlope.has_value(), settingsRead);
  }

  // Values no segment can hold are refused with the line, the segment and the field, whatever
  // the file's version; values at their limits load.
  void refusesValuesOutsideTheLimits_data() {
    QTest::addColumn<int>("field"); // 0-based field of segment 2's record
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("error"); // empty: the file loads
    const QString pipe = Pipe;
    const QString trapezoid = QStringLiteral("梯形明沟");
    const auto at = [](const QString &what) {
      return QStringLiteral("数据文件第11行：管段2的") + what;
    };
    QTest::newRow("negative length")
        << 0 << "-30" << pipe << at("管段长度-30超出范围（应在0～10000m之间）");
    // The message writes the number in the general form, so "1e308" shows as 1E308.
    QTest::newRow("length 1e308") << 0 << "1e308" << pipe
                                  << at("管段长度1E308超出范围（应在0～10000m之间）");
    // The upper bound itself is accepted: 10000 m loads.
    QTest::newRow("length 10 km") << 0 << "10000" << pipe << QString();
    QTest::newRow("negative area")
        << 1 << "-0.5" << pipe << at("本段汇水面积-0.5超出范围（应在0～10000ha之间）");
    QTest::newRow("runoff 7") << 7 << "7" << pipe
                              << at("本段径流系数7超出范围（应大于0且不大于1）");
    QTest::newRow("negative runoff")
        << 7 << "-0.65" << pipe << at("本段径流系数-0.65超出范围（应大于0且不大于1）");
    // Segment 2 has area 0.5, so a runoff of 0 is refused; 1 is the largest value accepted.
    QTest::newRow("runoff 0 on an area")
        << 7 << "0" << pipe << at("本段径流系数0超出范围（应大于0且不大于1）");
    QTest::newRow("runoff 1") << 7 << "1" << pipe << QString();
    QTest::newRow("return period 0")
        << 3 << "0" << pipe << at("重现期0超出范围（应大于0且不大于1000年）");
    QTest::newRow("negative additional flow")
        << 10 << "-5" << pipe << at("附加流量-5超出范围（应在0～100000L/s之间）");
    QTest::newRow("slope 1e308") << 20 << "1e308" << pipe
                                 << at("坡度1E308超出范围（应在0～1000‰之间）");
    QTest::newRow("negative slope")
        << 20 << "-3" << pipe << at("坡度-3超出范围（应在0～1000‰之间）");
    // A slope of 0 is not refused, unlike a negative slope.
    QTest::newRow("slope 0 takes the default") << 20 << "0" << pipe << QString();
    // The branch area 0.2 set below is what makes a branch runoff of 0 out of range.
    QTest::newRow("branch runoff 0 with a branch area")
        << 25 << "0" << pipe << at("支管径流系数0超出范围（应大于0且不大于1）");
    QTest::newRow("negative branch flow")
        << 26 << "-1" << pipe << at("支管设计流量-1超出范围（应在0～100000L/s之间）");
    QTest::newRow("ditch roughness 0")
        << 13 << "0" << trapezoid << at("粗糙系数0超出范围（应大于0且不大于0.1）");
    QTest::newRow("trapezoid side slope 0")
        << 16 << "0" << trapezoid << at("边坡系数0超出范围（应大于0且不大于20）");
    QTest::newRow("negative ditch depth")
        << 15 << "-0.2" << trapezoid << at("沟深度-0.2超出范围（应在0～100m之间）");
    // 1e999 does not fit a double, so it fails as "not a number" rather than as a range error.
    QTest::newRow("huge computed flow")
        << 11 << "1e999" << pipe << at("设计流量“1e999”不是有效的数值");
  }
  void refusesValuesOutsideTheLimits() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, material);
    QFETCH(QString, error);
    TDetailCalcData second = pipeSegment(0.5, material);
    // A ditch needs a roughness, a width and a side slope in range, so that only the replaced
    // field can break the row.
    if (isDitchMaterial(material)) {
      second.D_粗糙系数 = 0.013;
      second.D_沟底宽_m = 0.4;
      second.D_沟边坡系数 = 1.5;
    }
    second.D_支管汇水面积_ha = 0.2;
    second.D_支管径流系数 = 0.9;
    second.D_支管设计流量_ls = 3;
    QStringList lines = detailDataLines(someSettings(), {pipeSegment(1), second, pipeSegment(2)});
    // mid(2) strips "2=" so that field indexes count from the record's first value.
    QStringList record = lines[10].mid(2).split(u'|');
    record[field] = value;
    lines[10] = QStringLiteral("2=") + record.join(u'|');
    const DetailFileLoad load = readDetailDataLines(lines);
    if (error.isEmpty()) {
      QVERIFY2(load.status == DetailFileLoad::Status::Loaded, qPrintable(load.errorText));
      QCOMPARE(load.segments.size(), size_t(3));
      return;
    }
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText, error);
  }

  // The same limits hold for a file of the column layout, named by segment.
  void refusesColumnValuesOutsideTheLimits() {
    QStringList lines = columns110();
    // The second segment's runoff becomes 7. A column file's message names the segment but not the
    // line.
    lines[9] = QStringLiteral("径流系数,0.650,7,0.700");
    const DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText,
             QStringLiteral("数据文件中管段2的本段径流系数7超出范围（应大于0且不大于1）"));
  }

  // A file whose segment count is smaller than its records, or whose version only begins like
  // a known one, is not read as a shorter or older file.
  void refusesAShortCountAndAnUnknownVersion() {
    QStringList lines =
        detailDataLines(someSettings(), {pipeSegment(1), pipeSegment(2), pipeSegment(3)});
    lines[8] = QStringLiteral("管段数=2");
    DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText, QStringLiteral("数据文件第12行：有管段3的数据，但管段数只有2"));

    // Headers that only begin like version 1.30 or 1.20 are not taken as those versions.
    for (const char *header : {"室外详细计算文件，版本号1.301，", "室外详细计算文件，版本号1.30.2",
                               "室外详细计算文件，版本号1.200"}) {
      lines = detailDataLines(someSettings(), {pipeSegment(1)});
      lines[0] = QString::fromUtf8(header);
      load = readDetailDataLines(lines);
      QCOMPARE(load.status, DetailFileLoad::Status::UnknownVersion);
      QVERIFY(load.segments.empty());
    }
    // A header that ends right after its version number is read as 1.30.
    lines[0] = QStringLiteral("室外详细计算文件，版本号1.30");
    QCOMPARE(readDetailDataLines(lines).status, DetailFileLoad::Status::Loaded);
  }

  // Files and fields beyond the program's limits are refused with a message; the file's size
  // before it is read.
  void refusesFilesBeyondTheLimits() {
    QStringList lines = detailDataLines(someSettings(), {pipeSegment(1)});
    // MaxSegments + 1 appears in the message as 100001, against the limit of 100000.
    lines[8] = QStringLiteral("管段数=%1").arg(DetailFileLimits::MaxSegments + 1);
    DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.errorText, QStringLiteral("数据文件第9行：管段数100001超过了本程序的上限100000"));

    lines = detailDataLines(someSettings(), {pipeSegment(1)});
    lines[5] =
        QStringLiteral("默认管道材质=") + QString(DetailFileLimits::MaxFieldChars + 1, u'管');
    load = readDetailDataLines(lines);
    QCOMPARE(load.errorText,
             QStringLiteral("数据文件第6行：默认管道材质有4097个字符，超过了4096个字符的上限"));

    lines = detailDataLines(someSettings(), {pipeSegment(1)});
    QStringList record = lines[9].split(u'|');
    // Field 12 is the material, and the message counts fields from 1, so it names the 13th.
    record[12] = QString(DetailFileLimits::MaxFieldChars + 1, u'管');
    lines[9] = record.join(u'|');
    load = readDetailDataLines(lines);
    QCOMPARE(load.errorText, QStringLiteral("数据文件第10行：管段1的第13个数据有4097个字符，"
                                            "超过了4096个字符的上限"));

    QStringList columns = columns110();
    // Adding MaxSegments cells to the three already in the row goes past the limit.
    columns[2] += QStringLiteral(",1").repeated(DetailFileLimits::MaxSegments);
    load = readDetailDataLines(columns);
    QCOMPARE(load.errorText,
             QStringLiteral("数据文件第3行的数据超过100000个管段，超过了本程序的上限"));

    // A sparse file larger than the limit: refused by its size, its bytes never read.
    const QString path = m_dir.filePath(QStringLiteral("huge.txt"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.write(gbk({Header130})) > 0);
      // resize makes the file larger than MaxFileBytes without writing its bytes. The size check
      // must come before any read.
      QVERIFY(file.resize(DetailFileLimits::MaxFileBytes + 1));
    }
    // This limit is thrown as AppError instead of being returned in a status.
    QVERIFY_THROWS_EXCEPTION(AppError, readDetailDataFile(path));
    // Reads again to check the message; the line above has already verified that it throws.
    try {
      readDetailDataFile(path);
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(QStringLiteral("超过了本程序64 MB的上限")),
               qPrintable(e.message()));
    }
  }

  // The column layouts stop on a short column or a short file, before any segment.
  void columnFilesThatStop() {
    QStringList shortColumn = columns110();
    // The velocity row has two cells for three segments. The read stops before any segment and
    // before any setting is filled.
    shortColumn[18] = QStringLiteral("流速m/s,1.20,1.30");
    DetailFileLoad load = readDetailDataLines(shortColumn);
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText, QStringLiteral("数据文件第19行只有2个数据，少于3个"));
    QVERIFY(load.segments.empty());
    QVERIFY(!load.repeatYear.has_value());

    QStringList shortColumn100 = columns100();
    shortColumn100[18] = QStringLiteral("排水能力L/s,100.00");
    load = readDetailDataLines(shortColumn100);
    QCOMPARE(load.errorText, QStringLiteral("数据文件第19行只有1个数据，少于3个"));

    // The first 15 lines of a 1.00 file: the message gives the 20 lines that version needs.
    load = readDetailDataLines(columns100().mid(0, 15));
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText, QStringLiteral("数据文件只有15行，版本号1.00的文件应有20行"));

    QStringList badCell = columns110();
    // A cell that is not a number stops in segment 2, after segment 1 has been read.
    badCell[2] = QStringLiteral("管段长度m,30.00,四十,50.00");
    load = readDetailDataLines(badCell);
    QCOMPARE(load.errorText, QStringLiteral("数据文件中管段2的管段长度“四十”不是有效的数值"));
    QCOMPARE(load.segments.size(), size_t(1));
  }

  // A file with a UTF-8 mark is read as UTF-8.
  void readsUtf8WithMark() {
    // The UTF-8 byte order mark comes first. The last line has no CR LF after it.
    const QByteArray bytes =
        "\xef\xbb\xbf" +
        detailDataLines(someSettings(), {pipeSegment()}).join(QStringLiteral("\r\n")).toUtf8();
    const DetailFileLoad load =
        readDetailDataFile(writeFixture(m_dir, QStringLiteral("utf8.txt"), bytes));
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(*load.city, City);
    QCOMPARE(load.segments.front().D_管道材质, Pipe);
  }

  // A write that cannot happen is an error, and the file that stood there is left whole.
  void failedWriteIsReported() {
    // The folder does not exist, so the write must throw and leave no file behind.
    const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/folder/a.txt"));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             writeDetailDataFile(missingFolder, someSettings(), {pipeSegment()}));
    QVERIFY(!QFile::exists(missingFolder));
  }

  void fileNames() {
    // The date is written as year, month and day with no separators.
    QCOMPARE(defaultDetailDataFileName(QDate(2026, 12, 5)),
             QStringLiteral("室外详算数据20261205.txt"));
    // Only the file name's suffix is replaced or added. A dot in a folder name is not taken as
    // one, and ".TXT" becomes lower case.
    QCOMPARE(withTxtExtension(QStringLiteral("/a/b.c/数据")), QStringLiteral("/a/b.c/数据.txt"));
    QCOMPARE(withTxtExtension(QStringLiteral("/a/数据.csv")), QStringLiteral("/a/数据.txt"));
    QCOMPARE(withTxtExtension(QStringLiteral("/a/数据.TXT")), QStringLiteral("/a/数据.txt"));
  }

  // What the window and the command line take over: the edits always; the material and the
  // place only where the lists hold them; a province the list lacks leaves province and city.
  void applyingALoad() {
    DetailFileLoad load = readDetailDataLines(detailDataLines(someSettings(), {pipeSegment()}));
    CalcInputs in;
    in.pipeMaterial = QStringLiteral("别的管");
    // The load's material, Pipe, is not in the list, so the current material is kept. The edits
    // are taken in every case.
    applyDetailFileInputs(load, {QStringLiteral("别的管")}, in);
    QCOMPARE(in.EditRepeatYear, QStringLiteral("3.00"));
    QCOMPARE(in.EditStormTime, QStringLiteral("12.50"));
    QCOMPARE(in.EditHengGuanPoDu, QStringLiteral("4.000"));
    QCOMPARE(in.calcByInner, true);
    QCOMPARE(in.pipeMaterial, QStringLiteral("别的管"));
    applyDetailFileInputs(load, {QStringLiteral("别的管"), Pipe}, in);
    QCOMPARE(in.pipeMaterial, Pipe);

    // Province lists 广州 first and then City; every other province lists only 北京.
    const auto cities = [](const QString &province) {
      return province == Province ? QStringList{QStringLiteral("广州"), City}
                                  : QStringList{QStringLiteral("北京")};
    };
    const DetailFilePlace current{QStringLiteral("北京"), QStringLiteral("北京")};
    DetailFilePlace place =
        chooseDetailFilePlace(load, current, {QStringLiteral("北京"), Province}, cities);
    QCOMPARE(place.province, Province);
    QCOMPARE(place.city, City);
    // A city the province lacks falls back to that province's first city.
    load.city = QStringLiteral("没有的市");
    place = chooseDetailFilePlace(load, current, {QStringLiteral("北京"), Province}, cities);
    QCOMPARE(place.city, QStringLiteral("广州")); // the province's first city
    // A province missing from the list keeps both the current province and the current city, even
    // though City is known.
    load.province = QStringLiteral("没有的省");
    load.city = City;
    place = chooseDetailFilePlace(load, current, {QStringLiteral("北京"), Province}, cities);
    QCOMPARE(place.province, current.province);
    QCOMPARE(place.city, current.city);
  }
};

LINSUAN_TEST(TestDetailDataFile)
#include "test_chain_data_file.moc"
