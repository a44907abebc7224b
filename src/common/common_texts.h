#pragma once
// Texts that several parts of the program write, kept in one place so they cannot drift apart.
#include <QString>

namespace CommonTexts {
// Line end of the calculation texts and of the files the program writes.
inline const QString CRLF = QStringLiteral("\r\n");
// Design caption of btn_StormTime; the balloon label of the duration is taken from it.
inline const QString stormTimeCaption = QStringLiteral("降雨历时t(分钟)：");

// Upper-cases the ASCII letters only. Condition and coefficient texts are ASCII; a Unicode
// mapping that changes the length would shift the positions they are read at.
inline QString asciiUpper(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - u'a' + u'A');
  return out;
}
} // namespace CommonTexts
