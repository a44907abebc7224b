#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "designflow/design_flow.h"
#include "hydraulics/pipe_catalogue.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QString sp(int n) {
  return QString(n, u' ');
}

// q = 508.6626 L/(s·ha), k = 1, ψ = 1, F = 500 m², n = 1 → Q = 25.43313 L/s. The expected
// diameters, capacities and depths below were worked out by hand from Manning's formula.
DesignFlowInputs baseInputs(CalcType type, const QString &material, double area = 500) {
  DesignFlowInputs in;
  in.type = type;
  in.periodYears = 5;
  in.durationMin = 5;
  in.catchment = {area, 1, 1, 1};
  in.material = material;
  in.byInner = false;
  in.slopePermille = 10;
  in.suspendedSlopePermille = 10;
  in.ditchWidth = 0.4;
  in.ditchRoughness = 0.013;
  in.ditchSideSlope = 2;
  return in;
}

Intensity baseRain() {
  Intensity rain;
  intensityUnits(508.6626, FormulaType::UnitLSha, rain);
  return rain;
}

const QString flowSection = QStringLiteral("\r\n[流量计算]\r\n"
                                           "      暴雨强度 q = 508.663(L/S.ha) = 183(mm/H)\r\n"
                                           "      总雨水流量Q = K*ψ*q*F/10000\r\n"
                                           "      = 1*1*508.663*500/10000 = 25.43(L/s)\r\n"
                                           "      单雨水管(沟)流量 = Q/n = 25.43/1 = 25.43(L/s)\r\n"
                                           "\r\n");

QString pipeParameters(const QString &material, bool multi) {
  QString s = QStringLiteral("其中：\r\n"
                             "        重现期 P = 5年            降雨历时 t = 5分钟\r\n"
                             "        汇水面积 F = 500m2    综合径流系数ψ = 1 \r\n"
                             "        坡度 = 10‰          管道数量 n = 1\r\n"
                             "        按内径计算 = 否\r\n"
                             "        管道材质 = ") +
              material + QStringLiteral("\r\n        流量校正系数 k = 1\r\n");
  if (multi)
    s += QStringLiteral("      悬吊管坡度 = 10‰\r\n");
  return s;
}

} // namespace

class TestDesignFlow : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_exeFolder;
  FormulaDatabase m_db;
  std::unique_ptr<PipeCatalogue> m_pipes;

private Q_SLOTS:
  void initTestCase() {
    TestCatalogue::Catalogue cat;
    cat.pipe << PipeRow{QStringLiteral("PVC-U排水管"),
                        QStringLiteral("塑料管"),
                        QStringLiteral("100|150|200|300"),
                        QStringLiteral("94|141|188|282"),
                        QStringLiteral("De"),
                        0.013};
    cat.tableG << StandpipeRow{QStringLiteral("塑料管"), 12.8, QStringLiteral("110"),
                               QStringLiteral("De")}
               << StandpipeRow{QStringLiteral("塑料管"), 35.5, QStringLiteral("160"),
                               QStringLiteral("De")};
    m_db.open(TestCatalogue::writeDatabase(m_dir.filePath("storm.db"), cat), {});
    m_exeFolder = m_dir.path() + u'/';
    // A material that exists only in the user's pipe file, and one whose data cannot be used.
    writeTextFile(m_exeFolder + QStringLiteral("自定义管道.ini"),
                  {QStringLiteral("[自制管]"), QStringLiteral("Diamter=100|150|200|300"),
                   QStringLiteral("InnerDiamter=94|141|188|282"), QStringLiteral("Prefix=DN"),
                   QStringLiteral("CrudeRadio=0.013"), QStringLiteral("PipeType=塑料管"),
                   QStringLiteral("[坏管]"), QStringLiteral("Diamter=100|150|200|300"),
                   QStringLiteral("InnerDiamter=94|141|188|282"), QStringLiteral("Prefix=DN"),
                   QStringLiteral("CrudeRadio=0"), QStringLiteral("PipeType=塑料管")});
    m_pipes = std::make_unique<PipeCatalogue>(m_db, m_exeFolder + QStringLiteral("自定义管道.ini"));
  }

  void wholeText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("material");
    QTest::addColumn<double>("area");
    QTest::addColumn<QString>("expected");

    // De200 full at 10‰ carries 32.80 L/s at 1.04 m/s; De160 is the first standpipe ≥ 25.43 L/s.
    const QString outfall = QStringLiteral("  最小管径 = De200") + sp(7) +
                            QStringLiteral("排水能力 = 32.8(L/s)") + sp(5) +
                            QStringLiteral("流速 = 1.04(m/s)\r\n\r\n");
    const QString standpipe = QStringLiteral("[立管计算]\r\n  最小管径 = De160") + sp(7) +
                              QStringLiteral("排水能力 = 35.5(L/s)\r\n\r\n");
    QTest::newRow("single roof, pipe") << 1 << "PVC-U排水管" << 500.0
                                       << pipeParameters("PVC-U排水管", false) + flowSection +
                                              standpipe + "[排出管计算(充满度1.0)]\r\n" + outfall;

    // At fill 0.8 De200 carries 32.06 L/s at 1.19 m/s.
    const QString suspended = QStringLiteral("[悬吊管计算(充满度0.8)]\r\n  最小管径 = De200") +
                              sp(7) + QStringLiteral("排水能力 = 32.06(L/s)") + sp(4) +
                              QStringLiteral("流速 = 1.19(m/s)\r\n\r\n");
    QTest::newRow("multi roof with suspended pipe")
        << 2 << "PVC-U排水管" << 500.0
        << pipeParameters("PVC-U排水管", true) + flowSection + suspended + standpipe +
               "[排出管计算(充满度1.0)]\r\n" + outfall;

    QTest::newRow("outdoor pipe") << 3 << "PVC-U排水管" << 500.0
                                  << pipeParameters("PVC-U排水管", false) + flowSection +
                                         "[管道计算(充满度1.0)]\r\n" + outfall;

    const QString ditchParameters =
        QStringLiteral("其中：\r\n"
                       "        重现期 P = 5年                  降雨历时 t = 5分钟\r\n"
                       "        汇水面积 F = 500m2          综合径流系数ψ = 1 \r\n"
                       "        沟渠坡度 = 10‰                沟渠数量 n = 1\r\n");
    // Trapezoid m = 2, B = 0.4 m, 10‰, n = 0.013: 54 mm open (25.80 L/s, 0.94 m/s), 69 mm
    // covered (25.58 L/s, 0.69 m/s).
    QTest::newRow("open trapezoid ditch")
        << 3 << "梯形明沟" << 500.0
        << ditchParameters +
               "        管道材质 = 梯形明沟          沟渠宽度 = 0.4m\r\n"
               "        粗糙系数 = 0.013              边坡系数 = 2\r\n" +
               flowSection + "[明沟计算]\r\n" + "    明沟水深 = 0.054(m)" + sp(2) +
               "    排水能力 = 25.8(L/s)" + sp(1) + "\r\n    流速 = 0.94(m/s)\r\n\r\n";
    QTest::newRow("covered trapezoid ditch")
        << 3 << "梯形暗沟" << 500.0
        << ditchParameters +
               "        管道材质 = 梯形暗沟          沟渠宽度 = 0.4m\r\n"
               "        粗糙系数 = 0.013              边坡系数 = 2\r\n" +
               flowSection + "[暗沟计算(充满度1.0)]\r\n" + "    暗沟深度 = 0.069(m)" + sp(2) +
               "    排水能力 = 25.58(L/s)\r\n    流速 = 0.69(m/s)\r\n\r\n";

    // 2543 L/s is beyond De300 and beyond every standpipe.
    const QString bigFlow =
        QStringLiteral("\r\n[流量计算]\r\n"
                       "      暴雨强度 q = 508.663(L/S.ha) = 183(mm/H)\r\n"
                       "      总雨水流量Q = K*ψ*q*F/10000\r\n"
                       "      = 1*1*508.663*50000/10000 = 2543.31(L/s)\r\n"
                       "      单雨水管(沟)流量 = Q/n = 2543.31/1 = 2543.31(L/s)\r\n\r\n");
    QString bigParameters = pipeParameters("PVC-U排水管", true);
    bigParameters.replace("汇水面积 F = 500m2", "汇水面积 F = 50000m2");
    QTest::newRow("overflow everywhere") << 2 << "PVC-U排水管" << 50000.0
                                         << bigParameters + bigFlow +
                                                "[悬吊管计算(充满度0.8)]\r\n"
                                                "  × 雨水流量超出该管材最大管径排水能力！\r\n"
                                                "  × 请增加管道数量或减少汇水面积\r\n\r\n"
                                                "[立管计算]\r\n"
                                                "  × 雨水流量超出立管最大管径排水能力！！\r\n"
                                                "  × 请增加管道数量或减少汇水面积\r\n\r\n"
                                                "[排出管计算(充满度1.0)]\r\n"
                                                "  × 雨水流量超出该管材最大管径排水能力！！\r\n"
                                                "  × 请增加管道数量或减少汇水面积\r\n\r\n";

    // No pipe row, so no pipe type and no standpipe; the outfall still sizes from the file.
    QTest::newRow("custom-only material without standpipe")
        << 1 << "自制管" << 500.0
        << pipeParameters("自制管", false) + flowSection +
               "[立管计算]\r\n"
               "  × 雨水流量超出立管最大管径排水能力！！\r\n"
               "  × 请增加管道数量或减少汇水面积\r\n\r\n"
               "[排出管计算(充满度1.0)]\r\n"
               "  最小管径 = DN200" +
               sp(7) + "排水能力 = 32.8(L/s)" + sp(5) + "流速 = 1.04(m/s)\r\n\r\n";

    // Unusable data is no lack of capacity: the text says what is wrong with the material.
    const QString badData =
        QStringLiteral("  × 自定义管道“坏管”的数据有误：粗糙系数必须大于0\r\n\r\n");
    QTest::newRow("custom material with unusable data")
        << 2 << "坏管" << 500.0
        << pipeParameters("坏管", true) + flowSection + "[悬吊管计算(充满度0.8)]\r\n" + badData +
               "[立管计算]\r\n"
               "  × 雨水流量超出立管最大管径排水能力！！\r\n"
               "  × 请增加管道数量或减少汇水面积\r\n\r\n"
               "[排出管计算(充满度1.0)]\r\n" +
               badData;
    QTest::newRow("outdoor pipe with unusable data")
        << 3 << "坏管" << 500.0
        << pipeParameters("坏管", false) + flowSection + "[管道计算(充满度1.0)]\r\n" + badData;
  }
  void wholeText() {
    QFETCH(int, type);
    QFETCH(QString, material);
    QFETCH(double, area);
    QFETCH(QString, expected);
    const DesignFlowInputs in = baseInputs(CalcType(type), material, area);
    const DesignFlow flow = designFlow(baseRain().q, in.catchment);
    const DesignFlowSizing sized = sizeDesignFlow(in, flow.perPipe, m_db, *m_pipes);
    QCOMPARE(designFlowText(in, baseRain(), flow, sized, TestSupport::simpleMeasurer()), expected);
  }

  // Q = k·ψ·q·F/10000 and Q/n, in L/s with the other units from it; a flow beyond what can be
  // computed stops with the quantity named.
  void flowFromIntensityAndCatchment_data() {
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("psi");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("totalLs");
    QTest::addColumn<double>("perPipeLs");
    QTest::addColumn<QString>("error");
    QTest::newRow("one pipe") << 300.0 << 1.0 << 0.65 << 500.0 << 1.0 << 9.75 << 9.75 << "";
    QTest::newRow("k and four pipes")
        << 200.0 << 1.5 << 0.8 << 10000.0 << 4.0 << 240.0 << 60.0 << "";
    QTest::newRow("huge intensity") << 1e308 << 10.0 << 10.0 << 500.0 << 1.0 << 0.0 << 0.0
                                    << "单位面积雨水流量超出可计算的范围";
    QTest::newRow("huge area") << 300.0 << 1.0 << 1.0 << 1e308 << 1.0 << 0.0 << 0.0
                               << "雨水流量超出可计算的范围";
    QTest::newRow("no pipes") << 300.0 << 1.0 << 1.0 << 500.0 << 0.0 << 0.0 << 0.0
                              << "雨水流量超出可计算的范围";
  }
  void flowFromIntensityAndCatchment() {
    QFETCH(double, q);
    QFETCH(double, k);
    QFETCH(double, psi);
    QFETCH(double, area);
    QFETCH(double, count);
    QFETCH(double, totalLs);
    QFETCH(double, perPipeLs);
    QFETCH(QString, error);
    try {
      const DesignFlow flow = designFlow(q, {area, psi, k, count});
      QVERIFY2(error.isEmpty(), "a flow beyond range was returned");
      QCOMPARE(flow.unitFlowLsha, k * psi * q);
      QCOMPARE(flow.total.unit(), FlowUnit::LitresPerSecond);
      QCOMPARE(flow.total.ls(), totalLs);
      QCOMPARE(flow.perPipe.ls(), perPipeLs);
      QCOMPARE(flow.perPipe.m3s(), perPipeLs / 1000);
      QCOMPARE(flow.perPipe.m3h(), perPipeLs * 3600 / 1000);
    } catch (const AppError &e) {
      QCOMPARE(e.message(), error);
    }
  }

  void twoPipesHalveTheSizedFlow() {
    DesignFlowInputs in = baseInputs(CalcType::RoofSingle, QStringLiteral("PVC-U排水管"));
    in.catchment.count = 2;
    const DesignFlow flow = designFlow(baseRain().q, in.catchment);
    const DesignFlowSizing sized = sizeDesignFlow(in, flow.perPipe, m_db, *m_pipes);
    // 12.72 L/s a pipe: De150 (15.23 L/s) and the standpipe De110 (12.8 L/s).
    QVERIFY(sized.outfallPipe && sized.outfallPipe->found);
    QCOMPARE(sized.outfallPipe->diameter, 150.0);
    QCOMPARE(sized.outfallPipe->slope, 10.0);
    QVERIFY(sized.standpipe);
    QCOMPARE(sized.standpipe->text, QStringLiteral("De110"));
    QVERIFY(!sized.suspended);
    QVERIFY(!sized.ditch);
    QVERIFY(designFlowText(in, baseRain(), flow, sized, TestSupport::simpleMeasurer())
                .contains(QStringLiteral("= 25.43/2 = 12.72(L/s)")));
  }

  // Nothing is sized for a flow of nothing or less: every search would otherwise "find" its
  // smallest size.
  void noSizingForAFlowNotAboveZero_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("material");
    QTest::addColumn<double>("flowLs");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative flow, single roof")
        << 1 << "PVC-U排水管" << -2.09
        << "单雨水管(沟)流量不大于0（-2.09(L/s)），不能选定管道或沟渠尺寸";
    QTest::newRow("zero flow, multi roof")
        << 2 << "PVC-U排水管" << 0.0 << "单雨水管(沟)流量不大于0（0(L/s)），不能选定管道或沟渠尺寸";
    QTest::newRow("negative flow, outdoor pipe")
        << 3 << "PVC-U排水管" << -0.5
        << "单雨水管(沟)流量不大于0（-0.5(L/s)），不能选定管道或沟渠尺寸";
    QTest::newRow("zero flow, open ditch")
        << 3 << "矩形明沟" << 0.0 << "单雨水管(沟)流量不大于0（0(L/s)），不能选定管道或沟渠尺寸";
    QTest::newRow("negative flow, covered ditch")
        << 3 << "梯形暗沟" << -10.05
        << "单雨水管(沟)流量不大于0（-10.05(L/s)），不能选定管道或沟渠尺寸";
  }
  void noSizingForAFlowNotAboveZero() {
    QFETCH(int, type);
    QFETCH(QString, material);
    QFETCH(double, flowLs);
    QFETCH(QString, message);
    const DesignFlowInputs in = baseInputs(CalcType(type), material);
    try {
      sizeDesignFlow(in, Flow::litresPerSecond(flowLs), m_db, *m_pipes);
      QFAIL("a flow not above zero was sized");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), message);
    }
  }

  void suspendedNeedsAtLeastTheOutfallDiameter() {
    const DesignFlowInputs in = baseInputs(CalcType::RoofMulti, QStringLiteral("PVC-U排水管"));
    const DesignFlow flow = designFlow(baseRain().q, in.catchment);
    const DesignFlowSizing sized = sizeDesignFlow(in, flow.perPipe, m_db, *m_pipes);
    QVERIFY(sized.suspended && sized.suspended->found);
    QVERIFY(sized.outfallPipe && sized.outfallPipe->found);
    QCOMPARE(sized.suspended->fillRatio, 0.8);
    QVERIFY(sized.suspended->diameter >= sized.outfallPipe->diameter);
  }

  // The ditch is sized from its section and the slope in ‰; the outfall pipe stays empty.
  void ditchSizedFromItsSection() {
    const DesignFlowInputs in = baseInputs(CalcType::OutdoorEstimate, QStringLiteral("梯形明沟"));
    const DesignFlow flow = designFlow(baseRain().q, in.catchment);
    const DesignFlowSizing sized = sizeDesignFlow(in, flow.perPipe, m_db, *m_pipes);
    QVERIFY(!sized.outfallPipe);
    QVERIFY(!sized.standpipe);
    QVERIFY(sized.ditch && sized.ditch->found);
    QCOMPARE(sized.ditch->section.gradient, 0.01);
    QCOMPARE(sized.ditch->section.sideSlope, 2.0);
    QCOMPARE(sized.ditch->depth, 0.054);
    QVERIFY(sized.ditch->capacity.ls() >= flow.perPipe.ls());
    QVERIFY(sized.outfallFound());
  }
};

LINSUAN_TEST(TestDesignFlow)
#include "test_design_flow.moc"
