// The elevations of sized chains, worked out by hand: crown matching across a size increase, a
// drop to reach the minimum cover, ground that falls faster than the pipe, a ditch, water-surface
// matching with the depths of flow, and chains that cannot be worked out.
#include "chain/chain_elevation.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

namespace {

// A sized pipe: nominal and calculation diameter `mm`, slope ‰, length m, ground at both ends.
TDetailCalcData pipe(double mm, double slope, double length, std::optional<double> groundStart,
                     std::optional<double> groundEnd) {
  TDetailCalcData d;
  d.D_管道材质 = QStringLiteral("测试钢管");
  d.D_管径前缀 = QStringLiteral("DN");
  d.D_管径mm = mm;
  d.D_内径mm = mm;
  d.D_坡度千分之 = slope;
  d.D_管段长度_m = length;
  d.D_流速_ms = 1;
  d.D_设计流量_ls = 10;
  d.D_排水能力_ls = 100;
  d.D_起点地面标高_m = groundStart;
  d.D_终点地面标高_m = groundEnd;
  return d;
}

TDetailCalcData ditch(double width, double depth, double slope, double length,
                      std::optional<double> groundStart, std::optional<double> groundEnd) {
  TDetailCalcData d;
  d.D_管道材质 = QStringLiteral("矩形明沟");
  d.D_粗糙系数 = 0.015;
  d.D_沟底宽_m = width;
  d.D_沟深度_m = depth;
  d.D_坡度千分之 = slope;
  d.D_管段长度_m = length;
  d.D_流速_ms = 1;
  d.D_设计流量_ls = 100;
  d.D_排水能力_ls = 200;
  d.D_起点地面标高_m = groundStart;
  d.D_终点地面标高_m = groundEnd;
  return d;
}

bool near(double a, double b) {
  return std::fabs(a - b) < 1e-9;
}

#define COMPARE_M(actual, expected)                                                                \
  do {                                                                                             \
    const double a_ = (actual), e_ = (expected);                                                   \
    if (!near(a_, e_))                                                                             \
      QFAIL(qPrintable(QStringLiteral("%1 = %2, expected %3")                                      \
                           .arg(QStringLiteral(#actual))                                           \
                           .arg(a_, 0, 'f', 6)                                                     \
                           .arg(e_, 0, 'f', 6)));                                                  \
  } while (false)

std::vector<ElevationFinding::Kind> kinds(const ChainElevation &e) {
  std::vector<ElevationFinding::Kind> k;
  for (const ElevationFinding &f : e.findings)
    k.push_back(f.kind);
  return k;
}

} // namespace

class TestChainElevation : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // DN300 at 5‰ then DN500 at 3‰, crowns level at manhole 2. The first start is as high as the
  // minimum cover (0.7 m, roadway) allows at both ends: 10.00 − 0.3 − 0.7 = 9.00 (the end would
  // allow 9.90 − 1.0 + 0.5 = 9.40). End 9.00 − 0.5 = 8.50; crown 8.80. DN500 starts at
  // 8.80 − 0.5 = 8.30 (a drop of 0.20), ends 8.30 − 0.24 = 8.06.
  void crownMatchingAcrossASizeIncrease() {
    const std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, 10.0, 9.9),
                                                pipe(500, 3, 80, 9.9, 9.8)};
    const ChainElevation e = computeChainElevation(chain, {}, QStringLiteral("干管"));
    QVERIFY2(e.computed(), qPrintable(e.missing));
    const ChainProfile &p = e.profile;
    QCOMPARE(p.title, QStringLiteral("干管"));
    QCOMPARE(p.nodes.size(), size_t(3));
    QCOMPARE(p.segments.size(), size_t(2));
    COMPARE_M(p.segments[0].invertStart, 9.0);
    COMPARE_M(p.segments[0].invertEnd, 8.5);
    COMPARE_M(p.segments[0].crownEnd, 8.8);
    COMPARE_M(*p.segments[0].coverStart, 0.7);
    COMPARE_M(*p.segments[0].coverEnd, 1.1);
    COMPARE_M(*p.segments[0].burialStart, 1.0);
    COMPARE_M(p.segments[1].invertStart, 8.3);
    COMPARE_M(p.segments[1].crownStart, 8.8);
    COMPARE_M(p.segments[1].invertEnd, 8.06);
    COMPARE_M(*p.segments[1].burialStart, 1.6);
    COMPARE_M(*p.segments[1].burialEnd, 9.8 - 8.06);
    COMPARE_M(*p.segments[1].coverEnd, 9.8 - 8.56);
    COMPARE_M(p.nodes[1].station, 100);
    COMPARE_M(p.nodes[2].station, 180);
    COMPARE_M(*p.nodes[1].invertIn, 8.5);
    COMPARE_M(*p.nodes[1].invertOut, 8.3);
    COMPARE_M(p.nodes[1].drop, 0.2);
    QVERIFY(!p.nodes[1].dropManhole);
    QVERIFY(!p.nodes[0].invertIn);
    QVERIFY(!p.nodes[2].invertOut);
    QCOMPARE(p.segments[1].sizeText, QStringLiteral("DN500"));
    QCOMPARE(p.segments[1].name, QStringLiteral("2-3"));
    QVERIFY(e.findings.empty());
  }

  // A first start given as an invert too shallow for the cover: manhole 1 has 0.20 m, manhole 2
  // 10.00 − 9.30 = 0.70 − 0.05 = 0.65 m under the ground of 9.95. The next pipe drops 0.05 m
  // below the crown-matched start to reach 0.70 m; the shallow ends are reported, per manhole.
  void dropToReachTheMinimumCover() {
    std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, 10.0, 9.95),
                                          pipe(300, 5, 100, 9.95, 9.9)};
    ChainElevationSettings settings;
    settings.start = ChainStart::Invert;
    settings.startValue = 9.5;
    const ChainElevation e = computeChainElevation(chain, settings);
    QVERIFY(e.computed());
    COMPARE_M(e.profile.segments[0].invertEnd, 9.0);
    COMPARE_M(e.profile.segments[1].invertStart, 8.95);
    COMPARE_M(e.profile.nodes[1].drop, 0.05);
    COMPARE_M(*e.profile.segments[1].coverStart, 0.7);
    using K = ElevationFinding::Kind;
    QCOMPARE(kinds(e), (std::vector<K>{K::CoverBelowMinimum, K::CoverBelowMinimum}));
    QCOMPARE(e.findings[0].node, 0);
    QCOMPARE(e.findings[1].node, 1);
    QVERIFY(e.findings[1].broken());
    QCOMPARE(e.findings[1].text,
             QStringLiteral("检查井2（管段1-2终点）：管顶覆土0.65m < 0.70m（管顶最小覆土深度，"
                            "车行道下，第5.3.7条）"));

    // On the sidewalk 0.6 m is enough: no drop, nothing found at manhole 2.
    settings.coverPlace = CoverPlace::Sidewalk;
    const ChainElevation sidewalk = computeChainElevation(chain, settings);
    COMPARE_M(sidewalk.profile.segments[1].invertStart, 9.0);
    QCOMPARE(kinds(sidewalk), std::vector<K>{K::CoverBelowMinimum});
    // A typed cover of 1.2 m.
    settings.coverPlace = CoverPlace::Typed;
    settings.typedCover = 1.2;
    const ChainElevation typed = computeChainElevation(chain, settings);
    COMPARE_M(typed.profile.segments[1].invertStart, 9.95 - 1.5);
  }

  // Ground falling 20‰ over a pipe at 5‰: the end would lose 1.5 m of cover. The second pipe's
  // start drops to what its end's cover allows, 7.90 − 1.0 + 0.5 = 7.40, 1.10 m below the
  // crown-matched 8.50, which needs a drop manhole (limit 1.00 m). The depth at manhole 2 is then
  // 9.90 − 7.40 = 2.50 m, beyond a limit of 2 m.
  void groundFallingFasterThanThePipe() {
    const std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, 10.0, 9.9),
                                                pipe(300, 5, 100, 9.9, 7.9)};
    ChainElevationSettings settings;
    settings.burialLimit = 2;
    const ChainElevation e = computeChainElevation(chain, settings);
    QVERIFY(e.computed());
    COMPARE_M(e.profile.segments[0].invertEnd, 8.5);
    COMPARE_M(e.profile.segments[1].invertStart, 7.4);
    COMPARE_M(e.profile.segments[1].invertEnd, 6.9);
    COMPARE_M(*e.profile.segments[1].coverEnd, 0.7);
    COMPARE_M(e.profile.nodes[1].drop, 1.1);
    QVERIFY(e.profile.nodes[1].dropManhole);
    using K = ElevationFinding::Kind;
    QCOMPARE(kinds(e),
             (std::vector<K>{K::DropManhole, K::BurialBeyondLimit, K::GroundFallsFaster}));
    QCOMPARE(e.findings[0].text, QStringLiteral("检查井2：跌水1.10m > 1.00m，应设跌水井"));
    QVERIFY(e.findings[0].broken());
    QCOMPARE(e.findings[1].text,
             QStringLiteral("检查井2：埋深2.50m，超过设定的2.00m（造价和施工）"));
    QVERIFY(!e.findings[1].broken());
    QCOMPARE(e.findings[2].segment, 1);
    QCOMPARE(e.findings[2].text, QStringLiteral("管段2-3：地面坡度20.00‰大于管道坡度5.00‰，"
                                                "覆土向下游减小，起点按终点的最小覆土下移"));
    QVERIFY(!e.findings[2].broken());

    // A drop limit of 1.5 m takes the drop manhole away.
    settings.dropLimit = 1.5;
    QVERIFY(!computeChainElevation(chain, settings).profile.nodes[1].dropManhole);
  }

  // A rectangular ditch 0.60 × 0.50 at 2‰, then a second one 0.80 × 0.60: ditches count by their
  // bottom and depth, the top at the ground where it is highest allowed; no cover. The first
  // bottom is 5.00 − 0.50 = 4.50, its end 4.40; the second, tops level, starts 4.90 − 0.60 = 4.30
  // and ends 4.30 − 0.06 = 4.24.
  void ditches() {
    const std::vector<TDetailCalcData> chain = {ditch(0.6, 0.5, 2, 50, 5.0, 4.95),
                                                ditch(0.8, 0.6, 2, 30, 4.95, 4.9)};
    const ChainElevation e = computeChainElevation(chain, {});
    QVERIFY(e.computed());
    const ProfileSegment &a = e.profile.segments[0];
    const ProfileSegment &b = e.profile.segments[1];
    QVERIFY(a.ditch);
    QCOMPARE(a.sizeText, QStringLiteral("0.60×0.50"));
    COMPARE_M(a.invertStart, 4.5);
    COMPARE_M(a.invertEnd, 4.4);
    COMPARE_M(a.crownEnd, 4.9);
    COMPARE_M(*a.burialStart, 0.5);
    COMPARE_M(*a.burialEnd, 0.55);
    QVERIFY(!a.coverStart && !a.coverEnd);
    COMPARE_M(b.invertStart, 4.3);
    COMPARE_M(b.invertEnd, 4.24);
    COMPARE_M(*b.burialStart, 0.65);
    QVERIFY(e.findings.empty());

    // A ditch given a start above the ground sticks out of it.
    ChainElevationSettings high;
    high.start = ChainStart::Depth;
    high.startValue = 0.3;
    const ChainElevation out = computeChainElevation(chain, high);
    QCOMPARE(out.findings.front().kind, ElevationFinding::Kind::DitchAboveGround);
    QCOMPARE(out.findings.front().node, 0);
  }

  // Water surfaces level: DN400 half full (design flow half its capacity: 0.20 m deep) then DN600
  // half full (0.30 m): the second starts 0.10 m below the first's end, where crown matching puts
  // it 0.20 m below.
  void waterSurfaceMatching() {
    std::vector<TDetailCalcData> chain = {pipe(400, 4, 100, 10.0, 9.8),
                                          pipe(600, 3, 100, 9.8, 9.6)};
    chain[0].D_设计流量_ls = 50;
    chain[0].D_排水能力_ls = 100;
    chain[1].D_设计流量_ls = 120;
    chain[1].D_排水能力_ls = 240;
    QVERIFY(std::fabs(segmentFlowDepth(chain[0]) - 0.2) < 1e-5);
    QVERIFY(std::fabs(segmentFlowDepth(chain[1]) - 0.3) < 1e-5);
    ChainElevationSettings settings;
    settings.connection = NodeConnection::WaterSurfaceMatching;
    const ChainElevation water = computeChainElevation(chain, settings);
    // 10.00 − 0.4 − 0.7 = 8.90; end 8.50.
    COMPARE_M(water.profile.segments[0].invertEnd, 8.5);
    QVERIFY(std::fabs(water.profile.segments[1].invertStart - 8.4) < 1e-5);
    const ChainElevation crown = computeChainElevation(chain, {});
    COMPARE_M(crown.profile.segments[1].invertStart, 8.3);

    // Running at its capacity a pipe is 0.8196 full (the rising branch of the curve); above
    // the curve's peak it is full.
    chain[0].D_设计流量_ls = 100;
    QVERIFY(std::fabs(segmentFlowDepth(chain[0]) / 0.4 - 0.8196) < 0.0005);
    chain[0].D_设计流量_ls = 120;
    QCOMPARE(segmentFlowDepth(chain[0]), 0.4);
  }

  // A smaller pipe downstream: crown matching would lift its invert above the arriving one; it is
  // held level with it and the manhole says so.
  void invertNeverRisesDownstream() {
    const std::vector<TDetailCalcData> chain = {pipe(500, 5, 100, 10.0, 9.6),
                                                pipe(300, 10, 100, 9.6, 8.8)};
    const ChainElevation e = computeChainElevation(chain, {});
    COMPARE_M(e.profile.segments[0].invertEnd, 8.3);
    COMPARE_M(e.profile.segments[1].invertStart, 8.3);
    QCOMPARE(e.findings.front().kind, ElevationFinding::Kind::InvertHeld);
    QCOMPARE(e.findings.front().text,
             QStringLiteral("检查井2：按管顶平接下游管内底将高出上游0.20m，取与上游管内底平接"));
  }

  // Ground at a manhole: the arriving segment's end, else the leaving one's start; two that
  // differ are reported. Unknown ground leaves burial and cover unknown, not zero.
  void groundOfTheManholes() {
    std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, 10.0, std::nullopt),
                                          pipe(300, 5, 100, 9.9, std::nullopt),
                                          pipe(300, 5, 100, 9.7, 9.6)};
    chain[1].D_终点地面标高_m = 9.8;
    QCOMPARE(nodeGround(chain, 1), std::optional<double>(9.9));
    QCOMPARE(nodeGround(chain, 2), std::optional<double>(9.8));
    const ChainElevation e = computeChainElevation(chain, {});
    QVERIFY(e.computed());
    QCOMPARE(kinds(e), std::vector<ElevationFinding::Kind>{ElevationFinding::Kind::GroundMismatch});
    QCOMPARE(e.findings[0].node, 2);
    COMPARE_M(*e.profile.nodes[2].ground, 9.8);

    chain[1].D_起点地面标高_m.reset();
    chain[0].D_终点地面标高_m.reset();
    const ChainElevation gap = computeChainElevation(chain, {});
    QVERIFY(!gap.profile.nodes[1].ground);
    QVERIFY(!gap.profile.segments[0].coverEnd && !gap.profile.segments[0].burialEnd);
    QVERIFY(!gap.profile.segments[1].coverStart);
  }

  // What cannot be worked out says why and gives no profile.
  void chainsThatCannotBeWorkedOut_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("missing");
    QTest::newRow("not sized") << 0
                               << QStringLiteral(
                                      "管段2-3尚未计算出管径（沟深）和坡度，无法推算高程");
    QTest::newRow("depth without ground")
        << 1 << QStringLiteral("检查井1没有地面标高，无法由起点埋深推算管内底标高");
    QTest::newRow("cover without ground")
        << 2 << QStringLiteral("检查井1和检查井2都没有地面标高，无法按最小覆土确定起点管内底标高");
  }
  void chainsThatCannotBeWorkedOut() {
    QFETCH(int, which);
    QFETCH(QString, missing);
    std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, std::nullopt, std::nullopt),
                                          pipe(300, 5, 100, std::nullopt, 9.0)};
    ChainElevationSettings settings;
    if (which == 0) {
      chain[1].D_坡度千分之 = 0;
      settings.start = ChainStart::Invert;
    } else if (which == 1) {
      settings.start = ChainStart::Depth;
      settings.startValue = 1.5;
    }
    const ChainElevation e = computeChainElevation(chain, settings);
    QVERIFY(!e.computed());
    QVERIFY(e.profile.segments.empty());
    QCOMPARE(e.missing, missing);
  }

  // A pasted column gives each manhole its ground, on both segments that meet there; a text that
  // does not fit changes nothing.
  void pastedGroundColumn() {
    std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, 1.0, 1.0), pipe(300, 5, 100, 1.0, 1.0)};
    QVERIFY(pasteGroundColumn(chain, QStringLiteral("10.5\r\n\r\n9.8\t其它\r\n")).isEmpty());
    QCOMPARE(chain[0].D_起点地面标高_m, std::optional<double>(10.5));
    QVERIFY(!chain[0].D_终点地面标高_m && !chain[1].D_起点地面标高_m);
    QCOMPARE(chain[1].D_终点地面标高_m, std::optional<double>(9.8));
    const std::vector<TDetailCalcData> before = chain;
    const struct {
      const char *text;
      const char *error;
    } refused[] = {
        {"10\n9", "粘贴的地面标高有2行，应有3行（每个检查井一行，从检查井1起）"},
        {"10\nabc\n9", "第2行“abc”不是有效的数值"},
        {"10\n9\n9999", "第3行的地面标高9999超出范围（应在-500～9000m之间）"},
    };
    for (const auto &r : refused) {
      QCOMPARE(pasteGroundColumn(chain, QString::fromUtf8(r.text)), QString::fromUtf8(r.error));
      QCOMPARE(chain[0].D_起点地面标高_m, before[0].D_起点地面标高_m);
      QCOMPARE(chain[1].D_终点地面标高_m, before[1].D_终点地面标高_m);
    }
  }

  void elevationDataIsGroundOrSettings() {
    std::vector<TDetailCalcData> chain = {pipe(300, 5, 100, std::nullopt, std::nullopt)};
    QVERIFY(!hasElevationData(chain, {}));
    ChainElevationSettings settings;
    settings.connection = NodeConnection::WaterSurfaceMatching;
    QVERIFY(hasElevationData(chain, settings));
    chain[0].D_终点地面标高_m = 3;
    QVERIFY(hasElevationData(chain, {}));
  }
};

LINSUAN_TEST(TestChainElevation)
#include "test_chain_elevation.moc"
