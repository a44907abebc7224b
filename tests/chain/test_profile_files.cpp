// The profile drawing as files, read back by readers of their own: the SVG with
// QXmlStreamReader, the DXF with ezdxf (Debian's python3-ezdxf, an independent reader; the test
// is skipped with a message where it is missing). Both must carry the layers, the pipe and ground
// lines at the elevations of the profile, and the table's texts.
#include "chain/profile_dxf.h"
#include "chain/profile_layout.h"
#include "chain/profile_svg.h"
#include "common/app_error.h"
#include "profile_fixture.h"
#include "test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace ProfileTest;

namespace {

// Both the ezdxf check and the DXF reader run this interpreter; if it is missing, the check fails
// and the DXF tests are skipped.
const char *const Python = "/usr/bin/python3";

// Everything of the DXF the tests look at, as JSON.
const char *const ReadDxf = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
out = {"errors": len(auditor.errors), "version": doc.dxfversion,
       "units": doc.header.get("$INSUNITS", 0),
       "layers": {l.dxf.name: l.dxf.color for l in doc.layers},
       "styles": {s.dxf.name: [s.dxf.font, s.dxf.get("bigfont", "")] for s in doc.styles},
       "polylines": [], "lines": 0, "texts": []}
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "LWPOLYLINE":
        out["polylines"].append({"layer": e.dxf.layer, "closed": bool(e.closed),
                                 "points": [[p[0], p[1]] for p in e.get_points("xy")]})
    elif kind == "LINE":
        out["lines"] += 1
    elif kind == "TEXT":
        out["texts"].append({"layer": e.dxf.layer, "text": e.dxf.text, "style": e.dxf.style,
                             "rotation": e.dxf.rotation, "halign": e.dxf.halign,
                             "valign": e.dxf.valign, "x": e.dxf.align_point[0],
                             "y": e.dxf.align_point[1]})
json.dump(out, sys.stdout)
)";

// Returns true only when `import ezdxf` finishes within 60 s with a normal exit and code 0; a
// process that cannot start fails waitForFinished and so counts as not installed.
bool ezdxfInstalled() {
  QProcess p;
  p.start(QString::fromLatin1(Python), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject readDxf(const QString &path) {
  QProcess p;
  // The script goes in with -c and the DXF path follows it, which the script reads as sys.argv[1].
  p.start(QString::fromLatin1(Python), {QStringLiteral("-c"), QString::fromLatin1(ReadDxf), path});
  // On a timeout or a non-zero exit only stderr is logged; stdout is still parsed, and output that
  // is not a JSON object yields an empty object, which the DXF test checks for.
  if (!p.waitForFinished(120000) || p.exitCode() != 0)
    qWarning() << p.readAllStandardError();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The vertices the invert and crown lines of threeSegments() have at 1:1000 / 1:100 on a sheet
// whose profile starts at `left` (station 0) and `baseline` (elevation `datum`), offset by dx.
QList<QPointF> expectedPipe(const ProfilePage &page, bool crown, double dx = 0) {
  // Each interior node appears twice, as the end of one segment and the start of the next, so
  // stations 40 and 90 repeat with the arriving and leaving inverts.
  const double stations[] = {0, 40, 40, 90, 90, 120};
  const double inverts[] = {8.5, 8.42, 8.32, 8.245, 6.9, 6.81};
  const double heights[] = {0.3, 0.3, 0.4, 0.4, 0.5, 0.5};
  QList<QPointF> points;
  // At 1:1000 a metre of station is 1 mm and at 1:100 a metre of height is 10 mm; for example, the
  // crown leaving node 2 lies left + 40 across and (8.32 + 0.4 − datum) × 10 above the baseline.
  for (int i = 0; i < 6; ++i)
    points << QPointF(dx + page.left + stations[i],
                      page.baseline + (inverts[i] + (crown ? heights[i] : 0) - page.datum) * 10);
  return points;
}

// Point lists match only when they have equal length and, in order, both coordinates lie within
// the tolerance.
bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b, double tolerance) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (qAbs(a[i].x() - b[i].x()) > tolerance || qAbs(a[i].y() - b[i].y()) > tolerance)
      return false;
  return true;
}

// Sheet ids come from every <g> without a class, and the height from the root <svg>.
struct SvgRead {
  QStringList sheets;
  QString height;
  // Per layer class of sheet 1: its open polylines and its texts with their transforms.
  QHash<QString, QList<QList<QPointF>>> polylines;
  // Each text is stored as its element text paired with its transform attribute.
  QHash<QString, QList<QPair<QString, QString>>> texts;
};

// A classed <g> sets the current layer and the next </g> clears it, so layer groups are read as
// holding no further groups; an unclassed <g> starts a new sheet, and only sheet-1's polylines and
// texts are kept.
SvgRead readSvg(const QByteArray &bytes) {
  SvgRead r;
  QXmlStreamReader xml(bytes);
  QString layer;
  QString sheet;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.name() == u"g" && !layer.isEmpty()) {
      layer.clear();
      continue;
    }
    if (!xml.isStartElement())
      continue;
    const auto a = xml.attributes();
    if (xml.name() == u"svg") {
      r.height = a.value(QLatin1String("height")).toString();
    } else if (xml.name() == u"g" && a.hasAttribute(QLatin1String("class"))) {
      layer = a.value(QLatin1String("class")).toString();
    } else if (xml.name() == u"g") {
      sheet = a.value(QLatin1String("id")).toString();
      r.sheets << sheet;
    } else if (sheet == u"sheet-1" && xml.name() == u"polyline") {
      QList<QPointF> points;
      // The points attribute is read as space-separated "x,y" pairs.
      for (const QString &pair : a.value(QLatin1String("points")).toString().split(u' ')) {
        const QStringList xy = pair.split(u',');
        points << QPointF(xy[0].toDouble(), xy[1].toDouble());
      }
      r.polylines[layer] << points;
    } else if (sheet == u"sheet-1" && xml.name() == u"text") {
      const QString transform = a.value(QLatin1String("transform")).toString();
      // readElementText consumes up to the text's end tag, so the loop resumes after it.
      r.texts[layer] << qMakePair(xml.readElementText(), transform);
    }
  }
  // A parse error is only logged; the caller sees what was read before it.
  if (xml.hasError())
    qWarning() << xml.errorString();
  return r;
}

} // namespace

class TestProfileFiles : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void svgCarriesTheDrawing() {
    const ProfileDrawing d = layoutProfile(threeSegments(), {1000, 100});
    const ProfilePage &page = d.pages[0];
    const SvgRead svg = readSvg(profileSvg(d));
    QCOMPARE(svg.sheets, QStringList{QStringLiteral("sheet-1")});
    QCOMPARE(svg.height, QStringLiteral("297.000mm"));
    // SVG's y runs downwards from the sheet's top.
    const auto flip = [&page](QList<QPointF> points) {
      for (QPointF &p : points)
        p.setY(page.height - p.y());
      return points;
    };
    const auto &pipes = svg.polylines[QStringLiteral("PIPE")];
    // The PIPE layer holds exactly two polylines, the invert first and the crown second.
    QCOMPARE(pipes.size(), 2);
    QVERIFY(samePoints(pipes[0], flip(expectedPipe(page, false)), 0.001));
    QVERIFY(samePoints(pipes[1], flip(expectedPipe(page, true)), 0.001));
    QCOMPARE(svg.polylines[QStringLiteral("GROUND")].size(), 1);
    // There is one ground point per node, four for the three segments.
    QCOMPARE(svg.polylines[QStringLiteral("GROUND")][0].size(), 4);
    const auto &texts = svg.texts[QStringLiteral("TEXT")];
    // Upright means the transform begins with rotate(-90; elevations and stations are upright,
    // while the drop-manhole mark and the pipe size are not.
    const auto has = [&texts](const QString &text, bool upright) {
      return std::any_of(texts.begin(), texts.end(), [&](const QPair<QString, QString> &t) {
        return t.first == text && t.second.startsWith(QStringLiteral("rotate(-90")) == upright;
      });
    };
    QVERIFY(has(QStringLiteral("8.320"), true));
    QVERIFY(has(QStringLiteral("0+040.000"), true));
    QVERIFY(has(QStringLiteral("跌水井"), false));
    QVERIFY(has(QStringLiteral("DN400"), false));
    const auto &table = svg.texts[QStringLiteral("TABLE")];
    QVERIFY(std::any_of(table.begin(), table.end(), [](const QPair<QString, QString> &t) {
      return t.first == QStringLiteral("管内底标高(m)");
    }));
  }

  // Several sheets stand one under the other; a title with markup characters stays text.
  void svgSheetsAndEscaping() {
    ChainProfile p = evenChain(10, 100);
    // The characters <, &, > and " in the title must be escaped in the bytes yet read back
    // unchanged.
    p.title = QStringLiteral("A<&>\"B");
    const QByteArray bytes = profileSvg(layoutProfile(p, {1000, 0}));
    const SvgRead svg = readSvg(bytes);
    // Ten 100 m segments at 1:1000 give four sheets of 3, 3, 3 and 1 segments, stacked to a height
    // of 4 × 297 = 1188 mm.
    QCOMPARE(svg.sheets.size(), 4);
    QCOMPARE(svg.height, QStringLiteral("1188.000mm"));
    QVERIFY(!bytes.contains("A<&>"));
    const auto &texts = svg.texts[QStringLiteral("TEXT")];
    QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QPair<QString, QString> &t) {
      return t.first == QStringLiteral("A<&>\"B 纵断面图");
    }));
  }

  void dxfReadBackByEzdxf() {
    if (!ezdxfInstalled())
      QSKIP("python3-ezdxf is not installed: the DXF is not read back (apt-get install "
            "python3-ezdxf)");
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("纵断面.dxf"));
    const ProfileDrawing d = layoutProfile(threeSegments(), {1000, 100});
    writeProfileDxf(path, d);
    const QJsonObject dxf = readDxf(path);
    QVERIFY(!dxf.isEmpty());
    QCOMPARE(dxf[u"errors"].toInt(), 0);
    QCOMPARE(dxf[u"version"].toString(), QStringLiteral("AC1015"));
    QCOMPARE(dxf[u"units"].toInt(), 4);
    const QJsonObject layers = dxf[u"layers"].toObject();
    for (const char *name : {"GROUND", "PIPE", "TEXT", "TABLE"})
      QVERIFY2(layers.contains(QLatin1String(name)), name);
    // Style HZ lists its font and its big font, in that order, as the script gathers them.
    const QJsonArray style = dxf[u"styles"].toObject()[u"HZ"].toArray();
    QCOMPARE(style.size(), 2);
    QCOMPARE(style[0].toString(), QStringLiteral("gbenor.shx"));
    QCOMPARE(style[1].toString(), QStringLiteral("gbcbig.shx"));

    QList<QList<QPointF>> pipes;
    QList<QList<QPointF>> grounds;
    int manholes = 0;
    // Closed PIPE polylines are the manholes, one per node; open PIPE polylines are the invert and
    // crown lines.
    for (const QJsonValue v : dxf[u"polylines"].toArray()) {
      const QJsonObject pl = v.toObject();
      QList<QPointF> points;
      for (const QJsonValue pt : pl[u"points"].toArray())
        points << QPointF(pt.toArray()[0].toDouble(), pt.toArray()[1].toDouble());
      const QString layer = pl[u"layer"].toString();
      if (layer == u"PIPE" && pl[u"closed"].toBool())
        ++manholes;
      else if (layer == u"PIPE")
        pipes << points;
      else if (layer == u"GROUND")
        grounds << points;
    }
    const ProfilePage &page = d.pages[0];
    QCOMPARE(pipes.size(), 2);
    // DXF y grows upwards as the layout's does, so the expected points need no flip, and the
    // tolerance is 1e-6 against the SVG's 0.001.
    QVERIFY(samePoints(pipes[0], expectedPipe(page, false), 1e-6));
    QVERIFY(samePoints(pipes[1], expectedPipe(page, true), 1e-6));
    QCOMPARE(manholes, 4);
    QCOMPARE(grounds.size(), 1);
    QCOMPARE(grounds[0].size(), 4);
    // The third ground point is node 3 at 8.8 m, placed (8.8 − datum) × 10 mm above the baseline.
    QVERIFY(qAbs(grounds[0][2].y() - (page.baseline + (8.8 - page.datum) * 10)) < 1e-6);
    QVERIFY(dxf[u"lines"].toInt() > 20);

    // Each text is matched on its alignment point's x, its rotation and layer, style HZ and
    // vertical alignment 2.
    struct Expect {
      QString text;
      QString layer;
      double x;
      double rotation;
    };
    // 8.320, the invert leaving node 2, sits 1.6 mm right of station 40; the table labels at x =
    // 40 and the title at x = 30 are sheet coordinates, not offsets from page.left.
    const Expect expected[] = {
        {QStringLiteral("跌水井"), QStringLiteral("TEXT"), page.left + 90, 0},
        {QStringLiteral("管内底标高(m)"), QStringLiteral("TABLE"), 40, 0},
        {QStringLiteral("坡度(‰)"), QStringLiteral("TABLE"), 40, 0},
        {QStringLiteral("8.320"), QStringLiteral("TEXT"), page.left + 41.6, 90},
        {QStringLiteral("0+090.000"), QStringLiteral("TEXT"), page.left + 90, 90},
        {QStringLiteral("DN400"), QStringLiteral("TEXT"), page.left + 65, 0},
        {QStringLiteral("雨水干管 纵断面图"), QStringLiteral("TEXT"), 30, 0},
    };
    const QJsonArray texts = dxf[u"texts"].toArray();
    for (const Expect &e : expected) {
      const bool found = std::any_of(texts.begin(), texts.end(), [&e](const QJsonValue &v) {
        const QJsonObject t = v.toObject();
        return t[u"text"].toString() == e.text && t[u"layer"].toString() == e.layer &&
               qAbs(t[u"x"].toDouble() - e.x) < 1e-6 &&
               qAbs(t[u"rotation"].toDouble() - e.rotation) < 1e-6 &&
               t[u"style"].toString() == u"HZ" && t[u"valign"].toInt() == 2;
      });
      QVERIFY2(found, qPrintable(e.text));
    }
  }

  // The sheets of a long chain lie side by side, 20 mm apart.
  void dxfSheetsSideBySide() {
    if (!ezdxfInstalled())
      QSKIP("python3-ezdxf is not installed: the DXF is not read back");
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.dxf"));
    // The four pages confirm the sheet split that the offsets below rely on.
    const ProfileDrawing d = layoutProfile(evenChain(10, 100), {1000, 0});
    QCOMPARE(d.pages.size(), size_t(4));
    writeProfileDxf(path, d);
    const QJsonArray texts = readDxf(path)[u"texts"].toArray();
    // Collects the x of every text equal to the given one, across all sheets.
    const auto xsOf = [&texts](const QString &text) {
      QList<double> xs;
      for (const QJsonValue v : texts)
        if (v.toObject()[u"text"].toString() == text)
          xs << v.toObject()[u"x"].toDouble();
      return xs;
    };
    // Sheet n is shifted n × 440 mm to the right, so sheet 4 (index 3) starts 1320 mm across.
    QCOMPARE(profileDxfSheetOffset(d, 3), 3 * 440.0);
    // Node 10 (station 900 m) ends sheet 3 and opens sheet 4.
    const QList<double> node10 = xsOf(QStringLiteral("0+900.000"));
    QCOMPARE(node10.size(), 2);
    // Sheet 3 begins at node 7, station 600, so node 10 at 900 m lies 300 mm into it; on sheet 4
    // it is the first node, at page.left.
    QVERIFY(qAbs(node10[0] - (2 * 440.0 + d.pages[2].left + 300)) < 1e-6);
    QVERIFY(qAbs(node10[1] - (3 * 440.0 + d.pages[3].left)) < 1e-6);
    const QList<double> title =
        xsOf(QStringLiteral("横向比例 1:1000  竖向比例 1:50  第 4 张 共 4 张"));
    QCOMPARE(title.size(), 1);
    // The title line appears only once, on the last sheet, so its x lies past sheet 4's offset.
    QVERIFY(title[0] > 3 * 440.0);
  }

  // Texts in the drawing's code page (GBK), a character GBK lacks as \U+XXXX, control characters
  // dropped: a title with 𠀀 (U+20000, outside GBK) and a tab.
  void dxfTextEncoding() {
    ChainProfile p = threeSegments();
    // ‰ exists in GBK and U+20000 does not, and the tab is a control character.
    p.title = QStringLiteral("雨水‰\t𠀀");
    const QByteArray dxf = profileDxf(layoutProfile(p, {1000, 100}));
    QVERIFY(dxf.contains("$DWGCODEPAGE\n  3\nANSI_936\n"));
    QStringEncoder gbk("GBK");
    // The tab vanishes, U+20000 becomes \U+20000, and the space is the one that joins the title to
    // 纵断面图.
    const QByteArray expected =
        gbk.encode(QStringLiteral("雨水‰")) + "\\U+20000 " + gbk.encode(QStringLiteral("纵断面图"));
    // Because it is bounded by newlines, the text must make up a whole DXF value line.
    QVERIFY(dxf.contains("\n" + expected + "\n"));
    QVERIFY(!dxf.contains('\t'));
  }

  // A file that cannot be written is an error, and nothing is left behind.
  void unwritableTarget() {
    const QTemporaryDir dir;
    const ProfileDrawing d = layoutProfile(threeSegments());
    const QString path = dir.filePath(QStringLiteral("no/such/folder/p.dxf"));
    QVERIFY_THROWS_EXCEPTION(AppError, writeProfileDxf(path, d));
    QVERIFY_THROWS_EXCEPTION(AppError, writeProfileSvg(path, d));
    // Neither the DXF writer nor the SVG writer leaves a file at the path.
    QVERIFY(!QFile::exists(path));
  }
};

LINSUAN_TEST(TestProfileFiles)
#include "test_profile_files.moc"
