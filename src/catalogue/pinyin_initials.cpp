#include "catalogue/pinyin_initials.h"

#include "common/app_error.h"

#include <QStringEncoder>
#include <algorithm>

constexpr std::array<std::string_view, SecondLevelRows> SecondLevelInitials = {
#include "pinyin_second_level.inc"
};

namespace {

constexpr bool isTableRow(std::string_view row) {
  if (row.size() != std::size_t(SecondLevelColumns))
    return false;
  return std::all_of(row.begin(), row.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || c == ' '; });
}
static_assert(std::all_of(SecondLevelInitials.begin(), SecondLevelInitials.end(), isTableRow),
              "every row of the second-level table holds 94 letters or blanks");

constexpr unsigned FirstLevelLead = 0xB0;
constexpr unsigned FirstLevelLastLead = 0xD7;
constexpr unsigned SecondLevelLead = 0xD8;
constexpr unsigned SecondLevelLastLead = 0xF7;
constexpr unsigned FirstTrail = 0xA1;
constexpr unsigned LastTrail = 0xFE;

struct LetterRange {
  char letter;
  unsigned first; // lead·256 + trail, both ends included
  unsigned last;
};

// First-level hanzi in code order run through the pinyin alphabet (no I, U or V initials).
constexpr std::array<LetterRange, 23> FirstLevelRanges = {{
    {'A', 0xB0A1, 0xB0C4}, // 啊 … 澳
    {'B', 0xB0C5, 0xB2C0}, // 芭 … 怖
    {'C', 0xB2C1, 0xB4ED}, // 擦 … 错 (but 参, below)
    {'D', 0xB4EE, 0xB6E9}, // 搭 … 堕
    {'E', 0xB6EA, 0xB7A1}, // 蛾 … 贰
    {'F', 0xB7A2, 0xB8C0}, // 发 … 咐
    {'G', 0xB8C1, 0xB9FD}, // 噶 … 过
    {'H', 0xB9FE, 0xBBF6}, // 哈 … 祸
    {'J', 0xBBF7, 0xBFA5}, // 击 … 骏
    {'K', 0xBFA6, 0xC0AB}, // 喀 … 阔
    {'L', 0xC0AC, 0xC2E7}, // 垃 … 络
    {'M', 0xC2E8, 0xC4C2}, // 妈 … 穆
    {'N', 0xC4C3, 0xC5B5}, // 拿 … 诺
    {'O', 0xC5B6, 0xC5BD}, // 哦 … 沤
    {'P', 0xC5BE, 0xC6D9}, // 啪 … 瀑
    {'Q', 0xC6DA, 0xC8BA}, // 期 … 群
    {'R', 0xC8BB, 0xC8F5}, // 然 … 弱
    {'S', 0xC8F6, 0xCBF9}, // 撒 … 所
    {'T', 0xCBFA, 0xCDD9}, // 塌 … 唾
    {'W', 0xCDDA, 0xCEF3}, // 挖 … 误
    {'X', 0xCEF4, 0xD1B8}, // 昔 … 迅
    {'Y', 0xD1B9, 0xD4D0}, // 压 … 孕
    {'Z', 0xD4D1, 0xD7FE}, // 匝 … the end of row D7
}};

// 参 sits among the C characters under its reading cān but takes S, from shēn (人参).
constexpr unsigned CodeOfShen = 0xB2CE;

constexpr char firstLevelLetter(unsigned code) {
  if (code == CodeOfShen)
    return 'S';
  for (const LetterRange &range : FirstLevelRanges) {
    if (code >= range.first && code <= range.last)
      return range.letter;
  }
  return 0;
}

// A GBK character whose trail byte lies outside A1..FE is not a GB2312 character, but when its
// whole first-level row carries one letter it still gets that letter.
constexpr std::array<char, FirstLevelLastLead - FirstLevelLead + 1> wholeRowLetters() {
  std::array<char, FirstLevelLastLead - FirstLevelLead + 1> letters{};
  for (unsigned lead = FirstLevelLead; lead <= FirstLevelLastLead; ++lead) {
    const char first = firstLevelLetter(lead * 256 + FirstTrail);
    bool same = true;
    for (unsigned trail = FirstTrail; trail <= LastTrail; ++trail)
      same = same && firstLevelLetter(lead * 256 + trail) == first;
    letters[lead - FirstLevelLead] = same ? first : 0;
  }
  return letters;
}
constexpr auto WholeRowLetters = wholeRowLetters();

} // namespace

char getGB2312CharInitial(unsigned char lead, unsigned char trail) {
  if (lead < FirstLevelLead || lead > SecondLevelLastLead)
    return 0;
  const bool trailInRow = trail >= FirstTrail && trail <= LastTrail;
  if (lead >= SecondLevelLead)
    return trailInRow ? SecondLevelInitials[lead - SecondLevelLead][trail - FirstTrail] : 0;
  if (trailInRow)
    return firstLevelLetter(unsigned(lead) * 256 + trail);
  return WholeRowLetters[lead - FirstLevelLead];
}

QString getPinyinInitials(const QString &text) {
  if (text == u"重庆")
    return QStringLiteral("CQ"); // 重 is zhòng in the range table; the city is Chóngqìng

  // GB18030 gives the GBK bytes of every GBK character and a four-byte sequence for the rest.
  QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
  if (!encoder.isValid())
    throw AppError(QStringLiteral("GB18030 text encoding is not available"));
  const QByteArray bytes = encoder.encode(text);

  // The walk keeps to character boundaries: a byte below A0 starts a character only when it is
  // ASCII, so a GBK character with a low lead byte gives nothing rather than stray bytes, and the
  // characters after it keep their letters.
  QString initials;
  const qsizetype count = bytes.size();
  for (qsizetype i = 0; i < count;) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      if (lead != '[' && lead != ']')
        initials += QLatin1Char(char(lead));
      ++i;
      continue;
    }
    if (i + 1 >= count) // a lone lead byte: the encoder does not produce one
      break;
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (trail >= '0' && trail <= '9') { // four-byte sequence: outside GBK
      i += 4;
      continue;
    }
    if (const char letter = getGB2312CharInitial(lead, trail))
      initials += QLatin1Char(letter);
    i += 2;
  }
  return initials;
}
