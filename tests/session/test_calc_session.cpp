// The calculation session: its temporary database file over its whole life (also when making it
// fails), opening and its failures, the custom files beside the executable, and the two ways of
// calculating.
#include "catalogue/custom_formula_file.h"
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Province = u"广东"_s;
const QString City = u"测试市"_s;

TestCatalogue::Catalogue smallCatalogue() {
  TestCatalogue::Catalogue cat;
  cat.storm << TestCatalogue::storm(
      u"1"_s, Province, City,
      FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10,
      u"2011"_s, u"0.811"_s, QString(), u"8"_s, u"0.711"_s, u"总公式"_s);
  PipeRow pipe;
  pipe.pipeName = u"管材一"_s;
  pipe.pipeType = u"塑料管"_s;
  pipe.diameter = u"110|160|200"_s;
  pipe.innerDiameter = u"103|150|188"_s;
  pipe.prefix = u"dn"_s;
  pipe.crudeRadio = 0.009;
  cat.pipe << pipe;
  return cat;
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The temporary folder as every temporary file of this process sees it, for one scope.
class TemporaryFolder {
public:
  explicit TemporaryFolder(const QString &path) : m_old(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", path.toUtf8());
  }
  ~TemporaryFolder() { qputenv("TMPDIR", m_old); }

private:
  QByteArray m_old;
};

// A text width measurer that refuses to be copied once armed (making a session copies its
// measurer after the database file was written), noting what the temporary folder held then.
struct CopyRefusingMeasurer {
  struct Shared {
    bool armed = false;
    QString folder;
    QStringList filesAtRefusal;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  CopyRefusingMeasurer() = default;
  CopyRefusingMeasurer(const CopyRefusingMeasurer &other) : shared(other.shared) {
    if (!shared->armed)
      return;
    shared->filesAtRefusal = QDir(shared->folder).entryList(QDir::Files);
    throw AppError(u"copy refused"_s);
  }
  CopyRefusingMeasurer(CopyRefusingMeasurer &&) = default;
  int operator()(const QString &text) const { return int(text.size()); }
};

} // namespace

class TestCalcSession : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir; // the "executable's" folder and the catalogue file
  QByteArray m_catalogue;

  CalcSession::Sources sources() const {
    CalcSession::Sources s;
    s.exeFolder = m_dir.path();
    s.databaseBytes = m_catalogue;
    s.key = QByteArray();
    s.databaseVersion = u"2.35"_s;
    s.measure = TestSupport::simpleMeasurer();
    return s;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QFile file(TestCatalogue::writeDatabase(m_dir.filePath(u"catalogue.db"_s), smallCatalogue()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_catalogue = file.readAll();
  }
  void cleanup() {
    QFile::remove(m_dir.filePath(CustomFormulaFileBaseName));
    QFile::remove(m_dir.filePath(u"自定义管道.ini"_s));
  }

  void temporaryDatabaseLivesWithTheSession() {
    QTemporaryDir temp;
    const TemporaryFolder folder(temp.path());
    QString first, second;
    {
      CalcSession a(sources());
      CalcSession b(sources());
      first = a.databaseFileName();
      second = b.databaseFileName();
      QVERIFY(first.startsWith(temp.path()));
      QVERIFY(first != second);
      QCOMPARE(QFileInfo(first).size(), qint64(m_catalogue.size()));
      a.openOrThrow();
      QCOMPARE(a.provinces(), QStringList{Province});
    }
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(QDir(temp.path()).isEmpty());
  }

  void aSessionThatFailsToBeMadeLeavesNoFile() {
    QTemporaryDir temp;
    const TemporaryFolder folder(temp.path());
    CalcSession::Sources s = sources();
    const CopyRefusingMeasurer measurer;
    s.measure = measurer;
    measurer.shared->folder = temp.path();
    measurer.shared->armed = true;
    bool threw = false;
    try {
      CalcSession session(std::move(s));
    } catch (const AppError &) {
      threw = true;
    }
    QVERIFY(threw);
    // The file was there when making the session failed, and is gone.
    QCOMPARE(measurer.shared->filesAtRefusal.size(), 1);
    QVERIFY(QDir(temp.path()).isEmpty());
  }

  void openingFailures() {
    // A temporary "folder" that is a file: the session stands without a database file; opening
    // finds it missing, and the reason it could not be written is kept for the message.
    {
      writeFile(m_dir.filePath(u"not a folder"_s), "x");
      const TemporaryFolder folder(m_dir.filePath(u"not a folder"_s));
      CalcSession session(sources());
      QVERIFY(session.databaseFileName().isEmpty());
      QCOMPARE(session.open().outcome, DatabaseFile::OpenResult::MissingFile);
      try {
        session.openOrThrow();
        QFAIL("a session without its file must not open");
      } catch (const AppError &e) {
        // What failed, where, and the system's reason.
        QVERIFY2(e.message().startsWith(u"无法创建临时文件（"_s +
                                        m_dir.filePath(u"not a folder"_s) + u"）："_s),
                 qPrintable(e.message()));
        QVERIFY2(e.message().size() > e.message().indexOf(u"）："_s) + 2, qPrintable(e.message()));
      }
    }
    // A catalogue of another version.
    CalcSession::Sources s = sources();
    s.databaseVersion = u"9.99"_s;
    CalcSession session(s);
    QCOMPARE(session.open().outcome, DatabaseFile::OpenResult::WrongVersion);
    QVERIFY(!session.database().isOpen());
    try {
      session.openOrThrow();
      QFAIL("a wrong version must not open");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), u"出错：公式数据库版本不符"_s);
    }
  }

  void customFilesBesideTheExecutableCount() {
    writeFile(m_dir.filePath(CustomFormulaFileBaseName),
              "\xEF\xBB\xBF"
              "101|广东|自定义市|4369|1800|0.8||10|0.7\r\n");
    writeFile(m_dir.filePath(u"自定义管道.ini"_s), "\xEF\xBB\xBF[我的管材]\r\nDiamter=100|200\r\n"
                                                   "InnerDiamter=96|192\r\nPrefix=DN\r\n"
                                                   "CrudeRadio=0.011\r\nPipeType=钢管\r\n");
    CalcSession session(sources());
    session.openOrThrow();
    QCOMPARE(session.cities(Province), (QStringList{City, u"自定义市"_s}));
    QCOMPARE(session.pipes().pipeNames(), (QStringList{u"管材一"_s, u"我的管材"_s}));
    QCOMPARE(session.pipes().GetPipeRecord(u"我的管材"_s).diameters,
             (QStringList{u"100"_s, u"200"_s}));

    QCOMPARE(session.listCity(Province, u"自定义市"_s, false).result, CityListResult::Listed);
    QCOMPARE(session.state().FormulaList.entries.size(), 1);
  }

  // Two windows open on one folder, each with its session: what one saves or deletes never
  // undoes what the other saved, and each lists both after its own change.
  void twoSessionsShareTheCustomFormulaFile() {
    CalcSession a(sources());
    CalcSession b(sources());
    a.openOrThrow();
    b.openOrThrow();
    const auto input = [](const QString &city) {
      CustomFormulaInput in;
      in.province = Province;
      in.city = city;
      in.a1 = u"1800"_s;
      in.second = u"0.8"_s;
      in.b = u"10"_s;
      in.n = u"0.7"_s;
      return in;
    };
    const QString idA =
        saveCustomFormula(a.customFormulaFileName(), a.customFormulas(), input(u"甲市"_s));
    const QString idB =
        saveCustomFormula(b.customFormulaFileName(), b.customFormulas(), input(u"乙市"_s));
    QVERIFY(idA != idB);
    QCOMPARE(b.cities(Province), (QStringList{City, u"甲市"_s, u"乙市"_s}));
    deleteCustomFormula(a.customFormulaFileName(), a.customFormulas(), idA);
    QCOMPARE(a.cities(Province), (QStringList{City, u"乙市"_s}));

    CalcSession later(sources());
    later.openOrThrow();
    QCOMPARE(later.cities(Province), (QStringList{City, u"乙市"_s}));
  }

  void calculatingWithAndWithoutTheSizing() {
    CalcSession session(sources());
    session.openOrThrow();
    session.listCity(Province, City, false);
    CalcInputs in = defaultInputs(CalcType::RoofSingle);
    in.pipeMaterial = u"管材一"_s;
    in.province = Province;
    in.city = City;

    in.EditFlowArea = u"500"_s;
    in.EditRunoffCoefficient = u"0.65"_s;
    in.EditPipeNum = u"4"_s;
    in.EditFlowK = u"1.5"_s;

    const CalcOutcome sized = session.calculate(in);
    QVERIFY(sized.intensity);
    QVERIFY2(sized.memoText.contains(u"[排出管计算(充满度1.0)]"_s), qPrintable(sized.memoText));
    // The design flow is worked out from the intensity the engine handed over and the record's
    // catchment, k and pipe count.
    QVERIFY(session.lastSizing());
    const CalcSession::Sizing &run = *session.lastSizing();
    QCOMPARE(run.rain.q, sized.intensity->q);
    QCOMPARE(run.rain.iMmH, sized.intensity->iMmH);
    const double total = 1.5 * 0.65 * sized.intensity->q * 500 / 10000;
    QCOMPARE(run.flow.total.ls(), total);
    QCOMPARE(run.flow.perPipe.ls(), total / 4);
    QVERIFY(session.lastFlowPerPipe());
    QCOMPARE(session.lastFlowPerPipe()->ls(), total / 4);

    const CalcOutcome intensity = session.calculateIntensity(in);
    QVERIFY(intensity.intensity);
    QVERIFY(!intensity.memoText.contains(u"[排出管计算"_s));
    QVERIFY(sized.memoText.startsWith(intensity.memoText));
    // A run without the sizing computes no flow: the last flow per pipe stays for the tools.
    QVERIFY(!session.lastSizing());
    QCOMPARE(session.lastFlowPerPipe()->ls(), total / 4);

    // The sizing is plugged in again afterwards.
    QCOMPARE(session.calculate(in).memoText, sized.memoText);
  }
};

LINSUAN_TEST(TestCalcSession)
#include "test_calc_session.moc"
