#pragma once
// The plots of a compilation, painted on any device (the window's widgets, the PDF report):
// intensity against duration with the table's points and the total formula's curve per period;
// for one duration the empirical frequency points and the fitted frequency curves.
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"

#include <QFont>
#include <QRectF>

class QPainter;

// Points of the table and, when `fit` converged, its written total formula per period; axes in
// t (minutes) and i (mm/min).
void paintIntensityPlot(QPainter &painter, const QRectF &area, const StormTable &table,
                        const TableFit *fit, const QFont &font);

// The sample of one duration against its empirical period (logarithmic axis), and the three
// curves, the chosen one drawn heavier.
void paintFrequencyPlot(QPainter &painter, const QRectF &area, const FrequencyAnalysis &analysis,
                        int durationIndex, const QFont &font);

// The colour of the k-th period's points and curve.
QColor periodColour(int k);
