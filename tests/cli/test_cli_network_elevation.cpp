// linsuan-cli network with a data file of version 1.40: the elevation columns after the 24 of the
// grid, the elevation item of the check block, the workbook's second sheet and the PDF sheet.
#include "chain_fixture_files.h"
#include "program_run.h"
#include "test_registry.h"
#include "zip_entries.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TestProcess::Run;

using ChainFixtureFiles::gbk;

QStringList file140() {
  return ChainFixtureFiles::chainWithElevations();
}

} // namespace

class TestCliNetworkElevation : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;

  Run run(const QStringList &args) { return TestProcess::runProgram(m_program, args); }

  QString fixture(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("fixture not written");
    return path;
  }

  static QList<QStringList> rows(const QString &out) {
    QList<QStringList> r;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
      r << line.split(u'\t');
    return r;
  }

private Q_SLOTS:
  void initTestCase() {
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
  }

  // The grid: 24 columns, then the eight elevation columns with the hand-computed values; the
  // check block ends with the elevation item.
  void printsTheElevations() {
    const Run r = run({"network", fixture(u"elev140.txt"_s, gbk(file140())), "--check"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString());
    const QList<QStringList> g = rows(r.out.left(r.out.indexOf(u"[规范校核]"_s)));
    QCOMPARE(g[0].size(), 32);
    QCOMPARE(g[0].mid(24), (QStringList{u"地面标高(起)m"_s, u"地面标高(终)m"_s,
                                        u"管内底标高(起)m"_s, u"管内底标高(终)m"_s, u"埋深(起)m"_s,
                                        u"埋深(终)m"_s, u"覆土(起)m"_s, u"覆土(终)m"_s}));
    QCOMPARE(g[1].mid(24), (QStringList{u"10.000"_s, u"9.950"_s, u"8.900"_s, u"8.750"_s, u"1.10"_s,
                                        u"1.20"_s, u"0.70"_s, u"0.80"_s}));
    QCOMPARE(g[2].mid(24), (QStringList{u"9.950"_s, u"9.900"_s, u"8.650"_s, u"8.470"_s, u"1.30"_s,
                                        u"1.43"_s, u"0.80"_s, u"0.93"_s}));
    QCOMPARE(g[3].mid(24), (QStringList{u"9.900"_s, u"9.700"_s, u"8.470"_s, u"8.310"_s, u"1.43"_s,
                                        u"1.39"_s, QString(), QString()}));
    const QString block = r.out.mid(r.out.indexOf(u"[规范校核]"_s));
    QVERIFY2(block.contains(u"  高程（管顶平接；管顶最小覆土0.70m，车行道下，第5.3.7条；"
                            "跌水井限值1.00m；埋深限值6.00m）：符合\n"
                            "    · 管段3-4：地面坡度2.50‰大于管道坡度2.00‰，"
                            "沟顶至地面的距离向下游减小\n"_s),
             qPrintable(block));
  }

  // A ground too low for the first pipe's given start: the cover found too small is broken;
  // without the first manhole's ground the elevations are not worked out, and stderr says why.
  void reportsWhatItFinds() {
    QStringList lines = file140();
    lines[8] = u"起点标高方式=管内底标高"_s;
    lines[9] = u"起点标高值=9.5"_s;
    Run r = run({"network", fixture(u"shallow.txt"_s, gbk(lines)), "--check"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"：不符合\n    × 检查井1（管段1-2起点）：管顶覆土0.10m < 0.70m"_s),
             qPrintable(r.out));

    lines = file140();
    lines[16].replace(u"|10|9.95"_s, u"||9.95"_s);
    lines[8] = u"起点标高方式=埋深"_s;
    lines[9] = u"起点标高值=1.5"_s;
    r = run({"network", fixture(u"noground.txt"_s, gbk(lines)), "--check"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, u"高程未推算：检查井1没有地面标高，无法由起点埋深推算管内底标高\n"_s);
    QVERIFY(r.out.contains(u"：未推算（检查井1没有地面标高，无法由起点埋深推算管内底标高）"_s));
    QCOMPARE(rows(r.out)[1][24], QString());
    QCOMPARE(rows(r.out)[1][26], QString());
  }

  // The workbook keeps its first sheet and adds the columns I–P of its second sheet; the PDF
  // sheet has them after the grid's columns.
  void writesTheWorkbookAndTheSheet() {
    const QString path = fixture(u"out140.txt"_s, gbk(file140()));
    const QString target = m_dir.filePath(u"高程.xlsx"_s);
    const Run r = run({"network", path, "--export", target});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QString error;
    const QMap<QString, QByteArray> parts = TestZip::readZip(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString second = QString::fromUtf8(parts.value(u"xl/worksheets/sheet2.xml"_s));
    QVERIFY(second.contains(u"<dimension ref=\"A1:P5\"/>"_s));
    QVERIFY(second.contains(
        u"<c r=\"I2\" s=\"7\" t=\"inlineStr\"><is><t>地面标高(起)m</t></is></c>"_s));
    QVERIFY(second.contains(u"<c r=\"P2\" s=\"7\" t=\"inlineStr\"><is><t>覆土(终)m</t></is>"_s));
    QVERIFY2(second.contains(u"<c r=\"K3\" s=\"13\"><v>8.900</v></c>"_s), qPrintable(second));
    QVERIFY(second.contains(u"<c r=\"N5\" s=\"11\"><v>1.39</v></c><c r=\"O5\" s=\"11\"/>"_s));
    // The first sheet is the one a chain without elevations has.
    const QString first = QString::fromUtf8(parts.value(u"xl/worksheets/sheet1.xml"_s));
    QVERIFY(!first.contains(u"8.900"_s));

    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed: scripts/setup.sh installs it");
    const QString pdf = m_dir.filePath(u"高程.pdf"_s);
    QVERIFY(run({"network", path, "--pdf", pdf}).exitCode == 0);
    QProcess text;
    text.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    text.waitForFinished(60000);
    const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {u"高(起)m"_s, u"8.900"_s, u"8.310"_s, u"1.39"_s})
      QVERIFY2(sheet.contains(expected), qPrintable(expected + u'\n' + sheet));
  }
};

LINSUAN_TEST(TestCliNetworkElevation)
#include "test_cli_network_elevation.moc"
