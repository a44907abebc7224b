// Saving one material into the user's pipe file: the delimited-text lists, one section replaced
// in place with every other line kept, the file's encoding kept, and what the readers then see.
#include "common/app_error.h"
#include "common/text_file.h"
#include "hydraulics/custom_pipe_file.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

using namespace Qt::StringLiterals;

namespace {
QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QByteArray gbk(const QString &text) {
  QStringEncoder encoder("GB18030");
  return encoder(text);
}
void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}
CustomPipeSection material(const QString &name, const QStringList &diameters,
                           const QStringList &inner) {
  return {name, joinPipeList(diameters), joinPipeList(inner), u"dn"_s, u"0.009"_s, u"塑料管"_s};
}
// The character GB18030 writes as the two bytes lead, trail.
QString gbkCharacter(unsigned char lead, unsigned char trail) {
  const char bytes[] = {char(lead), char(trail)};
  QStringDecoder decoder("GB18030");
  return decoder.decode(QByteArrayView(bytes, 2));
}
} // namespace

Q_DECLARE_METATYPE(CustomPipeSection)

class TestCustomPipeWriter : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void lists_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("joined");
    QTest::newRow("plain") << QStringList{u"110"_s, u"160"_s, u"200"_s} << u"110|160|200"_s;
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one empty entry") << QStringList{QString()} << u"\"\""_s;
    QTest::newRow("empty cells among others")
        << QStringList{u"110"_s, QString(), u"200"_s} << u"110||200"_s;
    QTest::newRow("blank") << QStringList{u"1 10"_s, u"160"_s} << u"\"1 10\"|160"_s;
    QTest::newRow("bar") << QStringList{u"a|b"_s} << u"\"a|b\""_s;
    QTest::newRow("quote doubled") << QStringList{u"5\"x"_s, u"7"_s} << u"\"5\"\"x\"|7"_s;
    QTest::newRow("tab") << QStringList{u"1\t2"_s} << u"\"1\t2\""_s;
    QTest::newRow("Chinese stays plain") << QStringList{u"一百"_s} << u"一百"_s;
  }
  void lists() {
    QFETCH(QStringList, entries);
    QFETCH(QString, joined);
    QCOMPARE(joinPipeList(entries), joined);
    QCOMPARE(splitQuotedPipeList(joined), entries);
  }

  // A new file is GB18030 without a mark, the section after nothing; a second save of the same
  // name replaces its keys in place; other sections and comments stay byte for byte.
  void savesOneSection() {
    QTemporaryDir dir;
    const QString path = customPipeFilePath(dir.path());
    writeCustomPipeSection(path, material(u"塑料管A"_s, {u"110"_s, u"160"_s, u"200"_s},
                                          {u"103.4"_s, u"150.6"_s, u"188.2"_s}));
    const QByteArray first = gbk(u"[塑料管A]\r\nDiamter=110|160|200\r\n"
                                 u"InnerDiamter=103.4|150.6|188.2\r\nPrefix=dn\r\n"
                                 u"CrudeRadio=0.009\r\nPipeType=塑料管\r\n"_s);
    QCOMPARE(fileBytes(path), first);

    // Someone else's section, a comment and an extra key of ours, in another order.
    const QByteArray other = gbk(u"; 我的管材\r\n[钢管B]\r\nPrefix=DN\r\nCrudeRadio=0.012\r\n"_s);
    writeBytes(path, other + gbk(u"\r\n[塑料管A]\r\nPipeType=钢管\r\nNote=旧\r\n"
                                 u"Diamter=1\r\nprefix=x\r\nDiamter=2\r\n"_s));
    writeCustomPipeSection(path,
                           material(u"塑料管A"_s, {u"110"_s, u"160"_s}, {u"103"_s, u"150"_s}));
    QCOMPARE(fileBytes(path),
             other + gbk(u"\r\n[塑料管A]\r\nPipeType=塑料管\r\nNote=旧\r\nDiamter=110|160\r\n"
                         u"Prefix=dn\r\nInnerDiamter=103|150\r\nCrudeRadio=0.009\r\n"_s));
    writeCustomPipeSection(path,
                           material(u"塑料管A"_s, {u"110"_s, u"160"_s}, {u"103"_s, u"150"_s}));
    const CustomPipeFile read = readCustomPipeFile(path);
    QCOMPARE(read.sections.size(), 2);
    QCOMPARE(read.sections[0].name, u"钢管B"_s);
    QCOMPARE(read.sections[0].prefix, u"DN"_s);
    QCOMPARE(read.sections[1].name, u"塑料管A"_s);
    QCOMPARE(read.sections[1].diameters, u"110|160"_s);
    QCOMPARE(read.sections[1].pipeType, u"塑料管"_s);
    QVERIFY(checkCustomPipeData(read.sections[1]).isEmpty());
  }

  // Chinese names whose GBK trail byte is "]" or a letter, quoted entries and values that begin
  // and end with quotes come back as they were saved; a file read as UTF-8 stays UTF-8.
  void roundTrips_data() {
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("new file") << QByteArray() << false;
    QTest::newRow("GBK file") << gbk(u"[旧管]\r\nPrefix=De\r\n"_s) << false;
    QTest::newRow("UTF-8 file with mark")
        << QByteArray("\xEF\xBB\xBF") + u"[旧管]\r\nPrefix=De\r\n"_s.toUtf8() << true;
    QTest::newRow("UTF-8 file without mark") << u"[旧管]\r\nPrefix=De\r\n"_s.toUtf8() << true;
  }
  void roundTrips() {
    QFETCH(QByteArray, existing);
    QFETCH(bool, utf8);
    QTemporaryDir dir;
    const QString path = customPipeFilePath(dir.path());
    if (!existing.isEmpty())
      writeBytes(path, existing);
    // Trail bytes "]" (0x5D) and "A" (0x41) in GBK.
    const QStringList names{u"塑料管【甲】"_s, gbkCharacter(0xC5, 0x5D) + u"管"_s,
                            gbkCharacter(0x81, 0x41) + u"管"_s, u"PVC 管"_s};
    const QStringList diameters{u"1 10"_s, u"16\"0"_s, u"200"_s};
    for (const QString &name : names)
      writeCustomPipeSection(
          path, {name, joinPipeList(diameters), u"\"\""_s, u"'dn'"_s, u"0.011"_s, u"钢管"_s});
    const TextFileContent text = readTextFile(path);
    QCOMPARE(text.encoding == TextEncoding::Utf8, utf8);
    const CustomPipeFile read = readCustomPipeFile(path);
    QCOMPARE(read.problem, QString());
    QCOMPARE(read.sections.size(), names.size() + (existing.isEmpty() ? 0 : 1));
    for (const QString &name : names) {
      const auto s = findCustomPipeSection(read.sections, name);
      QVERIFY2(s.has_value(), qPrintable(name));
      QCOMPARE(splitQuotedPipeList(s->diameters), diameters);
      // Written as two quotes, protected against the reader dropping a pair: one empty entry.
      QCOMPARE(splitQuotedPipeList(s->innerDiameters), QStringList{QString()});
      QCOMPARE(s->prefix, u"'dn'"_s);
      QCOMPARE(s->pipeType, u"钢管"_s);
    }
  }

  // What would change the file's structure is refused and the file left alone.
  void refusesWhatWouldBreakTheFile_data() {
    QTest::addColumn<CustomPipeSection>("section");
    QTest::newRow("empty name") << CustomPipeSection{u"  "_s, {}, {}, {}, {}, {}};
    QTest::newRow("bracket in name") << CustomPipeSection{u"a]b"_s, {}, {}, {}, {}, {}};
    QTest::newRow("line break in name") << CustomPipeSection{u"a\nb"_s, {}, {}, {}, {}, {}};
    QTest::newRow("line break in value")
        << CustomPipeSection{u"管"_s, {}, {}, u"dn\r\n[x]"_s, {}, {}};
    QTest::newRow("line break in a list entry")
        << CustomPipeSection{u"管"_s, joinPipeList({u"1\n[x]"_s}), {}, {}, {}, {}};
  }
  void refusesWhatWouldBreakTheFile() {
    QFETCH(CustomPipeSection, section);
    QTemporaryDir dir;
    const QString path = customPipeFilePath(dir.path());
    const QByteArray before = gbk(u"[旧管]\r\nPrefix=De\r\n"_s);
    writeBytes(path, before);
    QVERIFY_THROWS_EXCEPTION(AppError, writeCustomPipeSection(path, section));
    QCOMPARE(fileBytes(path), before);
  }

  void unreadableFileIsNotOverwritten() {
    QTemporaryDir dir;
    const QString path = customPipeFilePath(dir.path());
    const QByteArray utf16 = QByteArray("[\0a\0]\0\r\0\n\0", 10);
    writeBytes(path, utf16);
    QVERIFY_THROWS_EXCEPTION(AppError, writeCustomPipeSection(path, material(u"a"_s, {}, {})));
    QCOMPARE(fileBytes(path), utf16);
    // A folder that cannot be written is reported.
    const QString missing = dir.filePath(u"no/such/folder/"_s) + CustomPipeFileName;
    QVERIFY_THROWS_EXCEPTION(AppError, writeCustomPipeSection(missing, material(u"a"_s, {}, {})));
  }

  // Two pipe editors save at the same moment: the second waits for the first's lock and then
  // reads what it wrote, so both materials are in the file.
  void concurrentSavesKeepBothMaterials() {
    QTemporaryDir dir;
    const QString path = customPipeFilePath(dir.path());
    QLockFile other(path + u".lock"_s);
    QVERIFY(other.tryLock(0));
    std::thread editor(
        [&] { writeCustomPipeSection(path, material(u"塑料管A"_s, {u"110"_s}, {u"103"_s})); });
    QThread::msleep(300);
    writeBytes(path, gbk(u"[钢管B]\r\nDiamter=100\r\nInnerDiamter=98\r\nCrudeRadio=0.012\r\n"_s));
    other.unlock();
    editor.join();
    const CustomPipeFile read = readCustomPipeFile(path);
    QCOMPARE(read.sections.size(), 2);
    QCOMPARE(read.sections[0].name, u"钢管B"_s);
    QCOMPARE(read.sections[1].name, u"塑料管A"_s);
  }
};

LINSUAN_TEST(TestCustomPipeWriter)
#include "test_custom_pipe_writer.moc"
