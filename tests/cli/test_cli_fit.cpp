// linsuan-cli fit: a table the program prints fitted back, a catalogue formula checked against
// it, records, the report, and bad input refused with the cell named.
#include "program_run.h"
#include "test_registry.h"

#include "../fit/records_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestProcess::Run;

namespace {

const QString Periods = u"2,3,5,10,20,30,50,100"_s;
const QString Durations = u"5,10,15,20,30,45,60,90,120,150,180"_s;

} // namespace

class TestCliFit : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;

  Run run(const QStringList &args) { return TestProcess::runProgram(m_program, args); }

  QString write(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("cannot write %s", qPrintable(path));
    return path;
  }

  // The table `linsuan-cli table` prints for the city, as CSV with six decimals.
  QString tableFile(const QString &name, const QString &province, const QString &city,
                    const QStringList &extra = {}) {
    const Run table = run(QStringList{u"table"_s, province, city, u"--P"_s, Periods, u"--t"_s,
                                      Durations, u"--csv"_s, u"--digits"_s, u"6"_s} +
                          extra);
    if (table.exitCode != 0)
      qFatal("table failed: %s", qPrintable(table.err));
    return write(name, table.out.toUtf8());
  }

  static QString line(const QString &out, const QString &caption) {
    for (const QString &l : out.split(u'\n'))
      if (l.startsWith(caption + u'\t'))
        return l.mid(caption.size() + 1);
    return {};
  }

private Q_SLOTS:
  void initTestCase() {
    m_program = m_dir.filePath(u"linsuan-cli"_s);
    QVERIFY(TestProcess::copyCliProgram(m_program));
  }

  // A total formula's own table, as the program prints it, gives the formula back to the
  // catalogue's digits, and checking the formula against it finds no error.
  void aPrintedTableIsFittedBack() {
    const QString path = tableFile(u"nj.csv"_s, u"江苏"_s, u"南京"_s,
                                   {u"--unit"_s, u"mmmin"_s, u"--formula"_s, u"1"_s});
    const Run fit = run({u"fit"_s, path, u"--unit"_s, u"mmmin"_s});
    QVERIFY2(fit.exitCode == 0, qPrintable(fit.err + fit.out));
    QVERIFY2(line(fit.out, u"总公式"_s).startsWith(u"i=16.696(1+0.954lgP)/(t+18.825)^0.751"_s),
             qPrintable(fit.out));
    QVERIFY(line(fit.out, u"结论"_s).contains(u"结论：满足精度要求"_s));
    const Run check = run({u"fit"_s, path, u"--unit"_s, u"mmmin"_s, u"--check"_s, u"江苏"_s,
                           u"南京"_s, u"--formula"_s, u"1"_s});
    QVERIFY2(check.exitCode == 0, qPrintable(check.err));
    QVERIFY2(line(check.out, u"平均(2～20年)"_s) == u"0.0000\t0.00"_s, qPrintable(check.out));
  }

  // The table of 广州中心城区's interval-parameter formulas (P 2–100, the eleven durations),
  // fitted with 样式一, against the official total formula q=13290.630(1+0.607lgP)/(t+39.126)^0.956
  // of the same zone: the fit converges and meets the limits against that table; the coefficients
  // differ, since the official one was fitted to the frequency table itself. Printed for the
  // record.
  void guangzhouIntervalTableAgainstTheTotalFormula() {
    const QString path = tableFile(u"gz.csv"_s, u"广东"_s, u"广州中心城区"_s);
    const Run fit = run({u"fit"_s, path});
    QVERIFY2(fit.exitCode == 0, qPrintable(fit.err + fit.out));
    const QString formula = line(fit.out, u"总公式"_s);
    qInfo("fitted: %s", qPrintable(formula));
    qInfo("errors: %s", qPrintable(line(fit.out, u"平均(2～20年)"_s)));
    QVERIFY(formula.startsWith(u"q="_s));
    const Run official =
        run({u"fit"_s, path, u"--check"_s, u"广东"_s, u"广州中心城区"_s, u"--main-only"_s});
    QVERIFY2(official.exitCode == 0, qPrintable(official.err));
    qInfo("official total formula against the interval table: %s",
          qPrintable(line(official.out, u"平均(2～20年)"_s)));
    QVERIFY(line(official.out, u"公式"_s).contains(u"13290.63"_s));
  }

  void recordsAndReport() {
    const QString path = write(u"records.csv"_s, RecordsFixture::gumbelRecordsCsv(30, 4).toUtf8());
    const QString pdf = m_dir.filePath(u"report.pdf"_s);
    const Run fit = run({u"fit"_s, path, u"--records"_s, u"--report"_s, pdf});
    QVERIFY2(fit.exitCode == 0, qPrintable(fit.err + fit.out));
    QVERIFY(line(fit.out, u"降雨资料"_s).startsWith(u"30年，年最大值法"_s));
    QVERIFY(line(fit.out, u"选用"_s).endsWith(u"分布（平均离差最小）"_s));
    QVERIFY(line(fit.out, u"总公式"_s).startsWith(u"i="_s));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));
  }

  void badInputIsRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QByteArray good =
        "t,2,5,10\n5,2.0,2.5,3.0\n10,1.6,2.0,2.4\n20,1.2,1.5,1.8\n30,1.0,1.2,1.5\n";
    QTest::newRow("a missing cell")
        << QByteArray(good).replace("10,1.6,2.0", "10,1.6,") << QStringList{u"--unit"_s, u"mmmin"_s}
        << 1 << u"第3行第3列为空"_s;
    QTest::newRow("two periods") << QByteArray("t,2,5\n5,2,3\n10,1.5,2\n20,1,1.5\n30,0.8,1\n")
                                 << QStringList{} << 1 << u"只有2个重现期"_s;
    QTest::newRow("unknown unit") << good << QStringList{u"--unit"_s, u"cm"_s} << 2
                                  << u"未知单位"_s;
    QTest::newRow("style 3") << good << QStringList{u"--style"_s, u"3"_s} << 2 << u"--style"_s;
    QTest::newRow("formula without check")
        << good << QStringList{u"--formula"_s, u"2"_s} << 2 << u"只用于 --check"_s;
  }
  void badInputIsRefused() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString path = write(u"bad.csv"_s, content);
    const Run fit = run(QStringList{u"fit"_s, path} + options);
    QCOMPARE(fit.exitCode, exitCode);
    QVERIFY2(fit.err.contains(message), qPrintable(fit.err));
    QVERIFY(!fit.out.contains(u"总公式"_s));
  }

  void missingFileIsAnInputError() {
    const Run fit = run({u"fit"_s, m_dir.filePath(u"none.csv"_s)});
    QCOMPARE(fit.exitCode, 1);
    QVERIFY(fit.err.startsWith(u"出错："_s));
  }
};

LINSUAN_TEST(TestCliFit)
#include "test_cli_fit.moc"
