// linsuan-cli computes without QtGui and draws through its drawing module: the built program
// does not link QtGui, the module exports nothing but its entry, and a program whose module is
// missing, broken or only in the current folder says so (exit 1, no file) while the commands
// that only compute still work.
#include "program_run.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCliDrawing : public QObject {
  Q_OBJECT

  using Run = TestProcess::Run;

  static QString readelf(const QStringList &args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("readelf")), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      return {};
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // A copy of the program alone in bin/ of a folder, without its module.
  static QString lonelyProgram(const QTemporaryDir &dir) {
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    const QString program = dir.filePath(QStringLiteral("bin/linsuan-cli"));
    if (!QFile::copy(QStringLiteral(LINSUAN_CLI_PATH), program))
      return {};
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return program;
  }

  static Run runIn(const QString &folder, const QString &program, const QStringList &args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForFinished(60000))
      qFatal("%s did not finish", qPrintable(program));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

private Q_SLOTS:
  void programLinksNoQtGui() {
    if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
      QSKIP("readelf (binutils) is not installed");
    const QString needed = readelf({QStringLiteral("-d"), QStringLiteral(LINSUAN_CLI_PATH)});
    QVERIFY2(needed.contains(QStringLiteral("libQt6Core")), qPrintable(needed));
    for (const QString &library : {QStringLiteral("libQt6Gui"), QStringLiteral("libQt6Widgets"),
                                   QStringLiteral("libEGL"), QStringLiteral("libfontconfig")})
      QVERIFY2(!needed.contains(library), qPrintable(library + u'\n' + needed));
    // The module does draw, and shows the program only its one entry.
    const QString module = QStringLiteral(LINSUAN_DRAWING_MODULE_PATH);
    QVERIFY(readelf({QStringLiteral("-d"), module}).contains(QStringLiteral("libQt6Gui")));
    QStringList exported;
    const QString symbols = readelf({QStringLiteral("--dyn-syms"), QStringLiteral("-W"), module});
    for (const QString &line : symbols.split(u'\n')) {
      const QStringList f = line.simplified().split(u' ');
      // Num: Value Size Type Bind Vis Ndx Name; defined functions and objects only.
      if (f.size() >= 8 && f[4] != QLatin1String("LOCAL") && f[6] != QLatin1String("UND") &&
          (f[3] == QLatin1String("FUNC") || f[3] == QLatin1String("OBJECT")))
        exported << f[7];
    }
    QCOMPARE(exported, QStringList{QStringLiteral("linsuan_drawing_functions")});
  }

  // Without its module the program still computes, and refuses to draw with a message naming
  // the module, writing nothing; a module in the current folder is not taken, nor a broken one
  // beside the program.
  void missingModule_data() {
    QTest::addColumn<bool>("brokenBeside");
    QTest::newRow("missing, a good one in the current folder") << false;
    QTest::newRow("a broken one beside the program") << true;
  }
  void missingModule() {
    QFETCH(bool, brokenBeside);
    QTemporaryDir dir;
    const QString program = lonelyProgram(dir);
    QVERIFY(!program.isEmpty());
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QFile::copy(QStringLiteral(LINSUAN_DRAWING_MODULE_PATH),
                        work + QStringLiteral("/linsuan-drawing.so")));
    if (brokenBeside) {
      QFile broken(dir.filePath(QStringLiteral("bin/linsuan-drawing.so")));
      QVERIFY(broken.open(QIODevice::WriteOnly));
      broken.write("not a library");
    }

    const Run computed =
        runIn(work, program, {"intensity", "北京", "北京", "--P", "5", "--t", "5"});
    QCOMPARE(computed.exitCode, 0);
    QVERIFY(computed.out.startsWith(QStringLiteral("q\t")));

    const QList<QStringList> drawing{
        {"picture", "北京", "北京", "公式.png"},
        {"calc", "北京", "北京", "--type", "3", "--pdf", "计算书.pdf"},
    };
    for (const QStringList &args : drawing) {
      const Run r = runIn(work, program, args);
      QCOMPARE(r.exitCode, 1);
      QVERIFY2(r.err.startsWith(QStringLiteral("出错：无法载入绘图模块 ")), qPrintable(r.err));
      QVERIFY2(r.err.contains(brokenBeside ? dir.filePath(QStringLiteral("bin/linsuan-drawing.so"))
                                           : QStringLiteral("/linsuan/linsuan-drawing.so")),
               qPrintable(r.err));
      QVERIFY(r.out.isEmpty());
    }
    QVERIFY(!QFile::exists(work + QStringLiteral("/公式.png")));
    QVERIFY(!QFile::exists(work + QStringLiteral("/计算书.pdf")));
    // Help needs no drawing, whatever the command.
    QCOMPARE(runIn(work, program, {"picture", "--help"}).exitCode, 0);
  }
};

LINSUAN_TEST(TestCliDrawing)
#include "test_cli_drawing.moc"
