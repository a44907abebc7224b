// linsuan-cli network --profile: the options it refuses before anything is computed (exit 2), a
// chain without elevations (exit 1, the message, no file at all — not even the workbook asked
// for with it), the PDF drawn through the drawing module and SVG and DXF without it.
#include "chain_fixture_files.h"
#include "program_run.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "cli/drawing_functions.h"

using TestProcess::Run;

namespace {

// A chain of two concrete pipes at 重庆 江北区 (data file 1.30, GBK), no elevations.
QString writeChain(const QTemporaryDir &dir) {
  const QStringList lines{
      QStringLiteral("室外详细计算文件，版本号1.30，"),
      QStringLiteral("省=重庆"),
      QStringLiteral("市=江北区"),
      QStringLiteral("重现期=3"),
      QStringLiteral("地面集水时间t1=12"),
      QStringLiteral("默认管道材质=钢筋混凝土管"),
      QStringLiteral("按内径计算=0"),
      QStringLiteral("默认坡度=3"),
      QStringLiteral("管段数=2"),
      QStringLiteral(
          "1=50|0.5|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|0"),
      QStringLiteral(
          "2=60|0.7|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|500|500|3|0|0|0|0|0|0|0"),
  };
  QStringEncoder gbk("GBK");
  const QByteArray bytes = gbk.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  const QString path = dir.filePath(QStringLiteral("chain.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return {};
  return path;
}

// The same pipes and a ditch with ground at every manhole (data file 1.40), whose elevations are
// worked out by hand in chain_fixture_files.h.
QString writeChainWithElevations(const QTemporaryDir &dir) {
  const QString path = dir.filePath(QStringLiteral("chain140.txt"));
  return ChainFixtureFiles::write(path,
                                  ChainFixtureFiles::gbk(ChainFixtureFiles::chainWithElevations()))
             ? path
             : QString();
}

QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Run cli(const QStringList &args) {
  return TestProcess::runProgram(QStringLiteral(LINSUAN_CLI_PATH), args);
}

} // namespace

class TestCliProfile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void refusedOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("png") << QStringList{QStringLiteral("--profile"), QStringLiteral("p.png")}
                         << QStringLiteral("--profile 的文件须以 .pdf、.svg 或 .dxf 结尾");
    QTest::newRow("no suffix") << QStringList{QStringLiteral("--profile"), QStringLiteral("p")}
                               << QStringLiteral("--profile 须给出 .pdf、.svg 或 .dxf 文件名");
    QTest::newRow("scale alone") << QStringList{QStringLiteral("--scale-h"),
                                                QStringLiteral("1:500")}
                                 << QStringLiteral("--scale-h 须与 --profile 一起使用");
    QTest::newRow("scale words") << QStringList{QStringLiteral("--profile"),
                                                QStringLiteral("p.svg"),
                                                QStringLiteral("--scale-v"),
                                                QStringLiteral("1:abc")}
                                 << QStringLiteral("--scale-v 应为比例如 1:1000");
    QTest::newRow("scale zero") << QStringList{QStringLiteral("--profile"), QStringLiteral("p.dxf"),
                                               QStringLiteral("--scale-h"), QStringLiteral("1:0")}
                                << QStringLiteral("--scale-h 应为比例如 1:1000");
  }
  void refusedOptions() {
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QTemporaryDir dir;
    const QString chain = writeChain(dir);
    QVERIFY(!chain.isEmpty());
    for (QString &o : options)
      if (o.startsWith(u'p'))
        o = dir.filePath(o);
    const Run run = cli(QStringList{QStringLiteral("network"), chain} + options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty()); // refused before the chain was computed
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chain.txt")});
  }

  // No elevations: the grid is printed, the message ends the run, and neither the profile nor
  // the workbook and the PDF sheet asked for with it are written.
  void chainWithoutElevations() {
    const QTemporaryDir dir;
    const QString chain = writeChain(dir);
    for (const char *suffix : {"pdf", "svg", "dxf"}) {
      const QString profile = dir.filePath(QStringLiteral("纵断面.") + QLatin1String(suffix));
      const Run run = cli({QStringLiteral("network"), chain, QStringLiteral("--profile"), profile,
                           QStringLiteral("--export"), dir.filePath(QStringLiteral("book.xlsx")),
                           QStringLiteral("--pdf"), dir.filePath(QStringLiteral("sheet.pdf"))});
      QCOMPARE(run.exitCode, 1);
      QVERIFY2(run.err.contains(QStringLiteral("出错：此管网没有标高数据")), qPrintable(run.err));
      QVERIFY(run.out.contains(QStringLiteral("管(沟)总长(不含支管)")));
      QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chain.txt")});
    }
  }

  // A chain with elevations is drawn from the elevations its 复算 gives: the inverts worked out
  // by hand stand in the SVG's table and in the DXF, and the SWMM model takes the same inverts
  // for its junctions.
  void chainWithElevations() {
    const QTemporaryDir dir;
    const QString chain = writeChainWithElevations(dir);
    QVERIFY(!chain.isEmpty());
    const QString svg = dir.filePath(QStringLiteral("p.svg"));
    const QString dxf = dir.filePath(QStringLiteral("p.dxf"));
    const QString inp = dir.filePath(QStringLiteral("m.inp"));
    const Run drawn = cli({QStringLiteral("network"), chain, QStringLiteral("--profile"), svg,
                           QStringLiteral("--swmm"), inp});
    QVERIFY2(drawn.exitCode == 0, qPrintable(drawn.err));
    QCOMPARE(cli({QStringLiteral("network"), chain, QStringLiteral("--profile"), dxf}).exitCode, 0);
    const QByteArray svgText = fileBytes(svg);
    const QByteArray dxfText = fileBytes(dxf);
    for (const char *invert : {"8.900", "8.750", "8.650", "8.470", "8.310"}) {
      QVERIFY2(svgText.contains(invert), invert);
      QVERIFY2(dxfText.contains(invert), invert);
    }
    const QByteArray model = fileBytes(inp);
    QVERIFY(model.contains("C1_N1 8.900 "));
    QVERIFY(model.contains("C1_N2 8.650 ")); // the lower of the two inverts at manhole 2
  }

  // Only the PDF needs the drawing module: without it the PDF is refused for that reason, SVG
  // and DXF go on (here to the missing elevations).
  void onlyThePdfLoadsTheModule() {
    const QTemporaryDir dir;
    const QString chain = writeChain(dir);
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    const QString program = dir.filePath(QStringLiteral("bin/linsuan-cli"));
    QVERIFY(QFile::copy(QStringLiteral(LINSUAN_CLI_PATH), program));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto run = [&](const QString &name) {
      return TestProcess::runProgram(program, {QStringLiteral("network"), chain,
                                               QStringLiteral("--profile"), dir.filePath(name)});
    };
    const Run pdf = run(QStringLiteral("p.PDF"));
    QCOMPARE(pdf.exitCode, 1);
    QVERIFY2(pdf.err.contains(QStringLiteral("无法载入绘图模块")), qPrintable(pdf.err));
    for (const QString &name : {QStringLiteral("p.svg"), QStringLiteral("p.dxf")}) {
      const Run other = run(name);
      QCOMPARE(other.exitCode, 1);
      QVERIFY2(other.err.contains(QStringLiteral("此管网没有标高数据")), qPrintable(other.err));
    }
  }

  // The module of this build hands the profile's PDF writer with its revision.
  void moduleCarriesTheProfileWriter() {
    QLibrary module(QStringLiteral(LINSUAN_DRAWING_MODULE_PATH));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    const auto entry = reinterpret_cast<DrawingEntry>(module.resolve(DrawingEntryName));
    QVERIFY(entry);
    const DrawingFunctions *table = entry();
    QCOMPARE(table->revision, DrawingFunctions::CurrentRevision);
    QCOMPARE(table->size, sizeof(DrawingFunctions));
    QVERIFY(table->writeProfilePdf);
  }
};

LINSUAN_TEST(TestCliProfile)
#include "test_cli_profile.moc"
