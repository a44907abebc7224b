#include "engine/unit_conversion.h"

#include "common/app_error.h"
#include "common/number_format.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcEngine, "linsuan.engine")

void convertIntensityUnits(double &q, double &iMin, double &iH) {
  if (q != 0) {
    iMin = q / 10000 * 60;
    iH = iMin * 60;
  } else if (iMin != 0) {
    q = iMin / 60 * 10000;
    iH = iMin * 60;
  } else if (iH != 0) {
    q = iH / 60 / 60 * 10000;
    iMin = iH / 60;
  }
}

void convertFlowUnits(double &ls, double &m3s, double &m3h) {
  if (ls != 0) {
    m3h = ls * 3600 / 1000;
    m3s = ls / 1000;
  } else if (m3h != 0) {
    ls = m3h * 1000 / 3600;
    m3s = m3h / 3600;
  } else if (m3s != 0) {
    ls = m3s * 1000;
    m3h = m3s * 3600;
  }
}

double convertPEToPM(double pe) {
  if (!(pe > 0))
    throw AppError(QStringLiteral("PE必须大于0"));
  constexpr double floorPM = 1.0000001;
  double pm = 2;
  if (pe > 1) {
    // e^(1/PE) ÷ (e^(1/PE) − 1), written so that a very long period does not divide by zero.
    pm = 1 / -std::expm1(-1 / pe);
  }
  if (!(pm > floorPM))
    pm = floorPM;
  bool converged = false;
  for (int k = 0; k < 100; ++k) {
    const double f = std::log(pm) - std::log(pm - 1) - 1 / pe;
    if (std::fabs(f) < 1e-12) {
      converged = true;
      break;
    }
    const double df = -1 / ((pm - 1) * pm);
    const double step = f / df;
    pm -= step;
    if (pm <= 1)
      pm = floorPM;
    if (std::fabs(step) < 1e-12) {
      converged = true;
      break;
    }
  }
  if (!converged)
    qCWarning(lcEngine, "%s",
              qUtf8Printable(QStringLiteral("警告: 计算PM未完全收敛, PE=%1").arg(pe, 0, 'f', 6)));
  return roundSignificant(3, 2, pm);
}
