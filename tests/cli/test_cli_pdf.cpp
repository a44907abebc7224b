// `linsuan-cli calc … --pdf`: the calculation sheet beside the text on standard output, without
// a display, and the refusals of its options.
#include "program_run.h"
#include "test_registry.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCliPdf : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;

  using Run = TestProcess::Run;
  Run run(const QStringList &args) {
    // No display and no platform chosen: the command must find its own way to fonts.
    return TestProcess::runProgram(m_program, args, {},
                                   {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                    QStringLiteral("QT_QPA_PLATFORM")});
  }

  static QString pdfText(const QString &pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
  }
  // A line that wraps on the page comes back in two pieces: compare without blanks.
  static QString withoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
  }

private Q_SLOTS:
  void initTestCase() {
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
  }

  // The text still goes to standard output; the PDF holds it line by line under the title
  // block with the project and the designer given, and the formula with its source.
  void calcWritesTheSheet() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed: scripts/setup.sh installs it");
    const QString pdf = m_dir.filePath(QStringLiteral("北京 计算书.pdf"));
    const Run r = run({"calc", QStringLiteral("北京"), QStringLiteral("北京"), "--type", "3",
                       "--pdf", pdf, "--project", QStringLiteral("滨江新区道路工程"), "--designer",
                       QStringLiteral("王工")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.err.contains(QStringLiteral("出错")), qPrintable(r.err));
    QVERIFY(r.out.startsWith(QStringLiteral("计算过程：")));
    const QString text = pdfText(pdf);
    for (const QString &expected :
         {QStringLiteral("雨水计算书（室外估算）"), QStringLiteral("滨江新区道路工程"),
          QStringLiteral("王工"), QStringLiteral("城市：北京 北京"),
          QStringLiteral("第 1 页 共 1 页")})
      QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts))
      QVERIFY2(withoutBlanks(text).contains(withoutBlanks(line)), qPrintable(line));
    QVERIFY(text.contains(QStringLiteral("公式出处：")));
  }

  // Usage mistakes exit 2, a file that cannot be written 1; no PDF is left behind either way.
  void refusals_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("--pdf twice") << QStringList{"--pdf", "a.pdf", "--pdf", "b.pdf"} << 2
                                 << QStringLiteral("--pdf");
    QTest::newRow("--project without --pdf")
        << QStringList{"--project", QStringLiteral("工程")} << 2 << QStringLiteral("--project");
    QTest::newRow("--designer twice")
        << QStringList{"--pdf", "a.pdf", "--designer", "A", "--designer", "B"} << 2
        << QStringLiteral("--designer");
    QTest::newRow("folder that does not exist")
        << QStringList{"--pdf", "no/such/folder/a.pdf"} << 1 << QStringLiteral("出错：");
    QTest::newRow("the calculation fails")
        << QStringList{"--pdf", "a.pdf", "--P", "0"} << 1 << QStringLiteral("[重现期P]");
  }
  void refusals() {
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    for (QString &word : extra)
      if (word.endsWith(QLatin1String(".pdf")))
        word = dir.filePath(word);
    const Run r = run(
        QStringList{"calc", QStringLiteral("北京"), QStringLiteral("北京"), "--type", "1"} + extra);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no/such/folder/a.pdf"))));
  }
};

LINSUAN_TEST(TestCliPdf)
#include "test_cli_pdf.moc"
