#include "engine/storm_engine.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "common/common_texts.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/expression_values.h"
#include "engine/formula_condition.h"
#include "engine/unit_conversion.h"
#include "evaluator/formula_evaluator.h"
#include "presentation/condition_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using CommonTexts::CRLF;

namespace Texts {
const QString CalcHeader = QStringLiteral("计算过程：");
const QString InputError = QStringLiteral("数值有误，请检查！");
const QString PingliangRefused = QStringLiteral("甘肃-平凉的重现期不能为1年或4年");
const QString NoFormula = QStringLiteral("没有对应的公式");
const QString NoFormulaFound = QStringLiteral("[按P-t自动选择]，没有找到合适的公式");
const QString IntervalHeader = QStringLiteral("区间变量计算：");
const QString InterpolationLine = QStringLiteral("公式重现期没有符合要求的，用插值法确定公式");
const QString InterpolatedEntry = QStringLiteral("插值法公式 P=");
const QString TableEntry = QStringLiteral("直接查表");
const QString Indent = QStringLiteral("      ");
} // namespace Texts

// The two values of a line of the table result stand this many pixels apart.
constexpr int TableColumnWidth = 220;

// The return period of a record of a city with one formula per return period ("P=5" → 5).
double conditionPeriod(const TFormulaObject &f) {
  return requireNumber(f.A_condition.mid(2));
}

// A value that left the finite range stops the run, naming what it is ("雨水流量").
double requireFinite(double value, const QString &what) {
  if (!std::isfinite(value))
    throw AppError(what + QStringLiteral("超出可计算的范围"));
  return value;
}

const QString RainFlow = QStringLiteral("雨水流量");

// A formula made by extrapolation can leave the range where it means anything: its intensity
// may be ≤ 0 or not evaluable at all (a negative t + b under a fractional power). Such a formula
// stops the run with one clear message instead of a negative flow or an evaluator fault.
void requireSensibleExtrapolation(const TFormulaObject &made, double t, double p) {
  TFormulaObject probe = made;
  BuildFormulaText(probe);
  double q = 0;
  try {
    q = TFormula().Calc(SubstituteDurationAndPeriod(probe.A_计算公式, t, p));
  } catch (const AppError &) {
    throw AppError(CalcMessages::ExtrapolationUnreasonable);
  }
  if (!(q > 0))
    throw AppError(CalcMessages::ExtrapolationUnreasonable);
}

// Whole number of a positive value for the table query; none when it does not fit the column.
std::optional<int> truncatedInt(double value) {
  const double t = std::trunc(value);
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(t);
}

} // namespace

StormEngine::StormEngine(StormCalcState &state, FormulaDatabase &database,
                         TextWidthMeasurer measure)
    : m_state(state), m_db(database), m_measure(std::move(measure)) {}

QString StormEngine::inputErrorText(const QString &label) {
  return Messages::ErrorPrefix + label + Texts::InputError;
}

bool StormEngine::CheckInputValue(const QString &text, double &target, bool rejectZero,
                                  const QString &label, const QString &city) {
  double value = 0;
  const bool converted = parseNumber(text, value);
  target = value;
  if (!converted)
    return false;
  if (rejectZero && value == 0)
    return false;
  // No input of the window is negative; the edits take no sign, so a sign can only come
  // from pasted text.
  if (value < 0)
    return false;
  if (label == calcField(CalcEdit::EditRepeatYear).balloonLabel) {
    if (value <= 0)
      return false;
    if ((city == QStringLiteral("成都") || city == QStringLiteral("广汉")) && value < 1)
      return false;
  }
  return true;
}

CalcOutcome StormEngine::MyCalcFuncMain(const CalcInputs &in) {
  m_inputs = in;
  m_intensityComputed = false;
  m_memoText.reset();
  CalcOutcome out;

  m_state.Panel.formulaVisible = true;
  m_state.Panel.caption.clear();
  if (in.isInitializing)
    return out;

  // Until the text is started it still holds the previous run's, which must not be shown.
  bool textStarted = false;
  try {
    if (!checkInputs(out) || !applyCityRules(out))
      return out;
    m_state.CalcText = Texts::CalcHeader + CRLF;
    textStarted = true;
    out.status = CalcOutcome::Status::Finished;
    if (findIntensity())
      finishRun(out);
    out.intensityComputed = m_intensityComputed;
    return out;
  } catch (const std::exception &e) {
    out.status = CalcOutcome::Status::Failed;
    out.messageText = Messages::withErrorPrefix(errorMessage(e));
  }
  if (textStarted)
    out.memoText = m_state.CalcText;
  out.intensityComputed = m_intensityComputed;
  return out;
}

bool StormEngine::checkInputs(CalcOutcome &out) {
  const CalcInputs &in = m_inputs;
  TAllData &d = m_state.AllData;
  const auto check = [&](CalcEdit edit, double &target) {
    // The table's label tells the return period by its own; the label as shown (which may
    // follow a caption or the ditch kind) is made only for a refused value.
    if (CheckInputValue(in.text(edit), target, true, calcField(edit).balloonLabel, in.city))
      return true;
    const QString label = balloonLabel(edit, in);
    out.status = CalcOutcome::Status::InputRejected;
    out.balloonEdit = edit;
    out.balloonText = inputErrorText(label);
    return false;
  };

  d.A_管道数量 = 1;
  d.A_流量校正系数 = 1;
  if (!check(CalcEdit::EditStormTime, d.A_地面集水时间t1))
    return false;
  // The detailed calculation stores P, t, F and ψ of its segment itself.
  if (in.calcType == CalcType::OutdoorDetail)
    return true;
  if (!check(CalcEdit::EditHengGuanPoDu, d.A_横管坡度) ||
      !check(CalcEdit::EditRepeatYear, d.A_重现期) ||
      !check(CalcEdit::EditFlowArea, d.A_汇水面积) ||
      !check(CalcEdit::EditStormTime, d.A_降雨历时) ||
      !check(CalcEdit::EditRunoffCoefficient, d.A_综合径流系数) ||
      !check(CalcEdit::EditPipeNum, d.A_管道数量))
    return false;
  if (in.calcType == CalcType::RoofMulti && !check(CalcEdit::EditXuanDiaoGuanPoDu, d.A_悬吊管坡度))
    return false;
  if ((in.calcType == CalcType::RoofSingle || in.calcType == CalcType::RoofMulti) &&
      !check(CalcEdit::EditFlowK, d.A_流量校正系数))
    return false;
  d.A_管道材质 = in.pipeMaterial;
  if (d.A_管道材质.contains(QStringLiteral("明沟")) ||
      d.A_管道材质.contains(QStringLiteral("暗沟"))) {
    if (!check(CalcEdit::EditGouKuan, d.A_明沟宽_m) ||
        !check(CalcEdit::EditGouCuCaoXiShu, d.A_明沟粗糙系数))
      return false;
    // A rectangular ditch has no side slope: its edit is hidden then, so it is neither read nor
    // checked (a balloon must never point at a field that is not shown).
    if (d.A_管道材质.contains(QStringLiteral("矩形")))
      d.A_明沟边坡系数 = 0;
    else if (!check(CalcEdit::EditBianPoXiShu, d.A_明沟边坡系数))
      return false;
    d.A_明沟水深_m = 0;
  }
  return true;
}

bool StormEngine::applyCityRules(CalcOutcome &out) {
  TAllData &d = m_state.AllData;
  d.A_按内径计算 = m_inputs.calcByInner;
  d.Province = m_inputs.province;
  d.City = m_inputs.city;

  if (d.Province == QStringLiteral("甘肃") && d.City == QStringLiteral("平凉")) {
    if (d.A_重现期 == 1 || d.A_重现期 == 4) {
      out.status = CalcOutcome::Status::Refused;
      out.messageText = Messages::ErrorPrefix + Texts::PingliangRefused;
      return false;
    }
  } else if (d.Province == QStringLiteral("海南") && d.City == QStringLiteral("海口")) {
    // Haikou's formulas were fitted to annual-maximum return periods.
    d.A_重现期 = ConvertPEToPM(d.A_重现期);
  }
  return true;
}

bool StormEngine::findIntensity() {
  const TAllData &d = m_state.AllData;
  const std::optional<AutoCityRow> autoRow = m_db.autoCity(d.City, d.Province);
  if (autoRow && !m_inputs.showMainFOnly) {
    // A kind this program does not know computes nothing.
    if (const std::optional<AutoChoiceKind> kind = autoChoiceKind(autoRow->calcType)) {
      switch (*kind) {
      case AutoChoiceKind::Interpolated:
        InterpolateAndCalc();
        break;
      case AutoChoiceKind::ByCondition:
      case AutoChoiceKind::ByListedReturnPeriod:
      case AutoChoiceKind::ByConditionNoMain:
        AutoChooseOrClear();
        break;
      case AutoChoiceKind::TableLookup:
        LookupTableAndCalc();
        break;
      case AutoChoiceKind::ByConditionOrNotice:
        AutoChooseAndCalc();
        break;
      }
    }
    return true;
  }
  m_state.CurrentFormula = m_state.FormulaList.selectedFormula();
  if (!m_state.CurrentFormula)
    return false;
  CalcIntervalVariables();
  evaluateCurrentFormula();
  return true;
}

void StormEngine::finishRun(CalcOutcome &out) {
  // The detailed calculation shows its own results; the memo stays empty unless a step put the
  // text there itself.
  if (m_inputs.calcType == CalcType::OutdoorDetail) {
    if (m_memoText)
      out.memoText = *m_memoText;
    return;
  }
  out.memoText = m_state.CalcText;
  out.scrollToEnd = m_inputs.scrollCalcBookToBottom;
}

void StormEngine::evaluateCurrentFormula() {
  m_state.Panel.texts = BuildFormulaText(*m_state.CurrentFormula);
  CalcFormulaIntensity();
}

void StormEngine::storeIntensity(double value, std::int32_t formulaType) {
  TAllData &d = m_state.AllData;
  d.A_暴雨强度_LSha = 0;
  d.A_暴雨强度_MmMin = 0;
  d.A_暴雨强度_MmH = 0;
  const std::int32_t unit = formulaType & FormulaType::UnitMask;
  if (unit == FormulaType::UnitMmH)
    d.A_暴雨强度_MmH = value;
  else if (formulaType & FormulaType::UnitMmMin)
    d.A_暴雨强度_MmMin = value;
  else if (formulaType & FormulaType::UnitLSha)
    d.A_暴雨强度_LSha = value;
  ConvertIntensityUnits(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);
  // No rain flow follows from an intensity ≤ 0, whatever gave it (a formula outside its range,
  // a table value): the run stops before any flow is computed or anything is sized.
  if (!(d.A_暴雨强度_LSha > 0))
    throw AppError(CalcMessages::nonPositiveIntensity(d.A_暴雨强度_LSha));

  d.A_单位雨水流量_ls = requireFinite(d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha,
                                      QStringLiteral("单位面积雨水流量"));
  d.A_总雨水流量_ls = requireFinite(d.A_单位雨水流量_ls * d.A_汇水面积 / 10000, RainFlow);
  d.A_总雨水流量_m3s = 0;
  d.A_总雨水流量_m3h = 0;
  ConvertFlowUnits(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
  m_intensityComputed = true;
}

void StormEngine::CalcFormulaIntensity() {
  requireCurrentFormula();
  TFormulaObject &f = *m_state.CurrentFormula;
  TAllData &d = m_state.AllData;

  const QString expression = SubstituteDurationAndPeriod(f.A_计算公式, d.A_降雨历时, d.A_重现期);
  f.A_计算公式 = expression;

  double value = 0;
  try {
    value = TFormula().Calc(expression);
  } catch (const AppError &e) {
    throw AppError(QStringLiteral("暴雨强度公式在重现期P=%1年、降雨历时t=%2min时无法计算：%3")
                       .arg(formatGeneral(d.A_重现期), formatGeneral(d.A_降雨历时),
                            Messages::withoutErrorPrefix(e.message())));
  }
  const bool detail = m_inputs.calcType == CalcType::OutdoorDetail;
  // The formula header goes in before the intensity is stored, so that a run stopped for an
  // intensity ≤ 0 still shows which formula gave it.
  if (!detail) {
    CalcTextWriter w = writer();
    w.line(QStringLiteral("暴雨强度公式："));
    w.line(Texts::Indent + f.A_显示公式);
    if (!f.A_source.trimmed().isEmpty())
      w.line(QStringLiteral("      公式出处：") + f.A_source);
    if (!f.A_Area.trimmed().isEmpty())
      w.line(QStringLiteral("      适用地区：") + f.A_Area);
    if (!f.A_condition.trimmed().isEmpty())
      w.line(QStringLiteral("      适用条件：") + f.A_condition);
  }
  storeIntensity(value, f.Formula_Type);
  if (detail)
    return;

  d.A_雨水流量_ls = requireFinite(d.A_总雨水流量_ls / d.A_管道数量, RainFlow);
  d.A_雨水流量_m3s = 0;
  d.A_雨水流量_m3h = 0;
  ConvertFlowUnits(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);

  if (CalcDesignFlow)
    CalcDesignFlow(m_state, m_inputs);
}

bool StormEngine::ChooseFormulaByCondition() {
  m_state.CurrentFormula = nullptr;
  CityFormulaList &list = m_state.FormulaList;
  const double p = m_state.AllData.A_重现期;
  const double t = m_state.AllData.A_降雨历时;
  for (std::size_t i = 0; i < list.CityFormulas.size(); ++i) {
    TFormulaObject *f = list.CityFormulas[i].get();
    if (!ConditionHolds(f->A_condition, p, t))
      continue;
    if (static_cast<qsizetype>(i) < list.entries.size())
      list.selected = static_cast<int>(i);
    m_state.CurrentFormula = f;
    CalcIntervalVariables();
    return true;
  }
  return false;
}

void StormEngine::renameAndSelectPlaceholder(const QString &text) {
  CityFormulaList &list = m_state.FormulaList;
  // Only the placeholder entry (no record behind it) is renamed.
  if (list.entries.isEmpty() || list.entries.last().formula)
    return;
  list.entries.last().text = text;
  list.selected = static_cast<int>(list.entries.size() - 1);
}

void StormEngine::showNoFormula() {
  renameAndSelectPlaceholder(Texts::NoFormula);
  m_state.Panel.formulaVisible = false;
  m_state.Panel.caption = Texts::NoFormula;
}

void StormEngine::requireCurrentFormula() {
  if (m_state.CurrentFormula)
    return;
  // Nothing to evaluate: the panel must not keep showing an earlier formula.
  showNoFormula();
  throw AppError(
      QStringLiteral("没有找到适用于重现期P=%1年、降雨历时t=%2分钟的公式")
          .arg(formatGeneral(m_state.AllData.A_重现期), formatGeneral(m_state.AllData.A_降雨历时)));
}

void StormEngine::AutoChooseAndCalc() {
  if (ChooseFormulaByCondition()) {
    evaluateCurrentFormula();
    return;
  }
  writer().line(Texts::NoFormulaFound);
  m_memoText = m_state.CalcText;
}

void StormEngine::AutoChooseOrClear() {
  if (ChooseFormulaByCondition()) {
    evaluateCurrentFormula();
    return;
  }
  showNoFormula();
  m_state.CalcText.clear();
}

void StormEngine::CalcIntervalVariables() {
  TFormulaObject *cf = m_state.CurrentFormula;
  if (!cf)
    return;
  const QChar open = u'(';
  if (!(cf->a1.contains(open) && cf->b.contains(open) && cf->n.contains(open)) ||
      cf->a1 == QLatin1String("@"))
    return;
  // The city's own record keeps its expressions; the numbers go into the scratch record.
  TFormulaObject &s = m_state.SpareFormula;
  if (cf != &s) {
    s.Formula_Type = cf->Formula_Type;
    s.a1 = cf->a1;
    s.c = cf->c;
    s.a1c = cf->a1c;
    s.b = cf->b;
    s.n = cf->n;
    s.A_title = cf->A_title;
    s.A_source = cf->A_source;
    s.A_Area = cf->A_Area;
    s.A_condition = cf->A_condition;
  }
  m_state.CurrentFormula = &s;
  CalcTextWriter w = writer();
  w.line(Texts::IntervalHeader);

  struct Coefficient {
    QString *field;
    const char16_t *label;
    bool skipZero;
  };
  const Coefficient coefficients[] = {
      {&s.a1, u"      167A = ", false}, {&s.c, u"      c = ", true},
      {&s.a1c, u"      Ac = ", false},  {&s.b, u"      b = ", false},
      {&s.n, u"      n = ", false},
  };
  for (const Coefficient &k : coefficients) {
    const QString trimmed = k.field->trimmed();
    if (trimmed.isEmpty() || (k.skipZero && trimmed == QLatin1String("0")))
      continue;
    w.add(QString::fromUtf16(k.label) + *k.field + QStringLiteral(" = "));
    *k.field = CalcCoefficientExpression(*k.field);
  }
}

QString StormEngine::CalcCoefficientExpression(const QString &text) {
  QString expression = CommonTexts::asciiUpper(text);
  expression.replace(QLatin1String("LN"), QLatin1String("*eg"), Qt::CaseInsensitive);
  expression.replace(QLatin1String("LG"), QLatin1String("*10g"), Qt::CaseInsensitive);
  expression =
      SubstituteDurationAndPeriod(expression, m_state.AllData.A_降雨历时, m_state.AllData.A_重现期);
  double result = 0;
  try {
    result = TFormula().Calc(expression);
  } catch (const AppError &e) {
    throw AppError(QStringLiteral("公式系数“%1”无法计算：%2")
                       .arg(text.trimmed(), Messages::withoutErrorPrefix(e.message())));
  }
  const QString value = formatUpToFiveDecimals(result);
  writer().line(value);
  return value;
}

void StormEngine::InterpolateAndCalc() {
  bool extrapolated = false;
  if (!ChooseFormulaByCondition()) {
    const double p = m_state.AllData.A_重现期;
    writer().line(Texts::InterpolationLine);
    renameAndSelectPlaceholder(Texts::InterpolatedEntry + formatGeneral(p));

    const auto &records = m_state.FormulaList.CityFormulas;
    if (records.size() < 2) {
      showNoFormula();
      throw AppError(QStringLiteral("插值法至少需要两个公式，%1-%2只有%3个")
                         .arg(m_state.AllData.Province, m_state.AllData.City,
                              QString::number(records.size())));
    }
    bool made = false;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      const double lower = conditionPeriod(*records[i]);
      const double upper = conditionPeriod(*records[i + 1]);
      if (lower < p && p < upper) {
        BuildInterpolatedFormula(*records[i], *records[i + 1]);
        made = true;
        break;
      }
    }
    if (!made) {
      const double first = conditionPeriod(*records.front());
      const double last = conditionPeriod(*records.back());
      extrapolated = p < first || p > last;
      // Said before the formula is made, so that a run stopped by it shows why.
      if (extrapolated)
        writer().line(CalcMessages::extrapolatedNote(p, first, last));
      if (p < first)
        BuildInterpolatedFormula(*records[0], *records[1]);
      if (p > last)
        BuildInterpolatedFormula(*records[records.size() - 2], *records.back());
    }
  }
  requireCurrentFormula();
  if (extrapolated)
    requireSensibleExtrapolation(*m_state.CurrentFormula, m_state.AllData.A_降雨历时,
                                 m_state.AllData.A_重现期);
  evaluateCurrentFormula();
}

void StormEngine::BuildInterpolatedFormula(const TFormulaObject &lower,
                                           const TFormulaObject &upper) {
  const double p = m_state.AllData.A_重现期;
  TFormulaObject &s = m_state.SpareFormula;
  s.Formula_Type = lower.Formula_Type;
  s.a1 = lower.a1;
  s.c = lower.c;
  // a1c as well, so that no coefficient of an earlier formula survives in the made one.
  s.a1c = lower.a1c;
  s.b = lower.b;
  s.n = lower.n;
  s.A_source = lower.A_source;
  s.A_Area = lower.A_Area;
  s.A_title = QStringLiteral("P=") + formatGeneral(p);
  s.A_condition = s.A_title;
  m_state.CurrentFormula = &s;

  const double pl = conditionPeriod(lower);
  const double pu = conditionPeriod(upper);
  s.a1 = InterpolateValue(pu, pl, p, requireNumber(upper.a1), requireNumber(lower.a1));
  s.b = InterpolateValue(pu, pl, p, requireNumber(upper.b), requireNumber(lower.b));
  s.n = InterpolateValue(pu, pl, p, requireNumber(upper.n), requireNumber(lower.n));
  // n ≤ 0 would make the intensity grow with the duration, or not depend on it at all.
  if (!(requireNumber(s.n) > 0))
    throw AppError(CalcMessages::ExtrapolationUnreasonable);
}

QString StormEngine::InterpolateValue(double pUpper, double pLower, double p, double vUpper,
                                      double vLower) {
  if (pUpper == pLower)
    throw AppError(
        QStringLiteral("插值所用的两个公式重现期相同（P=%1）").arg(formatGeneral(pLower)));
  const double value = vLower + (vUpper - vLower) / (pUpper - pLower) * (p - pLower);
  return formatUpToFiveDecimals(requireFinite(value, QStringLiteral("插值结果")));
}

void StormEngine::LookupTableAndCalc() {
  TAllData &d = m_state.AllData;
  CalcTextWriter w = writer();
  std::optional<SubStormRow> row;
  if (const std::optional<AutoCityRow> city = m_db.autoCity(d.City, d.Province)) {
    const std::optional<int> p = truncatedInt(d.A_重现期);
    const std::optional<int> t = truncatedInt(d.A_降雨历时);
    // A P or t beyond the integer column cannot be in the table.
    if (p && t)
      row = m_db.subStorm(city->autocityId, *p, *t);
  }
  const QString queryLine = QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……")
                                .arg(formatGeneral(d.A_重现期), formatGeneral(d.A_降雨历时));
  if (!row) {
    w.line(queryLine);
    w.line(
        QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算").arg(d.Province, d.City));
    ChooseFormulaByCondition();
    requireCurrentFormula();
    evaluateCurrentFormula();
    return;
  }

  double q = row->storm;
  const std::int32_t unit = row->type & FormulaType::UnitMask;
  if (unit == FormulaType::UnitMmH)
    q = row->storm / 0.006 / 60;
  else if (row->type & FormulaType::UnitMmMin)
    q = row->storm / 0.006;
  requireFinite(q, QStringLiteral("查表所得暴雨强度"));

  w.line(queryLine);
  w.line(QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 (L/s.ha)")
             .arg(d.Province, d.City, formatGeneral(q)));
  // The first formula of the city supplies only the source and area of the table.
  CityFormulaList &list = m_state.FormulaList;
  m_state.CurrentFormula = list.entries.isEmpty() ? nullptr : list.entries.first().formula;
  if (const TFormulaObject *f = m_state.CurrentFormula) {
    if (!f->A_source.trimmed().isEmpty())
      w.line(QStringLiteral("数据出处：") + f->A_source);
    if (!f->A_Area.trimmed().isEmpty())
      w.line(QStringLiteral("适用地区：") + f->A_Area);
  }
  WriteTableResultText(q);

  renameAndSelectPlaceholder(Texts::TableEntry);
  m_state.Panel.formulaVisible = false;
  m_state.Panel.caption = QStringLiteral("q = %1 ").arg(formatGeneral(q)) + UnitLabels::IntensityQ;

  storeIntensity(q, FormulaType::UnitLSha);
}

void StormEngine::WriteTableResultText(double q) {
  const TAllData &d = m_state.AllData;
  const double k = d.A_流量校正系数;
  const double psi = d.A_综合径流系数;
  const double f = d.A_汇水面积;
  const auto g = [](double v) { return formatGeneral(v); };
  CalcTextWriter w = writer();
  w.line(QStringLiteral("其中："));
  w.line(
      w.pad(QStringLiteral("      重现期         P = %1年").arg(g(d.A_重现期)), TableColumnWidth) +
      QStringLiteral("  降雨历时 t = %1分钟").arg(g(d.A_降雨历时)));
  w.line(w.pad(QStringLiteral("      流量校正系数k = %1").arg(g(k)), TableColumnWidth) +
         QStringLiteral("汇水面积 F = %1m2 ").arg(g(f)));
  w.line(QStringLiteral("      综合径流系数ψ = %1 ").arg(g(psi)));
  w.line(QStringLiteral("计算 ： "));
  const double qr = RoundSignificant(3, 2, q);
  w.line(QStringLiteral("      暴雨强度q = %1(L/S.ha)").arg(g(qr)));
  w.line(QStringLiteral("      雨水流量Q = K*ψ*q*F/10000"));
  w.line(QStringLiteral("      =%1*%2*%3*%4/10000").arg(g(k), g(psi), g(qr), g(f)));
  const double flow = RoundSignificant(2, 2, requireFinite(k * psi * qr * f / 10000, RainFlow));
  w.line(QStringLiteral("      =%1(L/s)").arg(g(flow)));
}
