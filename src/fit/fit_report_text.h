#pragma once
// The results of a compilation as text: the command line prints it, the window shows it and the
// PDF report sets it. Lines are tab-separated "caption, values".
#include "fit/fit_statistics.h"
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"

#include <QString>

// The fitted total formula, its coefficients and outcome, the single-period formulas and the
// statistics with the verdict.
QString fitText(const StormTable &table, TableUnit tableUnit, const TableFit &fit);
// The statistics per period and their averages, then the verdict.
QString statisticsText(const StormTable &table, const ErrorStatistics &statistics);
// Per duration the sample, the three curves and their deviations; the chosen curve; the table.
QString recordsAnalysisText(const FrequencyAnalysis &analysis);

QString styleName(FormulaStyle style);
// A number as the reports write it: `decimals` fixed decimals.
QString fixedText(double value, int decimals);
