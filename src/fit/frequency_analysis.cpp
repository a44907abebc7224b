#include "fit/frequency_analysis.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "fit/least_squares.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double EulerGamma = 0.5772156649015329;

// The regularized lower incomplete gamma function P(a, x).
double lowerGammaRatio(double a, double x) {
  if (x <= 0)
    return 0;
  const double logPrefix = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1) {
    double term = 1.0 / a, sum = term;
    for (int k = 1; k < 100000; ++k) {
      term *= x / (a + k);
      sum += term;
      if (std::abs(term) < std::abs(sum) * 1e-16)
        break;
    }
    return std::exp(logPrefix) * sum;
  }
  // The continued fraction of Q(a, x) by the modified Lentz method.
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int k = 1; k < 100000; ++k) {
    const double an = -k * (k - a);
    b += 2;
    d = an * d + b;
    if (std::abs(d) < tiny)
      d = tiny;
    c = b + an / c;
    if (std::abs(c) < tiny)
      c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < 1e-16)
      break;
  }
  return 1 - std::exp(logPrefix) * h;
}

// The standard normal quantile (Acklam's rational approximation, refined by one Halley step).
double normalQuantile(double p) {
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                             1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                             6.680131188771972e+01, -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                             -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                             3.754408661907416e+00};
  double x = 0;
  if (p < 0.02425) {
    const double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p > 1 - 0.02425) {
    const double q = std::sqrt(-2 * std::log(1 - p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else {
    const double q = p - 0.5, r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }
  const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
  const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

// y with P(Y > y) = exceedance for Y ~ Gamma(a, 1): Newton's method from the Wilson–Hilferty
// approximation, kept inside a bracket that shrinks with every step (bisection where Newton's
// step would leave it).
double gammaUpperQuantile(double a, double exceedance) {
  const double target = 1 - exceedance;
  const double z = normalQuantile(target);
  const double h = 1 - 1 / (9 * a) + z / (3 * std::sqrt(a));
  double y = h > 0 ? a * h * h * h : 0.5 * a;
  double low = 0, high = std::numeric_limits<double>::infinity();
  const double logNorm = std::lgamma(a);
  for (int k = 0; k < 200; ++k) {
    const double f = lowerGammaRatio(a, y) - target;
    if (f < 0)
      low = y;
    else
      high = y;
    const double density = std::exp((a - 1) * std::log(y) - y - logNorm);
    double next = density > 0 ? y - f / density : std::numeric_limits<double>::quiet_NaN();
    if (!(next > low && next < high))
      next = std::isfinite(high) ? 0.5 * (low + high) : 2 * y + 1;
    if (std::abs(next - y) <= 1e-13 * std::max(1.0, y))
      return next;
    y = next;
  }
  return y;
}

double mean(const QList<double> &v) {
  double s = 0;
  for (double x : v)
    s += x;
  return s / double(v.size());
}

double standardDeviation(const QList<double> &v, double m) {
  double s = 0;
  for (double x : v)
    s += (x - m) * (x - m);
  return std::sqrt(s / double(v.size() - 1));
}

void measureCurve(CurveFit &curve, const QList<double> &descending,
                  const QList<double> &frequency) {
  double squares = 0, relative = 0;
  for (int m = 0; m < descending.size(); ++m) {
    const double d = FrequencyAnalysis::quantile(curve, frequency[m]) - descending[m];
    squares += d * d;
    relative += (d / descending[m]) * (d / descending[m]);
  }
  curve.absoluteRms = std::sqrt(squares / double(descending.size()));
  curve.relativeRms = std::sqrt(relative / double(descending.size()));
}

QList<double> empiricalFrequencies(int n) {
  QList<double> p;
  for (int m = 1; m <= n; ++m)
    p.append(double(m) / (n + 1));
  return p;
}

} // namespace

QString distributionName(Distribution distribution) {
  switch (distribution) {
  case Distribution::PearsonIII:
    return QStringLiteral("皮尔逊Ⅲ型");
  case Distribution::Gumbel:
    return QStringLiteral("耿贝尔");
  case Distribution::Exponential:
    return QStringLiteral("指数");
  }
  return {};
}

double pearsonFrequencyFactor(double exceedance, double cs) {
  if (std::abs(cs) < 1e-3)
    return normalQuantile(1 - exceedance);
  if (cs < 0)
    return -pearsonFrequencyFactor(1 - exceedance, -cs);
  const double a = 4 / (cs * cs);
  return cs / 2 * gammaUpperQuantile(a, exceedance) - 2 / cs;
}

double FrequencyAnalysis::quantile(const CurveFit &curve, double exceedance) {
  const CurveParameters &c = curve.parameters;
  switch (curve.distribution) {
  case Distribution::PearsonIII:
    return c.mean * (1 + c.cv * pearsonFrequencyFactor(exceedance, c.cs));
  case Distribution::Gumbel:
    return c.location - c.scale * std::log(-std::log(1 - exceedance));
  case Distribution::Exponential:
    return c.location - c.scale * std::log(exceedance);
  }
  return 0;
}

CurveFit fitGumbel(const QList<double> &sample) {
  CurveFit fit;
  fit.distribution = Distribution::Gumbel;
  const double m = mean(sample);
  fit.parameters.scale = standardDeviation(sample, m) * std::sqrt(6.0) / std::numbers::pi;
  fit.parameters.location = m - EulerGamma * fit.parameters.scale;
  return fit;
}

CurveFit fitExponential(const QList<double> &sample) {
  CurveFit fit;
  fit.distribution = Distribution::Exponential;
  const double m = mean(sample);
  fit.parameters.scale = standardDeviation(sample, m);
  fit.parameters.location = m - fit.parameters.scale;
  return fit;
}

CurveFit fitPearsonIII(const QList<double> &descending, const QList<double> &frequency) {
  CurveFit fit;
  fit.distribution = Distribution::PearsonIII;
  const int n = int(descending.size());
  const double m = mean(descending);
  const double s = standardDeviation(descending, m);
  double third = 0;
  for (double x : descending)
    third += std::pow(x - m, 3);
  const double skew = double(n) * third / ((n - 1.0) * (n - 2.0) * s * s * s);
  fit.parameters.mean = m;
  fit.parameters.cv = s / m;
  // The curve fitting keeps the mean and adjusts Cv and Cs from the moments' values.
  const double startCs = std::clamp(skew, 0.05, 8.0);
  LeastSquaresProblem problem;
  problem.parameters = 2;
  problem.residuals = n;
  problem.residual = [&](const double *x, double *r) {
    for (int k = 0; k < n; ++k)
      r[k] = m * (1 + x[0] * pearsonFrequencyFactor(frequency[k], x[1])) - descending[k];
  };
  problem.jacobian = [&](const double *x, double *J) {
    const double h = 1e-6 * std::max(1.0, std::abs(x[1]));
    for (int k = 0; k < n; ++k) {
      const double phi = pearsonFrequencyFactor(frequency[k], x[1]);
      J[k] = m * phi;
      J[n + k] = m * x[0] *
                 (pearsonFrequencyFactor(frequency[k], x[1] + h) -
                  pearsonFrequencyFactor(frequency[k], x[1] - h)) /
                 (2 * h);
    }
  };
  QList<double> x = {fit.parameters.cv, startCs};
  const LeastSquaresResult result = solveLeastSquares(problem, x);
  if (result.converged && x[0] > 0) {
    fit.parameters.cv = x[0];
    fit.parameters.cs = x[1];
  } else {
    // The moments' curve stands; the report says the curve fitting did not converge.
    fit.parameters.cs = skew;
    fit.converged = false;
  }
  return fit;
}

double FrequencyAnalysis::frequencyForPeriod(int durationIndex, double period) const {
  const int n = int(durations[durationIndex].sample.size());
  // Annual maxima: p = 1/T. Annual-multiple sampling: the m-th largest of n values from N years
  // stands for the period (N+1)/m, while its frequency in the sample is m/(n+1).
  if (sampling == Sampling::AnnualMaximum)
    return 1.0 / period;
  return (years + 1.0) / ((n + 1.0) * period);
}

QList<double> defaultRecordPeriods() {
  return {2, 3, 5, 10, 20, 30, 50, 100};
}

RainfallRecords parseRainfallRecords(const QString &text, TableUnit unit, Sampling sampling) {
  const QList<QStringList> rows = splitDelimitedText(text);
  if (rows.size() < 2)
    throw AppError(
        QStringLiteral("降雨资料是空的：第一行应为各降雨历时 t（分钟），以下每行一年（或一场）。"));
  RainfallRecords records;
  const QStringList &header = rows.front();
  double first = 0;
  const bool labelled = !header.isEmpty() && !parseNumber(header.front(), first);
  const int firstColumn = labelled ? 1 : 0;
  if (sampling == Sampling::AnnualMultiple && !labelled)
    throw AppError(
        QStringLiteral("年多个样法的资料第一列应为年份（第1行第1列写“年份”），以便统计年数。"));
  for (int column = firstColumn; column < header.size(); ++column) {
    double t = 0;
    if (!parseNumber(header[column], t) || !(t > 0))
      throw AppError(QStringLiteral("%1的“%2”不是降雨历时（分钟）。")
                         .arg(cellName(0, column), header[column]));
    if (!records.durations.isEmpty() && !(t > records.durations.last()))
      throw AppError(QStringLiteral("%1：降雨历时应从左到右递增。").arg(cellName(0, column)));
    records.durations.append(t);
  }
  if (records.durations.size() < MinimumDurations)
    throw AppError(QStringLiteral("降雨资料只有%1个降雨历时：至少需要%2个（第一行）。")
                       .arg(records.durations.size())
                       .arg(MinimumDurations));
  records.values = QList<QList<double>>(records.durations.size());
  QSet<QString> years;
  for (int row = 1; row < rows.size(); ++row) {
    const QStringList &fields = rows[row];
    if (labelled) {
      const QString year = fields.value(0).trimmed();
      if (year.isEmpty())
        throw AppError(QStringLiteral("%1：缺少年份。").arg(cellName(row, 0)));
      records.yearLabels.append(year);
      years.insert(year);
    }
    if (fields.size() > header.size())
      throw AppError(QStringLiteral("%1多出一格：第一行只有%2个降雨历时。")
                         .arg(cellName(row, int(header.size())))
                         .arg(records.durations.size()));
    for (int d = 0; d < records.durations.size(); ++d) {
      const int column = firstColumn + d;
      const QString cell = fields.value(column).trimmed();
      double value = std::numeric_limits<double>::quiet_NaN();
      if (cell.isEmpty()) {
        // An event need not have reached every duration; a year must have its maximum.
        if (sampling == Sampling::AnnualMaximum)
          throw AppError(QStringLiteral("%1为空：年最大值法每年每个历时都要有值。")
                             .arg(cellName(row, column)));
      } else {
        if (!parseNumber(cell, value) || !std::isfinite(value))
          throw AppError(QStringLiteral("%1的“%2”不是数。").arg(cellName(row, column), cell));
        if (!(value > 0))
          throw AppError(QStringLiteral("%1：雨量或强度应大于 0。").arg(cellName(row, column)));
        value = toMmPerMinute(value, unit, records.durations[d]);
      }
      records.values[d].append(value);
    }
  }
  records.years = sampling == Sampling::AnnualMultiple ? int(years.size()) : int(rows.size() - 1);
  if (records.years < MinimumRecordYears)
    throw AppError(QStringLiteral("降雨资料只有%1年：至少需要%2年。")
                       .arg(records.years)
                       .arg(MinimumRecordYears));
  return records;
}

FrequencyAnalysis analyseRecords(const RainfallRecords &records, Sampling sampling,
                                 const QList<double> &periods) {
  FrequencyAnalysis analysis;
  analysis.sampling = sampling;
  analysis.years = records.years;
  const QList<Distribution> kinds = {Distribution::PearsonIII, Distribution::Gumbel,
                                     Distribution::Exponential};
  analysis.meanAbsoluteRms = QList<double>(kinds.size(), 0.0);
  for (int d = 0; d < records.durations.size(); ++d) {
    DurationAnalysis duration;
    duration.duration = records.durations[d];
    for (double v : records.values[d])
      if (std::isfinite(v))
        duration.sample.append(v);
    std::sort(duration.sample.begin(), duration.sample.end(), std::greater<>());
    if (sampling == Sampling::AnnualMultiple)
      duration.sample.resize(std::min<qsizetype>(
          duration.sample.size(), qsizetype(MultipleSamplesPerYear) * records.years));
    const int n = int(duration.sample.size());
    if (n < MinimumRecordYears)
      throw AppError(QStringLiteral("历时 %1 分钟只有%2个有效值：至少需要%3个。")
                         .arg(duration.duration)
                         .arg(n)
                         .arg(MinimumRecordYears));
    duration.empiricalFrequency = empiricalFrequencies(n);
    for (int m = 1; m <= n; ++m)
      duration.empiricalPeriod.append(
          sampling == Sampling::AnnualMaximum ? (n + 1.0) / m : (records.years + 1.0) / m);
    duration.curves = {fitPearsonIII(duration.sample, duration.empiricalFrequency),
                       fitGumbel(duration.sample), fitExponential(duration.sample)};
    for (int c = 0; c < kinds.size(); ++c) {
      measureCurve(duration.curves[c], duration.sample, duration.empiricalFrequency);
      analysis.meanAbsoluteRms[c] += duration.curves[c].absoluteRms / records.durations.size();
    }
    analysis.durations.append(duration);
  }
  int best = 0;
  for (int c = 1; c < kinds.size(); ++c)
    if (analysis.meanAbsoluteRms[c] < analysis.meanAbsoluteRms[best])
      best = c;
  analysis.chosen = kinds[best];

  analysis.table.periods = periods;
  analysis.table.durations = records.durations;
  for (double P : periods) {
    QList<double> column;
    for (int d = 0; d < analysis.durations.size(); ++d) {
      const double p = analysis.frequencyForPeriod(d, P);
      if (!(p > 0 && p < 1))
        throw AppError(QStringLiteral("重现期 %1 年超出资料的频率范围。").arg(P));
      column.append(FrequencyAnalysis::quantile(analysis.durations[d].curves[best], p));
    }
    analysis.table.intensity.append(column);
  }
  checkIntensityTable(analysis.table);
  return analysis;
}
