#pragma once
// Reading and writing the program's text files.
//
// Files are read whole. A UTF-8 or UTF-16 (LE/BE) byte-order mark selects that encoding; without
// one, text that is valid UTF-8 and not plain ASCII is UTF-8 (what most editors save today), and
// anything else is GB18030 (byte-identical to GBK for every GBK character, lossless for the rest).
// UTF-16 without a mark cannot be told apart reliably from other bytes in general, but its ASCII
// characters leave a zero byte at every other position, which no GBK or UTF-8 text has: such
// bytes are refused with a message rather than read as garbage.
// Files are written whole and atomically, CR LF after every line including the last, in GB18030
// without a mark unless the caller asks for the encoding a file was read with.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

enum class TextEncoding { Gb18030, Utf8, Utf16LE, Utf16BE };

struct TextFileContent {
  QString text;
  TextEncoding encoding = TextEncoding::Gb18030;
  bool hadByteOrderMark = false;
};

// True when the bytes look like UTF-16 without a byte-order mark (see above).
bool looksLikeUnmarkedUtf16(QByteArrayView bytes);

// Decodes bytes as described above. Throws AppError for UTF-16 without a mark; `fileName`, when
// given, names the file in the message.
TextFileContent decodeText(const QByteArray &bytes, const QString &fileName = QString());
// Encodes text, with a byte-order mark when asked (never for GB18030).
QByteArray encodeText(const QString &text, TextEncoding encoding, bool byteOrderMark);

// Reads and decodes a whole file; throws AppError with a message naming the file when it cannot
// be read or decoded.
TextFileContent readTextFile(const QString &path);
// Splits text into lines at CR LF, LF or CR.
QStringList splitLines(const QString &text);
// Writes lines whole and atomically, CR LF after each; throws AppError when the write fails.
void writeTextFile(const QString &path, const QStringList &lines,
                   TextEncoding encoding = TextEncoding::Gb18030, bool byteOrderMark = false);
// Writes bytes whole and atomically (common/file_saving); throws AppError saying what failed,
// where, the system's reason and that the old file is unchanged.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// At most `maxChars` characters of `text`, for quoting outside input in a message: a longer text
// is cut and ends with "…". Quoting a whole line of a damaged file could put megabytes into a
// message box.
QString quotedExcerpt(const QString &text, qsizetype maxChars = 80);

namespace TextFileMessages {
// "%1" names the file.
inline const QString UnmarkedUtf16 =
    QStringLiteral("%1是不带字节顺序标记(BOM)的UTF-16文本，无法读取。"
                   "请在文本编辑器中把它另存为UTF-8或ANSI(GBK)编码。");
} // namespace TextFileMessages
