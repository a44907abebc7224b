// The elevation inputs in the chain's data file: version 1.40 only for a chain that has them, the
// round trip 1.30 ↔ 1.40, and 1.40 files that do not read.
#include "chain/chain_data_file.h"
#include "chain/chain_elevation.h"
#include "chain_fixture.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace DetailTest;

namespace {

DetailFileSettings settings() {
  DetailFileSettings s;
  s.province = Province;
  s.city = City;
  s.repeatYear = QStringLiteral("3");
  s.stormTime = QStringLiteral("10");
  s.pipeMaterial = Pipe;
  s.defaultSlope = QStringLiteral("5");
  return s;
}

ChainElevationSettings someElevation() {
  ChainElevationSettings e;
  e.start = ChainStart::Depth;
  e.startValue = 1.35;
  e.connection = NodeConnection::WaterSurfaceMatching;
  e.coverPlace = CoverPlace::Typed;
  e.typedCover = 0.85;
  e.dropLimit = 1.5;
  e.burialLimit = 5;
  return e;
}

std::vector<TDetailCalcData> groundChain() {
  std::vector<TDetailCalcData> chain{pipeSegment(1), pipeSegment(2), pipeSegment(3)};
  chain[0].D_起点地面标高_m = 12.345;
  chain[0].D_终点地面标高_m = 12.1;
  chain[2].D_起点地面标高_m = -3.5; // below the datum
  return chain;
}

} // namespace

class TestChainElevationFile : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

private Q_SLOTS:
  // A chain with ground elevations and settings is written as 1.40: seven setting lines, records
  // with the two ground fields (empty where unknown); it reads back whole.
  void roundTripOf140() {
    const QString path = m_dir.filePath(QStringLiteral("elevations.txt"));
    writeDetailDataFile(path, settings(), groundChain(), someElevation());
    const QStringList lines = detailDataLines(settings(), groundChain(), someElevation());
    QVERIFY(lines[0].startsWith(QStringLiteral("室外详细计算文件，版本号1.40，")));
    QCOMPARE(lines.mid(8, 8),
             (QStringList{QStringLiteral("起点标高方式=埋深"), QStringLiteral("起点标高值=1.35"),
                          QStringLiteral("管道衔接=水面平接"), QStringLiteral("最小覆土位置=自定"),
                          QStringLiteral("最小覆土=0.85"), QStringLiteral("跌水井限值=1.5"),
                          QStringLiteral("埋深限值=5"), QStringLiteral("管段数=3")}));
    QVERIFY(lines[16].endsWith(QStringLiteral("|0|0|0|0|12.345|12.1")));
    QVERIFY(lines[17].endsWith(QStringLiteral("|0|0|0|0||")));
    QVERIFY(lines[18].endsWith(QStringLiteral("|0|0|0|0|-3.5|")));

    const DetailFileLoad load = readDetailDataFile(path);
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(load.version, QStringLiteral("1.40"));
    QVERIFY(load.elevation == someElevation());
    QCOMPARE(load.segments.size(), size_t(3));
    const std::vector<TDetailCalcData> chain = groundChain();
    for (size_t k = 0; k < 3; ++k) {
      QCOMPARE(load.segments[k].D_起点地面标高_m, chain[k].D_起点地面标高_m);
      QCOMPARE(load.segments[k].D_终点地面标高_m, chain[k].D_终点地面标高_m);
      QCOMPARE(load.segments[k].D_本段汇水面积_ha, chain[k].D_本段汇水面积_ha);
    }
    // Written again, the same lines.
    QCOMPARE(detailDataLines(settings(), load.segments, load.elevation), lines);
  }

  // A chain without elevation inputs is still 1.30, line for line as before; so is one whose
  // ground elevations were all taken away again. A 1.30 file reads with the default settings and
  // no ground; settings alone (no ground yet) are kept in a 1.40 file.
  void noElevationsStill130() {
    const std::vector<TDetailCalcData> plain{pipeSegment(1), pipeSegment(2)};
    const QStringList lines = detailDataLines(settings(), plain);
    QVERIFY(lines[0].startsWith(QStringLiteral("室外详细计算文件，版本号1.30，")));
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[9], QStringLiteral("1=") + DetailDataToText(plain[0]));

    std::vector<TDetailCalcData> cleared = groundChain();
    for (TDetailCalcData &d : cleared)
      d.D_起点地面标高_m.reset(), d.D_终点地面标高_m.reset();
    QCOMPARE(detailDataLines(settings(), cleared, {})[0], lines[0]);

    DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QVERIFY(load.elevation == ChainElevationSettings{});
    QVERIFY(!load.segments[0].D_起点地面标高_m && !load.segments[1].D_终点地面标高_m);

    ChainElevationSettings sidewalk;
    sidewalk.coverPlace = CoverPlace::Sidewalk;
    const QStringList settingsOnly = detailDataLines(settings(), plain, sidewalk);
    QVERIFY(settingsOnly[0].contains(QStringLiteral("版本号1.40")));
    load = readDetailDataLines(settingsOnly);
    QCOMPARE(load.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(load.elevation.coverPlace, CoverPlace::Sidewalk);
  }

  // A 1.40 file whose elevation lines or fields cannot stand stops with the line and the field.
  void readsOf140ThatStop_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown rule") << 10 << QStringLiteral("管道衔接=管底平接")
                                  << QStringLiteral("数据文件第11行：管道衔接“管底平接”应为"
                                                    "管顶平接、水面平接之一");
    QTest::newRow("negative drop limit")
        << 13 << QStringLiteral("跌水井限值=-1")
        << QStringLiteral("数据文件第14行：跌水井限值-1超出范围（应大于0m且不大于100m）");
    QTest::newRow("start depth too deep")
        << 9 << QStringLiteral("起点标高值=250")
        << QStringLiteral("数据文件第10行：起点标高值250超出范围（应在0～100m之间）");
    QTest::newRow("ground no number")
        << 16
        << QStringLiteral("1=100|1|0|2|0|0|0|0.65|0|0|0|0|测试钢管|0|0|0|0||0|0|5|0|0|0|0|0|0|0|"
                          "12a|")
        << QStringLiteral("数据文件第17行：管段1的起点地面标高“12a”不是有效的数值");
    QTest::newRow("ground out of range")
        << 16
        << QStringLiteral("1=100|1|0|2|0|0|0|0.65|0|0|0|0|测试钢管|0|0|0|0||0|0|5|0|0|0|0|0|0|0|"
                          "|12000")
        << QStringLiteral(
               "数据文件第17行：管段1的终点地面标高12000超出范围（应在-500～9000m之间）");
    QTest::newRow("record of 1.30")
        << 16
        << QStringLiteral("1=100|1|0|2|0|0|0|0.65|0|0|0|0|测试钢管|0|0|0|0||0|0|5|0|0|0|0|0|0|0")
        << QStringLiteral("数据文件第17行：管段1的数据只有28个，应有30个");
    QTest::newRow("setting missing")
        << 14 << QStringLiteral("埋深=6") << QStringLiteral("数据文件中没有“埋深限值=”一行");
  }
  void readsOf140ThatStop() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QStringList lines =
        detailDataLines(settings(), {pipeSegment(1), pipeSegment(2)}, someElevation());
    QCOMPARE(lines[14], QStringLiteral("埋深限值=5"));
    lines[line] = text;
    const DetailFileLoad load = readDetailDataLines(lines);
    QCOMPARE(load.status, DetailFileLoad::Status::Failed);
    QCOMPARE(load.errorText, error);
  }

  void settingsLimits() {
    QVERIFY(elevationSettingsProblem(someElevation()).isEmpty());
    ChainElevationSettings e;
    e.typedCover = 0; // not used by the roadway, still a value the file must be able to hold
    QCOMPARE(elevationSettingsProblem(e),
             QStringLiteral("最小覆土0超出范围（应大于0m且不大于100m）"));
    e = {};
    e.start = ChainStart::Invert;
    e.startValue = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(elevationSettingsProblem(e),
             QStringLiteral("起点管内底标高不是有限的数值（应在-500～9000m之间）"));
  }
};

LINSUAN_TEST(TestChainElevationFile)
#include "test_chain_elevation_file.moc"
