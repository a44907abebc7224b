// linsuan-cli network: a data file of the outdoor chain loaded as the window loads it, 复算 or
// 初算 on the shipped catalogue, the grid and the totals printed; files it cannot use fail.
#include "../chain/swmm_inp_parser.h"
#include "common/number_format.h"
#include "program_run.h"
#include "test_registry.h"
#include "zip_entries.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using TestProcess::Run;

QByteArray gbk(const QStringList &lines) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes = encoder.encode(lines.join(QStringLiteral("\r\n")) + "\r\n");
  if (encoder.hasError())
    qFatal("fixture text outside GBK");
  return bytes;
}

// 重庆 江北区: q = 1111(1 + 0.945 lg P)/(t + 9.713)^0.561 L/(s·ha).
double jiangbeiQ(double P, double t) {
  return 1111 * (1 + 0.945 * std::log10(P)) / std::pow(t + 9.713, 0.561);
}

// Two sized concrete pipes and an open rectangular ditch with its depth, t1 = 12 min.
QStringList file130() {
  return {QStringLiteral("室外详细计算文件，版本号1.30，"),
          QStringLiteral("省=重庆"),
          QStringLiteral("市=江北区"),
          QStringLiteral("重现期=3"),
          QStringLiteral("地面集水时间t1=12"),
          QStringLiteral("默认管道材质=钢筋混凝土管"),
          QStringLiteral("按内径计算=0"),
          QStringLiteral("默认坡度=3"),
          QStringLiteral("管段数=3"),
          QStringLiteral(
              "1=50|0.5|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|0"),
          QStringLiteral(
              "2=60|0.7|0|3|0|0|0|0.6|0|0|2|0|钢筋混凝土管|0|0|0|0|d|500|500|0|0|0|0|0|0|0|0"),
          QStringLiteral(
              "3=80|0.8|0|3|0|0|0|0.6|0|0|0|0|矩形明沟|0.015|1.2|0.5|0||0|0|2|0|0|0|0|0|0|0")};
}

// The first two segments in the column layout of 1.10, which names no place.
QStringList file110() {
  return {QStringLiteral("室外详细计算文件，版本号1.10，"),
          QStringLiteral("管段编号,1-2,2-3"),
          QStringLiteral("管段长度m,50.00,60.00"),
          QStringLiteral("汇水面积ha,0.5000,0.7000"),
          QStringLiteral("转输面积ha,,0.5000"),
          QStringLiteral("重现期Y,3.0,3.0"),
          QStringLiteral("降雨历时min,12.00,13.00"),
          QStringLiteral("管内时间min,1.00,1.00"),
          QStringLiteral("暴雨强度L/s.ha,,"),
          QStringLiteral("径流系数,0.600,0.600"),
          QStringLiteral("平均径流系数,,"),
          QStringLiteral("单位流量(L/s)/ha,,"),
          QStringLiteral("附加流量L/s,0.00,2.00"),
          QStringLiteral("设计流量L/s,,"),
          QStringLiteral("管(沟)材质,钢筋混凝土管,钢筋混凝土管"),
          QStringLiteral("管径|沟底宽(m),d400,d500"),
          QStringLiteral("内径mm|沟W×H(m),400,500"),
          QStringLiteral("坡度‰,3.00,3.00"),
          QStringLiteral("流速m/s,,"),
          QStringLiteral("排水能力L/s,,"),
          QStringLiteral("管道坡降m,,")};
}

// The chain of file130 as 主线 of a network, with 支线A of two concrete pipes joining its
// manhole 2.
QStringList file150() {
  QStringList lines = file130();
  lines[0] = QStringLiteral("室外详细计算文件，版本号1.50，");
  const QStringList records = lines.mid(9);
  lines = lines.mid(0, 8);
  lines << QStringLiteral("管线数=2") << QStringLiteral("管线1=主线")
        << QStringLiteral("管线1接入=") << QStringLiteral("管线1管段数=3");
  for (int k = 0; k < 3; ++k)
    lines << QStringLiteral("1-") + records[k];
  lines << QStringLiteral("管线2=支线A") << QStringLiteral("管线2接入=1,2")
        << QStringLiteral("管线2管段数=2")
        << QStringLiteral(
               "2-1=70|0.6|0|3|0|0|0|0.7|0|0|0|0|钢筋混凝土管|0|0|0|0|d|0|0|4|0|0|0|0|0|0|0")
        << QStringLiteral(
               "2-2=40|0.3|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|0|0|4|0|0|0|0|0|0|0");
  return lines;
}

} // namespace

class TestCliNetwork : public QObject {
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
    // A copy beside which no custom files lie, so the shipped catalogue alone counts.
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
  }

  // 复算 of a 1.30 file: the place, t1 and 按内径计算 come from the file; each segment keeps its
  // diameter or depth; the rain flow of each segment uses its own duration.
  void recalculatesA130File() {
    const Run r = run({"network", fixture(QStringLiteral("net130.txt"), gbk(file130()))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString());
    const QList<QStringList> g = rows(r.out);
    QCOMPARE(g.size(), 6);
    QCOMPARE(g[0].size(), 24);
    QCOMPARE(g[0][0], QStringLiteral("管段编号"));
    QCOMPARE(g[0][19], QStringLiteral("内径mm|沟W×H(m)"));
    for (int k = 1; k <= 3; ++k)
      QCOMPARE(g[k].size(), 24);
    QCOMPARE(g[1][0], QStringLiteral("1-2"));
    QCOMPARE(g[3][0], QStringLiteral("3-4"));
    QCOMPARE(g[1][4], QStringLiteral("12.00"));
    QCOMPARE(g[1][12], formatSignificant(3, 2, jiangbeiQ(3, 12)));
    QCOMPARE(g[1][18], QStringLiteral("d400"));
    QCOMPARE(g[1][19], QStringLiteral("400"));
    QCOMPARE(g[2][20], QStringLiteral("3.00")); // the file's default slope for a slope of 0
    QCOMPARE(g[2][15], QStringLiteral("2.00"));
    QCOMPARE(g[3][17], QStringLiteral("矩形明沟 n=0.015"));
    QCOMPARE(g[3][19], QStringLiteral("1.20×0.50"));
    // Segment 2 starts when the water of segment 1 arrives: t1 + L1 / V1.
    const double v1 = g[1][21].toDouble();
    QVERIFY(v1 > 0);
    QVERIFY(std::fabs(g[2][4].toDouble() - (12 + 50 / v1 / 60)) < 0.02);
    for (int k = 1; k <= 3; ++k)
      QVERIFY(!g[k][22].isEmpty());
    QCOMPARE(g[4], (QStringList{QStringLiteral("管(沟)总长(不含支管)"), QStringLiteral("190.00")}));
    QCOMPARE(g[5], (QStringList{QStringLiteral("总汇水面积"), QStringLiteral("2.0000")}));
  }

  // A 1.10 file names no place: it comes from --province and --city (pinyin initials work);
  // its diameters stay, 按内径计算 is on.
  void loadsA110FileAtTheGivenPlace() {
    const QString path = fixture(QStringLiteral("net110.txt"), gbk(file110()));
    const Run missing = run({"network", path});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("--province")), qPrintable(missing.err));
    QCOMPARE(missing.out, QString());

    const Run r = run({"network", path, "--province", "cq", "--city", QStringLiteral("江北区")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QList<QStringList> g = rows(r.out);
    QCOMPARE(g.size(), 5);
    QCOMPARE(g[1][4], QStringLiteral("12.00"));
    QCOMPARE(g[1][12], formatSignificant(3, 2, jiangbeiQ(3, 12)));
    QCOMPARE(g[1][18], QStringLiteral("d400"));
    QCOMPARE(g[2][18], QStringLiteral("d500"));
    QCOMPARE(g[2][15], QStringLiteral("2.00"));
    QCOMPARE(g[3][1], QStringLiteral("110.00"));

    // The same network from the 1.30 file gives the same first two rows.
    QStringList lines = file130();
    lines[8] = QStringLiteral("管段数=2");
    lines.removeAt(11);
    lines[6] = QStringLiteral("按内径计算=-1");
    const Run same = run({"network", fixture(QStringLiteral("two130.txt"), gbk(lines))});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(rows(same.out).mid(1, 2), g.mid(1, 2));
  }

  // A value no segment can hold stops the run before anything is calculated or checked.
  void refusesGarbageValues() {
    QStringList lines = file130();
    lines[10].replace(QStringLiteral("2=60|0.7|0|3|0|0|0|0.6|"),
                      QStringLiteral("2=60|0.7|0|3|0|0|0|7|"));
    const Run r = run({"network", fixture(QStringLiteral("psi7.txt"), gbk(lines)), "--check"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("出错：数据文件第11行：管段2的本段径流系数7超出范围"
                                             "（应大于0且不大于1）"));
    QVERIFY(r.out.isEmpty());
  }

  // 复算 of segments never sized stops at the first with the program's message, after the grid;
  // 初算 of the same file chooses the diameters.
  void stopsAfterTheGridAndInitialSizes() {
    QStringList lines = file130();
    lines[8] = QStringLiteral("管段数=2");
    lines.removeAt(11);
    lines[9].replace(QStringLiteral("|d|400|400|"), QStringLiteral("||0|0|"));
    const QString path = fixture(QStringLiteral("unsized.txt"), gbk(lines));
    const Run r = run({"network", path});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("管段\"1-2\"还没有管径，请先初算或者填写管径！"));
    QCOMPARE(rows(r.out).size(), 5);
    QCOMPARE(rows(r.out)[1][18], QString());

    const Run initial = run({"network", path, "--initial"});
    QVERIFY2(initial.exitCode == 0, qPrintable(initial.err));
    QVERIFY(rows(initial.out)[1][18].startsWith(u'd'));
  }

  // --export writes the workbook of the calculated chain (".xlsx" added): its string table holds
  // three strings a segment, its rows follow the grid; a chain that stopped writes none.
  void exportsTheWorkbook() {
    const QString path = fixture(QStringLiteral("export130.txt"), gbk(file130()));
    const QString target = m_dir.filePath(QStringLiteral("江北"));
    const Run r = run({"network", path, "--export", target});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(rows(r.out), rows(run({"network", path}).out));
    QString error;
    const QMap<QString, QByteArray> parts = TestZip::readZip(target + u".xlsx"_s, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString strings = QString::fromUtf8(parts.value(u"xl/sharedStrings.xml"_s));
    QVERIFY2(strings.contains(u"count=\"40\" uniqueCount=\"40\""_s), qPrintable(strings.left(300)));
    QVERIFY(strings.contains(u"矩形明沟 n=0.015"_s));
    QVERIFY(strings.contains(u"重庆-江北区"_s));
    const QString sheet = QString::fromUtf8(parts.value(u"xl/worksheets/sheet1.xml"_s));
    QVERIFY(sheet.contains(u"<row r=\"16\""_s));
    QVERIFY(!sheet.contains(u"<row r=\"17\""_s));
    // Column B of row 14 is segment 1's length as the grid shows it.
    QVERIFY(sheet.contains(u"<c r=\"B14\" s=\"11\"><v>"_s + rows(r.out)[1][1] + u"</v>"_s));

    QStringList lines = file130();
    lines[9].replace(QStringLiteral("|d|400|400|"), QStringLiteral("||0|0|"));
    const QString stopped = m_dir.filePath(QStringLiteral("stopped.xlsx"));
    const Run s =
        run({"network", fixture(QStringLiteral("stop.txt"), gbk(lines)), "--export", stopped});
    QCOMPARE(s.exitCode, 1);
    QVERIFY2(s.err.contains(QStringLiteral("未输出计算书")), qPrintable(s.err));
    QVERIFY(!QFile::exists(stopped));
  }

  // --pdf writes the chain's sheet: the title block given, the header and every segment, the
  // totals and the page number; a chain that stopped writes none.
  void writesTheSheet() {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed: scripts/setup.sh installs it");
    const QString path = fixture(QStringLiteral("sheet130.txt"), gbk(file130()));
    const QString pdf = m_dir.filePath(QStringLiteral("江北.pdf"));
    const Run r = run({"network", path, "--pdf", pdf, "--project", u"滨江新区道路工程"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const auto pdfText = [&pdftotext](const QString &file) {
      QProcess text;
      text.start(pdftotext, {u"-layout"_s, file, u"-"_s});
      text.waitForFinished(60000);
      return QString::fromUtf8(text.readAllStandardOutput());
    };
    const QString sheet = pdfText(pdf);
    for (const QString &expected :
         {u"滨江新区道路工程"_s, u"室外雨水管渠水力计算表"_s, u"1-2"_s, u"2-3"_s, u"3-4"_s,
          u"矩形明沟"_s, u"第 1 页 共 1 页"_s, u"190.00"_s})
      QVERIFY2(sheet.contains(expected), qPrintable(expected + u'\n' + sheet));
    QVERIFY(!sheet.contains(u"[规范校核]"_s));

    // --check: the block of every segment after the totals, and on a page of its own after the
    // table in the PDF.
    const QString checked = m_dir.filePath(QStringLiteral("江北校核.pdf"));
    const Run c = run({"network", path, "--check", "--pdf", checked});
    QVERIFY2(c.exitCode == 0, qPrintable(c.err));
    const QString out = c.out;
    const qsizetype block = out.indexOf(u"[规范校核]"_s);
    QVERIFY2(block > out.indexOf(u"总汇水面积"_s), qPrintable(out));
    for (const QString &segment : {u"管段1-2"_s, u"管段2-3"_s, u"管段3-4"_s})
      QVERIFY2(out.indexOf(segment, block) > block, qPrintable(segment));
    QCOMPARE(rows(out.left(block)), rows(r.out));
    const QString checkedSheet = pdfText(checked);
    const qsizetype second = checkedSheet.indexOf(u"第 1 页 共 2 页"_s);
    QVERIFY2(second > 0, qPrintable(checkedSheet));
    QVERIFY(checkedSheet.indexOf(u"[规范校核]"_s) > second);
    QVERIFY(checkedSheet.indexOf(u"管段3-4"_s) > second);
    QVERIFY(checkedSheet.contains(u"第 2 页 共 2 页"_s));

    QStringList lines = file130();
    lines[9].replace(QStringLiteral("|d|400|400|"), QStringLiteral("||0|0|"));
    const QString stopped = m_dir.filePath(QStringLiteral("stopped.pdf"));
    const Run s =
        run({"network", fixture(QStringLiteral("stop.txt"), gbk(lines)), "--pdf", stopped});
    QCOMPARE(s.exitCode, 1);
    QVERIFY(!QFile::exists(stopped));
  }

  // Files that cannot be used: their message on standard error, exit 1, no grid.
  void unusableFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("foreign") << gbk({QStringLiteral("管段数=1")})
                             << QStringLiteral("该文件不是室外详细计算数据文件！！");
    QTest::newRow("unknown version") << gbk({QStringLiteral("室外详细计算文件，版本号9.99")})
                                     << QStringLiteral("版本号无法识别");
    QStringList bad = file130();
    bad[10].replace(QStringLiteral("|0.7|"), QStringLiteral("|0,7|"));
    QTest::newRow("field no number")
        << gbk(bad)
        << QStringLiteral("出错：数据文件第11行：管段2的本段汇水面积“0,7”不是有效的数值");
    QTest::newRow("utf-16 without mark")
        << QByteArray("\x01\x00\x02\x00=\x00", 6) << QStringLiteral("UTF-16");
  }
  void unusableFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const Run r = run({"network", fixture(QStringLiteral("unusable.txt"), bytes)});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    const Run missing = run({"network", m_dir.filePath(QStringLiteral("no-such-file.txt"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.startsWith(QStringLiteral("出错：")));
  }

  void usage() {
    QCOMPARE(run({"network"}).exitCode, 2);
    QCOMPARE(run({"network", "a.txt", "--province", "cq"}).exitCode, 2);
    QVERIFY(run({"--help"}).out.contains(QStringLiteral("linsuan-cli network FILE")));
  }

  // A network file: every chain printed under its name and junction, the totals of the network,
  // the junction checked, and a SWMM model that reads back whole with the city's design storm.
  void networkFileWithSwmm() {
    const QString path = fixture(QStringLiteral("net150.txt"), gbk(file150()));
    const QString inp = m_dir.filePath(QStringLiteral("管网.inp"));
    const Run r = run({"network", path, "--initial", "--check", "--swmm", inp});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("[管线] 主线\n")));
    QVERIFY(r.out.contains(QStringLiteral("[管线] 支线A → 主线 2\n")));
    QVERIFY(r.out.contains(QStringLiteral("[管网] 2条管线，5个管段\n")));
    QVERIFY(r.out.contains(QStringLiteral("管网总汇水面积\t2.9000\n")));
    QVERIFY(r.out.contains(QStringLiteral("[规范校核] 接入点")));
    QVERIFY(r.out.contains(QStringLiteral("接入规则\t接入点的设计降雨历时取")));
    // 支线A is printed right after 主线, its rows after its heading.
    QVERIFY(r.out.indexOf(QStringLiteral("[管线] 支线A")) >
            r.out.indexOf(QStringLiteral("[管线] 主线")));

    QFile file(inp);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const SwmmInp::File model = SwmmInp::parse(QString::fromUtf8(file.readAll()));
    QVERIFY2(model.problems.isEmpty(), qPrintable(model.problems.join(u'\n')));
    QCOMPARE(model.lines(QStringLiteral("CONDUITS")).size(), 5);
    QCOMPARE(model.lines(QStringLiteral("SUBCATCHMENTS")).size(), 5);
    QCOMPARE(model.find(QStringLiteral("CONDUITS"), QStringLiteral("C2_L2")).value(2),
             QStringLiteral("C1_N2"));
    QCOMPARE(model.find(QStringLiteral("XSECTIONS"), QStringLiteral("C1_L3")).value(1),
             QStringLiteral("RECT_OPEN"));
    // 120 min in steps of 5 min and the closing zero.
    QCOMPARE(model.lines(QStringLiteral("TIMESERIES")).size(), 25);
    QCOMPARE(model.lines(QStringLiteral("RAINGAGES")).value(0).value(0),
             QStringLiteral("RG_Chicago"));

    // The PDF sheet takes one chain; a network says so instead of writing half.
    const Run refused = run({"network", path, "--pdf", m_dir.filePath(QStringLiteral("x.pdf"))});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("多条管线")), qPrintable(refused.err));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
  }

  // The workbook of a network: a sheet per chain named after it, the main chain first, each titled
  // with its junction and holding its own rows, their strings one chain after the other; one check
  // sheet naming every segment with its chain, and the junction rule under them.
  void exportsTheNetworkWorkbook() {
    const QString path = fixture(QStringLiteral("export150.txt"), gbk(file150()));
    const QString target = m_dir.filePath(QStringLiteral("管网.xlsx"));
    const Run r = run({"network", path, "--initial", "--export", target});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QString error;
    const QMap<QString, QByteArray> parts = TestZip::readZip(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString workbook = QString::fromUtf8(parts.value(u"xl/workbook.xml"_s));
    const qsizetype mainAt = workbook.indexOf(u"<sheet name=\"主线\""_s);
    const qsizetype branchAt = workbook.indexOf(u"<sheet name=\"支线A\""_s);
    const qsizetype checkAt = workbook.indexOf(u"<sheet name=\"支管与校核\""_s);
    QVERIFY2(mainAt >= 0 && mainAt < branchAt && branchAt < checkAt, qPrintable(workbook));
    QVERIFY(workbook.contains(u"'支线A'!$A$1:$T$15"_s));
    QVERIFY(workbook.contains(u"localSheetId=\"2\">'支管与校核'!$1:$2"_s));
    const QString rels = QString::fromUtf8(parts.value(u"xl/_rels/workbook.xml.rels"_s));
    QVERIFY(rels.contains(u"worksheets/sheet3.xml"_s));
    QVERIFY(QString::fromUtf8(parts.value(u"[Content_Types].xml"_s))
                .contains(u"/xl/worksheets/sheet3.xml"_s));

    // 31 fixed strings and three for each of the five segments.
    const QString strings = QString::fromUtf8(parts.value(u"xl/sharedStrings.xml"_s));
    QVERIFY2(strings.contains(u"count=\"46\" uniqueCount=\"46\""_s), qPrintable(strings.left(300)));
    const QString mainSheet = QString::fromUtf8(parts.value(u"xl/worksheets/sheet1.xml"_s));
    const QString branchSheet = QString::fromUtf8(parts.value(u"xl/worksheets/sheet3.xml"_s));
    QVERIFY(mainSheet.contains(u"排水管道计算表（主线）"_s));
    QVERIFY(branchSheet.contains(u"排水管道计算表（支线A → 主线 2）"_s));
    QVERIFY(mainSheet.contains(u"<row r=\"16\""_s) && !mainSheet.contains(u"<row r=\"17\""_s));
    QVERIFY(branchSheet.contains(u"<row r=\"15\""_s) && !branchSheet.contains(u"<row r=\"16\""_s));
    // 支线A's rows refer to its own strings, after the main chain's nine.
    QVERIFY(branchSheet.contains(u"<v>40</v>"_s));
    QVERIFY(!branchSheet.contains(u"<v>31</v>"_s));
    QVERIFY(!branchSheet.contains(u"tabSelected"_s));
    // Each sheet's first length is its chain's first segment's: 50 m on 主线, 70 m on 支线A.
    QVERIFY(mainSheet.contains(u"<c r=\"B14\" s=\"11\"><v>50"_s));
    QVERIFY(branchSheet.contains(u"<c r=\"B14\" s=\"11\"><v>70"_s));

    const QString check = QString::fromUtf8(parts.value(u"xl/worksheets/sheet2.xml"_s));
    for (const QString &segment : {u"主线 1-2"_s, u"主线 3-4"_s, u"支线A 1-2"_s, u"支线A 2-3"_s})
      QVERIFY2(check.contains(u">"_s + segment + u"<"_s), qPrintable(segment));
    QVERIFY(check.contains(u"<dimension ref=\"A1:H8\"/>"_s));
    QVERIFY(check.contains(u"<row r=\"8\"><c r=\"A8\" t=\"inlineStr\"><is><t>接入规则："_s));
  }

  // A SWMM duration that is no number is named; a stopped calculation writes no model.
  void swmmOptionsChecked() {
    const QString path = fixture(QStringLiteral("net150b.txt"), gbk(file150()));
    const QString inp = m_dir.filePath(QStringLiteral("bad.inp"));
    const Run r = run({"network", path, "--initial", "--swmm", inp, "--swmm-duration", "abc"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("--swmm-duration")), qPrintable(r.err));
    QVERIFY(!QFile::exists(inp));
    // 复算 of pipes without diameters stops at the branch's first segment.
    const Run stopped = run({"network", path, "--swmm", inp});
    QCOMPARE(stopped.exitCode, 1);
    QVERIFY2(stopped.err.contains(QStringLiteral("未输出SWMM模型")), qPrintable(stopped.err));
    QVERIFY(!QFile::exists(inp));
  }
};

LINSUAN_TEST(TestCliNetwork)
#include "test_cli_network.moc"
