#include "common/quoted_fields.h"

QStringList splitQuotedFields(const QString &text, QChar delimiter, AfterClosingQuote after) {
  QStringList fields;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    QString field;
    bool quoted = false;
    if (text[i] == u'"') {
      quoted = true;
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i; // the closing quote
          break;
        }
        field += text[i++];
      }
    }
    // An unquoted field runs to the next delimiter; so does what follows a closing quote when it
    // stays in the quoted field.
    if (!quoted || after == AfterClosingQuote::SameField) {
      const qsizetype end = text.indexOf(delimiter, i);
      const qsizetype stop = end < 0 ? n : end;
      field += QStringView(text).sliced(i, stop - i);
      i = stop;
    }
    fields.append(field);
    if (i < n && text[i] == delimiter) {
      ++i;
      if (i == n)
        fields.append(QString()); // a delimiter at the end leaves an empty last field
    }
  }
  return fields;
}
