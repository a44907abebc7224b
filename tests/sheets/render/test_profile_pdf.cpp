// The profile drawing as PDF, read back with poppler: one A3 landscape page per sheet, the
// title, the table's labels and values (upright ones too) as extractable text, the faces inside
// the file.
#include "../../chain/profile_fixture.h"
#include "chain/profile_layout.h"
#include "common/app_error.h"
#include "sheets/render/profile_pdf.h"
#include "test_registry.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ProfileTest;

namespace {

// Returns an empty string when the tool is not on the PATH, which is how init decides to skip.
QString tool(const char *name) {
  return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The PDF path goes last, and pdftotext also gets "-" so its text comes on standard output rather
// than in a file beside the PDF. On a timeout of 60 s or a nonzero exit it returns a marked
// message with the tool's error output instead of failing, so the caller's check fails and prints
// why.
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

// Reads one page only (-f and -l both set to it) in raw order, then removes every blank, so
// expected texts are written without spaces, as in "第1张共1张".
QString pageText(const QString &pdf, int page) {
  return poppler("pdftotext",
                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                  QString::number(page), QStringLiteral("-raw")},
                 pdf)
      .remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace

class TestProfilePdf : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs before each test function, so every test is skipped when any of the three tools is
  // missing.
  void init() {
    for (const char *name : {"pdftotext", "pdfinfo", "pdffonts"})
      if (tool(name).isEmpty())
        QSKIP("poppler-utils (pdftotext, pdfinfo, pdffonts) is not installed: scripts/setup.sh "
              "installs it");
  }

  void oneSheetReadsBack() {
    const QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("纵断面.pdf"));
    writeProfilePdf(pdf, layoutProfile(threeSegments(), {1000, 100}));
    const QString info = poppler("pdfinfo", {}, pdf);
    // The newline after the count keeps a count such as 10 from passing as 1.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // A3 landscape: 420 × 297 mm = 1190.55 × 841.89 pt.
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+1191 x 842 pts \\(A3\\)"))),
        qPrintable(info));
    const QString text = pageText(pdf, 1);
    for (const char16_t *expected :
         {u"雨水干管纵断面图", u"横向比例1:1000竖向比例1:100第1张共1张", u"桩号/管段",
          u"地面标高(m)", u"管内底标高(m)", u"埋深(m)", u"管径", u"坡度(‰)", u"管长(m)", u"跌水井",
          u"DN300", u"DN400", u"d500", u"2.00", u"1.50", u"40.00", u"50.00",
          // upright values
          u"0+040.000", u"0+120.000", u"10.000", u"8.320", u"6.900", u"1.580"})
      QVERIFY2(text.contains(QString::fromUtf16(expected)),
               qPrintable(QString::fromUtf16(expected) + u'\n' + text));
    // The face name appears in pdffonts' listing only when the text uses that face.
    QVERIFY(poppler("pdffonts", {}, pdf).contains(QStringLiteral("NotoSansCJK")));
  }

  void everySheetIsAPage() {
    const QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    // With this layout the chain is expected to fill four sheets.
    const ProfileDrawing d = layoutProfile(evenChain(10, 100), {1000, 0});
    writeProfilePdf(pdf, d);
    QVERIFY(
        poppler("pdfinfo", {}, pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
    // Since pageText strips blanks, the sheet numbering is matched without its spaces.
    for (int page = 1; page <= 4; ++page)
      QVERIFY(pageText(pdf, page).contains(QStringLiteral("第%1张共4张").arg(page)));
    // Node 10 at station 900 m opens the last sheet.
    QVERIFY(pageText(pdf, 4).contains(QStringLiteral("0+900.000")));
    QVERIFY(!pageText(pdf, 3).contains(QStringLiteral("0+1000.000")));
  }

  void unwritableTarget() {
    const QTemporaryDir dir;
    // The subfolders do not exist inside the fresh temporary folder, so the file cannot be created
    // there.
    const QString pdf = dir.filePath(QStringLiteral("no/folder/p.pdf"));
    QVERIFY_THROWS_EXCEPTION(AppError, writeProfilePdf(pdf, layoutProfile(threeSegments())));
    // A failed write must leave no partial file behind.
    QVERIFY(!QFile::exists(pdf));
  }
};

LINSUAN_TEST(TestProfilePdf)
#include "test_profile_pdf.moc"
