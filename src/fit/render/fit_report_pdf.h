#pragma once
// The PDF report of a compilation on A4 pages: the data, the method, the coefficients, the
// errors with the verdict and the plots; for records also the frequency analysis and its plots.
// Needs a QGuiApplication and the sheet fonts (fonts-noto-cjk).
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"

#include <QByteArray>
#include <QString>

// The report's bytes; `source` names the data (a file name), `analysis` may be null.
QByteArray fitReportPdf(const QString &source, const StormTable &table, TableUnit tableUnit,
                        const TableFit &fit, const FrequencyAnalysis *analysis,
                        int *pageCount = nullptr);

// Writes it whole and atomically; throws AppError when the fonts are missing or the file cannot
// be written.
void writeFitReportPdf(const QString &path, const QString &source, const StormTable &table,
                       TableUnit tableUnit, const TableFit &fit, const FrequencyAnalysis *analysis);

// The report of a check of a formula against a table.
void writeCheckReportPdf(const QString &path, const QString &source, const StormTable &table,
                         TableUnit tableUnit, const QString &formula,
                         const ErrorStatistics &statistics);
