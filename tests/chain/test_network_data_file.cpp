// The network data file: a network written and read back whole, a single chain written exactly as
// the chain's own file, older files read as one chain, and the faults a damaged file can have.
#include "chain/network_data_file.h"
#include "chain_fixture.h"
#include "common/text_file.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace DetailTest;

namespace {

// Fixed header values for every file the tests write; the round trip checks that city, calcByInner
// and defaultSlope come back from the file.
DetailFileSettings settings() {
  DetailFileSettings s;
  s.province = Province;
  s.city = City;
  s.repeatYear = QStringLiteral("2.00");
  s.stormTime = QStringLiteral("10.00");
  s.pipeMaterial = Pipe;
  s.calcByInner = true;
  s.defaultSlope = QStringLiteral("5.000");
  return s;
}

// A pipe segment with size, flow and concentration time filled in; the flow's many digits make the
// round trip show whether the value's text comes back unchanged.
TDetailCalcData computedSegment(double area, double diameter) {
  TDetailCalcData d = pipeSegment(area);
  d.D_管径前缀 = QStringLiteral("DN");
  d.D_管径mm = diameter;
  d.D_设计流量_ls = 123.456789012345;
  d.D_汇流时间_min = 11.25;
  return d;
}

// A main chain of three segments and two branches: A joins chain 0 with junction {0, 3}, and B
// joins chain 1 with {1, 2}, so B hangs off a branch rather than off the main chain.
ChainNetwork threeChains() {
  ChainNetwork net;
  NetworkChain main;
  main.name = QStringLiteral("主线");
  main.state.DetailCalcList = {computedSegment(1, 500), computedSegment(0.7, 600),
                               computedSegment(0.2, 800)};
  NetworkChain a;
  // The name carries '|' and '=', characters the file's own lines use (as in "3-1=100|"), so the
  // round trip shows whether names survive them.
  a.name = QStringLiteral("支线A|东区=1");
  a.state.DetailCalcList = {computedSegment(0.5, 300), computedSegment(0.5, 400)};
  a.junction = ChainJunction{0, 3};
  NetworkChain b;
  b.name = QStringLiteral("支线B");
  b.state.DetailCalcList = {computedSegment(0.3, 300)};
  b.junction = ChainJunction{1, 2};
  net.chains = {main, a, b};
  return net;
}

// Networks count as equal when chain count, names, junctions and segment counts match and each
// segment gives the same DetailDataToText text; anything that text leaves out is not compared.
bool sameSegments(const ChainNetwork &x, const ChainNetwork &y) {
  if (x.chains.size() != y.chains.size())
    return false;
  for (size_t c = 0; c < x.chains.size(); ++c) {
    const auto &p = x.chains[c];
    const auto &q = y.chains[c];
    if (p.name != q.name || p.junction != q.junction ||
        p.state.DetailCalcList.size() != q.state.DetailCalcList.size())
      return false;
    for (size_t k = 0; k < p.state.DetailCalcList.size(); ++k)
      if (DetailDataToText(p.state.DetailCalcList[k]) !=
          DetailDataToText(q.state.DetailCalcList[k]))
        return false;
  }
  return true;
}

} // namespace

class TestNetworkDataFile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void networkRoundTrip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("管网.txt"));
    const ChainNetwork net = threeChains();
    writeNetworkDataFile(path, settings(), net);
    const QString text = readTextFile(path).text;
    QVERIFY(text.startsWith(QStringLiteral("室外详细计算文件，版本号1.50，")));
    // Chain B, the third, is written as 管线3, and its junction {1, 2} as "2,2".
    QVERIFY(text.contains(QStringLiteral("管线3接入=2,2\r\n")));

    const NetworkFileLoad load = readNetworkDataFile(path);
    QCOMPARE(load.file.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(load.file.version, QStringLiteral("1.50"));
    QCOMPARE(*load.file.city, City);
    QCOMPARE(*load.file.calcByInner, true);
    QCOMPARE(*load.file.defaultSlope, QStringLiteral("5.000"));
    QVERIFY(sameSegments(load.network, net));
    // Written again, the file is the same.
    QCOMPARE(networkDataLines(settings(), load.network), networkDataLines(settings(), net));
  }

  // One chain without junctions is the chain's own file, which older programs open; older files
  // read as a network of one chain, 主线.
  void singleChainStaysTheChainFile() {
    ChainNetwork net = threeChains();
    // Only the main chain is left, and its junction was never set.
    net.chains.resize(1);
    const QStringList lines = networkDataLines(settings(), net);
    // A single chain must produce exactly the lines of the per-chain writer, with version 1.30
    // rather than the network's 1.50.
    QCOMPARE(lines, detailDataLines(settings(), net.chains[0].state.DetailCalcList));
    QVERIFY(lines[0].contains(QStringLiteral("版本号1.30")));
    const NetworkFileLoad load = readNetworkDataLines(lines);
    QCOMPARE(load.file.status, DetailFileLoad::Status::Loaded);
    QCOMPARE(load.file.version, QStringLiteral("1.30"));
    QVERIFY(load.network.isSingleChain());
    QCOMPARE(load.network.chains[0].name, QStringLiteral("主线"));
    QVERIFY(sameSegments(load.network, net));
    // The chain's own reader refuses a network rather than reading part of it.
    QCOMPARE(readDetailDataLines(networkDataLines(settings(), threeChains())).status,
             DetailFileLoad::Status::UnknownVersion);
  }

  // Each row edits one line of a good three-chain file: the first line starting with `from` has
  // that prefix replaced by `to`, and the error text must contain `message`.
  void damagedFiles_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    // Renaming record 2-2 to 2-9 leaves chain 2 without its second segment's record; the expected
    // message names segment 9.
    QTest::newRow("record missing")
        << QStringLiteral("2-2=") << QStringLiteral("2-9=") << QStringLiteral("管段9的数据");
    QTest::newRow("count too small")
        << QStringLiteral("管线2管段数=2") << QStringLiteral("管线2管段数=1")
        << QStringLiteral("有管线2的管段2的数据，但它的管段数只有1");
    // Chain 3's segment records remain while only two chains are declared.
    QTest::newRow("chain count too small")
        << QStringLiteral("管线数=3") << QStringLiteral("管线数=2")
        << QStringLiteral("有管线3的管段数据，但管线数只有2");
    QTest::newRow("junction into nothing")
        << QStringLiteral("管线3接入=2,2") << QStringLiteral("管线3接入=7,2")
        << QStringLiteral("接入的管线7不存在");
    QTest::newRow("junction unreadable")
        << QStringLiteral("管线3接入=2,2") << QStringLiteral("管线3接入=支线A")
        << QStringLiteral("应为“管线序号,检查井号”");
    // Chain 2, branch A, has only two segments, so it has no manhole 5.
    QTest::newRow("manhole beyond the chain")
        << QStringLiteral("管线3接入=2,2") << QStringLiteral("管线3接入=2,5")
        << QStringLiteral("检查井5不存在");
    // Chain 2 then joins chain 3 while chain 3 already joins chain 2, which forms a loop.
    QTest::newRow("circle") << QStringLiteral("管线2接入=1,3") << QStringLiteral("管线2接入=3,1")
                            << QStringLiteral("环路");
    // 301 is one past the limit of 300 that the message names.
    QTest::newRow("too many chains") << QStringLiteral("管线数=3") << QStringLiteral("管线数=301")
                                     << QStringLiteral("超过了本程序的上限300");
    // The first value of chain 3's first segment is negated; the message names the chain together
    // with its name, 支线B.
    QTest::newRow("segment value out of range")
        << QStringLiteral("3-1=100|") << QStringLiteral("3-1=-100|")
        << QStringLiteral("管线3（支线B）管段1的");
  }
  void damagedFiles() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QStringList lines = networkDataLines(settings(), threeChains());
    bool replaced = false;
    // Only the first matching line is changed, and only its prefix, so the rest of that record
    // stays intact.
    for (QString &line : lines)
      if (!replaced && line.startsWith(from)) {
        line.replace(0, from.size(), to);
        replaced = true;
      }
    // This guards against a row whose prefix no longer occurs, which would otherwise test an
    // undamaged file.
    QVERIFY(replaced);
    const NetworkFileLoad load = readNetworkDataLines(lines);
    QCOMPARE(load.file.status, DetailFileLoad::Status::Failed);
    QVERIFY2(load.file.errorText.contains(message), qPrintable(load.file.errorText));
  }

  // A network with a problem is not written at all.
  void problemNotWritten() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("管网.txt"));
    ChainNetwork net = threeChains();
    // Two chains with the same name are the problem here; the writer must throw AppError before
    // creating the file.
    net.chains[2].name = net.chains[0].name;
    QVERIFY_THROWS_EXCEPTION(AppError, writeNetworkDataFile(path, settings(), net));
    QVERIFY(!QFile::exists(path));
  }
};

LINSUAN_TEST(TestNetworkDataFile)
#include "test_network_data_file.moc"
