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
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8()
                                    << int(TextEncoding::Utf8) << true;
    QTest::newRow("UTF-16 LE with mark") << encodeText(text, TextEncoding::Utf16LE, true)
                                        << int(TextEncoding::Utf16LE) << true;
    QTest::newRow("UTF-16 BE with mark") << encodeText(text, TextEncoding::Utf16BE, true)
                                        << int(TextEncoding::Utf16BE) << true;
    QTest::newRow("GBK without mark") << encodeText(text, TextEncoding::Gb18030, false)
                                     << int(TextEncoding::Gb18030) << false;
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

  void roundTrip_data() {
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("mark");
    QTest::newRow("GB18030") << int(TextEncoding::Gb18030) << false;
    QTest::newRow("UTF-8 mark") << int(TextEncoding::Utf8) << true;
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
    QCOMPARE(back.text, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QCOMPARE(splitLines(back.text), lines);
  }

  void splitLinesAcceptsEveryLineEnd() {
    QCOMPARE(splitLines(QStringLiteral("a\r\nb\nc\rd")),
             (QStringList{"a", "b", "c", "d"}));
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
