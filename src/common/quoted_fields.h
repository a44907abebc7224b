#pragma once
// Delimited text fields with optional double quotes, as the data file's records, the update
// service's answers and the custom formula file's lines are written.
#include <QChar>
#include <QString>
#include <QStringList>

// What becomes of text that follows a quoted field's closing quote before the next delimiter.
enum class AfterClosingQuote {
  // It is a field of its own: "ab"cd|x gives ab, cd, x (the data file, the update answer).
  NewField,
  // It stays in the quoted field: "ab"cd|x gives abcd, x (the custom formula file).
  SameField,
};

// Splits at every `delimiter` and nowhere else; fields are not trimmed. A field whose first
// character is a double quote runs to its closing quote (two quotes inside stand for one);
// without a closing quote it runs to the end of the text. A quote anywhere else is an ordinary
// character. An empty text has no fields; a delimiter at the end leaves an empty last field.
QStringList splitQuotedFields(const QString &text, QChar delimiter,
                              AfterClosingQuote after = AfterClosingQuote::NewField);
