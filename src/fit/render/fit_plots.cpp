#include "fit/render/fit_plots.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Maps data coordinates into a plot frame with room for the axis labels.
struct Frame {
  QRectF plot;
  double xMin, xMax, yMin, yMax;
  bool logX;
  QPointF map(double x, double y) const {
    const double fx =
        logX ? (std::log10(x) - std::log10(xMin)) / (std::log10(xMax) - std::log10(xMin))
             : (x - xMin) / (xMax - xMin);
    const double fy = (y - yMin) / (yMax - yMin);
    return {plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height()};
  }
};

double niceStep(double range) {
  const double raw = range / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * magnitude >= raw)
      return m * magnitude;
  return 10 * magnitude;
}

QString tickText(double v) {
  return QString::number(v, 'g', 4);
}

Frame drawAxes(QPainter &painter, const QRectF &area, double xMin, double xMax, double yMin,
               double yMax, bool logX, const QString &xTitle, const QString &yTitle,
               const QString &heading, const QFont &font) {
  painter.setFont(font);
  const QFontMetricsF fm(font, painter.device());
  const double line = fm.height();
  Frame f{QRectF(area.left() + fm.horizontalAdvance(QStringLiteral("0.000")) + line * 1.2,
                 area.top() + line * 1.5, 0, 0),
          xMin,
          xMax,
          yMin,
          yMax,
          logX};
  f.plot.setRight(area.right() - line * 0.5);
  f.plot.setBottom(area.bottom() - line * 2.4);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawText(QRectF(area.left(), area.top(), area.width(), line * 1.2), Qt::AlignCenter,
                   heading);
  painter.drawRect(f.plot);
  const double yStep = niceStep(yMax - yMin);
  for (double y = std::ceil(yMin / yStep) * yStep; y <= yMax + 1e-9; y += yStep) {
    const QPointF p = f.map(xMin, y);
    painter.setPen(QPen(QColor(220, 220, 220), 0));
    painter.drawLine(p, QPointF(f.plot.right(), p.y()));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawText(
        QRectF(area.left(), p.y() - line / 2, f.plot.left() - area.left() - line * 0.3, line),
        Qt::AlignRight | Qt::AlignVCenter, tickText(y));
  }
  QList<double> xs;
  if (logX) {
    for (double decade = std::pow(10.0, std::floor(std::log10(xMin))); decade <= xMax; decade *= 10)
      for (double m : {1.0, 2.0, 5.0})
        if (m * decade >= xMin * 0.999 && m * decade <= xMax * 1.001)
          xs.append(m * decade);
  } else {
    const double step = niceStep(xMax - xMin);
    for (double x = std::ceil(xMin / step) * step; x <= xMax + 1e-9; x += step)
      xs.append(x);
  }
  for (double x : xs) {
    const QPointF p = f.map(x, yMin);
    painter.setPen(QPen(QColor(220, 220, 220), 0));
    painter.drawLine(QPointF(p.x(), f.plot.top()), p);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawText(QRectF(p.x() - line * 2, p.y() + line * 0.1, line * 4, line), Qt::AlignCenter,
                     tickText(x));
  }
  painter.drawText(QRectF(f.plot.left(), f.plot.bottom() + line * 1.1, f.plot.width(), line),
                   Qt::AlignCenter, xTitle);
  painter.save();
  painter.translate(area.left() + line * 0.1, f.plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-f.plot.height() / 2, 0, f.plot.height(), line), Qt::AlignCenter, yTitle);
  painter.restore();
  return f;
}

void drawPoint(QPainter &painter, QPointF p, double r, const QColor &colour) {
  painter.setPen(QPen(colour, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(p, r, r);
}

} // namespace

QColor periodColour(int k) {
  static const QColor colours[] = {
      QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
      QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
      QColor(188, 189, 34),  QColor(23, 190, 207)};
  return colours[k % 10];
}

void paintIntensityPlot(QPainter &painter, const QRectF &area, const StormTable &table,
                        const TableFit *fit, const QFont &font) {
  if (table.periods.isEmpty() || table.durations.isEmpty())
    return;
  double yMax = 0;
  for (const QList<double> &column : table.intensity)
    for (double v : column)
      yMax = std::max(yMax, v);
  const double xMax = table.durations.last();
  const Frame f =
      drawAxes(painter, area, 0, xMax * 1.02, 0, yMax * 1.08, false,
               QStringLiteral("降雨历时 t (min)"), QStringLiteral("暴雨强度 i (mm/min)"),
               QStringLiteral("暴雨强度—历时（点：表中数值；线：总公式）"), font);
  const QFontMetricsF fm(font, painter.device());
  const double r = fm.height() * 0.18;
  painter.setRenderHint(QPainter::Antialiasing);
  for (int k = 0; k < table.periodCount(); ++k) {
    const QColor colour = periodColour(k);
    if (fit && fit->total.outcome == FitOutcome::Converged) {
      QPainterPath path;
      const double P = fit->formulaPeriod(table.periods[k]);
      const double t0 = table.durations.front();
      for (int s = 0; s <= 120; ++s) {
        const double t = t0 + (xMax - t0) * s / 120.0;
        const QPointF p = f.map(t, fit->written.intensity(P, t));
        s == 0 ? path.moveTo(p) : path.lineTo(p);
      }
      painter.setPen(QPen(colour, fm.height() * 0.06));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
    }
    for (int j = 0; j < table.durationCount(); ++j)
      drawPoint(painter, f.map(table.durations[j], table.intensity[k][j]), r, colour);
    // The legend, top right.
    const QString label = QStringLiteral("P=%1").arg(table.periods[k]);
    const double w = fm.horizontalAdvance(QStringLiteral("P=100.5")) + fm.height();
    const QPointF at(f.plot.right() - w, f.plot.top() + fm.height() * (0.3 + k));
    painter.setPen(QPen(colour, fm.height() * 0.06));
    painter.drawLine(at + QPointF(0, fm.height() / 2),
                     at + QPointF(fm.height() * 0.8, fm.height() / 2));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawText(QRectF(at + QPointF(fm.height(), 0), QSizeF(w, fm.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
  }
}

void paintFrequencyPlot(QPainter &painter, const QRectF &area, const FrequencyAnalysis &analysis,
                        int durationIndex, const QFont &font) {
  const DurationAnalysis &d = analysis.durations[durationIndex];
  if (d.sample.isEmpty())
    return;
  const double pMin = std::min(d.empiricalPeriod.last(), 0.5);
  const double pMax = std::max(d.empiricalPeriod.front(), 100.0);
  double yMax = 0, yMin = d.sample.last();
  for (const CurveFit &c : d.curves) {
    yMax = std::max(
        yMax, FrequencyAnalysis::quantile(c, analysis.frequencyForPeriod(durationIndex, pMax)));
  }
  yMax = std::max(yMax, d.sample.front());
  yMin = std::max(0.0, yMin - 0.1 * (yMax - yMin));
  const Frame f =
      drawAxes(painter, area, pMin, pMax, yMin, yMax * 1.05, true, QStringLiteral("重现期 (年)"),
               QStringLiteral("i (mm/min)"), QStringLiteral("t=%1 min").arg(d.duration), font);
  const QFontMetricsF fm(font, painter.device());
  painter.setRenderHint(QPainter::Antialiasing);
  const int chosen = int(analysis.chosen);
  for (int c = 0; c < d.curves.size(); ++c) {
    QPainterPath path;
    bool started = false;
    for (int s = 0; s <= 100; ++s) {
      const double T = pMin * std::pow(pMax / pMin, s / 100.0);
      const double p = analysis.frequencyForPeriod(durationIndex, T);
      if (!(p > 0 && p < 1))
        continue;
      const QPointF point = f.map(T, FrequencyAnalysis::quantile(d.curves[c], p));
      started ? path.lineTo(point) : path.moveTo(point);
      started = true;
    }
    QPen pen(periodColour(c + 1), fm.height() * (c == chosen ? 0.09 : 0.04));
    if (c != chosen)
      pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.save();
    painter.setClipRect(f.plot);
    painter.drawPath(path);
    painter.restore();
  }
  const double r = fm.height() * 0.15;
  for (int m = 0; m < d.sample.size(); ++m)
    if (d.empiricalPeriod[m] >= pMin)
      drawPoint(painter, f.map(d.empiricalPeriod[m], d.sample[m]), r, Qt::black);
}
