#pragma once
// CalcTextWriter: how the calculation text (计算书) is written, by the intensity engine and by
// the design-flow sizing alike. Every line ends with CR LF; a value that must line up with the
// one below it is padded with blanks to a pixel width measured in the memo's font.
#include "common/number_format.h"

#include <QString>

class CalcTextWriter {
public:
  // `text` and `measure` must outlive the writer.
  CalcTextWriter(QString &text, const TextWidthMeasurer &measure)
      : m_text(text), m_measure(measure) {}

  // A whole line (an empty one when `s` is empty).
  void line(const QString &s = QString());
  // A piece of a line that goes on.
  void add(const QString &s) { m_text += s; }
  // `s` padded with blanks up to `width` pixels.
  QString pad(const QString &s, int width) const;

private:
  QString &m_text;
  const TextWidthMeasurer &m_measure;
};
