#include "common/text_file.h"

#include "common/app_error.h"
#include "common/common_texts.h"
#include "common/file_saving.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

bool looksLikeUnmarkedUtf16(QByteArrayView bytes) {
  const qsizetype units = bytes.size() / 2;
  if (units == 0)
    return false;
  qsizetype zerosEven = 0;
  qsizetype zerosOdd = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    if (bytes[i] == 0)
      ++(i % 2 == 0 ? zerosEven : zerosOdd);
  // ASCII in UTF-16 has its zero byte at one parity (odd for LE, even for BE). A CJK character
  // may have a zero byte too (U+4E00 is 00 4E), but rarely, and never at most positions.
  const qsizetype many = std::max(zerosEven, zerosOdd);
  const qsizetype few = std::min(zerosEven, zerosOdd);
  return many * 4 >= units && few * 2 < many;
}

namespace {
bool isPlainAscii(QByteArrayView bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text when `bytes` are valid UTF-8 throughout, else nothing.
std::optional<QString> strictUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder(bytes);
  if (decoder.hasError())
    return std::nullopt;
  return text;
}
} // namespace

TextFileContent decodeText(const QByteArray &bytes, const QString &fileName) {
  TextFileContent out;
  QStringConverter::Encoding enc;
  qsizetype skip = 0;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    out.encoding = TextEncoding::Utf8;
    enc = QStringConverter::Utf8;
    skip = 3;
  } else if (bytes.startsWith("\xFF\xFE")) {
    out.encoding = TextEncoding::Utf16LE;
    enc = QStringConverter::Utf16LE;
    skip = 2;
  } else if (bytes.startsWith("\xFE\xFF")) {
    out.encoding = TextEncoding::Utf16BE;
    enc = QStringConverter::Utf16BE;
    skip = 2;
  } else {
    if (looksLikeUnmarkedUtf16(bytes))
      throw AppError(TextFileMessages::UnmarkedUtf16.arg(
          fileName.isEmpty() ? QStringLiteral("该文本")
                             : QStringLiteral("文件“%1”").arg(fileName)));
    if (!isPlainAscii(bytes)) {
      if (std::optional<QString> text = strictUtf8(bytes)) {
        out.encoding = TextEncoding::Utf8;
        out.text = std::move(*text);
        return out;
      }
    }
    QStringDecoder gb("GB18030");
    out.text = gb(bytes);
    return out;
  }
  out.hadByteOrderMark = true;
  QStringDecoder decoder(enc, QStringConverter::Flag::Stateless);
  out.text = decoder(QByteArrayView(bytes).sliced(skip));
  return out;
}

QByteArray encodeText(const QString &text, TextEncoding encoding, bool byteOrderMark) {
  switch (encoding) {
  case TextEncoding::Gb18030: {
    QStringEncoder gb("GB18030");
    return gb(text);
  }
  case TextEncoding::Utf8: {
    QByteArray out = byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return out + text.toUtf8();
  }
  case TextEncoding::Utf16LE:
  case TextEncoding::Utf16BE: {
    const bool le = encoding == TextEncoding::Utf16LE;
    QStringEncoder enc(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    QByteArray out = byteOrderMark ? QByteArray(le ? "\xFF\xFE" : "\xFE\xFF", 2) : QByteArray();
    return out + QByteArray(enc(text));
  }
  }
  return {};
}

TextFileContent readTextFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
  return decodeText(file.readAll(), path);
}

QStringList splitLines(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(text.mid(start, i - start));
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
      start = i + 1;
    }
  }
  if (start < text.size())
    lines.append(text.mid(start));
  return lines;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes) {
  saveFileAtomically(path, bytes);
}

void writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding,
                   bool byteOrderMark) {
  QString text;
  for (const QString &line : lines) {
    text += line;
    text += CommonTexts::CRLF;
  }
  writeFileAtomically(
      path, encodeText(text, encoding, byteOrderMark && encoding != TextEncoding::Gb18030));
}

QString quotedExcerpt(const QString &text, qsizetype maxChars) {
  if (text.size() <= maxChars)
    return text;
  qsizetype cut = maxChars;
  // Never split a surrogate pair.
  if (cut > 0 && text[cut - 1].isHighSurrogate())
    --cut;
  return text.left(cut) + QStringLiteral("…");
}
