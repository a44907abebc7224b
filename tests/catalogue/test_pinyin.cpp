// Initials of the pickers' typed search, and the second-level letter table behind them.
#include "catalogue/pinyin_initials.h"

#include "test_registry.h"

#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The character that GBK code `code` stands for, so rows can name codes outside GB2312.
QString gbkCharacter(unsigned code) {
  const char bytes[] = {char(code >> 8), char(code & 0xFF)};
  QStringDecoder decoder("GB18030");
  return decoder.decode(QByteArrayView(bytes, 2));
}

char tableLetter(unsigned code) {
  return SecondLevelInitials[(code >> 8) - 0xD8][(code & 0xFF) - 0xA1];
}
} // namespace

class TestPinyinInitials : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty name") << QString() << QString();
    QTest::newRow("广东") << u"广东"_s << u"GD"_s;
    QTest::newRow("重庆 is CQ, not ZQ") << u"重庆"_s << u"CQ"_s;
    QTest::newRow("only 重庆 itself is special") << u"重庆市"_s << u"ZQS"_s;
    QTest::newRow("长寿区 by the range table") << u"长寿区"_s << u"CSQ"_s;
    QTest::newRow("参 is S") << u"参"_s << u"S"_s;
    QTest::newRow("餐 and 蚕 beside 参 are C") << u"餐蚕"_s << u"CC"_s;
    QTest::newRow("second level: 綦江区") << u"綦江区"_s << u"QJQ"_s;
    QTest::newRow("second level: 璧山区") << u"璧山区"_s << u"BSQ"_s;
    QTest::newRow("second level: 潼南区") << u"潼南区"_s << u"TNQ"_s;
    QTest::newRow("second level: 亳州") << u"亳州"_s << u"BZ"_s;
    QTest::newRow("丌 is J") << u"丌"_s << u"J"_s;
    QTest::newRow("丨 is S") << u"丨"_s << u"S"_s;
    QTest::newRow("radical 饣 gives a blank") << u"饣"_s << u" "_s;
    QTest::newRow("radicals 礻 and 虍 give blanks") << u"礻虍"_s << u"  "_s;
    QTest::newRow("last second-level character 齄") << u"齄"_s << u"Z"_s;

    QTest::newRow("ASCII capital kept") << u"A区"_s << u"AQ"_s;
    QTest::newRow("ASCII small letter keeps its case") << u"b区"_s << u"bQ"_s;
    QTest::newRow("digits and signs kept") << u"3号-2"_s << u"3H-2"_s;
    QTest::newRow("blank kept") << u"北 京"_s << u"B J"_s;
    QTest::newRow("trailing ASCII after hanzi") << u"北京a"_s << u"BJa"_s;
    QTest::newRow("ASCII only") << u"Xy 1"_s << u"Xy 1"_s;
    QTest::newRow("brackets dropped") << u"[测试]"_s << u"CS"_s;
    QTest::newRow("brackets inside ASCII dropped") << u"a]b[c"_s << u"abc"_s;
    QTest::newRow("bracketed year") << u"武汉[2020]"_s << u"WH2020"_s;

    QTest::newRow("full-width brackets give nothing") << u"（测试）"_s << u"CS"_s;
    QTest::newRow("full-width letter gives nothing") << u"Ａ区"_s << u"Q"_s;
    QTest::newRow("middle dot gives nothing") << u"北·京"_s << u"BJ"_s;
    QTest::newRow("name wholly outside gives empty") << u"（·）"_s << QString();
    QTest::newRow("character outside GBK") << u"𠀀区"_s << u"Q"_s;
    QTest::newRow("emoji") << u"😀北"_s << u"B"_s;
    QTest::newRow("GBK character with low lead byte 8140")
        << gbkCharacter(0x8140) + u"北"_s << u"B"_s;
    QTest::newRow("GBK character 81A1 does not swallow the next one")
        << gbkCharacter(0x81A1) + u"京a"_s << u"Ja"_s;
    QTest::newRow("GBK character B140 in an all-B row") << gbkCharacter(0xB140) << u"B"_s;
    QTest::newRow("GBK character B040 in the mixed A/B row") << gbkCharacter(0xB040) << QString();
  }
  void initials() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(getPinyinInitials(name), expected);
  }

  // The first and last character of every letter's run of first-level codes.
  void firstLevelRanges_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("letter");
    const struct {
      const char16_t *first;
      const char16_t *last;
      const char16_t *letter;
    } ranges[] = {
        {u"啊", u"澳", u"A"}, {u"芭", u"怖", u"B"}, {u"擦", u"错", u"C"}, {u"搭", u"堕", u"D"},
        {u"蛾", u"贰", u"E"}, {u"发", u"咐", u"F"}, {u"噶", u"过", u"G"}, {u"哈", u"祸", u"H"},
        {u"击", u"骏", u"J"}, {u"喀", u"阔", u"K"}, {u"垃", u"络", u"L"}, {u"妈", u"穆", u"M"},
        {u"拿", u"诺", u"N"}, {u"哦", u"沤", u"O"}, {u"啪", u"瀑", u"P"}, {u"期", u"群", u"Q"},
        {u"然", u"弱", u"R"}, {u"撒", u"所", u"S"}, {u"塌", u"唾", u"T"}, {u"挖", u"误", u"W"},
        {u"昔", u"迅", u"X"}, {u"压", u"孕", u"Y"}, {u"匝", u"座", u"Z"},
    };
    for (const auto &r : ranges) {
      const QString letter = QString::fromUtf16(r.letter);
      const QString first = QString::fromUtf16(r.first);
      const QString last = QString::fromUtf16(r.last);
      QTest::addRow("%s first %s", qPrintable(letter), qPrintable(first)) << first << letter;
      QTest::addRow("%s last %s", qPrintable(letter), qPrintable(last)) << last << letter;
    }
  }
  void firstLevelRanges() {
    QFETCH(QString, character);
    QFETCH(QString, letter);
    QCOMPARE(getPinyinInitials(character), letter);
  }

  void charInitial_data() {
    QTest::addColumn<int>("lead");
    QTest::addColumn<int>("trail");
    QTest::addColumn<char>("expected");

    QTest::newRow("B0A1 first first-level") << 0xB0 << 0xA1 << 'A';
    QTest::newRow("D7FE end of row D7") << 0xD7 << 0xFE << 'Z';
    QTest::newRow("D8A1 first second-level") << 0xD8 << 0xA1 << 'C';
    QTest::newRow("F7FE last second-level") << 0xF7 << 0xFE << 'Z';
    QTest::newRow("E2BB radical blank") << 0xE2 << 0xBB << ' ';
    QTest::newRow("lead AF below first level") << 0xAF << 0xA1 << '\0';
    QTest::newRow("lead F8 above second level") << 0xF8 << 0xA1 << '\0';
    QTest::newRow("lead 81") << 0x81 << 0x40 << '\0';
    QTest::newRow("second level trail A0") << 0xD8 << 0xA0 << '\0';
    QTest::newRow("second level trail FF") << 0xF7 << 0xFF << '\0';
    QTest::newRow("second level trail 40") << 0xE0 << 0x40 << '\0';
    QTest::newRow("mixed row B2 trail 40") << 0xB2 << 0x40 << '\0';
    QTest::newRow("whole row B1 trail A0") << 0xB1 << 0xA0 << 'B';
    QTest::newRow("whole row B1 trail FF") << 0xB1 << 0xFF << 'B';
  }
  void charInitial() {
    QFETCH(int, lead);
    QFETCH(int, trail);
    QFETCH(char, expected);
    QCOMPARE(
        getGB2312CharInitial(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)),
        expected);
  }

  // A trail byte outside A1..FE gets a letter only in the rows that lie wholly inside one run.
  void firstLevelRowsWithoutRowTrail() {
    const QList<int> wholeRows = {0xB1, 0xB3, 0xB5, 0xBA, 0xBC, 0xBD, 0xBE, 0xC1, 0xC3, 0xC7,
                                  0xC9, 0xCA, 0xCC, 0xCF, 0xD0, 0xD2, 0xD3, 0xD5, 0xD6, 0xD7};
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
      const auto l = static_cast<unsigned char>(lead);
      const char expected = wholeRows.contains(lead) ? getGB2312CharInitial(l, 0xA1) : '\0';
      QVERIFY2(!wholeRows.contains(lead) || expected != '\0',
               qPrintable(QString::number(lead, 16)));
      QVERIFY2(!wholeRows.contains(lead) || getGB2312CharInitial(l, 0xFE) == expected,
               qPrintable(QString::number(lead, 16)));
      for (int trail : {0x40, 0x7E, 0x80, 0xA0})
        QVERIFY2(getGB2312CharInitial(l, static_cast<unsigned char>(trail)) == expected,
                 qPrintable(QStringLiteral("%1%2").arg(lead, 0, 16).arg(trail, 2, 16)));
    }
  }

  void secondLevelTableShape() {
    QCOMPARE(SecondLevelInitials.size(), std::size_t(32));
    int blanks = 0;
    for (std::string_view row : SecondLevelInitials) {
      QCOMPARE(row.size(), std::size_t(94));
      for (char c : row) {
        QVERIFY((c >= 'A' && c <= 'Z') || c == ' ');
        blanks += c == ' ';
      }
    }
    QCOMPARE(blanks, 3);
    QCOMPARE(tableLetter(0xE2BB), ' ');
    QCOMPARE(tableLetter(0xECEA), ' ');
    QCOMPARE(tableLetter(0xF2AE), ' ');
  }

  void secondLevelTableKnownRows() {
    QCOMPARE(QByteArray(SecondLevelInitials.front().substr(0, 20).data(), 20),
             QByteArray("CJWGNSPGCGNESYPBTYYZ"));
    QCOMPARE(QByteArray(SecondLevelInitials.back().substr(94 - 14).data(), 14),
             QByteArray("QDLQCAFYWYXQHZ"));
  }
};

LINSUAN_TEST(TestPinyinInitials)
#include "test_pinyin.moc"
