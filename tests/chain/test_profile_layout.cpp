// The profile drawing laid out: where the ground, crown, invert and manholes lie for given and
// chosen scales, what the table under it says, how a long chain is cut into sheets, and the
// profiles and scales it refuses.
#include "chain/profile_layout.h"
#include "common/app_error.h"
#include "profile_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace ProfileTest;

Q_DECLARE_METATYPE(ChainProfile)

namespace {

const ProfilePolyline *findCurve(const ProfilePage &page, ProfileCurve curve, int nth = 0) {
  for (const ProfilePolyline &p : page.polylines)
    if (p.curve == curve && nth-- == 0)
      return &p;
  return nullptr;
}

std::vector<const ProfileText *> textsOf(const ProfilePage &page, const QString &text) {
  std::vector<const ProfileText *> found;
  for (const ProfileText &t : page.texts)
    if (t.text == text)
      found.push_back(&t);
  return found;
}

} // namespace

class TestProfileLayout : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // At 1:1000 / 1:100 a metre along the chain is 1 mm, a metre of height 10 mm: the vertices of
  // the invert and crown lines, the ground line and the manholes stand where the elevations say.
  void linesFollowTheElevations() {
    const ChainProfile p = threeSegments();
    const ProfileDrawing d = layoutProfile(p, {1000, 100});
    QCOMPARE(d.horizontalScale, 1000);
    QCOMPARE(d.verticalScale, 100);
    QCOMPARE(d.pages.size(), size_t(1));
    const ProfilePage &page = d.pages[0];
    const auto px = [&](double station) { return page.left + station; };
    const auto py = [&](double elevation) { return page.baseline + (elevation - page.datum) * 10; };
    // The datum lies below the lowest invert, 6.810, on a whole step of the ruler.
    QVERIFY(page.datum < 6.81 && page.datum > 5);

    const ProfilePolyline *invert = findCurve(page, ProfileCurve::Invert);
    const ProfilePolyline *crown = findCurve(page, ProfileCurve::Crown);
    QVERIFY(invert && crown);
    QCOMPARE(invert->layer, ProfileLayer::Pipe);
    // Start and end of each segment: 8.500 → 8.420, 8.320 → 8.245, 6.900 → 6.810.
    const double stations[] = {0, 40, 40, 90, 90, 120};
    const double inverts[] = {8.5, 8.42, 8.32, 8.245, 6.9, 6.81};
    const double heights[] = {0.3, 0.3, 0.4, 0.4, 0.5, 0.5};
    QCOMPARE(invert->points.size(), size_t(6));
    QCOMPARE(crown->points.size(), size_t(6));
    for (size_t i = 0; i < 6; ++i) {
      QCOMPARE(invert->points[i].x, px(stations[i]));
      QVERIFY(qAbs(invert->points[i].y - py(inverts[i])) < 1e-9);
      QVERIFY(qAbs(crown->points[i].y - py(inverts[i] + heights[i])) < 1e-9);
    }
    // Crown matching at node 2: the crowns meet (8.720), the inverts step down by 0.1 m = 1 mm.
    QVERIFY(qAbs(crown->points[1].y - crown->points[2].y) < 1e-9);
    QVERIFY(qAbs(invert->points[1].y - invert->points[2].y - 1.0) < 1e-9);

    const ProfilePolyline *ground = findCurve(page, ProfileCurve::Ground);
    QVERIFY(ground);
    QCOMPARE(ground->layer, ProfileLayer::Ground);
    QCOMPARE(ground->points.size(), size_t(4));
    const double grounds[] = {10.0, 9.9, 8.8, 8.5};
    for (size_t i = 0; i < 4; ++i)
      QVERIFY(qAbs(ground->points[i].y - py(grounds[i])) < 1e-9);

    // A manhole per node from its lowest invert up to the ground; node 3's drop of 1.345 m is a
    // drop manhole, wider and marked.
    for (int k = 0; k < 4; ++k) {
      const ProfilePolyline *m = findCurve(page, ProfileCurve::Manhole, k);
      QVERIFY(m);
      QVERIFY(m->closed);
      double low = 1e9, high = -1e9, left = 1e9, right = -1e9;
      for (const ProfilePoint &pt : m->points) {
        low = std::min(low, pt.y);
        high = std::max(high, pt.y);
        left = std::min(left, pt.x);
        right = std::max(right, pt.x);
      }
      QVERIFY(qAbs(high - py(grounds[k])) < 1e-9);
      QCOMPARE((left + right) / 2, px(p.nodes[size_t(k)].station));
      QCOMPARE(right - left > 3, k == 2);
    }
    const ProfilePolyline *third = findCurve(page, ProfileCurve::Manhole, 2);
    double low = 1e9;
    for (const ProfilePoint &pt : third->points)
      low = std::min(low, pt.y);
    QVERIFY(qAbs(low - py(6.9)) < 1e-9);
    const auto drop = textsOf(page, QStringLiteral("跌水井"));
    QCOMPARE(drop.size(), size_t(1));
    QCOMPARE(drop[0]->at.x, px(90));
  }

  // The table: stations in the kilometre form, elevations and depths with 3 decimals upright at
  // their node (two inverts at a drop, the arriving one left), sizes, slopes and lengths between
  // the nodes.
  void tableWritesTheValues() {
    const ProfileDrawing d = layoutProfile(threeSegments(), {1000, 100});
    const ProfilePage &page = d.pages[0];
    const auto px = [&](double station) { return page.left + station; };
    struct Expect {
      QString text;
      double x;
      double angle;
    };
    const Expect expected[] = {
        {QStringLiteral("0+000.000"), px(0), 90},    {QStringLiteral("0+120.000"), px(120), 90},
        {QStringLiteral("10.000"), px(0), 90},       {QStringLiteral("8.800"), px(90), 90},
        {QStringLiteral("8.500"), px(0), 90},        {QStringLiteral("8.420"), px(40) - 1.6, 90},
        {QStringLiteral("8.320"), px(40) + 1.6, 90}, {QStringLiteral("8.245"), px(90) - 1.6, 90},
        {QStringLiteral("6.900"), px(90) + 1.6, 90}, {QStringLiteral("6.810"), px(120), 90},
        {QStringLiteral("1.500"), px(0), 90},        {QStringLiteral("1.480"), px(40) - 1.6, 90},
        {QStringLiteral("1.580"), px(40) + 1.6, 90}, {QStringLiteral("1.690"), px(120), 90},
        {QStringLiteral("DN300"), px(20), 0},        {QStringLiteral("d500"), px(105), 0},
        {QStringLiteral("1.50"), px(65), 0},         {QStringLiteral("50.00"), px(65), 0},
        {QStringLiteral("2-3"), px(65), 0},
    };
    for (const Expect &e : expected) {
      const auto found = textsOf(page, e.text);
      const bool there = std::any_of(found.begin(), found.end(), [&e](const ProfileText *t) {
        return qAbs(t->at.x - e.x) < 1e-9 && t->angle == e.angle && t->layer == ProfileLayer::Text;
      });
      QVERIFY2(there, qPrintable(e.text));
    }
    // Ground 8.500 at node 4 and invert 8.500 at node 1: the same text twice, nowhere else.
    QCOMPARE(textsOf(page, QStringLiteral("8.500")).size(), size_t(2));
    for (const char16_t *label : {u"桩号/管段", u"地面标高(m)", u"管内底标高(m)", u"埋深(m)",
                                  u"管径", u"坡度(‰)", u"管长(m)"}) {
      const auto found = textsOf(page, QString::fromUtf16(label));
      QCOMPARE(found.size(), size_t(1));
      QCOMPARE(found[0]->layer, ProfileLayer::Table);
    }
    QVERIFY(
        !textsOf(page, QStringLiteral("横向比例 1:1000  竖向比例 1:100  第 1 张 共 1 张")).empty());
    QVERIFY(!textsOf(page, QStringLiteral("雨水干管 纵断面图")).empty());
  }

  // A node without ground elevation breaks the ground line and leaves its cells empty; its
  // manhole reaches the crown.
  void missingGroundBreaksTheLine() {
    ChainProfile p = threeSegments();
    p.nodes[1].ground.reset();
    p.segments[0].burialEnd.reset();
    p.segments[1].burialStart.reset();
    const ProfilePage page = layoutProfile(p, {1000, 100}).pages[0];
    QVERIFY(findCurve(page, ProfileCurve::Ground, 0));
    QCOMPARE(findCurve(page, ProfileCurve::Ground, 0)->points.size(), size_t(2));
    QVERIFY(!findCurve(page, ProfileCurve::Ground, 1));
    QVERIFY(textsOf(page, QStringLiteral("9.900")).empty());
    QVERIFY(textsOf(page, QStringLiteral("1.480")).empty());
    const ProfilePolyline *m = findCurve(page, ProfileCurve::Manhole, 1);
    double high = -1e9;
    for (const ProfilePoint &pt : m->points)
      high = std::max(high, pt.y);
    QVERIFY(qAbs(high - (page.baseline + (8.72 - page.datum) * 10)) < 1e-9);
  }

  // Sheets: whole segments per sheet, each sheet starting at the node where the last one ended;
  // without a scale the largest standard one that fits one sheet, else 1:2000 on several.
  void sheetsAndChosenScales_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("expectedScale");
    QTest::addColumn<QList<int>>("perSheet");
    QTest::newRow("120 m fits 1:500") << 3 << 40.0 << 0 << 500 << QList<int>{3};
    QTest::newRow("60 m fits 1:200") << 3 << 20.0 << 0 << 200 << QList<int>{3};
    QTest::newRow("1 km at 1:2000 on two") << 10 << 100.0 << 0 << 2000 << QList<int>{6, 4};
    QTest::newRow("1 km at 1:1000 given") << 10 << 100.0 << 1000 << 1000 << QList<int>{3, 3, 3, 1};
    QTest::newRow("a 900 m segment") << 2 << 900.0 << 0 << 5000 << QList<int>{1, 1};
  }
  void sheetsAndChosenScales() {
    QFETCH(int, count);
    QFETCH(double, length);
    QFETCH(int, horizontal);
    QFETCH(int, expectedScale);
    QFETCH(QList<int>, perSheet);
    const ChainProfile p = evenChain(count, length);
    const ProfileDrawing d = layoutProfile(p, {horizontal, 0});
    QCOMPARE(d.horizontalScale, expectedScale);
    QList<int> got;
    int next = 0;
    for (const ProfilePage &page : d.pages) {
      got << page.segmentCount;
      QCOMPARE(page.firstSegment, next);
      QCOMPARE(page.stationOrigin, p.nodes[size_t(next)].station);
      next += page.segmentCount;
      // Every sheet's lines stay inside the sheet.
      for (const ProfilePolyline &pl : page.polylines)
        for (const ProfilePoint &pt : pl.points)
          QVERIFY(pt.x >= 0 && pt.x <= page.width && pt.y >= 0 && pt.y <= page.height);
    }
    QCOMPARE(got, perSheet);
    QVERIFY(d.verticalScale > 0);
  }

  // The vertical scale chosen is the largest that lets every sheet's heights fit.
  void chosenVerticalScale() {
    // 120 m from 10.000 down to 6.810: 3.19 m plus the datum's step fit at 1:50.
    QCOMPARE(layoutProfile(threeSegments()).verticalScale, 50);
    ChainProfile deep = threeSegments();
    deep.nodes[0].ground = 30.0; // 23.19 m of height: not at 1:100 (231.9 mm), at 1:200
    QCOMPARE(layoutProfile(deep).verticalScale, 200);
  }

  void refusals_data() {
    QTest::addColumn<ChainProfile>("profile");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QString>("message");
    const ChainProfile good = threeSegments();
    QTest::newRow("no segments") << ChainProfile{} << 0 << 0 << QStringLiteral("没有管段");
    ChainProfile fewNodes = good;
    fewNodes.nodes.pop_back();
    QTest::newRow("nodes") << fewNodes << 0 << 0
                           << QStringLiteral("检查井数（3）应比管段数（3）多 1");
    ChainProfile nan = good;
    nan.segments[1].invertEnd = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN") << nan << 0 << 0 << QStringLiteral("管段 2-3 的数值不是有限的数");
    ChainProfile infGround = good;
    infGround.nodes[2].ground = std::numeric_limits<double>::infinity();
    QTest::newRow("inf ground") << infGround << 0 << 0 << QStringLiteral("检查井 3 的桩号或标高");
    ChainProfile back = good;
    back.nodes[2].station = 10;
    QTest::newRow("station backwards") << back << 0 << 0 << QStringLiteral("检查井 3 的桩号小于");
    QTest::newRow("segment longer than a sheet")
        << evenChain(2, 500) << 1000 << 0
        << QStringLiteral("管段 1-2 长 500.00 m，按横向比例 1:1000 超出一张图幅");
    ChainProfile deep = good;
    deep.nodes[0].ground = 30.0;
    QTest::newRow("too high at 1:100")
        << deep << 1000 << 100 << QStringLiteral("按竖向比例 1:100 超出图幅");
  }
  void refusals() {
    QFETCH(ChainProfile, profile);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(QString, message);
    try {
      layoutProfile(profile, {horizontal, vertical});
      QFAIL("no error");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
  }

  void scalesAndStations() {
    const std::pair<QString, std::optional<int>> scales[] = {
        {QStringLiteral("1:1000"), 1000},
        {QStringLiteral(" 1：500 "), 500},
        {QStringLiteral("200"), 200},
        {QStringLiteral("1:0"), std::nullopt},
        {QStringLiteral("1:-5"), std::nullopt},
        {QStringLiteral("2:100"), std::nullopt},
        {QStringLiteral("1:1e3"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("1:200000"), std::nullopt},
    };
    for (const auto &[text, value] : scales)
      QVERIFY2(parseProfileScale(text) == value, qPrintable(text));
    const std::pair<double, QString> stations[] = {
        {0, QStringLiteral("0+000.000")},      {125, QStringLiteral("0+125.000")},
        {1234.5, QStringLiteral("1+234.500")}, {999.9996, QStringLiteral("1+000.000")},
        {10000, QStringLiteral("10+000.000")}, {-12.5, QStringLiteral("-0+012.500")},
    };
    for (const auto &[metres, text] : stations)
      QCOMPARE(profileStationText(metres), text);
  }
};

LINSUAN_TEST(TestProfileLayout)
#include "test_profile_layout.moc"
