#include "fit/fitted_formula.h"

#include "common/app_error.h"

CustomFormulaInput customFormulaInput(const TableFit &fit, const QString &province,
                                      const QString &city) {
  if (fit.total.outcome != FitOutcome::Converged)
    throw AppError(
        QStringLiteral("总公式的拟合%1，不能保存。").arg(fitOutcomeText(fit.total.outcome)));
  if (fit.basis != PeriodBasis::AsGiven)
    throw AppError(QStringLiteral(
        "公式中的 P 为由年最大值法换算的 P_E，自定义公式只能写按所给 P 计算的公式，不能保存。"));
  CustomFormulaInput input;
  input.province = province.trimmed();
  input.city = city.trimmed();
  switch (fit.formulaUnit) {
  case TableUnit::LitresPerSecondHectare:
    input.unit = 0;
    break;
  case TableUnit::MmPerHour:
    input.unit = 2;
    break;
  default:
    input.unit = 1;
  }
  input.style = fit.total.style == FormulaStyle::Style1 ? 0 : 1;
  input.logarithm = 0; // lg
  const double factor = coefficientFactor(fit.formulaUnit);
  const auto text = [](double v) {
    return QString::number(roundCoefficient(v), 'f', CoefficientDecimals);
  };
  input.a1 = text(fit.total.A1 * factor);
  input.second = text(fit.total.style == FormulaStyle::Style1 ? fit.total.C : fit.total.C * factor);
  input.b = text(fit.total.b);
  input.n = text(fit.total.n);
  return input;
}
