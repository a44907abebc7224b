#pragma once
// Reading and writing the program's text files.
//
// Files are read whole: a UTF-8 or UTF-16 (LE/BE) byte-order mark selects that encoding, anything
// else is decoded as GB18030 (byte-identical to GBK for every GBK character, lossless for the
// rest). Files are written whole and atomically, CR LF after every line including the last, in
// GB18030 without a mark unless the caller asks for the encoding a file was read with.
#include <QString>
#include <QStringList>

enum class TextEncoding { Gb18030, Utf8, Utf16LE, Utf16BE };

struct TextFileContent {
  QString text;
  TextEncoding encoding = TextEncoding::Gb18030;
  bool hadByteOrderMark = false;
};

// Decodes bytes as described above.
TextFileContent decodeText(const QByteArray &bytes);
// Encodes text, with a byte-order mark when asked (never for GB18030).
QByteArray encodeText(const QString &text, TextEncoding encoding, bool byteOrderMark);

// Reads a whole file; throws AppError with a message naming the file when it cannot be read.
TextFileContent readTextFile(const QString &path);
// Splits text into lines at CR LF, LF or CR.
QStringList splitLines(const QString &text);
// Writes lines whole and atomically, CR LF after each; throws AppError when the write fails.
void writeTextFile(const QString &path, const QStringList &lines,
                   TextEncoding encoding = TextEncoding::Gb18030, bool byteOrderMark = false);
// Writes bytes whole and atomically; throws AppError when the write fails.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
