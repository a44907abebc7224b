#include "common/quoted_fields.h"

QStringList SplitQuotedFields(const QString &text, QChar delimiter) {
  QStringList fields;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    QString field;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      const qsizetype end = text.indexOf(delimiter, i);
      const qsizetype stop = end < 0 ? n : end;
      field = text.mid(i, stop - i);
      i = stop;
    }
    fields.append(field);
    if (i < n && text[i] == delimiter) {
      ++i;
      if (i == n)
        fields.append(QString());
    }
  }
  return fields;
}
