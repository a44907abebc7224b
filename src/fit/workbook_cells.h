#pragma once
// The cells of the first worksheet of an .xlsx workbook as tab-separated text (one line per row,
// empty cells kept in place), so that a table or records saved from Excel or WPS read as the same
// text pasted would. Numbers come as the workbook stores them, shared and inline strings as text.
#include <QString>

// Throws AppError naming the file when it is no workbook or has no worksheet.
QString readWorkbookAsText(const QString &path);

// Writes `rows` as the only worksheet of a new .xlsx workbook (cells that read as numbers are
// numbers, the rest inline text), whole and atomically; throws AppError when it cannot.
#include <QList>
#include <QStringList>
void writeTableWorkbook(const QString &path, const QList<QStringList> &rows);
