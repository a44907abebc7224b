#include "engine/calc_text_writer.h"

#include "common/common_texts.h"

void CalcTextWriter::line(const QString &s) {
  m_text += s + CommonTexts::CRLF;
}

QString CalcTextWriter::pad(const QString &s, int width) const {
  return padToWidth(s, width, u' ', m_measure);
}
