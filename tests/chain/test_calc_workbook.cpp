// The calculation workbook of the outdoor chain, read back from the written package: the string
// table and the segment rows for a calculated chain, escaping, the ditch and empty cells, the
// refusals, replacing an existing file through the recycle bin, and the workbook as LibreOffice
// reads it.
#include "chain/calc_workbook.h"
#include "chain/chain_network.h"
#include "chain_fixture.h"
#include "common/number_format.h"
#include "private_trash.h"
#include "test_registry.h"
#include "zip_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

using namespace DetailTest;
using TestZip::readZip;

namespace {

// The texts of the string table, runs of rich text joined.
QStringList sharedStrings(const QByteArray &xml, QString *countAttribute) {
  QStringList items;
  QXmlStreamReader r(xml);
  bool inText = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == QLatin1String("sst"))
      *countAttribute = r.attributes().value(QLatin1String("count")).toString() + QLatin1Char('/') +
                        r.attributes().value(QLatin1String("uniqueCount")).toString();
    else if (r.isStartElement() && r.name() == QLatin1String("si"))
      items << QString();
    else if (r.isStartElement() && r.name() == QLatin1String("t"))
      inText = true;
    else if (r.isEndElement() && r.name() == QLatin1String("t"))
      inText = false;
    else if (inText && r.isCharacters())
      items.last() += r.text();
  }
  return items;
}

struct SheetCell {
  QString ref;
  QString type;  // t attribute
  QString style; // s attribute
  QString value; // <v>, or the text of an inline string
  bool hasValue = false;
};

// The rows of the sheet by their number.
QMap<int, QList<SheetCell>> sheetRows(const QByteArray &xml) {
  QMap<int, QList<SheetCell>> rows;
  QXmlStreamReader r(xml);
  int row = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement())
      continue;
    if (r.name() == QLatin1String("row")) {
      row = r.attributes().value(QLatin1String("r")).toInt();
      rows[row];
    } else if (r.name() == QLatin1String("c")) {
      SheetCell c;
      c.ref = r.attributes().value(QLatin1String("r")).toString();
      c.type = r.attributes().value(QLatin1String("t")).toString();
      c.style = r.attributes().value(QLatin1String("s")).toString();
      rows[row] << c;
    } else if (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")) {
      rows[row].last().value += r.readElementText();
      rows[row].last().hasValue = true;
    }
  }
  return rows;
}

// Every part is well-formed XML; the first error otherwise.
QString firstMalformedPart(const QMap<QString, QByteArray> &parts) {
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    QXmlStreamReader r(it.value());
    while (!r.atEnd())
      r.readNext();
    if (r.hasError())
      return it.key() + QStringLiteral(": ") + r.errorString();
  }
  return {};
}

const QStringList PackageParts = {
    QStringLiteral("[Content_Types].xml"),      QStringLiteral("_rels/.rels"),
    QStringLiteral("docProps/app.xml"),         QStringLiteral("docProps/core.xml"),
    QStringLiteral("docProps/custom.xml"),      QStringLiteral("xl/_rels/workbook.xml.rels"),
    QStringLiteral("xl/sharedStrings.xml"),     QStringLiteral("xl/styles.xml"),
    QStringLiteral("xl/theme/theme1.xml"),      QStringLiteral("xl/workbook.xml"),
    QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
};

const QString Formula = QStringLiteral("q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)");

// Three calculated pipe segments, a branch at the second; the grid rows and the export data.
struct Chain {
  Fixture f;
  CalcWorkbookData data;

  explicit Chain(int segments = 3, bool calculate = true) {
    for (int i = 0; i < segments; ++i)
      f.detail.DetailCalcList.push_back(pipeSegment());
    if (segments >= 2) {
      TDetailCalcData &b = f.detail.DetailCalcList[1];
      b.D_支管汇水面积_ha = 0.5;
      b.D_支管径流系数 = 0.9;
      b.D_支管降雨历时_min = 7.25;
      b.D_支管设计流量_ls = 20.5;
    }
    if (calculate) {
      const DetailNetworkOutcome out =
          calcDetailNetwork(f.session, f.detail, f.inputs, ChainPass::Initial);
      if (out.status != DetailNetworkOutcome::Status::Finished)
        qFatal("the chain did not calculate: %s", qPrintable(out.messageText));
    }
    // Held rows: the tests change texts of them.
    data = calcWorkbookDataOf(f.detail, false, sessionPipeTypes(f.session));
    holdCalcWorkbookRows(data);
    data.province = Province;
    data.city = City;
    data.defaultMaterial = Pipe;
  }
};

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCalcWorkbook : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Three segments: 40 strings, rows 14 to 16, each row the 20 texts of its grid row in A to T
  // (the branch columns nowhere), numbers as numbers, the three texts through strings 31 to 39.
  void threeSegmentsFillStringsAndRows() {
    Chain c;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("结果.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, target), QString());

    QString zipError;
    const QMap<QString, QByteArray> parts = readZip(target, &zipError);
    QVERIFY2(zipError.isEmpty(), qPrintable(zipError));
    QStringList names = parts.keys();
    names.sort();
    QStringList expected = PackageParts;
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(firstMalformedPart(parts), QString());
    // Nothing of the work is left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("结果.xlsx")});

    QString count;
    const QStringList strings =
        sharedStrings(parts.value(QStringLiteral("xl/sharedStrings.xml")), &count);
    QCOMPARE(count, QStringLiteral("40/40"));
    QCOMPARE(strings.size(), 40);
    QCOMPARE(strings.at(0), QStringLiteral("排水管道计算表"));
    QCOMPARE(strings.at(4), QStringLiteral("  默认重现期P(年): P=2年  "));
    QCOMPARE(strings.at(6), QStringLiteral("  地区: 广东-测试市         默认管材: 测试钢管"));
    QCOMPARE(strings.at(7), QStringLiteral("  暴雨强度公式: ") + Formula + QLatin1Char(' '));
    QCOMPARE(strings.at(30), QStringLiteral("管道坡降I*L\n（m）"));
    for (int i = 1; i <= 3; ++i) {
      const QStringList &grid = c.data.gridRows.at(i - 1);
      QCOMPARE(strings.at(3 * i + 28), grid.at(17));
      QCOMPARE(strings.at(3 * i + 29), grid.at(18));
      QCOMPARE(strings.at(3 * i + 30), grid.at(0));
    }
    QCOMPARE(strings.at(31), Pipe);
    QCOMPARE(strings.at(32), QStringLiteral("DN500"));
    QCOMPARE(strings.at(33), QStringLiteral("1-2"));
    QCOMPARE(strings.at(39), QStringLiteral("3-4"));

    const QMap<int, QList<SheetCell>> rows =
        sheetRows(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QCOMPARE(rows.lastKey(), 16);
    QCOMPARE(rows.keys().mid(13), (QList<int>{14, 15, 16}));
    QCOMPARE(rows.value(13).size(), 21); // the headings and AC13
    for (int i = 1; i <= 3; ++i) {
      const QList<SheetCell> &row = rows.value(13 + i);
      const QStringList cells = calcWorkbookExportRow(c.data.gridRows.at(i - 1));
      QCOMPARE(row.size(), 20);
      for (int j = 0; j < 20; ++j) {
        const SheetCell &cell = row.at(j);
        QCOMPARE(cell.ref, QString(QChar(u'A' + j)) + QString::number(13 + i));
        if (j == 0 || j == 13 || j == 14) {
          QCOMPARE(cell.type, QStringLiteral("s"));
          const int index = cell.value.toInt();
          QCOMPARE(index, 3 * i + (j == 0 ? 30 : j == 13 ? 28 : 29));
          QCOMPARE(strings.at(index), cells.at(j));
        } else {
          QVERIFY2(cell.type.isEmpty(), qPrintable(cell.ref));
          QCOMPARE(cell.value, cells.at(j));
        }
      }
    }
    // The second segment's branch (0.5000, 0.900, 7.25, 20.50) is on the grid, not in the sheet.
    QCOMPARE(c.data.gridRows.at(1).mid(6, 4), (QStringList{"0.5000", "0.900", "7.25", "20.50"}));
    for (const SheetCell &cell : rows.value(15))
      QVERIFY2(!QStringList({"0.5", "0.5000", "0.900", "7.25", "20.50"}).contains(cell.value),
               qPrintable(cell.ref));
    // The used range and the print area take in the segment rows.
    QVERIFY(parts.value(QStringLiteral("xl/worksheets/sheet1.xml"))
                .contains("<dimension ref=\"A1:AC16\"/>"));
    QVERIFY(parts.value(QStringLiteral("xl/workbook.xml")).contains("Sheet1!$A$1:$T$16"));
  }

  // A chain long enough that each part with a row per segment is deflated in many pieces. The
  // workbook made from the chain as it is written holds, part for part and byte for byte, what
  // the one made from held rows holds; every row is there in order, the last one whole, and a
  // second reader finds each entry's size and CRC right.
  void longChainIsWrittenWhole() {
    // Not calculated: the flows of so many equal segments would outgrow the pipes.
    constexpr int Segments = 1500;
    Chain c(Segments, false);
    CalcWorkbookData fromChain =
        calcWorkbookDataOf(c.f.detail, false, sessionPipeTypes(c.f.session));
    QCOMPARE(fromChain.chain, &c.f.detail);
    QVERIFY(fromChain.gridRows.isEmpty() && fromChain.checkRows.isEmpty());
    fromChain.province = c.data.province;
    fromChain.city = c.data.city;
    fromChain.defaultMaterial = c.data.defaultMaterial;
    QTemporaryDir dir;
    const QString held = dir.filePath(QStringLiteral("held.xlsx"));
    const QString made = dir.filePath(QStringLiteral("made.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, held), QString());
    QCOMPARE(exportCalcWorkbook(fromChain, made), QString());

    QString zipError;
    const QMap<QString, QByteArray> parts = readZip(made, &zipError);
    QVERIFY2(zipError.isEmpty(), qPrintable(zipError));
    QCOMPARE(parts.keys(), readZip(held).keys());
    for (auto it = parts.begin(); it != parts.end(); ++it)
      QVERIFY2(it.value() == readZip(held).value(it.key()), qPrintable(it.key()));
    QCOMPARE(firstMalformedPart(parts), QString());

    // Each of the three is handed on in pieces of 64 KiB.
    for (const char *name :
         {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"})
      QVERIFY2(parts.value(QLatin1String(name)).size() > 2 * 64 * 1024,
               qPrintable(QStringLiteral("%1: %2").arg(name).arg(
                   parts.value(QLatin1String(name)).size())));
    const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QMap<int, QList<SheetCell>> rows = sheetRows(sheet);
    QCOMPARE(rows.size(), 13 + Segments);
    QCOMPARE(rows.lastKey(), 13 + Segments);
    const QStringList last = calcWorkbookExportRow(c.data.gridRows.constLast());
    const QList<SheetCell> &lastRow = rows.last();
    QCOMPARE(lastRow.size(), 20);
    for (int j = 0; j < 20; ++j)
      if (j != 0 && j != 13 && j != 14)
        QCOMPARE(lastRow.at(j).value, last.at(j));
    QString count;
    const QStringList strings =
        sharedStrings(parts.value(QStringLiteral("xl/sharedStrings.xml")), &count);
    QCOMPARE(strings.size(), 31 + 3 * Segments);
    QCOMPARE(strings.constLast(), QStringLiteral("%1-%2").arg(Segments).arg(Segments + 1));
    const QMap<int, QList<SheetCell>> checks =
        sheetRows(parts.value(QStringLiteral("xl/worksheets/sheet2.xml")));
    QCOMPARE(checks.lastKey(), 2 + Segments);
    QCOMPARE(checks.last().at(0).value, QStringLiteral("%1-%2").arg(Segments).arg(Segments + 1));
    QCOMPARE(checks.last().at(6).value, c.data.checkRows.constLast().at(6));

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "bad = zipfile.ZipFile(sys.argv[1]).testzip()\n"
                                 "sys.exit(bad and 'bad entry: ' + bad)"),
                  made});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             python.readAllStandardError().constData());
  }

  // Texts from the grid, the formula and the lists with & < > and quotes give a well-formed
  // workbook that reads them back unchanged; characters XML cannot carry are left out.
  void markupInTextsIsEscaped() {
    Chain c(1);
    const QString material = QStringLiteral("HDPE<双壁>&\"波纹\"'管'");
    c.data.gridRows[0][17] = material;
    c.data.gridRows[0][0] = QStringLiteral("1-2<!--编号-->");
    c.data.formulaText = QStringLiteral("q=167A(1+clgP)/(t+b)^n & t<120");
    c.data.province = QStringLiteral("A&B");
    c.data.defaultMaterial = QStringLiteral("<!--重现期-->\x01钢");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, target), QString());
    const QMap<QString, QByteArray> parts = readZip(target);
    QCOMPARE(firstMalformedPart(parts), QString());
    QString count;
    const QStringList strings =
        sharedStrings(parts.value(QStringLiteral("xl/sharedStrings.xml")), &count);
    QCOMPARE(count, QStringLiteral("34/34"));
    QCOMPARE(strings.value(31), material);
    QCOMPARE(strings.value(33), QStringLiteral("1-2<!--编号-->"));
    QCOMPARE(strings.value(7), QStringLiteral("  暴雨强度公式: q=167A(1+clgP)/(t+b)^n & t<120 "));
    QCOMPARE(strings.value(6),
             QStringLiteral("  地区: A&B-测试市         默认管材: <!--重现期-->钢"));
    QCOMPARE(strings.value(4), QStringLiteral("  默认重现期P(年): P=2年  "));
  }

  // A ditch's W×H goes into the number column P as an inline text; an empty number cell has no
  // value at all.
  void ditchAndEmptyCellsStayValid() {
    Chain c(2, false);
    TDetailCalcData &ditch = c.f.detail.DetailCalcList[1];
    ditch.D_管道材质 = QStringLiteral("矩形明沟");
    ditch.D_粗糙系数 = 0.013;
    ditch.D_沟底宽_m = 0.8;
    QCOMPARE(calcDetailNetwork(c.f.session, c.f.detail, c.f.inputs, ChainPass::Initial).status,
             DetailNetworkOutcome::Status::Finished);
    c.data.gridRows = calcWorkbookGridRows(c.f.detail, false);
    const QString wxh = c.data.gridRows.at(1).at(19);
    QVERIFY2(wxh.startsWith(QStringLiteral("0.80×")), qPrintable(wxh));
    c.data.gridRows[0][22] = QString(); // capacity of segment 1 → S14
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, target), QString());
    const QMap<QString, QByteArray> parts = readZip(target);
    QCOMPARE(firstMalformedPart(parts), QString());
    const QMap<int, QList<SheetCell>> rows =
        sheetRows(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    const SheetCell p15 = rows.value(15).at(15);
    QCOMPARE(p15.ref, QStringLiteral("P15"));
    QCOMPARE(p15.type, QStringLiteral("inlineStr"));
    QCOMPARE(p15.value, wxh);
    QCOMPARE(p15.style, QStringLiteral("14"));
    const SheetCell s14 = rows.value(14).at(18);
    QCOMPARE(s14.ref, QStringLiteral("S14"));
    QVERIFY(!s14.hasValue);
    QVERIFY(s14.type.isEmpty());
    QCOMPARE(s14.style, QStringLiteral("11"));
    QCOMPARE(rows.value(14).at(15).value, c.data.gridRows.at(0).at(19)); // a pipe's diameter
  }

  // A chain is exported only as computed: never computed, or changed in any way since, it is
  // refused, however complete its rows look.
  void refusals_data() {
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("calculate");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    const QString notComputed = QStringLiteral("请先计算（初算或复算）");
    QTest::newRow("no segment") << 0 << false << "" << CalcWorkbookMessages::NoResults;
    QTest::newRow("never calculated") << 2 << false << "" << notComputed;
    QTest::newRow("calculated") << 2 << true << "" << QString();
    QTest::newRow("removed") << 3 << true << "remove" << notComputed;
    QTest::newRow("moved up") << 3 << true << "up" << notComputed;
    QTest::newRow("moved down") << 3 << true << "down" << notComputed;
    QTest::newRow("inserted") << 3 << true << "insert" << notComputed;
    QTest::newRow("all removed") << 1 << true << "remove" << CalcWorkbookMessages::NoResults;
    QTest::newRow("move out of range") << 3 << true << "up0" << QString();
  }
  void refusals() {
    QFETCH(int, segments);
    QFETCH(bool, calculate);
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    Chain c(segments, calculate);
    DetailCalcState &chain = c.f.detail;
    if (change == QLatin1String("remove"))
      QVERIFY(chain.removeSegment(0));
    else if (change == QLatin1String("up"))
      QVERIFY(chain.moveSegmentUp(2));
    else if (change == QLatin1String("down"))
      QVERIFY(chain.moveSegmentDown(0));
    else if (change == QLatin1String("insert"))
      QVERIFY(chain.insertSegment(1, pipeSegment()));
    else if (change == QLatin1String("up0"))
      QVERIFY(!chain.moveSegmentUp(0)); // nothing moved: still computed
    QCOMPARE(checkCalcWorkbookChain(chain), refusal);
  }

  // The first sheet stays the template's: everything above the segment rows and after them is
  // the template's own text but for the used range; its headings print on every page.
  void firstSheetKeepsTheTemplateAndRepeatsItsHeadings() {
    Chain c;
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("template.zip"));
    QVERIFY(QFile::copy(QStringLiteral(":/CALCBOOK"), templatePath));
    const QMap<QString, QByteArray> original = readZip(templatePath);
    const QString target = dir.filePath(QStringLiteral("x.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, target), QString());
    const QMap<QString, QByteArray> parts = readZip(target);

    const QByteArray mark = "<!--Row_sheet1-->";
    QByteArray before = original.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    const qsizetype at = before.indexOf(mark);
    QVERIFY(at > 0);
    const QByteArray after = before.mid(at + mark.size());
    before = before.left(at).replace("A1:AC13", "A1:AC16");
    const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.startsWith(before));
    QVERIFY(sheet.endsWith(after));
    QVERIFY(sheet.mid(before.size()).startsWith("<row r=\"14\""));

    const QByteArray workbook = parts.value(QStringLiteral("xl/workbook.xml"));
    QVERIFY(workbook.contains("<sheet name=\"Sheet1\" sheetId=\"4\" r:id=\"rId1\"/>"));
    QVERIFY(workbook.contains("<definedName name=\"_xlnm.Print_Titles\" "
                              "localSheetId=\"0\">Sheet1!$13:$13</definedName>"));
    QVERIFY(workbook.contains("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">"
                              "'支管与校核'!$1:$2</definedName>"));
  }

  // The second sheet names per segment what the first leaves out: the branch, the additional
  // flow, the design flow they add up to, and the check verdict with its reasons.
  void secondSheetListsBranchesAndChecks() {
    Chain c(3, false);
    c.f.detail.DetailCalcList[2].D_附加流量_ls = 12.5;
    // A pipe too small for the rules: 初算 at a flat slope sizes it, the checks then judge it.
    c.f.detail.DetailCalcList[0].D_坡度千分之 = 0.5;
    QCOMPARE(calcDetailNetwork(c.f.session, c.f.detail, c.f.inputs, ChainPass::Initial).status,
             DetailNetworkOutcome::Status::Finished);
    c.data = calcWorkbookDataOf(c.f.detail, false, sessionPipeTypes(c.f.session));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, target), QString());
    const QMap<QString, QByteArray> parts = readZip(target);
    QCOMPARE(firstMalformedPart(parts), QString());
    const QByteArray xml = parts.value(QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY(xml.contains("<dimension ref=\"A1:H5\"/>"));
    const QMap<int, QList<SheetCell>> rows = sheetRows(xml);
    QCOMPARE(rows.keys(), (QList<int>{1, 2, 3, 4, 5}));
    QStringList headings;
    for (const SheetCell &cell : rows.value(2))
      headings << cell.value;
    QCOMPARE(headings, calcWorkbookCheckHeaders());
    QVERIFY(headings.join(QString()).contains(QStringLiteral("L/s")));

    const auto values = [&rows](int row) {
      QStringList v;
      for (const SheetCell &cell : rows.value(row))
        v << cell.value;
      return v;
    };
    const auto &list = c.f.detail.DetailCalcList;
    for (int i = 0; i < 3; ++i) {
      const QStringList row = values(3 + i);
      QCOMPARE(row.size(), 8);
      const DetailCheckCell check =
          detailGridCheckText(list, i, sessionPipeTypes(c.f.session)(list[size_t(i)].D_管道材质));
      QCOMPARE(row.at(0), segmentName(i));
      QCOMPARE(row.at(5), calcWorkbookGridRow(c.f.detail, i, false).at(DetailColumn::DesignFlow));
      QCOMPARE(row.at(6), check.text);
      QCOMPARE(row.at(7), check.tip);
    }
    QCOMPARE(values(3).mid(1, 4), (QStringList{"0", "0", "0", "0"}));
    QCOMPARE(values(4).mid(1, 4), (QStringList{"0.5000", "0.900", "20.50", "0"}));
    QCOMPARE(values(5).mid(1, 4), (QStringList{"0", "0", "0", "12.50"}));
    // Numbers are numbers, the reasons a text that wraps.
    QVERIFY(rows.value(4).at(3).type.isEmpty());
    QCOMPARE(rows.value(3).at(7).style, QStringLiteral("18"));
    QVERIFY(!values(3).at(7).isEmpty()); // the flat first segment breaks a rule
  }

  // The header states the return periods and formulas the segments were computed with, whatever
  // another calculation left in the session afterwards.
  void headerComesFromTheSegments() {
    Chain c(3, false);
    c.f.detail.DetailCalcList[2].D_重现期_y = 5;
    QCOMPARE(calcDetailNetwork(c.f.session, c.f.detail, c.f.inputs, ChainPass::Initial).status,
             DetailNetworkOutcome::Status::Finished);
    CalcInputs roof = c.f.inputs;
    roof.calcType = CalcType::RoofSingle;
    roof.EditRepeatYear = QStringLiteral("10");
    c.f.session.calculateIntensity(roof);
    QCOMPARE(c.f.session.state().AllData.A_重现期, 10.0);

    const CalcWorkbookData data =
        calcWorkbookDataOf(c.f.detail, false, sessionPipeTypes(c.f.session));
    QCOMPARE(data.returnPeriodText, QStringLiteral("2、5"));
    QCOMPARE(data.province, Province);
    QCOMPARE(data.city, City);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x.xlsx"));
    QCOMPARE(exportCalcWorkbook(data, target), QString());
    QString count;
    const QStringList strings =
        sharedStrings(readZip(target).value(QStringLiteral("xl/sharedStrings.xml")), &count);
    QCOMPARE(strings.at(4), QStringLiteral("  默认重现期P(年): P=2、5年  "));
    QCOMPARE(strings.at(7), QStringLiteral("  暴雨强度公式: ") + Formula + QLatin1Char(' '));
  }

  void fileNames() {
    QCOMPARE(calcWorkbookProposedName(QStringLiteral("广东"), QStringLiteral("广州")),
             QStringLiteral("广东-广州 室外详算结果.xlsx"));
    QCOMPARE(calcWorkbookTargetName(QStringLiteral("/a/b.xlsx")), QStringLiteral("/a/b.xlsx"));
    QCOMPARE(calcWorkbookTargetName(QStringLiteral("/a/b.XLSX")), QStringLiteral("/a/b.XLSX"));
    QCOMPARE(calcWorkbookTargetName(QStringLiteral("/a/方案1.2")),
             QStringLiteral("/a/方案1.2.xlsx"));
    QCOMPARE(calcWorkbookTargetName(QStringLiteral("/a/b")), QStringLiteral("/a/b.xlsx"));
  }

  // An existing workbook goes to the (private) trash and the new one takes its place.
  void existingTargetGoesToTheTrash() {
    Chain c(1);
    QTemporaryDir dir;
    const PrivateTrash trash(dir.filePath(QStringLiteral("home")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    const QString target = dir.filePath(QStringLiteral("out/结果.xlsx"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old workbook");
    old.close();

    QCOMPARE(exportCalcWorkbook(c.data, target), QString());
    QVERIFY(fileBytes(target).startsWith("PK"));
    QStringList trashed;
    QDirIterator it(PrivateTrash::folder() + QStringLiteral("/files"), QDir::Files);
    while (it.hasNext())
      trashed << QString::fromUtf8(fileBytes(it.next()));
    QCOMPARE(trashed, QStringList{QStringLiteral("the old workbook")});
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files),
             QStringList{QStringLiteral("结果.xlsx")});
  }

  // A target that cannot go to the trash is left as it was, with nothing new beside it.
  void targetThatCannotBeReplaced_data() {
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("the trash cannot be made") << false;
    QTest::newRow("the target is a folder") << true;
  }
  void targetThatCannotBeReplaced() {
    QFETCH(bool, targetIsFolder);
    Chain c(1);
    QTemporaryDir dir;
    const PrivateTrash trash(dir.filePath(QStringLiteral("home")));
    if (!targetIsFolder) {
      // A file where the trash folder would have to be made.
      QVERIFY(QDir().mkpath(QFileInfo(PrivateTrash::folder()).path()));
      QFile blocker(PrivateTrash::folder());
      QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    const QString target = dir.filePath(QStringLiteral("out/结果.xlsx"));
    if (targetIsFolder) {
      QVERIFY(QDir().mkpath(target));
    } else {
      QFile old(target);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("the old workbook");
    }

    // Without a trash folder Qt puts the file under the working folder: it must come back.
    const QString cwd = dir.filePath(QStringLiteral("cwd"));
    QVERIFY(QDir().mkpath(cwd));
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(cwd);
    const QString error = exportCalcWorkbook(c.data, target);
    QDir::setCurrent(oldCurrent);
    QCOMPARE(error, CalcWorkbookMessages::CannotReplace);
    QVERIFY(QDir(cwd).isEmpty());
    if (targetIsFolder)
      QVERIFY(QFileInfo(target).isDir());
    else
      QCOMPARE(fileBytes(target), QByteArray("the old workbook"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out")))
                 .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("结果.xlsx")});
  }

  // A folder that does not exist gives a message naming it and writes nothing.
  void missingFolderIsReported() {
    Chain c(1);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nowhere/x.xlsx"));
    const QString error = exportCalcWorkbook(c.data, target);
    QVERIFY2(error.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("nowhere")))),
             qPrintable(error));
    QVERIFY(!QFileInfo::exists(target));
  }

  // LibreOffice opens the workbook and shows the grid's values in rows 14 to 16.
  void libreOfficeReadsTheSegmentRows() {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
      QSKIP("LibreOffice is not installed (package libreoffice-calc-nogui): the workbook is not "
            "opened by a spreadsheet program in this run");
    Chain c;
    c.data.gridRows[2][17] = QStringLiteral("PE & <双壁> 管");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("book.xlsx"));
    QCOMPARE(exportCalcWorkbook(c.data, target), QString());
    const QString out = dir.filePath(QStringLiteral("csv"));
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    // Values as stored, not as formatted: UTF-8 (76), comma-separated, "as shown" off.
    lo.start(office, {QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,"
                                     "false,false"),
                      QStringLiteral("--outdir"), out, target});
    QVERIFY(lo.waitForFinished(180000));
    const QByteArray log = lo.readAll();
    QFile csv(QDir(out).filePath(QStringLiteral("book.csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), log.constData());
    const QList<QStringList> lines = parseCsv(QString::fromUtf8(csv.readAll()));
    QVERIFY2(lines.size() >= 16, log.constData());
    QCOMPARE(lines.at(12).value(19), QStringLiteral("管道坡降I*L\n（m）"));
    for (int i = 1; i <= 3; ++i) {
      const QStringList cells = calcWorkbookExportRow(c.data.gridRows.at(i - 1));
      const QStringList &shown = lines.at(12 + i);
      const QString line = shown.join(u',');
      QVERIFY2(shown.size() >= 20, qPrintable(line));
      for (int j = 0; j < 20; ++j) {
        double a = 0, b = 0;
        if (parseNumber(cells.at(j), a)) {
          QVERIFY2(parseNumber(shown.at(j), b), qPrintable(line));
          QVERIFY2(a == b, qPrintable(QStringLiteral("row %1 cell %2: %3 shown as %4")
                                          .arg(13 + i)
                                          .arg(j)
                                          .arg(cells.at(j), shown.at(j))));
        } else {
          QCOMPARE(shown.at(j), cells.at(j));
        }
      }
    }
  }

private:
  // Rows of comma-separated cells; quoted cells may hold commas, quotes and line breaks.
  static QList<QStringList> parseCsv(const QString &text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar ch = text.at(i);
      if (quoted) {
        if (ch == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
          cell += text.at(++i);
        else if (ch == QLatin1Char('"'))
          quoted = false;
        else
          cell += ch;
      } else if (ch == QLatin1Char('"')) {
        quoted = true;
      } else if (ch == QLatin1Char(',')) {
        row << cell;
        cell.clear();
      } else if (ch == QLatin1Char('\n')) {
        row << cell;
        rows << row;
        row.clear();
        cell.clear();
      } else if (ch != QLatin1Char('\r')) {
        cell += ch;
      }
    }
    if (!cell.isEmpty() || !row.isEmpty())
      rows << (row << cell);
    return rows;
  }
};

LINSUAN_TEST(TestCalcWorkbook)
#include "test_calc_workbook.moc"
