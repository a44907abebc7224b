#pragma once
// Delimited text fields with optional double quotes, as the data file's records and the update
// service's answers are written.
#include <QChar>
#include <QString>
#include <QStringList>

// Splits at every `delimiter` and nowhere else; a field that begins with a double quote runs to
// its closing quote (a doubled quote inside stands for one), and what follows that quote before
// the next delimiter is a field of its own. An empty text has no fields; a delimiter at the end
// leaves an empty last field.
QStringList SplitQuotedFields(const QString &text, QChar delimiter);
