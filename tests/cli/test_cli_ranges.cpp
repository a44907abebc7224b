// linsuan-cli says on standard error when a formula is used outside its range of P or t: intensity
// once, table once per value with the cells marked, network per segment. The values printed stay
// what they were, and the exit code says success.
#include "program_run.h"
#include "test_registry.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using TestProcess::Run;

namespace {

const QString TLine =
    QStringLiteral("注意：降雨历时t=%1分钟超出公式适用范围（5～180分钟），结果仅供参考");
const QString PLine =
    QStringLiteral("注意：重现期P=%1年超出公式适用范围（1～100年），结果仅供参考");

QByteArray gbkLines(const QStringList &lines) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes = encoder.encode(lines.join(QStringLiteral("\r\n")) + "\r\n");
  if (encoder.hasError())
    qFatal("fixture text outside GBK");
  return bytes;
}

} // namespace

class TestCliRanges : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;

  Run run(const QStringList &args) { return TestProcess::runProgram(m_program, args); }

private Q_SLOTS:
  void initTestCase() {
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
  }

  // 重庆 江北区 states no range: the defaults P 1–100, t 5–180 hold, bounds included.
  void intensityWarnsOnStandardError_data() {
    QTest::addColumn<QString>("P");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("err");
    QTest::newRow("t = 180") << "2"
                             << "180" << QString();
    QTest::newRow("t = 180.01") << "2"
                                << "180.01" << TLine.arg("180.01") + u'\n';
    QTest::newRow("t = 600") << "2"
                             << "600" << TLine.arg("600") + u'\n';
    QTest::newRow("P = 1") << "1"
                           << "10" << QString();
    QTest::newRow("P = 0.99") << "0.99"
                              << "10" << PLine.arg("0.99") + u'\n';
    QTest::newRow("both") << "0.5"
                          << "4" << PLine.arg("0.5") + u'\n' + TLine.arg("4") + u'\n';
  }
  void intensityWarnsOnStandardError() {
    QFETCH(QString, P);
    QFETCH(QString, t);
    QFETCH(QString, err);
    const Run r =
        run({"intensity", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P", P, "--t", t});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, err);
    QVERIFY(r.out.startsWith(QStringLiteral("q\t")));
  }

  // Every cell outside is marked, each warning is said once, and the legend says what the mark
  // means; a table inside the range is as it always was.
  void tableMarksTheCellsOutside() {
    const Run r = run({"table", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P",
                       "0.99,1,100", "--t", "180,180.01"});
    QCOMPARE(r.exitCode, 0);
    const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringLiteral("t\t0.99\t1\t100"));
    const QStringList at180 = rows[1].split(u'\t');
    const QStringList past180 = rows[2].split(u'\t');
    QVERIFY(at180[1].endsWith(u'*'));
    QVERIFY(!at180[2].endsWith(u'*') && !at180[3].endsWith(u'*'));
    for (int c = 1; c <= 3; ++c)
      QVERIFY2(past180[c].endsWith(u'*'), qPrintable(rows[2]));
    QCOMPARE(r.err, PLine.arg("0.99") + u'\n' + TLine.arg("180.01") + u'\n' +
                        QStringLiteral("注：标有*的数值超出公式适用范围，仅供参考\n"));

    // The CSV stays numbers only, so that it reads back; standard error says so.
    const Run csv = run({"table", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P",
                         "0.99,1,100", "--t", "180,180.01", "--csv"});
    QCOMPARE(csv.exitCode, 0);
    QVERIFY(!csv.out.contains(u'*'));
    QCOMPARE(csv.out, QString(r.out).remove(u'*').replace(u'\t', u','));
    QCOMPARE(csv.err,
             PLine.arg("0.99") + u'\n' + TLine.arg("180.01") + u'\n' +
                 QStringLiteral("注：表中有数值超出公式适用范围，仅供参考（CSV 中不加标记）\n"));

    const Run inside = run({"table", QStringLiteral("重庆"), QStringLiteral("江北区"), "--P",
                            "1,100", "--t", "5,180"});
    QCOMPARE(inside.exitCode, 0);
    QCOMPARE(inside.err, QString());
    QVERIFY(!inside.out.contains(u'*'));
  }

  // The chain's segments each get their own P and t: the first at t1 = 179.9 min lies inside,
  // the later ones (t1 plus the time of flow above them) beyond 180 min.
  void networkWarnsPerSegment() {
    const QStringList lines{
        QStringLiteral("室外详细计算文件，版本号1.30，"),
        QStringLiteral("省=重庆"),
        QStringLiteral("市=江北区"),
        QStringLiteral("重现期=3"),
        QStringLiteral("地面集水时间t1=179.9"),
        QStringLiteral("默认管道材质=钢筋混凝土管"),
        QStringLiteral("按内径计算=0"),
        QStringLiteral("默认坡度=3"),
        QStringLiteral("管段数=2"),
        QStringLiteral(
            "1=50|0.5|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|0"),
        QStringLiteral(
            "2=60|0.7|0|3|0|0|0|0.6|0|0|2|0|钢筋混凝土管|0|0|0|0|d|500|500|0|0|0|0|0|0|0|0")};
    const QString path = m_dir.filePath(QStringLiteral("chain.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbkLines(lines));
    file.close();
    const Run r = run({"network", path, "--check"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 1);
    QVERIFY2(err[0].startsWith(QStringLiteral("管段2-3：注意：降雨历时t=180.")), qPrintable(r.err));
    QVERIFY(err[0].endsWith(QStringLiteral("分钟超出公式适用范围（5～180分钟），结果仅供参考")));
    // The check block lists it under the segment.
    QVERIFY(r.out.contains(QStringLiteral("    · 注意：降雨历时t=180.")));
  }
};

LINSUAN_TEST(TestCliRanges)
#include "test_cli_ranges.moc"
