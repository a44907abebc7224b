// The pipe catalogue: the material list, the record lookup with the user's pipe file first, when
// the file is read again, what makes a custom material unusable, the standpipe lookup, and
// reading diameters back from their texts. The custom pipe file is written byte for byte, as the
// pipe editor or a text editor would leave it.
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/pipe_catalogue.h"
#include "hydraulics/pipe_hydraulics.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"

#include "test_catalogue.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
  QString customFile() const { return customPipeFilePath(m_exeFolder); }
  // A catalogue that has read nothing yet.
  std::unique_ptr<PipeCatalogue> fresh(FormulaDatabase &db) {
    return std::make_unique<PipeCatalogue>(db, customFile());
  }
  std::unique_ptr<PipeCatalogue> fresh() { return fresh(m_db); }
  void setModified(const QDateTime &time) {
    QFile f(customFile());
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
  }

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
    QCOMPARE(fresh()->pipeNames(), QStringList({Pvc, Steel, u"混凝土管"_s}));
    QVERIFY(fresh()->customFileProblem().isEmpty());
  }

  void customNamesAppendedLastToFirst() {
    writeCustomFile(gbk(u"[A]\r\nDiamter=100\r\n[B]\r\nDiamter=100\r\n[C]\r\nDiamter=100\r\n"
                        u"[pvc-u排水管]\r\nDiamter=75\r\n"_s));
    // C, B, A after the table; a section named like a table material, in another letter case
    // too, adds nothing.
    QCOMPARE(fresh()->pipeNames(),
             QStringList({Pvc, Steel, u"混凝土管"_s, u"C"_s, u"B"_s, u"A"_s}));

    QStringList names{u"c"_s};
    addCustomPipeNames(names, {u"A"_s, u"B"_s, u"C"_s, u"pvc-u排水管"_s, u"b"_s});
    QCOMPARE(names, QStringList({u"c"_s, u"b"_s, u"pvc-u排水管"_s, u"A"_s}));
    // Letter case beyond ASCII folds too, as the list's case-insensitive comparison does.
    names = QStringList{u"ÄRO管"_s, u"ΣΙΓΜΑ"_s};
    addCustomPipeNames(names, {u"äro管"_s, u"σιγμα"_s, u"Ärö管"_s});
    QCOMPARE(names, QStringList({u"ÄRO管"_s, u"ΣΙΓΜΑ"_s, u"Ärö管"_s}));
  }

  void customSectionOverridesTable() {
    writeCustomFile(gbk(u"[PVC-U排水管]\r\nDiamter=75|90\r\nInnerDiamter=70|85\r\nPrefix=De\r\n"
                        u"CrudeRadio=0.011\r\nPipeType=钢管\r\n"_s));
    auto pipes = fresh();
    QCOMPARE(pipes->pipeNames(), QStringList({Pvc, Steel, u"混凝土管"_s}));

    const PipeRecord r = pipes->GetPipeRecord(Pvc);
    QCOMPARE(r.diameters, QStringList({u"75"_s, u"90"_s}));
    QCOMPARE(r.innerDiameters, QStringList({u"70"_s, u"85"_s}));
    QCOMPARE(r.prefix, u"De"_s);
    QCOMPARE(r.roughness, 0.011);
    QCOMPARE(r.pipeType, u"钢管"_s);

    // The searches take the section, not the table row.
    PipeSizing out;
    QVERIFY(findPipeDiameter(*pipes, Pvc, true, 5, 1, 0.0001, out));
    QCOMPARE(out.diameter, 75.0);
    QCOMPARE(out.calcDiameter, 70.0);
    QCOMPARE(out.prefix, u"De"_s);
    QVERIFY(calcPipeByDiameter(*pipes, Pvc, false, 90, 1, 5, out));
    QVERIFY(!calcPipeByDiameter(*pipes, Pvc, false, 110, 1, 5, out));
    // The section's type (钢管) lets the slope search go past 5 m/s.
    CircularPipeFlow fast;
    QVERIFY(calcCircularPipe(90, 1, 800, 0.011, fast));
    QVERIFY(fast.velocity > 6);
    QVERIFY(findPipeSlope(*pipes, Pvc, false, 90, 1, fast.flow, out));
    QCOMPARE(out.slope, 800.0);
  }

  void tableRowWithoutCustomSection() {
    writeCustomFile(gbk(u"[其他]\r\nDiamter=1\r\n"_s));
    const PipeRecord r = fresh()->GetPipeRecord(Steel);
    QCOMPARE(r.diameters, QStringList({u"100"_s, u"150"_s}));
    QCOMPARE(r.innerDiameters, QStringList({u"106"_s, u"156"_s}));
    QCOMPARE(r.prefix, u"DN"_s);
    QCOMPARE(r.roughness, 0.012);
    QCOMPARE(r.pipeType, u"钢管"_s);
  }

  void sectionNameIsMatchedExactly() {
    writeCustomFile(gbk(u"[pvc-u排水管]\r\nDiamter=75\r\nInnerDiamter=70\r\n"_s));
    // Another letter case is another material: the table row stands.
    auto pipes = fresh();
    QCOMPARE(pipes->GetPipeRecord(Pvc).diameters, QStringList({u"110"_s, u"160"_s, u"200"_s}));
    QCOMPARE(pipes->GetPipeRecord(u"pvc-u排水管"_s).diameters, QStringList({u"75"_s}));
  }

  void unknownMaterialIsEmpty() {
    writeCustomFile(gbk(u"[A]\r\nDiamter=100\r\n"_s));
    auto pipes = fresh();
    for (const QString &name : {u"无此管材"_s, u"矩形明沟"_s, QString()}) {
      const PipeRecord r = pipes->GetPipeRecord(name);
      QVERIFY(r.diameters.isEmpty() && r.innerDiameters.isEmpty());
      QVERIFY(r.prefix.isEmpty() && r.pipeType.isEmpty() && r.dataProblem.isEmpty());
      QCOMPARE(r.roughness, 0.0);
      PipeSizing out;
      QVERIFY(!findPipeDiameter(*pipes, name, false, 3, 1, 0.001, out));
      QVERIFY(!findPipeSlope(*pipes, name, false, 100, 1, 0.001, out));
      QVERIFY(!calcPipeByDiameter(*pipes, name, false, 100, 1, 3, out));
    }
  }

  // The file is read once and again only when its size or modification time changed.
  void fileIsReadAgainWhenItChanged() {
    const auto section = [](const char *diameter) {
      return gbk(u"[新管]\r\nDiamter=%1\r\nInnerDiamter=%1\r\nCrudeRadio=0.013\r\n"_s.arg(
          QLatin1String(diameter)));
    };
    const auto sized = [](PipeCatalogue &pipes) {
      PipeSizing out;
      return findPipeDiameter(pipes, u"新管"_s, false, 3, 1, 0.001, out) ? out.diameter : -1.0;
    };
    auto pipes = fresh();
    QCOMPARE(sized(*pipes), -1.0); // no file yet
    writeCustomFile(section("100"));
    QCOMPARE(sized(*pipes), 100.0);
    QCOMPARE(pipes->pipeNames().last(), u"新管"_s);
    const QDateTime stamp = QFileInfo(customFile()).lastModified().addSecs(-10);
    setModified(stamp);
    QCOMPARE(sized(*pipes), 100.0);

    // Same size, same time stamp: what was read stands.
    writeCustomFile(section("125"));
    setModified(stamp);
    QCOMPARE(sized(*pipes), 100.0);
    // A newer time stamp reads it again.
    setModified(stamp.addSecs(2));
    QCOMPARE(sized(*pipes), 125.0);
    // So does another size under the old time stamp.
    writeCustomFile(section("1250"));
    setModified(stamp.addSecs(2));
    QCOMPARE(sized(*pipes), 1250.0);
    // A writer in the program says so itself.
    writeCustomFile(section("1000"));
    setModified(stamp.addSecs(2));
    QCOMPARE(sized(*pipes), 1250.0);
    pipes->invalidate();
    QCOMPARE(sized(*pipes), 1000.0);

    writeCustomFile(gbk(u"[另一管]\r\nDiamter=1\r\n"_s));
    QCOMPARE(pipes->pipeNames(), QStringList({Pvc, Steel, u"混凝土管"_s, u"另一管"_s}));
    removeCustomFile();
    QCOMPARE(sized(*pipes), -1.0);
    QCOMPARE(pipes->pipeNames(), QStringList({Pvc, Steel, u"混凝土管"_s}));
  }

  // While a hold lives (one calculation run) the file is looked at once, when it begins; a
  // change shows after the hold.
  void aHoldLooksAtTheFileOnce() {
    const auto section = [](const char *diameter) {
      return gbk(u"[新管]\r\nDiamter=%1\r\nInnerDiamter=%1\r\nCrudeRadio=0.013\r\n"_s.arg(
          QLatin1String(diameter)));
    };
    auto pipes = fresh();
    writeCustomFile(section("100"));
    {
      const PipeCatalogue::Hold hold(*pipes);
      QCOMPARE(pipes->GetPipeRecord(u"新管"_s).diameters, QStringList{u"100"_s});
      writeCustomFile(section("12500"));
      QCOMPARE(pipes->GetPipeRecord(u"新管"_s).diameters, QStringList{u"100"_s});
      {
        const PipeCatalogue::Hold inner(*pipes);
        QCOMPARE(pipes->GetPipeRecord(u"新管"_s).diameters, QStringList{u"100"_s});
      }
      QCOMPARE(pipes->GetPipeRecord(u"新管"_s).diameters, QStringList{u"100"_s});
    }
    QCOMPARE(pipes->GetPipeRecord(u"新管"_s).diameters, QStringList{u"12500"_s});
  }

  void searchesNeverThrow() {
    FormulaDatabase closed; // every query throws
    auto pipes = fresh(closed);
    PipeSizing out;
    QVERIFY(!findPipeDiameter(*pipes, Pvc, false, 3, 1, 0.001, out));
    QVERIFY(!findPipeSlope(*pipes, Pvc, false, 110, 1, 0.001, out));
    QVERIFY(!calcPipeByDiameter(*pipes, Pvc, false, 110, 1, 3, out));
    QVERIFY_THROWS_EXCEPTION(AppError, pipes->pipeNames());
    // A custom section answers before the database is asked.
    writeCustomFile(
        gbk(u"[PVC-U排水管]\r\nDiamter=110\r\nInnerDiamter=103.6\r\nCrudeRadio=0.009\r\n"_s));
    QVERIFY(findPipeDiameter(*pipes, Pvc, false, 3, 1, 0.001, out));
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
    const StandpipeResult r = findStandpipe(m_db, type, flow);
    QCOMPARE(r.found, found);
    QCOMPARE(r.text, text);
    QCOMPARE(r.flow, capacity);
  }

  void extractNumberFromText_data() {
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
  void extractNumberFromText() {
    QFETCH(QString, text);
    QFETCH(bool, fromStart);
    QFETCH(double, value);
    QCOMPARE(extractNumber(text, fromStart), value);
  }

  void extractNumberUnreadableRun() {
    QVERIFY_THROWS_EXCEPTION(AppError, extractNumber(u"v1.2.3"_s, true));
    QVERIFY_THROWS_EXCEPTION(AppError, extractNumber(u"1..2"_s, false));
  }

  // A damaged or hand-edited file: the lookups fail where the data cannot serve and the record
  // says why, nothing crashes and nothing is written. The material asked for is 管材X; the
  // database does not hold it.
  void badCustomFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sized");      // the three searches succeed (else all fail)
    QTest::addColumn<QString>("problem"); // the record's dataProblem
    QTest::addColumn<QString>("fileProblem");

    const QString good = u"[管材X]\r\nDiamter=100|200\r\nInnerDiamter=95|190\r\nPrefix=dn\r\n"
                         u"CrudeRadio=0.013\r\nPipeType=塑料管\r\n"_s;
    const QString bad = u"自定义管道“管材X”的数据有误："_s;
    const auto section = [](const QString &keys) { return gbk(u"[管材X]\r\n"_s + keys); };

    QTest::newRow("well formed, CR LF") << gbk(good) << true << QString() << QString();
    QTest::newRow("LF lines") << gbk(QString(good).remove(u'\r')) << true << QString() << QString();
    QTest::newRow("CR lines") << gbk(QString(good).remove(u'\n')) << true << QString() << QString();
    QTest::newRow("UTF-8 with a BOM")
        << QByteArray("\xEF\xBB\xBF") + good.toUtf8() << true << QString() << QString();
    QTest::newRow("UTF-8 without a BOM") << good.toUtf8() << true << QString() << QString();
    {
      QStringEncoder utf16(QStringConverter::Utf16LE);
      QTest::newRow("UTF-16 with a BOM")
          << QByteArray("\xFF\xFE", 2) + QByteArray(utf16(good)) << true << QString() << QString();
      QTest::newRow("UTF-16 without a BOM")
          << QByteArray(utf16(good)) << false << QString() << u"UTF-16"_s;
    }
    QTest::newRow("blanks, quotes and lower-case keys")
        << gbk(u"; comment\r\n  [ 管材X ]  \r\ndiamter = 100|200 \r\nINNERDIAMTER=\"95|190\"\r\n"
               u"crudeRadio = 0.013\r\n"_s)
        << true << QString() << QString();
    QTest::newRow("a line without '='")
        << section(u"Diamter=100|200\r\ngarbage\r\nInnerDiamter=95|190\r\nCrudeRadio=0.013\r\n"_s)
        << true << QString() << QString();

    // Each kind of unusable data.
    const QString lists = u"Diamter=100|200\r\nInnerDiamter=95|190\r\n"_s;
    QTest::newRow("no CrudeRadio")
        << section(lists) << false << bad + u"没有粗糙系数"_s << QString();
    QTest::newRow("CrudeRadio 0") << section(lists + u"CrudeRadio=0\r\n"_s) << false
                                  << bad + u"粗糙系数必须大于0"_s << QString();
    QTest::newRow("negative CrudeRadio") << section(lists + u"CrudeRadio=-0.013\r\n"_s) << false
                                         << bad + u"粗糙系数必须大于0"_s << QString();
    QTest::newRow("CrudeRadio NaN") << section(lists + u"CrudeRadio=NaN\r\n"_s) << false
                                    << bad + u"粗糙系数“NaN”不是数值"_s << QString();
    QTest::newRow("CrudeRadio with a decimal comma")
        << section(lists + u"CrudeRadio=0,013\r\n"_s) << false << bad + u"粗糙系数“0,013”不是数值"_s
        << QString();
    QTest::newRow("CrudeRadio beyond a double")
        << section(lists + u"CrudeRadio=1e999\r\n"_s) << false << bad + u"粗糙系数“1e999”不是数值"_s
        << QString();
    const QString n = u"CrudeRadio=0.013\r\n"_s;
    QTest::newRow("no Diamter") << section(u"InnerDiamter=95|190\r\n"_s + n) << false
                                << bad + u"管径为空"_s << QString();
    QTest::newRow("no InnerDiamter")
        << section(u"Diamter=100|200\r\n"_s + n) << false << bad + u"内径为空"_s << QString();
    QTest::newRow("empty section") << gbk(u"[管材X]\r\n[其他]\r\nDiamter=1\r\n"_s) << false
                                   << bad + u"没有粗糙系数"_s << QString();
    QTest::newRow("zero diameter") << section(u"Diamter=0|200\r\nInnerDiamter=95|190\r\n"_s + n)
                                   << false << bad + u"管径必须大于0（第1个为0）"_s << QString();
    QTest::newRow("negative diameter")
        << section(u"Diamter=100|-200\r\nInnerDiamter=95|190\r\n"_s + n) << false
        << bad + u"管径必须大于0（第2个为-200）"_s << QString();
    QTest::newRow("zero inner diameter")
        << section(u"Diamter=100|200\r\nInnerDiamter=95|0.0\r\n"_s + n) << false
        << bad + u"内径必须大于0（第2个为0.0）"_s << QString();
    QTest::newRow("non-numeric diameters")
        << section(u"Diamter=一百|二百\r\nInnerDiamter=95|190\r\n"_s + n) << false
        << bad + u"第1个管径“一百”不是数值"_s << QString();
    QTest::newRow("non-numeric inner diameters")
        << section(u"Diamter=100|200\r\nInnerDiamter=a|b\r\n"_s + n) << false
        << bad + u"第1个内径“a”不是数值"_s << QString();
    QTest::newRow("empty entries") << section(u"Diamter=|\r\nInnerDiamter=|\r\n"_s + n) << false
                                   << bad + u"第1个管径“”不是数值"_s << QString();
    QTest::newRow("inner list shorter")
        << section(u"Diamter=100|200\r\nInnerDiamter=95\r\n"_s + n) << false
        << bad + u"管径与内径的个数不同（管径2个，内径1个）"_s << QString();
    QTest::newRow("inner list longer")
        << section(u"Diamter=100|200\r\nInnerDiamter=95|190|280\r\n"_s + n) << false
        << bad + u"管径与内径的个数不同（管径2个，内径3个）"_s << QString();

    // Not found at all.
    QTest::newRow("keys before any section")
        << gbk(u"Diamter=100|200\r\nInnerDiamter=95|190\r\nCrudeRadio=0.013\r\n"_s) << false
        << QString() << QString();
    QTest::newRow("empty file") << QByteArray() << false << QString() << QString();
    QTest::newRow("NUL bytes and noise")
        << QByteArray("\x00\x01[\xFF\xFE\x00]=\r\n=\n[", 14) + gbk(good) << false << QString()
        << QString();
  }
  void badCustomFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sized);
    QFETCH(QString, problem);
    QFETCH(QString, fileProblem);
    writeCustomFile(bytes);
    const QStringList before = folderState(m_exeFolder);

    auto pipes = fresh();
    const QString name = u"管材X"_s;
    QCOMPARE(pipes->GetPipeRecord(name).dataProblem, problem);
    PipeSizing out;
    QCOMPARE(findPipeDiameter(*pipes, name, true, 3, 1, 0.001, out), sized);
    QCOMPARE(findPipeSlope(*pipes, name, false, 200, 1, 0.001, out), sized);
    QCOMPARE(calcPipeByDiameter(*pipes, name, true, 200, 1, 3, out), sized);
    if (sized) {
      CircularPipeFlow at190;
      QVERIFY(calcCircularPipe(190, 1, 3, 0.013, at190));
      QCOMPARE(out.flow, at190.flow);
    }
    // The list still loads; a material with unusable data stays in it, to be refused when used.
    const QStringList names = pipes->pipeNames();
    QCOMPARE(names.mid(0, 3), QStringList({Pvc, Steel, u"混凝土管"_s}));
    QCOMPARE(names.contains(name), sized || !problem.isEmpty());
    if (fileProblem.isEmpty()) {
      QVERIFY(pipes->customFileProblem().isEmpty());
    } else {
      QVERIFY2(pipes->customFileProblem().contains(fileProblem) &&
                   pipes->customFileProblem().contains(customFile()),
               qPrintable(pipes->customFileProblem()));
    }
    QCOMPARE(folderState(m_exeFolder), before);
  }

  // The encoding the file was read in is kept for writing it back.
  void encodingIsRecorded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("mark");
    const QString text = u"[南宁管]\r\nDiamter=110\r\n"_s;
    QTest::newRow("GBK") << gbk(text) << int(TextEncoding::Gb18030) << false;
    QTest::newRow("ASCII only") << QByteArray("[A]\r\nDiamter=110\r\n")
                                << int(TextEncoding::Gb18030) << false;
    QTest::newRow("UTF-8 without a mark") << text.toUtf8() << int(TextEncoding::Utf8) << false;
    QTest::newRow("UTF-8 with a mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << int(TextEncoding::Utf8) << true;
  }
  void encodingIsRecorded() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(bool, mark);
    writeCustomFile(bytes);
    auto pipes = fresh();
    QCOMPARE(int(pipes->customFileEncoding()), encoding);
    QCOMPARE(pipes->customFileByteOrderMark(), mark);
    QCOMPARE(pipes->pipeNames().size(), 4);
    QCOMPARE(pipes->GetPipeRecord(pipes->pipeNames().last()).diameters, QStringList{u"110"_s});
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
    auto pipes = fresh();
    QCOMPARE(pipes->pipeNames().mid(3), QStringList({c, b, a}));
    QCOMPARE(pipes->GetPipeRecord(a).diameters, QStringList{u"1"_s});
    QCOMPARE(pipes->GetPipeRecord(b).diameters, QStringList{u"2"_s});
    QCOMPARE(pipes->GetPipeRecord(c).diameters, QStringList{u"3"_s});
  }

  void filePath() {
    QCOMPARE(customPipeFilePath(u"/opt/linsuan/"_s), u"/opt/linsuan/自定义管道.ini"_s);
    QCOMPARE(customPipeFilePath(u"/opt/linsuan"_s), u"/opt/linsuan/自定义管道.ini"_s);
  }
};

LINSUAN_TEST(TestPipeCatalogue)
#include "test_pipe_catalogue.moc"
