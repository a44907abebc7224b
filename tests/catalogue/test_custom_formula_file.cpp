// Reading the custom formula file: encodings, the kinds of line (split at "|" with quoted
// fields) and the hidden-id line.
#include "catalogue/custom_formula_file.h"

#include "common/app_error.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray gb18030(const QString &text) {
  QStringEncoder encoder("GB18030");
  return encoder(text);
}
} // namespace

class TestCustomFormulaFile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void lineKinds_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields");

    const int skipped = int(CustomFormulaLine::Kind::Skipped);
    const int hidden = int(CustomFormulaLine::Kind::HiddenIds);
    const int formula = int(CustomFormulaLine::Kind::Formula);
    const int malformed = int(CustomFormulaLine::Kind::Malformed);
    QTest::newRow("empty line") << QString() << skipped << QStringList();
    QTest::newRow("blank line") << u"  \t "_s << skipped << QStringList();
    QTest::newRow("comment") << u"// 1|广东|广州"_s << skipped << QStringList();
    QTest::newRow("indented comment") << u"   //x"_s << skipped << QStringList();
    QTest::newRow("a single slash is no comment")
        << u"/x|a"_s << malformed << QStringList{u"/x"_s, u"a"_s};
    QTest::newRow("hidden-id line, fields trimmed")
        << u" 0 | 12 |34"_s << hidden << QStringList{u"0"_s, u"12"_s, u"34"_s};
    QTest::newRow("hidden-id line without ids") << u"0"_s << hidden << QStringList{u"0"_s};
    QTest::newRow("00 is a formula id, not the hidden-id line")
        << u"00|广东|广州|17|1|0||1|1"_s << formula
        << QStringList{u"00"_s, u"广东"_s, u"广州"_s, u"17"_s, u"1"_s,
                       u"0"_s,  QString(), u"1"_s,    u"1"_s};
    QTest::newRow("eight fields") << u"1|广东|广州|17|1|0||1"_s << malformed
                                  << QStringList{u"1"_s, u"广东"_s, u"广州"_s, u"17"_s,
                                                 u"1"_s, u"0"_s,    QString(), u"1"_s};
    QTest::newRow("type not an integer")
        << u"1|广东|广州|1e3|1|0||1|1"_s << malformed
        << QStringList{u"1"_s, u"广东"_s, u"广州"_s, u"1e3"_s, u"1"_s,
                       u"0"_s, QString(), u"1"_s,    u"1"_s};
    QTest::newRow("ten fields are a formula line")
        << u"1|广东|广州|17|1|0||1|1|x"_s << formula
        << QStringList{u"1"_s, u"广东"_s, u"广州"_s, u"17"_s, u"1"_s,
                       u"0"_s, QString(), u"1"_s,    u"1"_s,  u"x"_s};
    QTest::newRow("formula line, fields trimmed")
        << u" 50001 | 广东 | 广州 |4369| 2001 |0.811||8|0.711 "_s << formula
        << QStringList{u"50001"_s, u"广东"_s, u"广州"_s, u"4369"_s, u"2001"_s,
                       u"0.811"_s, QString(), u"8"_s,    u"0.711"_s};
  }

  void lineKinds() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QStringList, fields);

    const CustomFormulaLine parsed(line, 3);
    QCOMPARE(int(parsed.kind()), kind);
    QCOMPARE(parsed.problem().isEmpty(), kind != int(CustomFormulaLine::Kind::Malformed));
    QCOMPARE(parsed.fieldCount(), fields.size());
    for (int i = 0; i < fields.size(); ++i)
      QCOMPARE(parsed.field(i), fields[i]);
  }

  void problemsNameTheLineAndQuoteAtMostEightyCharacters_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problemStart");
    QTest::addColumn<QString>("quoted");
    const QString longTail(2'000'000, u'x');
    QTest::newRow("five fields") << u"50001|广东|广州|4369|2001"_s
                                 << u"自定义暴雨强度公式文件第7行缺少字段"_s
                                 << u"50001|广东|广州|4369|2001"_s;
    QTest::newRow("long line of too few fields")
        << u"50001|广东|"_s + longTail << u"自定义暴雨强度公式文件第7行缺少字段"_s
        << u"50001|广东|"_s + longTail.left(71) + u"…"_s;
    QTest::newRow("long type") << u"50001|广东|广州|"_s + longTail + u"|2001|0.811||8|0.711"_s
                               << u"自定义暴雨强度公式文件第7行的公式类型\""_s + longTail.left(80) +
                                      u"…\"不是整数"_s
                               << u"50001|广东|广州|"_s + longTail.left(68) + u"…"_s;
  }

  void problemsNameTheLineAndQuoteAtMostEightyCharacters() {
    QFETCH(QString, line);
    QFETCH(QString, problemStart);
    QFETCH(QString, quoted);
    const CustomFormulaLine parsed(line, 7);
    QCOMPARE(parsed.kind(), CustomFormulaLine::Kind::Malformed);
    QVERIFY2(parsed.problem().startsWith(problemStart), qPrintable(parsed.problem().left(300)));
    QVERIFY2(parsed.problem().endsWith(u"："_s + quoted), qPrintable(parsed.problem().left(300)));
    QVERIFY(parsed.problem().size() < 250);
    // Asking a malformed line for what it lacks throws the same text.
    try {
      parsed.requireFormulaFields();
      (void)parsed.type();
      QFAIL("a malformed line passed as a formula line");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), parsed.problem());
    }
  }

  void fieldsOfAShortLineThrow() {
    QCOMPARE(CustomFormulaLine(u"50001|广东|广州|4369|2001"_s).type(), 4369);
    QVERIFY_THROWS_EXCEPTION(AppError, CustomFormulaLine(u"50001"_s).province());
    QVERIFY_THROWS_EXCEPTION(AppError, CustomFormulaLine(u"0|12"_s).field(2));
    QCOMPARE(CustomFormulaLine(u"1|a|b|-17|x|x|x|x|x"_s).type(), -17);
  }

  void hiddenIdsComeFromTheFirstHiddenLineOnly() {
    const QStringList lines{u"// 0|1"_s, QString(), u"50001|广东|广州|17|1|0||1|1"_s,
                            u" 0| 12 |34|"_s, u"0|56"_s};
    QCOMPARE(hiddenFormulaIds(lines), (QStringList{u"12"_s, u"34"_s, QString()}));
    QCOMPARE(hiddenFormulaIds({u"1|x"_s}), QStringList());
  }

  void load_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("byteOrderMark");

    const QString text = u"// 自定义\r\n0|12\r\n50001|广东|广州|4369|2001|0.811||8|0.711\r\n"_s;
    QTest::newRow("GBK without a mark") << gb18030(text) << int(TextEncoding::Gb18030) << false;
    QTest::newRow("UTF-8 with a mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << int(TextEncoding::Utf8) << true;
    QTest::newRow("UTF-8 without a mark") << text.toUtf8() << int(TextEncoding::Utf8) << false;
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 LE with a mark") << QByteArray("\xFF\xFE", 2) + QByteArray(utf16(text))
                                           << int(TextEncoding::Utf16LE) << true;
  }

  void load() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(bool, byteOrderMark);

    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    writeBytes(path, bytes);
    CustomFormulaList list;
    list.lines = {u"stale"_s};
    QVERIFY(loadCustomFormulaList(path, list));
    QCOMPARE(list.lines, (QStringList{u"// 自定义"_s, u"0|12"_s,
                                      u"50001|广东|广州|4369|2001|0.811||8|0.711"_s}));
    QCOMPARE(int(list.encoding), encoding);
    QCOMPARE(list.byteOrderMark, byteOrderMark);

    // Written back in the encoding it was read in, comments untouched.
    list.lines.append(u"50002|广东|深圳|17|1|0||1|1"_s);
    saveCustomFormulaList(path, list);
    CustomFormulaList again;
    QVERIFY(loadCustomFormulaList(path, again));
    QCOMPARE(again.lines, list.lines);
    QCOMPARE(int(again.encoding), encoding);
    QCOMPARE(again.byteOrderMark, byteOrderMark);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), encodeText(list.lines.join(u"\r\n"_s) + u"\r\n"_s,
                                           TextEncoding(encoding), byteOrderMark));
  }

  // One bad line among good ones: the rest loads, the bad lines are named once.
  void malformedLinesAreReportedOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    QStringList lines{u"// 我的公式"_s,
                      u"50001|广东|广州|4369|2001|0.811||8|0.711"_s,
                      u"50002|广东|广州|4369|2001"_s,
                      u"0|12"_s,
                      u"50003|广东|深圳|q|2001|0.811||8|0.711"_s,
                      u"50004|广东|佛山|4369|2001|0.811||8|0.711"_s};
    writeBytes(path, gb18030(lines.join(u"\r\n"_s)));
    CustomFormulaList list;
    QVERIFY(loadCustomFormulaList(path, list));
    QCOMPARE(list.lines, lines); // nothing dropped from what is written back
    QCOMPARE(list.skipped.size(), 2);
    QCOMPARE(list.skipped[0].lineNumber, 3);
    QCOMPARE(list.skipped[1].lineNumber, 5);
    const QString message = skippedLinesMessage(list);
    QVERIFY2(message.startsWith(u"自定义暴雨强度公式文件中有2行格式有误，已跳过：第3、5行。"_s),
             qPrintable(message));
    QVERIFY2(message.endsWith(list.skipped[0].problem), qPrintable(message));

    // A clean file reports nothing, also after a file with bad lines was loaded.
    writeBytes(path, gb18030(lines[1]));
    QVERIFY(loadCustomFormulaList(path, list));
    QVERIFY(list.skipped.isEmpty());
    QVERIFY(skippedLinesMessage(list).isEmpty());
  }

  void manySkippedLinesListTheFirstTwenty() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    QStringList lines;
    for (int i = 0; i < 100'000; ++i)
      lines.append(u"5%1|广东"_s.arg(i));
    writeBytes(path, gb18030(lines.join(u"\n"_s)));
    CustomFormulaList list;
    QVERIFY(loadCustomFormulaList(path, list));
    QCOMPARE(list.skipped.size(), 100'000);
    const QString message = skippedLinesMessage(list);
    QVERIFY2(
        message.contains(
            u"有100000行格式有误，已跳过：第1、2、3、4、5、6、7、8、9、10、11、12、13、14、15、16、17、18、19、20行等。"_s),
        qPrintable(message));
    QVERIFY(message.size() < 300);
  }

  // UTF-16 without a mark cannot be read: a clear message, and no later save may overwrite it.
  void unmarkedUtf16IsRefusedAndNotOverwritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    const QByteArray bytes =
        encodeText(u"50001|广东|广州|4369|2001|0.811||8|0.711\r\n"_s, TextEncoding::Utf16LE, false);
    writeBytes(path, bytes);
    CustomFormulaList list;
    list.lines = {u"stale"_s};
    try {
      loadCustomFormulaList(path, list);
      QFAIL("UTF-16 without a mark was read");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(u"UTF-16"_s) && e.message().contains(path),
               qPrintable(e.message()));
    }
    QVERIFY(list.unreadable);
    list.lines.append(u"50002|广东|深圳|17|1|0||1|1"_s);
    QVERIFY_THROWS_EXCEPTION(AppError, saveCustomFormulaList(path, list));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    // Once the file is saved with a mark it reads, and saving works again.
    writeBytes(path, QByteArray("\xFF\xFE") + bytes);
    QVERIFY(loadCustomFormulaList(path, list));
    QVERIFY(!list.unreadable);
    QCOMPARE(list.lines, QStringList{u"50001|广东|广州|4369|2001|0.811||8|0.711"_s});
    saveCustomFormulaList(path, list);
  }

  void missingFileLeavesTheListAsItWas() {
    QTemporaryDir dir;
    CustomFormulaList list;
    list.lines = {u"50001|广东|广州|17|1|0||1|1"_s};
    QVERIFY(!loadCustomFormulaList(dir.filePath(CustomFormulaFileBaseName), list));
    QCOMPARE(list.lines, QStringList{u"50001|广东|广州|17|1|0||1|1"_s});

    // A new file is written in GB18030 without a mark, CR LF after every line.
    CustomFormulaList fresh;
    fresh.lines = {u"50001|广东|广州|17|1|0||1|1"_s};
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    saveCustomFormulaList(path, fresh);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), gb18030(u"50001|广东|广州|17|1|0||1|1\r\n"_s));
  }

  void aFolderOfThatNameCountsAsMissing() {
    QTemporaryDir dir;
    CustomFormulaList list;
    QVERIFY(QDir(dir.path()).mkdir(CustomFormulaFileBaseName));
    QVERIFY(!loadCustomFormulaList(dir.filePath(CustomFormulaFileBaseName), list));
  }
};

LINSUAN_TEST(TestCustomFormulaFile)
#include "test_custom_formula_file.moc"
