// The calculation sheet written as PDF and read back with poppler's pdftotext: the title block,
// every line of the text, the page numbers, the chain's header row on every page, and fonts that
// travel inside the file.
#include "../../chain/chain_fixture.h"
#include "chain/chain_network.h"
#include "sheets/render/calc_sheet_pdf.h"
#include "test_registry.h"

#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace DetailTest;

namespace {

QString tool(const char *name) {
  return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs a poppler tool on `pdf` and returns what it printed.
QString poppler(const char *name, QStringList arguments, const QString &pdf) {
  QProcess process;
  arguments << pdf;
  if (QString::fromLatin1(name) == QLatin1String("pdftotext"))
    arguments << QStringLiteral("-");
  process.start(tool(name), arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return QStringLiteral("<%1 failed: %2>")
        .arg(QString::fromLatin1(name), QString::fromUtf8(process.readAllStandardError()));
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString pageText(const QString &pdf, int page, bool layout) {
  QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                   QString::number(page)};
  args << (layout ? QStringLiteral("-layout") : QStringLiteral("-raw"));
  return poppler("pdftotext", args, pdf);
}

// Blanks run together: the layout mode spaces words as the page places them.
QString squeezed(const QString &text) {
  return text.simplified();
}
QString withoutBlanks(QString text) {
  return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The first page's size in points: "Page size: 595 x 842 pts (A4)".
QSizeF pageSize(const QString &pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)"))
          .match(poppler("pdfinfo", {}, pdf));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int pdfPages(const QString &pdf) {
  const QString info = poppler("pdfinfo", {}, pdf);
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TitleBlock sampleTitle() {
  return {QStringLiteral("滨江新区市政道路工程"), QStringLiteral("雨水管网"),
          QStringLiteral("张工"), QStringLiteral("李工"), QStringLiteral("2026/12/17")};
}

void requireTools() {
  for (const char *name : {"pdftotext", "pdfinfo", "pdffonts"})
    if (tool(name).isEmpty())
      QSKIP("poppler-utils (pdftotext, pdfinfo, pdffonts) is not installed: scripts/setup.sh "
            "installs it");
}

// Every page of `pdf` carries "第 x 页 共 n 页" and the title block's texts.
void checkEveryPage(const QString &pdf, int pages) {
  for (int page = 1; page <= pages; ++page) {
    const QString text = squeezed(pageText(pdf, page, true));
    QVERIFY2(text.contains(sheetPageNumber(page, pages)), qPrintable(text.left(400)));
    const TitleBlock t = sampleTitle();
    for (const QString &field : {t.project, t.subItem, t.designer, t.checker, t.date})
      QVERIFY2(text.contains(field), qPrintable(field));
    for (const QString &label : {SheetTexts::Project, SheetTexts::Designer, SheetTexts::Checker})
      QVERIFY2(text.contains(label), qPrintable(label));
  }
}

// Every face in the file is embedded (a subset of it).
void checkFontsEmbedded(const QString &pdf) {
  const QStringList lines = poppler("pdffonts", {}, pdf).split(u'\n', Qt::SkipEmptyParts);
  QVERIFY2(lines.size() > 2, qPrintable(lines.join(u'\n')));
  for (const QString &line : lines.mid(2)) {
    const QStringList columns = line.simplified().split(u' ');
    // name type… encoding emb sub uni object ID: emb is the fifth from the end.
    QVERIFY2(columns.size() >= 6 && columns[columns.size() - 5] == QLatin1String("yes"),
             qPrintable(line));
  }
}

} // namespace

class TestCalcSheetPdf : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // A calculation text of the outdoor estimate: the formula block, every line of the text and
  // the title block come back out of the PDF as text, in A4 portrait.
  void calculationTextReadsBack_data() {
    QTest::addColumn<bool>("monospace");
    QTest::newRow("aligned in a proportional face") << false;
    QTest::newRow("aligned in terminal columns") << true;
  }
  void calculationTextReadsBack() {
    requireTools();
    QFETCH(bool, monospace);
    Fixture f;
    CalcInputs in = f.inputs;
    in.calcType = CalcType::OutdoorEstimate;
    in.pipeMaterial = Pipe;
    const CalcOutcome outcome = f.session.calculate(in);
    QVERIFY(outcome.intensity);
    const QStringList formula =
        sheetFormulaLines(in.province, in.city, &outcome.intensity->formula);
    const CalcSheet sheet = textCalcSheet(sampleTitle(), QStringLiteral("雨水计算书（室外估算）"),
                                          formula, outcome.memoText, monospace);
    QVERIFY(sheet.textLines.size() > 5);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("计算书.pdf"));
    writeCalcSheetPdf(pdf, sheet);
    QCOMPARE(pdfPages(pdf), 1);
    const QSizeF size = pageSize(pdf);
    QVERIFY2(size.isValid() && size.width() < size.height(), "A4 portrait");
    const QString text = squeezed(pageText(pdf, 1, true));
    QVERIFY2(text.contains(QStringLiteral("雨水计算书（室外估算）")), qPrintable(text));
    // A line that wraps comes back in two pieces: compared without blanks.
    for (const QString &line : formula + sheet.textLines)
      QVERIFY2(withoutBlanks(text).contains(withoutBlanks(line)), qPrintable(line));
    checkEveryPage(pdf, 1);
    checkFontsEmbedded(pdf);
  }

  // A long text runs over pages: every page is numbered out of the right count, no line is lost
  // at a page break, and a line longer than the page wraps without losing a character.
  void longTextRunsOverPages() {
    requireTools();
    QString text;
    for (int i = 1; i <= 150; ++i)
      text += QStringLiteral("第%1行 管段流量 Q=%2L/s\r\n").arg(i).arg(i * 1.5);
    const QString longLine = QStringLiteral("      适用条件：") +
                             QStringLiteral("重现期P与降雨历时t均在编制范围内，") +
                             QStringLiteral("超出范围时按规范复核并注明依据，").repeated(8);
    text += longLine + QStringLiteral("\r\n末行\r\n");
    int pages = 0;
    const CalcSheet sheet = textCalcSheet(sampleTitle(), SheetTexts::TextHeading, {}, text, false);
    const QByteArray bytes = calcSheetPdf(sheet, &pages);
    QVERIFY(pages >= 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(pdfPages(pdf), pages);
    checkEveryPage(pdf, pages);

    QString all;
    for (int page = 1; page <= pages; ++page)
      all += pageText(pdf, page, true);
    for (int i = 1; i <= 150; ++i)
      QVERIFY2(
          squeezed(all).contains(QStringLiteral("第%1行 管段流量 Q=%2L/s").arg(i).arg(i * 1.5)),
          qPrintable(QString::number(i)));
    QVERIFY(withoutBlanks(all).contains(withoutBlanks(longLine)));
    QVERIFY(squeezed(all).contains(QStringLiteral("末行")));
  }

  // A chain of 100 segments on A4 landscape: the header row on every page, every segment once,
  // the totals on the last page.
  void hundredSegmentChain() {
    requireTools();
    Fixture f;
    for (int i = 0; i < 100; ++i)
      f.detail.DetailCalcList.push_back(pipeSegment(0.05));
    f.detail.DetailCalcList.back().D_支管汇水面积_ha = 0.2;
    f.detail.DetailCalcList.back().D_支管径流系数 = 0.6;
    const DetailNetworkOutcome outcome =
        calcDetailNetwork(f.session, f.detail, f.inputs, ChainPass::Initial);
    QCOMPARE(outcome.status, DetailNetworkOutcome::Status::Finished);
    const CalcSheet sheet = chainCalcSheet(sampleTitle(), f.detail, true);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chain.pdf"));
    writeChainSheetPdf(pdf, sampleTitle(), f.detail, true);
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QSizeF size = pageSize(pdf);
    QVERIFY2(size.isValid() && size.width() > size.height(), "A4 landscape");
    checkEveryPage(pdf, pages);
    checkFontsEmbedded(pdf);

    QString rows;
    for (int page = 1; page <= pages; ++page) {
      const QString raw = pageText(pdf, page, false);
      // A header may wrap in its cell; its characters still come in their order.
      const QString flat = withoutBlanks(raw);
      for (const QString &header : sheet.headers)
        QVERIFY2(flat.contains(withoutBlanks(header)),
                 qPrintable(QStringLiteral("page %1: %2").arg(page).arg(header)));
      rows += raw;
    }
    const QString words = u' ' + squeezed(rows) + u' ';
    for (int i = 0; i < 100; ++i) {
      const QString name = u' ' + segmentName(i) + u' ';
      QVERIFY2(words.count(name) == 1, qPrintable(name));
    }
    const QString last = squeezed(pageText(pdf, pages, true));
    for (const QString &total : sheet.totals)
      QVERIFY2(last.contains(total), qPrintable(total));
    // Computed values of the last segment, as the grid shows them.
    for (const QString &cell : sheet.rows.constLast().mid(1))
      if (!cell.isEmpty())
        QVERIFY2(words.contains(cell), qPrintable(cell));
  }

  // A long project name takes a smaller type in its cell instead of losing its end.
  void longTitleFieldsAreNotCut() {
    requireTools();
    TitleBlock title = sampleTitle();
    title.project = QStringLiteral(
        "滨江新区市政道路工程（一期）雨水管网及泵站配套工程施工图设计（含海绵城市专项）");
    title.checker = QStringLiteral("李工（注册公用设备工程师）");
    const CalcSheet sheet =
        textCalcSheet(title, SheetTexts::TextHeading, {}, QStringLiteral("Q=1L/s\r\n"), false);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("title.pdf"));
    writeCalcSheetPdf(pdf, sheet);
    const QString text = withoutBlanks(pageText(pdf, 1, true));
    QVERIFY2(text.contains(withoutBlanks(title.project)), qPrintable(text));
    QVERIFY2(text.contains(withoutBlanks(title.checker)), qPrintable(text));
  }

  // 页 and 雨 share their glyphs with radicals; the text must come back as the ideographs.
  void ideographsExtractAsThemselves() {
    requireTools();
    const CalcSheet sheet = textCalcSheet({}, SheetTexts::TextHeading, {},
                                          QStringLiteral("雨水 页面 水面 长度 见表\r\n"), false);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("radicals.pdf"));
    writeCalcSheetPdf(pdf, sheet);
    const QString text = pageText(pdf, 1, true);
    QVERIFY2(squeezed(text).contains(QStringLiteral("雨水 页面 水面 长度 见表")), qPrintable(text));
    for (QChar c : text)
      QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(text));
  }

  // The renames read from the faces' character map tables are the ones found by asking each face
  // for the glyph of every radical and every ideograph.
  void renamesMatchGlyphByGlyphLookup() {
    requireSheetFonts();
    const QList<QFont> fonts = calcSheetFonts();
    QHash<uint, uint> expected;
    for (const QFont &font : fonts) {
      const QRawFont raw = QRawFont::fromFont(font);
      QVERIFY(raw.isValid());
      QString ideographs;
      for (uint u = 0x4E00; u <= 0x9FFF; ++u)
        ideographs += QChar(char16_t(u));
      QHash<quint32, uint> byGlyph;
      const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
      for (qsizetype i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i]))
          byGlyph.insert(glyphs[i], 0x4E00 + uint(i));
      for (uint radical = 0x2E80; radical <= 0x2FDF; ++radical) {
        const QList<quint32> glyph = raw.glyphIndexesForString(QString(QChar(char16_t(radical))));
        if (!glyph.isEmpty() && glyph[0] != 0 && !expected.contains(radical) &&
            byGlyph.contains(glyph[0]))
          expected.insert(radical, byGlyph.value(glyph[0]));
      }
      const QList<quint32> blanks = raw.glyphIndexesForString(QStringLiteral("\t "));
      if (blanks.size() == 2 && blanks[0] != 0 && blanks[0] == blanks[1])
        expected.insert(0x09, 0x20);
    }
    // 雨 (U+96E8) is drawn by the radical ⾬ (U+2FAC) in these faces.
    QCOMPARE(expected.value(0x2FAC), 0x96E8u);
    const QHash<uint, uint> renames = pdfTextRenames(fonts);
    QCOMPARE(renames.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
      QVERIFY2(renames.value(it.key()) == it.value(),
               qPrintable(QStringLiteral("U+%1 → U+%2, expected U+%3")
                              .arg(it.key(), 4, 16, QLatin1Char('0'))
                              .arg(renames.value(it.key()), 4, 16, QLatin1Char('0'))
                              .arg(it.value(), 4, 16, QLatin1Char('0'))));
  }
};

LINSUAN_TEST(TestCalcSheetPdf)
#include "test_calc_sheet_pdf.moc"
