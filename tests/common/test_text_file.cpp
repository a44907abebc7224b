#include "common/app_error.h"
#include "common/text_file.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void gbkBytesOfChongqing() {
    QCOMPARE(encodeText(QStringLiteral("重庆"), TextEncoding::Gb18030, false),
             QByteArray("\xD6\xD8\xC7\xEC"));
    QCOMPARE(decodeText(QByteArray("\xD6\xD8\xC7\xEC")).text, QStringLiteral("重庆"));
  }

  void byteOrderMarks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("mark");
    const QString text = QStringLiteral("广州|1");
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << int(TextEncoding::Utf8) << true;
    QTest::newRow("UTF-16 LE with mark")
        << encodeText(text, TextEncoding::Utf16LE, true) << int(TextEncoding::Utf16LE) << true;
    QTest::newRow("UTF-16 BE with mark")
        << encodeText(text, TextEncoding::Utf16BE, true) << int(TextEncoding::Utf16BE) << true;
    QTest::newRow("GBK without mark")
        << encodeText(text, TextEncoding::Gb18030, false) << int(TextEncoding::Gb18030) << false;
  }
  void byteOrderMarks() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(bool, mark);
    const TextFileContent content = decodeText(bytes);
    QCOMPARE(content.text, QStringLiteral("广州|1"));
    QCOMPARE(int(content.encoding), encoding);
    QCOMPARE(content.hadByteOrderMark, mark);
  }

  // Without a mark: valid UTF-8 that is not plain ASCII is UTF-8, everything else GB18030.
  void encodingWithoutMark_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text"); // null: not compared
    const QString line = QStringLiteral("50001|广西|南宁|4369|2001");
    // 宁 is E5 AE 81 in UTF-8: read as GBK, 81 7C would swallow the "|" after it.
    QTest::newRow("UTF-8, 0x81 before |") << line.toUtf8() << int(TextEncoding::Utf8) << line;
    QTest::newRow("GBK") << encodeText(line, TextEncoding::Gb18030, false)
                         << int(TextEncoding::Gb18030) << line;
    QTest::newRow("plain ASCII") << QByteArray("1|2|3") << int(TextEncoding::Gb18030)
                                 << QStringLiteral("1|2|3");
    QTest::newRow("GB18030 four-byte character")
        << encodeText(QStringLiteral("𠀀|1"), TextEncoding::Gb18030, false)
        << int(TextEncoding::Gb18030) << QStringLiteral("𠀀|1");
    QTest::newRow("overlong UTF-8 form") << QByteArray("a\xC0\xAF"
                                                       "b")
                                         << int(TextEncoding::Gb18030) << QString();
    QTest::newRow("UTF-8 of a surrogate")
        << QByteArray("a\xED\xA0\x80") << int(TextEncoding::Gb18030) << QString();
    QTest::newRow("UTF-8 cut short at the end")
        << QByteArray("\xE5\xAE\x81\xE5\xAE") << int(TextEncoding::Gb18030) << QString();
    QTest::newRow("NUL bytes at both parities are no UTF-16")
        << QByteArray("\0\0\0\0ab", 6) << int(TextEncoding::Gb18030) << QString();
  }
  void encodingWithoutMark() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    const TextFileContent content = decodeText(bytes);
    QCOMPARE(int(content.encoding), encoding);
    QVERIFY(!content.hadByteOrderMark);
    if (!text.isNull())
      QCOMPARE(content.text, text);
  }

  void unmarkedUtf16IsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString formula = QStringLiteral("50001|广东|广州|4369|2001|0.811||8|0.711\r\n");
    const QString pipe = QStringLiteral("[塑料管A]\r\nDiamter=110|160\r\nCrudeRadio=0.009\r\n");
    QTest::newRow("formula line, LE") << encodeText(formula, TextEncoding::Utf16LE, false);
    QTest::newRow("formula line, BE") << encodeText(formula, TextEncoding::Utf16BE, false);
    QTest::newRow("pipe section, LE") << encodeText(pipe, TextEncoding::Utf16LE, false);
    QTest::newRow("one ASCII character, LE")
        << encodeText(QStringLiteral("1"), TextEncoding::Utf16LE, false);
  }
  void unmarkedUtf16IsRefused() {
    QFETCH(QByteArray, bytes);
    QVERIFY(looksLikeUnmarkedUtf16(bytes));
    try {
      decodeText(bytes, QStringLiteral("自定义.txt"));
      QFAIL("UTF-16 without a mark was decoded");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(QStringLiteral("“自定义.txt”")) &&
                   e.message().contains(QStringLiteral("UTF-16")),
               qPrintable(e.message()));
    }
    // With its mark the same text reads.
    const bool le = bytes.size() > 1 && bytes[1] == 0;
    const QByteArray marked = (le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + bytes;
    QCOMPARE(int(decodeText(marked).encoding),
             int(le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE));
  }

  void quotedExcerptKeepsEightyCharacters() {
    QCOMPARE(quotedExcerpt(QString(80, u'字')), QString(80, u'字'));
    QCOMPARE(quotedExcerpt(QString(10'000'000, u'x')), QString(80, u'x') + QStringLiteral("…"));
    // A surrogate pair across the cut is left out whole.
    const QString pairAtCut = QString(79, u'x') + QStringLiteral("𠀀");
    QCOMPARE(quotedExcerpt(pairAtCut + u'y'), QString(79, u'x') + QStringLiteral("…"));
  }

  void roundTrip_data() {
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("mark");
    QTest::newRow("GB18030") << int(TextEncoding::Gb18030) << false;
    QTest::newRow("UTF-8 mark") << int(TextEncoding::Utf8) << true;
    QTest::newRow("UTF-8 without mark") << int(TextEncoding::Utf8) << false;
    QTest::newRow("UTF-16 LE mark") << int(TextEncoding::Utf16LE) << true;
  }
  void roundTrip() {
    QFETCH(int, encoding);
    QFETCH(bool, mark);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义.txt"));
    // "𠀀" and "€" are outside GBK's two-byte set; GB18030 keeps them.
    const QStringList lines{QStringLiteral("// 注释"), QStringLiteral("1|广东|𠀀市|€"), QString()};
    writeTextFile(path, lines, TextEncoding(encoding), mark);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    QVERIFY(raw.endsWith(encodeText(QStringLiteral("\r\n"), TextEncoding(encoding), false)));
    const TextFileContent back = readTextFile(path);
    QCOMPARE(int(back.encoding), encoding);
    QCOMPARE(back.hadByteOrderMark, mark);
    QCOMPARE(back.text, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QCOMPARE(splitLines(back.text), lines);
  }

  void splitLinesAcceptsEveryLineEnd() {
    QCOMPARE(splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(splitLines(QStringLiteral("a\n\nb\n")), (QStringList{"a", "", "b"}));
    QCOMPARE(splitLines(QString()), QStringList());
  }

  void failedWriteIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/file.txt"));
    QVERIFY_THROWS_EXCEPTION(AppError, writeTextFile(path, {QStringLiteral("x")}));
    QVERIFY(!QFile::exists(path));
    QVERIFY_THROWS_EXCEPTION(AppError, readTextFile(dir.filePath(QStringLiteral("none.txt"))));
  }
};

LINSUAN_TEST(TestTextFile)
#include "test_text_file.moc"
