#include "shell/settings_file.h"
#include "test_registry.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray gb(const QString &text) {
  return QStringEncoder("GB18030").encode(text);
}

void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSettingsFile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // A new file: GB18030, CR LF, the keys in the order the window writes them, Booleans 1/0.
  void newFileInTheWritingOrder() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    StoredSettings s;
    s.calcType = 3;
    s.showMainFOnly = true;
    s.calcByInner = false;
    s.province = QStringLiteral("广东");
    s.city = QStringLiteral("广州");
    s.formulaIndex = 2;
    s.repeatYear = QStringLiteral("5");
    s.stormTime = QStringLiteral("10");
    s.pipeIndex = 7;
    writeSettingsFile(path, s);

    const QByteArray bytes = readBytes(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    const QString expected = QStringLiteral(
        "[LASTDATA]\r\n只显示总公式=1\r\n按内径计算=0\r\n省=广东\r\n市=广州\r\n公式编号=2\r\n"
        "重现期=5\r\n降雨历时=10\r\n流量校正系数=\r\n汇水面积=\r\n综合径流系数=\r\n"
        "横管坡度=\r\n悬吊管坡度=\r\n管道数量=\r\n管材序号=7\r\n明沟宽=0.40\r\n"
        "明沟粗糙系数=0.013\r\n明沟边坡系数=\r\n计算类型序号=3\r\n\r\n[OPTIONS]"
        "\r\n显示适用范围图示=1\r\n"
        "计算书滚动至末尾=0\r\n规范校核=1\r\n");
    QCOMPARE(QStringDecoder("GB18030").decode(bytes), expected);
    QCOMPARE(bytes, gb(expected));
  }

  // Every value comes back as it was written; texts with blanks around them keep the blanks.
  void roundTripKeepsEveryValue() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    StoredSettings s;
    s.showAreaDefine = false;
    s.scrollCalcBookToBottom = true;
    s.standardChecks = false;
    s.calcType = 4;
    s.showMainFOnly = true;
    s.calcByInner = false;
    s.province = QStringLiteral("新疆维吾尔自治区");
    s.city = QStringLiteral("乌鲁木齐");
    s.formulaIndex = -1;
    s.repeatYear = QStringLiteral(" 5 ");
    s.stormTime = QStringLiteral("\"7\"");
    s.flowK = QStringLiteral("1.5");
    s.flowArea = QStringLiteral("1000");
    s.runoffCoefficient = QStringLiteral("0.9");
    s.hengGuanPoDu = QStringLiteral("3");
    s.xuanDiaoGuanPoDu = QStringLiteral("4");
    s.pipeNum = QStringLiteral("2");
    s.pipeIndex = 11;
    s.gouKuan = QStringLiteral("0.6");
    s.gouCuCaoXiShu = QStringLiteral("0.02");
    s.sideSlope = QStringLiteral("1.5");
    writeSettingsFile(path, s);
    const StoredSettings r = readSettingsFile(path);
    QCOMPARE(r.showAreaDefine, false);
    QCOMPARE(r.scrollCalcBookToBottom, true);
    QCOMPARE(r.standardChecks, false);
    QCOMPARE(r.calcType, 4);
    QCOMPARE(r.showMainFOnly, true);
    QCOMPARE(r.calcByInner, false);
    QCOMPARE(r.province, s.province);
    QCOMPARE(r.city, s.city);
    QCOMPARE(r.formulaIndex, -1);
    QCOMPARE(r.repeatYear, QStringLiteral(" 5 "));
    QCOMPARE(r.stormTime, QStringLiteral("\"7\""));
    QCOMPARE(r.flowK, s.flowK);
    QCOMPARE(r.flowArea, s.flowArea);
    QCOMPARE(r.runoffCoefficient, s.runoffCoefficient);
    QCOMPARE(r.hengGuanPoDu, s.hengGuanPoDu);
    QCOMPARE(r.xuanDiaoGuanPoDu, s.xuanDiaoGuanPoDu);
    QCOMPARE(r.pipeNum, s.pipeNum);
    QCOMPARE(r.pipeIndex, 11);
    QCOMPARE(r.gouKuan, s.gouKuan);
    QCOMPARE(r.gouCuCaoXiShu, s.gouCuCaoXiShu);
    QCOMPARE(r.sideSlope, s.sideSlope);
  }

  // Missing and damaged files or values give the defaults, value by value.
  void damagedFilesGiveDefaults_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("calcType");
    QTest::addColumn<bool>("calcByInner");
    QTest::addColumn<int>("pipeIndex");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("gouKuan");
    QTest::newRow("missing file") << QByteArray() << 1 << true << -1 << QString()
                                  << QStringLiteral("0.40");
    QTest::newRow("letters in numbers")
        << gb(QStringLiteral("[LASTDATA]\r\n计算类型序号=三\r\n按内径计算=否\r\n管材序号=x7\r\n"
                             "省=广东\r\n"))
        << 1 << true << -1 << QStringLiteral("广东") << QStringLiteral("0.40");
    QTest::newRow("lower-case section, blanks around numbers")
        << gb(QStringLiteral("[lastdata]\r\n计算类型序号= 3 \r\n按内径计算=0\r\n明沟宽=1.2\r\n"))
        << 3 << false << -1 << QString() << QStringLiteral("1.2");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x00[LASTDATA\x01\x02", 13) << 1 << true
                                    << -1 << QString() << QStringLiteral("0.40");
    QTest::newRow("utf-8 by an editor")
        << QStringLiteral("\uFEFF[LASTDATA]\n省=广西\n管材序号=2\n").toUtf8() << 1 << true << 2
        << QStringLiteral("广西") << QStringLiteral("0.40");
  }
  void damagedFilesGiveDefaults() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, calcType);
    QFETCH(bool, calcByInner);
    QFETCH(int, pipeIndex);
    QFETCH(QString, province);
    QFETCH(QString, gouKuan);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    if (!bytes.isEmpty())
      writeBytes(path, bytes);
    const StoredSettings r = readSettingsFile(path);
    QCOMPARE(r.calcType, calcType);
    QCOMPARE(r.calcByInner, calcByInner);
    QCOMPARE(r.pipeIndex, pipeIndex);
    QCOMPARE(r.province, province);
    QCOMPARE(r.gouKuan, gouKuan);
    QCOMPARE(r.showAreaDefine, true);
    QCOMPARE(r.scrollCalcBookToBottom, false);
    QCOMPARE(r.standardChecks, true);
    QCOMPARE(r.formulaIndex, 0);
    QCOMPARE(r.gouCuCaoXiShu, QStringLiteral("0.013"));
  }

  // Writing over an existing file keeps its other keys and its order, and replaces the values.
  void rewritingKeepsOtherKeys() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    writeBytes(path, gb(QStringLiteral("[OPTIONS]\r\n计算书滚动至末尾=1\r\n窗口=左\r\n"
                                       "[LASTDATA]\r\n省=北京\r\n")));
    StoredSettings s;
    s.province = QStringLiteral("广东");
    s.calcType = 0; // no type checked: the key is not written
    writeSettingsFile(path, s);
    const QString text = QStringDecoder("GB18030").decode(readBytes(path));
    QVERIFY2(text.startsWith(QStringLiteral("[OPTIONS]\r\n计算书滚动至末尾=0\r\n窗口=左\r\n")),
             qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("省=")), 1);
    QVERIFY(text.contains(QStringLiteral("省=广东\r\n")));
    QVERIFY(!text.contains(SettingsKeys::CalcType));
  }

  void unwritableFolderIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/options.ini"));
    QVERIFY_THROWS_EXCEPTION(std::exception, writeSettingsFile(path, StoredSettings{}));
  }
};

LINSUAN_TEST(TestSettingsFile)
#include "test_settings_file.moc"
