// The SWMM 5 model of a computed network, read back with a reader written from the format's
// description: every section and field count, unique ids, every reference defined; then its
// numbers against the network's (lengths, sections, n, areas, imperviousness, widths, inverts
// falling with the slopes, the junction shared by both chains).
#include "chain/swmm_export.h"
#include "chain_fixture.h"
#include "common/app_error.h"
#include "swmm_inp_parser.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using namespace DetailTest;

namespace {

bool near(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance;
}

SwmmRain testRain() {
  SwmmRain rain;
  rain.gage = QStringLiteral("RG_T");
  rain.sections = QStringLiteral("[RAINGAGES]\nRG_T INTENSITY 0:05 1.0 TIMESERIES T\n\n"
                                 "[TIMESERIES]\nT 0:00 60.0\nT 0:05 120.0\nT 0:10 0\n");
  rain.description = QStringLiteral("test");
  rain.durationMin = 10;
  return rain;
}

TDetailCalcData seg(double length, double area, double psi = 0.65) {
  TDetailCalcData d = pipeSegment(area);
  d.D_管段长度_m = length;
  d.D_本段径流系数 = psi;
  return d;
}

// 主线 of three pipes; 支线A of two (one with an additional flow and a typed branch area) joins
// manhole 2; a rectangular open ditch as 主线's last segment.
ChainNetwork computedNetwork(Fixture &f) {
  ChainNetwork net;
  NetworkChain main;
  main.name = QStringLiteral("主线");
  TDetailCalcData ditch = seg(60, 0.4);
  ditch.D_管道材质 = QStringLiteral("矩形明沟");
  ditch.D_粗糙系数 = 0.025;
  ditch.D_沟底宽_m = 1.2;
  main.state.DetailCalcList = {seg(100, 1), seg(120, 0.8, 0.9), ditch};
  NetworkChain branch;
  branch.name = QStringLiteral("支线A");
  TDetailCalcData extra = seg(80, 0.5, 0.3);
  extra.D_附加流量_ls = 15;
  extra.D_支管汇水面积_ha = 0.2;
  extra.D_支管径流系数 = 0.5;
  branch.state.DetailCalcList = {seg(90, 0.6), extra};
  branch.junction = ChainJunction{0, 2};
  net.chains = {main, branch};
  const DetailNetworkOutcome out = calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial);
  if (out.status != DetailNetworkOutcome::Status::Finished)
    throw AppError(out.messageText);
  return net;
}

SwmmExport exportOf(const ChainNetwork &net) {
  SwmmExport model;
  model.network = &net;
  model.rain = testRain();
  model.pipeRoughness = [](const QString &material) { return material == Pipe ? 0.013 : 0.0; };
  model.title = QStringLiteral("测试工程");
  return model;
}

} // namespace

class TestSwmmExport : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void modelReadsBackWithTheNetworksNumbers() {
    Fixture f;
    const ChainNetwork net = computedNetwork(f);
    const SwmmInp::File inp = SwmmInp::parse(swmmInputText(exportOf(net)));
    QVERIFY2(inp.problems.isEmpty(), qPrintable(inp.problems.join(u'\n')));
    for (const char *section : {"TITLE", "OPTIONS", "RAINGAGES", "TIMESERIES", "SUBCATCHMENTS",
                                "SUBAREAS", "INFILTRATION", "JUNCTIONS", "OUTFALLS", "CONDUITS",
                                "XSECTIONS", "INFLOWS", "COORDINATES", "POLYGONS", "MAP"})
      QVERIFY2(inp.order.contains(QString::fromLatin1(section)), section);
    QCOMPARE(inp.find(QStringLiteral("OPTIONS"), QStringLiteral("FLOW_UNITS")).value(1),
             QStringLiteral("LPS"));
    QCOMPARE(inp.find(QStringLiteral("OPTIONS"), QStringLiteral("END_TIME")).value(1),
             QStringLiteral("01:10:00"));

    // Four manholes of 主线 (the last an outfall), two of 支线A: its last conduit ends at 主线's
    // manhole 2.
    QCOMPARE(inp.lines(QStringLiteral("JUNCTIONS")).size(), 5);
    QCOMPARE(inp.lines(QStringLiteral("OUTFALLS")).size(), 1);
    QCOMPARE(inp.lines(QStringLiteral("CONDUITS")).size(), 5);
    QCOMPARE(inp.find(QStringLiteral("CONDUITS"), QStringLiteral("C2_L2")).value(2),
             QStringLiteral("C1_N2"));
    QCOMPARE(inp.find(QStringLiteral("OUTFALLS"), QStringLiteral("C1_N4")).value(1),
             QStringLiteral("0.000"));

    for (size_t c = 0; c < 2; ++c) {
      const auto &list = net.chains[c].state.DetailCalcList;
      for (size_t k = 0; k < list.size(); ++k) {
        const TDetailCalcData &s = list[k];
        const QString id = SwmmRules::conduitId(int(c) + 1, int(k) + 1);
        const QStringList conduit = inp.find(QStringLiteral("CONDUITS"), id);
        QVERIFY(near(conduit.value(3).toDouble(), s.D_管段长度_m, 1e-3));
        const QStringList xs = inp.find(QStringLiteral("XSECTIONS"), id);
        if (s.D_管道材质 == Pipe) {
          QCOMPARE(conduit.value(4), QStringLiteral("0.0130"));
          QCOMPARE(xs.value(1), QStringLiteral("CIRCULAR"));
          QVERIFY(near(xs.value(2).toDouble(), s.D_内径mm / 1000, 1e-3));
        } else {
          QCOMPARE(conduit.value(4), QStringLiteral("0.0250"));
          QCOMPARE(xs.value(1), QStringLiteral("RECT_OPEN"));
          QVERIFY(near(xs.value(2).toDouble(), s.D_沟深度_m + SwmmRules::OpenDitchFreeboard, 1e-3));
          QVERIFY(near(xs.value(3).toDouble(), 1.2, 1e-3));
        }
        // The invert falls along the conduit by its slope.
        const double up =
            inp.find(QStringLiteral("JUNCTIONS"), conduit.value(1)).value(1).toDouble();
        QStringList down = inp.find(QStringLiteral("JUNCTIONS"), conduit.value(2));
        if (down.isEmpty())
          down = inp.find(QStringLiteral("OUTFALLS"), conduit.value(2));
        QVERIFY(near(up - down.value(1).toDouble(), s.D_坡度千分之 * s.D_管段长度_m / 1000, 2e-3));

        const QStringList catchment = inp.find(QStringLiteral("SUBCATCHMENTS"),
                                               SwmmRules::subcatchmentId(int(c) + 1, int(k) + 1));
        QCOMPARE(catchment.value(2), conduit.value(1)); // drains to the upstream manhole
        QVERIFY(near(catchment.value(3).toDouble(), s.D_本段汇水面积_ha, 1e-4));
        QVERIFY(near(catchment.value(4).toDouble(), SwmmRules::imperviousPercent(s.D_本段径流系数),
                     0.01));
        QVERIFY(near(catchment.value(5).toDouble(), s.D_本段汇水面积_ha * 10000 / s.D_管段长度_m,
                     1e-3));
      }
    }
    // The typed branch area is a subcatchment of its own, the additional flow an inflow.
    QVERIFY(
        near(inp.find(QStringLiteral("SUBCATCHMENTS"), QStringLiteral("C2_B2")).value(3).toDouble(),
             0.2, 1e-4));
    const QStringList inflow = inp.find(QStringLiteral("INFLOWS"), QStringLiteral("C2_N2"));
    QCOMPARE(inflow.value(1), QStringLiteral("FLOW"));
    QVERIFY(near(inflow.value(6).toDouble(), 15, 1e-3));
    // Total area in the model is the network's.
    double area = 0;
    for (const QStringList &s : inp.lines(QStringLiteral("SUBCATCHMENTS")))
      area += s.value(3).toDouble();
    QVERIFY(near(area, 1 + 0.8 + 0.4 + 0.6 + 0.5 + 0.2, 1e-3));
  }

  void imperviousnessRule_data() {
    QTest::addColumn<double>("psi");
    QTest::addColumn<double>("percent");
    QTest::newRow("green land") << 0.15 << 0.0;
    QTest::newRow("below it") << 0.10 << 0.0;
    QTest::newRow("half way") << 0.525 << 50.0;
    QTest::newRow("paving") << 0.90 << 100.0;
    QTest::newRow("above it") << 0.95 << 100.0;
  }
  void imperviousnessRule() {
    QFETCH(double, psi);
    QFETCH(double, percent);
    QVERIFY(near(SwmmRules::imperviousPercent(psi), percent, 1e-9));
  }

  // With profiles the inverts and depths come from them, the pipe ends as offsets.
  void profilesGiveTheLevels() {
    Fixture f;
    ChainNetwork net;
    NetworkChain main;
    main.name = QStringLiteral("主线");
    main.state.DetailCalcList = {seg(100, 1), seg(100, 1)};
    net.chains = {main};
    QCOMPARE(calcChainNetwork(f.session, net, f.inputs, ChainPass::Initial).status,
             DetailNetworkOutcome::Status::Finished);
    ChainProfile p;
    p.nodes.resize(3);
    p.segments.resize(2);
    p.nodes[0].ground = 12.0;
    p.nodes[0].invertOut = 10.0;
    p.nodes[1].ground = 11.8;
    p.nodes[1].invertIn = 9.5;
    p.nodes[1].invertOut = 9.4; // a drop of 0.1 m
    p.nodes[2].invertIn = 8.9;
    p.segments[0] = {};
    p.segments[0].invertStart = 10.0;
    p.segments[0].invertEnd = 9.5;
    p.segments[0].height = 0.5;
    p.segments[1].invertStart = 9.4;
    p.segments[1].invertEnd = 8.9;
    p.segments[1].height = 0.6;
    SwmmExport model = exportOf(net);
    model.profiles = {p};
    const SwmmInp::File inp = SwmmInp::parse(swmmInputText(model));
    QVERIFY2(inp.problems.isEmpty(), qPrintable(inp.problems.join(u'\n')));
    const QStringList n2 = inp.find(QStringLiteral("JUNCTIONS"), QStringLiteral("C1_N2"));
    QCOMPARE(n2.value(1), QStringLiteral("9.400"));
    QCOMPARE(n2.value(2), QStringLiteral("2.400")); // 11.8 − 9.4
    QCOMPARE(inp.find(QStringLiteral("CONDUITS"), QStringLiteral("C1_L1")).value(6),
             QStringLiteral("0.100")); // arrives 0.1 m above the manhole's invert
    QCOMPARE(inp.find(QStringLiteral("OUTFALLS"), QStringLiteral("C1_N3")).value(1),
             QStringLiteral("8.900"));
  }

  void refusedWhenNotComputed() {
    Fixture f;
    ChainNetwork net = computedNetwork(f);
    net.chains[1].state.markChanged();
    QVERIFY_THROWS_EXCEPTION(AppError, swmmInputText(exportOf(net)));
    net = computedNetwork(f);
    SwmmExport model = exportOf(net);
    model.pipeRoughness = {};
    try {
      swmmInputText(model);
      QFAIL("a pipe without n was written");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(QStringLiteral("管线“主线”管段1-2")), qPrintable(e.message()));
    }
  }
};

LINSUAN_TEST(TestSwmmExport)
#include "test_swmm_export.moc"
