/*
 * Evaluates a formula record's storm intensity at a return period P and duration t, applies the
 * few city rules on P, and chooses or makes a city's formula for P and t. resolveCoefficients
 * copies the record and puts values in place of bracketed coefficients. evaluateResolved then
 * builds the copy's texts, evaluates its A_计算公式 with P and t put in, and spreads the result over
 * the units with intensityUnits. chooseFormula takes the first record whose condition holds; for
 * the interpolating kind it otherwise makes a formula from the two records whose periods lie next
 * to P. The static city table is the only state kept between calls.
 */
#include "engine/intensity.h"

#include "common/app_error.h"
#include "common/common_texts.h"
#include "common/number_format.h"
#include "engine/calc_messages.h"
#include "engine/expression_values.h"
#include "engine/formula_condition.h"
#include "engine/formula_expression.h"
#include "engine/unit_conversion.h"
#include "evaluator/formula_evaluator.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN fails isfinite as well, so a value that is not a number stops the run just as an infinite
// one does.
double requireFinite(double value, const QString &what) {
  if (!std::isfinite(value))
    throw AppError(what + QStringLiteral("超出可计算的范围"));
  return value;
}

// One coefficient in P and t: "LN" and "LG" become the evaluator's logarithm operators.
QString coefficientValue(const QString &text, double P, double t) {
  // lg and ln become operators with an explicit "*" before them, so a coefficient text such as
  // 0.8lgP reaches the evaluator as 0.8*10gP before P and t are substituted.
  QString expression = CommonTexts::asciiUpper(text);
  expression.replace(QLatin1String("LN"), QLatin1String("*eg"), Qt::CaseInsensitive);
  expression.replace(QLatin1String("LG"), QLatin1String("*10g"), Qt::CaseInsensitive);
  expression = substituteDurationAndPeriod(expression, t, P);
  double result = 0;
  try {
    result = TFormula().Calc(expression);
  } catch (const AppError &e) {
    throw AppError(QStringLiteral("公式系数“%1”无法计算：%2")
                       .arg(text.trimmed(), Messages::withoutErrorPrefix(e.message())));
  }
  // The value goes back into the record as text, so it is rounded to at most five decimals here.
  return formatUpToFiveDecimals(result);
}

// The value of a formula whose texts are built, at P and t.
double valueOf(const TFormulaObject &formula, double P, double t, QString &expression) {
  // expression is written before Calc runs, so the caller holds the substituted text even when
  // evaluation throws.
  expression = substituteDurationAndPeriod(formula.A_计算公式, t, P);
  try {
    return TFormula().Calc(expression);
  } catch (const AppError &e) {
    throw AppError(
        QStringLiteral("暴雨强度公式在重现期P=%1年、降雨历时t=%2min时无法计算：%3")
            .arg(formatGeneral(P), formatGeneral(t), Messages::withoutErrorPrefix(e.message())));
  }
}

Intensity evaluateResolved(const CoefficientResolution &resolved, double P, double t) {
  // A coefficient that failed stops the run before the formula is evaluated with its unresolved
  // text.
  if (!resolved.error.isEmpty())
    throw AppError(resolved.error);
  Intensity out;
  out.P = P;
  out.t = t;
  out.formula = resolved.formula;
  out.coefficients = resolved.coefficients;
  // valueOf reads A_计算公式, so the texts must be built into the copy first.
  buildFormulaText(out.formula);
  intensityUnits(valueOf(out.formula, P, t, out.expression), out.formula.Formula_Type, out);
  return out;
}

// The formula made for P from the formulas of the return periods around it.
TFormulaObject interpolatedFormula(const TFormulaObject &lower, const TFormulaObject &upper,
                                   double p) {
  // Only the type, c, a1c, source and area come from the lower record; a1, b and n are made below,
  // and the id stays unset.
  TFormulaObject s;
  s.Formula_Type = lower.Formula_Type;
  s.c = lower.c;
  s.a1c = lower.a1c;
  s.A_source = lower.A_source;
  s.A_Area = lower.A_Area;
  s.A_title = QStringLiteral("P=") + formatGeneral(p);
  s.A_condition = s.A_title;
  // The set of periods holds for what its two formulas hold for together.
  s.range.pMin = std::min(lower.range.pMin, upper.range.pMin);
  s.range.pMax = std::max(lower.range.pMax, upper.range.pMax);
  s.range.tMin = std::min(lower.range.tMin, upper.range.tMin);
  s.range.tMax = std::max(lower.range.tMax, upper.range.tMax);
  s.range.isDefault = lower.range.isDefault && upper.range.isDefault;
  const double pl = conditionPeriod(lower);
  const double pu = conditionPeriod(upper);
  // Each coefficient is taken along the straight line through the two records' values. The same
  // line also extrapolates when p lies outside their periods.
  s.a1 = interpolateValue(pu, pl, p, requireNumber(upper.a1), requireNumber(lower.a1));
  s.b = interpolateValue(pu, pl, p, requireNumber(upper.b), requireNumber(lower.b));
  s.n = interpolateValue(pu, pl, p, requireNumber(upper.n), requireNumber(lower.n));
  // n ≤ 0 would make the intensity grow with the duration, or not depend on it at all.
  if (!(requireNumber(s.n) > 0))
    throw AppError(CalcMessages::ExtrapolationUnreasonable);
  return s;
}

// A formula made by extrapolation can leave the range where it means anything: its intensity
// may be ≤ 0 or not evaluable at all (a negative t + b under a fractional power).
void requireSensibleExtrapolation(const TFormulaObject &made, double p, double t) {
  // buildFormulaText writes into the record it is given, so it runs on a copy.
  TFormulaObject probe = made;
  buildFormulaText(probe);
  QString expression;
  double q = 0;
  try {
    q = valueOf(probe, p, t, expression);
  } catch (const AppError &) {
    throw AppError(CalcMessages::ExtrapolationUnreasonable);
  }
  if (!(q > 0))
    throw AppError(CalcMessages::ExtrapolationUnreasonable);
}

// An empty province matches a city of any province.
struct CityRuleRow {
  const char16_t *province; // empty: any province
  const char16_t *city;
  CityRules rules;
};

const std::vector<CityRuleRow> &cityRuleTable() {
  // This is a function-local static, built once on its first use.
  static const std::vector<CityRuleRow> table = {
      {u"海南", u"海口", {PeriodConversion::AnnualMaximum, {}, {}, 0}},
      {u"甘肃",
       u"平凉",
       {PeriodConversion::None, {1, 4}, QStringLiteral("甘肃-平凉的重现期不能为1年或4年"), 0}},
      // The formulas of these two cities start at one year; the city alone decides.
      {u"", u"成都", {PeriodConversion::None, {}, {}, 1}},
      {u"", u"广汉", {PeriodConversion::None, {}, {}, 1}},
  };
  return table;
}

} // namespace

bool hasIntervalCoefficients(const TFormulaObject &formula) {
  // Only 167A, b and n are tested for "("; c and Ac may hold expressions without making the
  // formula count as one to resolve.
  const QChar open = u'(';
  return formula.a1.contains(open) && formula.b.contains(open) && formula.n.contains(open) &&
         formula.a1 != QLatin1String("@");
}

CoefficientResolution resolveCoefficients(const TFormulaObject &formula, double P, double t) {
  CoefficientResolution out;
  if (!hasIntervalCoefficients(formula)) {
    out.formula = formula;
    return out;
  }
  out.resolved = true;
  // Fields that are not copied here, such as the id and the texts, stay at their defaults.
  TFormulaObject &s = out.formula;
  s.Formula_Type = formula.Formula_Type;
  s.a1 = formula.a1;
  s.c = formula.c;
  s.a1c = formula.a1c;
  s.b = formula.b;
  s.n = formula.n;
  s.A_title = formula.A_title;
  s.A_source = formula.A_source;
  s.A_Area = formula.A_Area;
  s.A_condition = formula.A_condition;
  s.range = formula.range;

  struct Coefficient {
    QString *field;
    const char16_t *label;
    bool skipZero;
  };
  // This order fixes the order of out.coefficients and decides which failure is reported. A c of
  // exactly "0" is skipped, and an empty field of any kind is skipped too.
  const Coefficient coefficients[] = {
      {&s.a1, u"167A", false}, {&s.c, u"c", true},  {&s.a1c, u"Ac", false},
      {&s.b, u"b", false},     {&s.n, u"n", false},
  };
  for (const Coefficient &k : coefficients) {
    const QString trimmed = k.field->trimmed();
    if (trimmed.isEmpty() || (k.skipZero && trimmed == QLatin1String("0")))
      continue;
    // On failure step.value stays empty. On success the field is overwritten, so the formula built
    // later sees numbers.
    ResolvedCoefficient step{QString::fromUtf16(k.label), *k.field, QString()};
    try {
      step.value = coefficientValue(*k.field, P, t);
    } catch (const AppError &e) {
      out.failed = step;
      out.error = e.message();
      return out;
    }
    *k.field = step.value;
    out.coefficients.append(step);
  }
  return out;
}

void intensityUnits(double value, std::int32_t formulaType, Intensity &into) {
  into.value = value;
  into.q = 0;
  into.iMmMin = 0;
  into.iMmH = 0;
  const std::int32_t unit = formulaType & FormulaType::UnitMask;
  // mm/h is compared with the whole masked value; the other units are tested as single bits, with
  // mm/min taking precedence over L/(s·ha).
  if (unit == FormulaType::UnitMmH)
    into.iMmH = value;
  else if (formulaType & FormulaType::UnitMmMin)
    into.iMmMin = value;
  else if (formulaType & FormulaType::UnitLSha)
    into.q = value;
  convertIntensityUnits(into.q, into.iMmMin, into.iMmH);
}

Intensity evaluate(const TFormulaObject &formula, double P, double t) {
  return evaluateResolved(resolveCoefficients(formula, P, t), P, t);
}

Intensity evaluateBuilt(const TFormulaObject &formula, double P, double t) {
  Intensity out;
  out.P = P;
  out.t = t;
  out.formula = formula;
  intensityUnits(valueOf(formula, P, t, out.expression), formula.Formula_Type, out);
  return out;
}

CityRules cityRules(const QString &province, const QString &city) {
  for (const CityRuleRow &row : cityRuleTable()) {
    // Views on the table's own texts: a run looks its city up without making a string.
    const QStringView rowProvince(row.province);
    // The first matching row wins, so the 成都 and 广汉 rows match whatever province is given, even an
    // empty one.
    if (city == QStringView(row.city) && (rowProvince.isEmpty() || province == rowProvince))
      return row.rules;
  }
  return {};
}

PeriodRuling rulePeriod(const CityRules &rules, double P) {
  PeriodRuling out;
  out.P = P;
  // A refusal is checked against P as entered, before any conversion. For example, 平凉 refuses P=4,
  // while for 成都 a P of 0.5 gives "重现期不能小于1年".
  if (rules.refusedPeriods.contains(P)) {
    out.refusal = rules.refusal;
    return out;
  }
  if (rules.minimumPeriod > 0 && P < rules.minimumPeriod) {
    out.refusal = QStringLiteral("重现期不能小于%1年").arg(formatGeneral(rules.minimumPeriod));
    return out;
  }
  if (rules.conversion == PeriodConversion::AnnualMaximum) {
    // The conversion is reached only when P was neither refused nor below the minimum.
    out.P = convertPEToPM(P);
    out.note = QStringLiteral("重现期P=%1年按年最大值法换算为P=%2年")
                   .arg(formatGeneral(P), formatGeneral(out.P));
  }
  return out;
}

Intensity evaluate(const TFormulaObject &formula, double P, double t, const CityRules &rules) {
  const PeriodRuling ruling = rulePeriod(rules, P);
  if (ruling.refused())
    throw AppError(ruling.refusal);
  Intensity out = evaluate(formula, ruling.P, t);
  if (!ruling.note.isEmpty())
    out.notes.prepend(ruling.note);
  return out;
}

double conditionPeriod(const TFormulaObject &formula) {
  // The first two characters are dropped, so "P=5" gives "5". A condition in any other form fails
  // requireNumber.
  return requireNumber(formula.A_condition.mid(2));
}

QString interpolateValue(double pUpper, double pLower, double p, double vUpper, double vLower) {
  // Equal periods would divide by zero in the line below.
  if (pUpper == pLower)
    throw AppError(
        QStringLiteral("插值所用的两个公式重现期相同（P=%1）").arg(formatGeneral(pLower)));
  // For example, pLower=2 with vLower=10 and pUpper=5 with vUpper=16 give, at p=3, 10 + 6/3·1 =
  // 12; at p=1 they give 8.
  const double value = vLower + (vUpper - vLower) / (pUpper - pLower) * (p - pLower);
  return formatUpToFiveDecimals(requireFinite(value, QStringLiteral("插值结果")));
}

FormulaChoice chooseFormula(AutoChoiceKind kind,
                            const std::vector<const TFormulaObject *> &formulas, double P,
                            double t) {
  FormulaChoice out;
  out.formulaCount = formulas.size();
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    // conditionHolds is outside the try, so an invalid condition propagates as AppError and is not
    // kept in error.
    if (!conditionHolds(formulas[i]->A_condition, P, t))
      continue;
    out.reason = ChoiceReason::ConditionHolds;
    out.index = i;
    out.formula = *formulas[i];
    return out;
  }
  // Every other kind returns here with reason NoneFits and no formula.
  if (kind != AutoChoiceKind::Interpolated)
    return out;
  if (formulas.size() < 2) {
    out.reason = ChoiceReason::TooFewToInterpolate;
    return out;
  }
  out.reason = ChoiceReason::Interpolated;
  try {
    for (std::size_t i = 0; i + 1 < formulas.size(); ++i) {
      const double lower = conditionPeriod(*formulas[i]);
      const double upper = conditionPeriod(*formulas[i + 1]);
      // The comparisons are strict, so a P equal to a record's period never takes this branch.
      if (lower < P && P < upper) {
        out.lowerPeriod = lower;
        out.upperPeriod = upper;
        out.formula = interpolatedFormula(*formulas[i], *formulas[i + 1], P);
        return out;
      }
    }
    const double first = conditionPeriod(*formulas.front());
    const double last = conditionPeriod(*formulas.back());
    if (!(P < first || P > last)) {
      // P is the period of a formula whose condition did not hold for t: nothing is made.
      out.reason = ChoiceReason::NoneFits;
      return out;
    }
    out.reason = ChoiceReason::Extrapolated;
    out.lowestPeriod = first;
    out.highestPeriod = last;
    const std::size_t n = formulas.size();
    // Below the first period the first two records are used; above the last period the last two
    // are used.
    if (P < first) {
      out.lowerPeriod = first;
      out.upperPeriod = conditionPeriod(*formulas[1]);
      out.formula = interpolatedFormula(*formulas[0], *formulas[1], P);
    }
    if (P > last) {
      out.lowerPeriod = conditionPeriod(*formulas[n - 2]);
      out.upperPeriod = last;
      out.formula = interpolatedFormula(*formulas[n - 2], *formulas.back(), P);
    }
    // Only extrapolated formulas are probed; interpolated ones are checked only for n > 0.
    requireSensibleExtrapolation(*out.formula, P, t);
  } catch (const AppError &e) {
    out.error = e.message();
    out.formula.reset();
  }
  return out;
}

QString FormulaChoice::reasonText(double P, double t) const {
  const QString at = QStringLiteral("P=%1年、t=%2分钟").arg(formatGeneral(P), formatGeneral(t));
  switch (reason) {
  case ChoiceReason::ConditionHolds:
    // formula is always set for ConditionHolds; the check only guards the optional.
    return at + QStringLiteral("满足适用条件“%1”").arg(formula ? formula->A_condition : QString());
  case ChoiceReason::Interpolated:
    return at + QStringLiteral("：按P=%1年和P=%2年的公式插值")
                    .arg(formatGeneral(lowerPeriod), formatGeneral(upperPeriod));
  case ChoiceReason::Extrapolated:
    return CalcMessages::extrapolatedNote(P, lowestPeriod, highestPeriod);
  case ChoiceReason::NoneFits:
    return at + QStringLiteral("：没有适用的公式");
  case ChoiceReason::TooFewToInterpolate:
    return at + QStringLiteral("：插值法至少需要两个公式，只有%1个").arg(formulaCount);
  }
  return {};
}
