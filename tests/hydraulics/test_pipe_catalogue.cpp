// The pipe catalogue: the material list, the record lookup with the user's pipe file first, the
// standpipe lookup, and reading diameters back from their texts. The custom pipe file is written
// byte for byte, as the pipe editor or a text editor would leave it.
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/pipe_catalogue.h"
#include "hydraulics/pipe_hydraulics.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"

#include "test_catalogue.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
QByteArray gbk(const QString &text) {
  QStringEncoder encoder("GB18030");
  return encoder(text);
}

// The character GB18030 writes as the two bytes lead, trail.
QString gbkCharacter(unsigned char lead, unsigned char trail) {
  const char bytes[] = {char(lead), char(trail)};
  QStringDecoder decoder("GB18030");
  return decoder.decode(QByteArrayView(bytes, 2));
}

const QString Pvc = u"PVC-U排水管"_s;
const QString Steel = u"焊接钢管"_s;

TestCatalogue::Catalogue catalogue() {
  TestCatalogue::Catalogue cat;
  cat.pipe << PipeRow{Pvc, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190"_s, u"dn"_s, 0.009}
           << PipeRow{Steel, u"钢管"_s, u"100|150"_s, u"106|156"_s, u"DN"_s, 0.012}
           << PipeRow{u"混凝土管"_s, u"混凝土管"_s, u"300|400"_s, u"300|400"_s, u"d"_s, 0.013};
  cat.tableG << StandpipeRow{u"塑料管"_s, 12.345, u"90"_s, u"dn"_s}
             << StandpipeRow{u"塑料管"_s, 12.35, u"110"_s, u"dn"_s}
             << StandpipeRow{u"塑料管"_s, 25.5, u"160"_s, u"dn"_s}
             << StandpipeRow{u"钢管"_s, 30, u"150"_s, u"DN"_s};
  return cat;
}

// Names and sizes of every file in the folder with a hash of its bytes.
QStringList folderState(const QString &path) {
  QStringList state;
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo &info : entries) {
    QFile f(info.filePath());
    QByteArray hash;
    if (f.open(QIODevice::ReadOnly))
      hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    state << info.fileName() + u' ' + QString::number(info.size()) + u' ' +
                 QString::fromLatin1(hash);
  }
  return state;
}
} // namespace

class TestPipeCatalogue : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_exeFolder; // stands for ExeFolder: the folder of the custom pipe file, with a slash
  FormulaDatabase m_db;

  void writeCustomFile(const QByteArray &bytes) {
    QFile f(customPipeFilePath(m_exeFolder));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
  }
  void removeCustomFile() { QFile::remove(customPipeFilePath(m_exeFolder)); }

private Q_SLOTS:
  void initTestCase() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir(m_dir->path()).mkpath(u"exe"_s);
    m_exeFolder = m_dir->filePath(u"exe"_s) + u'/';
    m_db.open(TestCatalogue::writeDatabase(m_dir->filePath(u"storm.db"_s), catalogue()), {});
  }
  void init() { removeCustomFile(); }
  void cleanupTestCase() { m_db.close(); }

  void namesWithoutCustomFile() {
    QCOMPARE(LoadPipeNames(m_db, m_exeFolder), QStringList({Pvc, Steel, u"混凝土管"_s}));
  }

  void customNamesAppendedLastToFirst() {
    writeCustomFile(gbk(u"[A]\r\nDiamter=100\r\n[B]\r\nDiamter=100\r\n[C]\r\nDiamter=100\r\n"
                        u"[pvc-u排水管]\r\nDiamter=75\r\n"_s));
    // C, B, A after the table; a section named like a table material, in another letter case
    // too, adds nothing.
    QCOMPARE(LoadPipeNames(m_db, m_exeFolder),
             QStringList({Pvc, Steel, u"混凝土管"_s, u"C"_s, u"B"_s, u"A"_s}));

    QStringList names{u"c"_s};
    AddCustomPipeNames(names, m_exeFolder);
    QCOMPARE(names, QStringList({u"c"_s, u"pvc-u排水管"_s, u"B"_s, u"A"_s}));
  }

  void customSectionOverridesTable() {
    writeCustomFile(gbk(u"[PVC-U排水管]\r\nDiamter=75|90\r\nInnerDiamter=70|85\r\nPrefix=De\r\n"
                        u"CrudeRadio=0.011\r\nPipeType=钢管\r\n"_s));
    QCOMPARE(LoadPipeNames(m_db, m_exeFolder), QStringList({Pvc, Steel, u"混凝土管"_s}));

    const PipeRecord r = GetPipeRecord(m_db, m_exeFolder, Pvc);
    QCOMPARE(r.diameters, QStringList({u"75"_s, u"90"_s}));
    QCOMPARE(r.innerDiameters, QStringList({u"70"_s, u"85"_s}));
    QCOMPARE(r.prefix, u"De"_s);
    QCOMPARE(r.roughness, 0.011);
    QCOMPARE(r.pipeType, u"钢管"_s);

    // The searches take the section, not the table row.
    PipeSizing out;
    QVERIFY(FindPipeDiameter(m_db, m_exeFolder, Pvc, true, 5, 1, 0.0001, out));
    QCOMPARE(out.diameter, 75.0);
    QCOMPARE(out.calcDiameter, 70.0);
    QCOMPARE(out.prefix, u"De"_s);
    QVERIFY(CalcPipeByDiameter(m_db, m_exeFolder, Pvc, false, 90, 1, 5, out));
    QVERIFY(!CalcPipeByDiameter(m_db, m_exeFolder, Pvc, false, 110, 1, 5, out));
    // The section's type (钢管) lets the slope search go past 5 m/s.
    CircularPipeFlow fast;
    QVERIFY(CalcCircularPipe(90, 1, 800, 0.011, fast));
    QVERIFY(fast.velocity > 6);
    QVERIFY(FindPipeSlope(m_db, m_exeFolder, Pvc, false, 90, 1, fast.flow, out));
    QCOMPARE(out.slope, 800.0);
  }

  void tableRowWithoutCustomSection() {
    writeCustomFile(gbk(u"[其他]\r\nDiamter=1\r\n"_s));
    const PipeRecord r = GetPipeRecord(m_db, m_exeFolder, Steel);
    QCOMPARE(r.diameters, QStringList({u"100"_s, u"150"_s}));
    QCOMPARE(r.innerDiameters, QStringList({u"106"_s, u"156"_s}));
    QCOMPARE(r.prefix, u"DN"_s);
    QCOMPARE(r.roughness, 0.012);
    QCOMPARE(r.pipeType, u"钢管"_s);
  }

  void sectionNameIsMatchedExactly() {
    writeCustomFile(gbk(u"[pvc-u排水管]\r\nDiamter=75\r\nInnerDiamter=70\r\n"_s));
    // Another letter case is another material: the table row stands.
    QCOMPARE(GetPipeRecord(m_db, m_exeFolder, Pvc).diameters,
             QStringList({u"110"_s, u"160"_s, u"200"_s}));
    QCOMPARE(GetPipeRecord(m_db, m_exeFolder, u"pvc-u排水管"_s).diameters, QStringList({u"75"_s}));
  }

  void unknownMaterialIsEmpty() {
    writeCustomFile(gbk(u"[A]\r\nDiamter=100\r\n"_s));
    for (const QString &name : {u"无此管材"_s, u"矩形明沟"_s, QString()}) {
      const PipeRecord r = GetPipeRecord(m_db, m_exeFolder, name);
      QVERIFY(r.diameters.isEmpty() && r.innerDiameters.isEmpty());
      QVERIFY(r.prefix.isEmpty() && r.pipeType.isEmpty());
      QCOMPARE(r.roughness, 0.0);
      PipeSizing out;
      QVERIFY(!FindPipeDiameter(m_db, m_exeFolder, name, false, 3, 1, 0.001, out));
      QVERIFY(!FindPipeSlope(m_db, m_exeFolder, name, false, 100, 1, 0.001, out));
      QVERIFY(!CalcPipeByDiameter(m_db, m_exeFolder, name, false, 100, 1, 3, out));
    }
  }

  void fileIsReadAtEveryLookup() {
    writeCustomFile(gbk(u"[新管]\r\nDiamter=100\r\nInnerDiamter=100\r\nCrudeRadio=0.013\r\n"_s));
    PipeSizing out;
    QVERIFY(FindPipeDiameter(m_db, m_exeFolder, u"新管"_s, false, 3, 1, 0.001, out));
    QCOMPARE(out.diameter, 100.0);
    writeCustomFile(gbk(u"[新管]\r\nDiamter=125\r\nInnerDiamter=125\r\nCrudeRadio=0.013\r\n"_s));
    QVERIFY(FindPipeDiameter(m_db, m_exeFolder, u"新管"_s, false, 3, 1, 0.001, out));
    QCOMPARE(out.diameter, 125.0);
    removeCustomFile();
    QVERIFY(!FindPipeDiameter(m_db, m_exeFolder, u"新管"_s, false, 3, 1, 0.001, out));
  }

  void searchesNeverThrow() {
    FormulaDatabase closed; // every query throws
    PipeSizing out;
    QVERIFY(!FindPipeDiameter(closed, m_exeFolder, Pvc, false, 3, 1, 0.001, out));
    QVERIFY(!FindPipeSlope(closed, m_exeFolder, Pvc, false, 110, 1, 0.001, out));
    QVERIFY(!CalcPipeByDiameter(closed, m_exeFolder, Pvc, false, 110, 1, 3, out));
    // A custom section answers before the database is asked.
    writeCustomFile(
        gbk(u"[PVC-U排水管]\r\nDiamter=110\r\nInnerDiamter=103.6\r\nCrudeRadio=0.009\r\n"_s));
    QVERIFY(FindPipeDiameter(closed, m_exeFolder, Pvc, false, 3, 1, 0.001, out));
  }

  void standpipe_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("flow");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("capacity");
    QTest::newRow("12.345 looks for 12.35") << u"塑料管"_s << 12.345 << true << u"dn110"_s << 12.35;
    QTest::newRow("12.344 looks for 12.34") << u"塑料管"_s << 12.344 << true << u"dn90"_s << 12.345;
    QTest::newRow("exactly a row's flow") << u"塑料管"_s << 25.5 << true << u"dn160"_s << 25.5;
    QTest::newRow("beyond the largest") << u"塑料管"_s << 25.51 << false << QString() << 0.0;
    QTest::newRow("other type") << u"钢管"_s << 1.0 << true << u"DN150"_s << 30.0;
    QTest::newRow("type without rows") << u"铸铁管"_s << 1.0 << false << QString() << 0.0;
    QTest::newRow("no type") << QString() << 1.0 << false << QString() << 0.0;
  }
  void standpipe() {
    QFETCH(QString, type);
    QFETCH(double, flow);
    QFETCH(bool, found);
    QFETCH(QString, text);
    QFETCH(double, capacity);
    const StandpipeResult r = FindStandpipe(m_db, type, flow);
    QCOMPARE(r.found, found);
    QCOMPARE(r.text, text);
    QCOMPARE(r.flow, capacity);
  }

  void extractNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<double>("value");
    QTest::newRow("dn110") << u"dn110"_s << true << 110.0;
    QTest::newRow("dn110 from the end") << u"dn110"_s << false << 110.0;
    QTest::newRow("De 63.5") << u"De 63.5"_s << true << 63.5;
    QTest::newRow("De 63.5 from the end") << u"De 63.5"_s << false << 63.5;
    QTest::newRow("no digit") << u"管径"_s << true << 0.0;
    QTest::newRow("no digit from the end") << u"dn."_s << false << 0.0;
    QTest::newRow("empty") << QString() << true << 0.0;
    QTest::newRow("first run") << u"DN100x4.5"_s << true << 100.0;
    QTest::newRow("last run") << u"DN100x4.5"_s << false << 4.5;
    QTest::newRow("a point before the first digit is left out") << u"d.5"_s << true << 5.0;
    QTest::newRow("a point before the last run is taken in") << u"d.5"_s << false << 0.5;
    QTest::newRow("trailing point") << u"φ110."_s << true << 110.0;
  }
  void extractNumber() {
    QFETCH(QString, text);
    QFETCH(bool, fromStart);
    QFETCH(double, value);
    QCOMPARE(ExtractNumber(text, fromStart), value);
  }

  void extractNumberUnreadableRun() {
    QVERIFY_THROWS_EXCEPTION(AppError, ExtractNumber(u"v1.2.3"_s, true));
    QVERIFY_THROWS_EXCEPTION(AppError, ExtractNumber(u"1..2"_s, false));
  }

  // A damaged or hand-edited file: the lookups fail where the data cannot serve, nothing crashes
  // and nothing is written. The material asked for is 管材X; the database does not hold it.
  void badCustomFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("diameterOk");   // FindPipeDiameter, by inner, target 0.001 m³/s
    QTest::addColumn<bool>("slopeOk");      // FindPipeSlope, nominal 200, target 0.001 m³/s
    QTest::addColumn<bool>("byDiameterOk"); // CalcPipeByDiameter 200, by inner
    QTest::addColumn<double>("flow200");    // its flow: 0 when the formula cannot run

    const QString good = u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=95|190\r\nPrefix=dn\r\n"
                         u"CrudeRadio=0.013\r\nPipeType=塑料管\r\n"_s;
    CircularPipeFlow at190;
    CalcCircularPipe(190, 1, 3, 0.013, at190);

    QTest::newRow("well formed, CR LF") << gbk(good) << true << true << true << at190.flow;
    QTest::newRow("LF lines") << gbk(QString(good).remove(u'\r')) << true << true << true
                              << at190.flow;
    QTest::newRow("CR lines") << gbk(QString(good).remove(u'\n')) << true << true << true
                              << at190.flow;
    QTest::newRow("UTF-8 with a BOM")
        << QByteArray("\xEF\xBB\xBF") + good.toUtf8() << true << true << true << at190.flow;
    {
      QStringEncoder utf16(QStringConverter::Utf16LE);
      QTest::newRow("UTF-16 with a BOM") << QByteArray("\xFF\xFE", 2) + QByteArray(utf16(good))
                                         << true << true << true << at190.flow;
    }
    QTest::newRow("blanks, quotes and lower-case keys")
        << gbk(u"; comment\r\n  [ 管材X ]  \r\ndiamter = 100|200 \r\nINNERDIAMTER=\"95|190\"\r\n"
               u"crudeRadio = 0.013\r\n"_s)
        << true << true << true << at190.flow;
    QTest::newRow("no CrudeRadio: roughness 0")
        << gbk(u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=95|190\r\n"_s) << false << false << true
        << 0.0;
    QTest::newRow("unreadable CrudeRadio")
        << gbk(u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=95|190\r\nCrudeRadio=0,013\r\n"_s)
        << false << false << true << 0.0;
    QTest::newRow("no InnerDiamter") << gbk(u"[管材X]\r\nDiamter=100|200\r\nCrudeRadio=0.013\r\n"_s)
                                     << false << true << false << 0.0;
    QTest::newRow("no Diamter") << gbk(u"[管材X]\r\nInnerDiamter=95|190\r\nCrudeRadio=0.013\r\n"_s)
                                << false << false << false << 0.0;
    QTest::newRow("non-numeric diameters")
        << gbk(u"[管材X]\r\nDiamter=一百|二百\r\nInnerDiamter=95|190\r\nCrudeRadio=0.013\r\n"_s)
        << false << false << false << 0.0;
    QTest::newRow("non-numeric inner diameters")
        << gbk(u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=a|b\r\nCrudeRadio=0.013\r\n"_s) << false
        << true << false << 0.0;
    QTest::newRow("inner list shorter")
        << gbk(u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=95\r\nCrudeRadio=0.013\r\n"_s) << true
        << true << false << 0.0;
    QTest::newRow("inner list longer")
        << gbk(u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=95|190|280\r\nCrudeRadio=0.013\r\n"_s)
        << true << true << true << at190.flow;
    QTest::newRow("empty section")
        << gbk(u"[管材X]\r\n[其他]\r\nDiamter=1\r\n"_s) << false << false << false << 0.0;
    QTest::newRow("empty entries")
        << gbk(u"[管材X]\r\nDiamter=|\r\nInnerDiamter=|\r\n"_s) << false << false << false << 0.0;
    QTest::newRow("keys before any section")
        << gbk(u"Diamter=100|200\r\nInnerDiamter=95|190\r\nCrudeRadio=0.013\r\n"_s) << false
        << false << false << 0.0;
    QTest::newRow("empty file") << QByteArray() << false << false << false << 0.0;
    QTest::newRow("NUL bytes and noise")
        << QByteArray("\x00\x01[\xFF\xFE\x00]=\r\n=\n[", 14) + gbk(good) << false << false << false
        << 0.0;
    QTest::newRow("a line without '='")
        << gbk(u"[管材X]\r\nDiamter=100|200\r\ngarbage\r\nInnerDiamter=95|190\r\nCrudeRadio=0.013\r\n"_s)
        << true << true << true << at190.flow;
  }
  void badCustomFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, diameterOk);
    QFETCH(bool, slopeOk);
    QFETCH(bool, byDiameterOk);
    QFETCH(double, flow200);
    writeCustomFile(bytes);
    const QStringList before = folderState(m_exeFolder);

    const QString name = u"管材X"_s;
    PipeSizing out;
    QCOMPARE(FindPipeDiameter(m_db, m_exeFolder, name, true, 3, 1, 0.001, out), diameterOk);
    QCOMPARE(FindPipeSlope(m_db, m_exeFolder, name, false, 200, 1, 0.001, out), slopeOk);
    out = PipeSizing{};
    QCOMPARE(CalcPipeByDiameter(m_db, m_exeFolder, name, true, 200, 1, 3, out), byDiameterOk);
    QCOMPARE(out.flow, flow200);
    // The list still loads.
    const QStringList names = LoadPipeNames(m_db, m_exeFolder);
    QCOMPARE(names.mid(0, 3), QStringList({Pvc, Steel, u"混凝土管"_s}));
    QCOMPARE(folderState(m_exeFolder), before);
  }

  // GBK trail bytes in the ASCII range are parts of characters, not INI syntax or letters.
  void gbkTrailBytes() {
    const QString bracket = gbkCharacter(0x81, 0x5D); // trail byte "]"
    const QString upper = gbkCharacter(0xE8, 0x46);   // trail byte "F"
    const QString lower = gbkCharacter(0xE8, 0x66);   // trail byte "f"
    QVERIFY(bracket.size() == 1 && upper.size() == 1 && lower.size() == 1 && upper != lower);
    const QString a = u"管"_s + bracket + u"A"_s;
    const QString b = u"铸"_s + upper + u"管"_s;
    const QString c = u"铸"_s + lower + u"管"_s;
    writeCustomFile(
        gbk(u"[%1]\r\nDiamter=1\r\n[%2]\r\nDiamter=2\r\n[%3]\r\nDiamter=3\r\n"_s.arg(a, b, c)));
    QStringList names;
    AddCustomPipeNames(names, m_exeFolder);
    QCOMPARE(names, QStringList({c, b, a}));
    QCOMPARE(GetPipeRecord(m_db, m_exeFolder, a).diameters, QStringList{u"1"_s});
    QCOMPARE(GetPipeRecord(m_db, m_exeFolder, b).diameters, QStringList{u"2"_s});
    QCOMPARE(GetPipeRecord(m_db, m_exeFolder, c).diameters, QStringList{u"3"_s});
  }

  void filePath() {
    QCOMPARE(customPipeFilePath(u"/opt/linsuan/"_s), u"/opt/linsuan/自定义管道.ini"_s);
    QCOMPARE(customPipeFilePath(u"/opt/linsuan"_s), u"/opt/linsuan/自定义管道.ini"_s);
  }
};

LINSUAN_TEST(TestPipeCatalogue)
#include "test_pipe_catalogue.moc"
