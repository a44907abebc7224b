#include "engine/storm_engine.h"

#include "catalogue/formula_database.h"
#include "catalogue/validity_range.h"
#include "common/app_error.h"
#include "common/common_texts.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/formula_expression.h"
#include "engine/intensity.h"
#include "engine/unit_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using CommonTexts::CRLF;

namespace Texts {
const QString CalcHeader = QStringLiteral("计算过程：");
const QString InputError = QStringLiteral("数值有误，请检查！");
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

// A value that left the finite range stops the run, naming what it is ("雨水流量").
double requireFinite(double value, const QString &what) {
  if (!std::isfinite(value))
    throw AppError(what + QStringLiteral("超出可计算的范围"));
  return value;
}

const QString RainFlow = QStringLiteral("雨水流量");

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
    if (value < cityRules(QString(), city).minimumPeriod)
      return false;
  }
  return true;
}

CalcOutcome StormEngine::MyCalcFuncMain(const CalcInputs &in) {
  m_inputs = in;
  m_intensityComputed = false;
  m_notes.clear();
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
    if (m_intensityComputed)
      out.intensity = std::move(m_intensity);
    return out;
  } catch (const std::exception &e) {
    out.status = CalcOutcome::Status::Failed;
    out.messageText = Messages::withErrorPrefix(errorMessage(e));
  }
  if (textStarted)
    out.memoText = m_state.CalcText;
  out.intensityComputed = m_intensityComputed;
  if (m_intensityComputed)
    out.intensity = std::move(m_intensity);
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

  const PeriodRuling ruling = rulePeriod(cityRules(d.Province, d.City), d.A_重现期);
  if (ruling.refused()) {
    out.status = CalcOutcome::Status::Refused;
    out.messageText = Messages::ErrorPrefix + ruling.refusal;
    return false;
  }
  d.A_重现期 = ruling.P;
  if (!ruling.note.isEmpty())
    m_notes << ruling.note;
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
        interpolateAndCalc();
        break;
      case AutoChoiceKind::ByCondition:
      case AutoChoiceKind::ByListedReturnPeriod:
      case AutoChoiceKind::ByConditionNoMain:
        autoChooseOrClear(*kind);
        break;
      case AutoChoiceKind::TableLookup:
        LookupTableAndCalc();
        break;
      case AutoChoiceKind::ByConditionOrNotice:
        autoChooseOrNotice(*kind);
        break;
      }
    }
    return true;
  }
  const TFormulaObject *selected = m_state.FormulaList.selectedFormula();
  if (!selected) {
    m_state.CurrentFormula = nullptr;
    return false;
  }
  evaluateFormula(*selected);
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

void StormEngine::storeIntensity(const Intensity &intensity) {
  if (&intensity != &m_intensity)
    m_intensity = intensity;
  if (!m_notes.isEmpty())
    m_intensity.notes = m_notes + m_intensity.notes;
  TAllData &d = m_state.AllData;
  d.A_暴雨强度_LSha = intensity.q;
  d.A_暴雨强度_MmMin = intensity.iMmMin;
  d.A_暴雨强度_MmH = intensity.iMmH;
  // No rain flow follows from an intensity ≤ 0, whatever gave it (a formula outside its range,
  // a table value): the run stops before any flow is computed or anything is sized.
  if (!(intensity.q > 0))
    throw AppError(CalcMessages::nonPositiveIntensity(intensity.q));
  m_intensityComputed = true;
}

void StormEngine::useFormula(const TFormulaObject &formula) {
  // The window shows and the sheets quote the formula as it was used; the record it came from
  // stays as the catalogue has it.
  m_state.SpareFormula = formula;
  m_state.CurrentFormula = &m_state.SpareFormula;
}

void StormEngine::evaluateFormula(const TFormulaObject &record) {
  const TAllData &d = m_state.AllData;
  const double p = d.A_重现期;
  const double t = d.A_降雨历时;

  CoefficientResolution resolved = resolveCoefficients(record, p, t);
  if (resolved.resolved) {
    CalcTextWriter w = writer();
    w.line(Texts::IntervalHeader);
    const auto lead = [](const ResolvedCoefficient &k) {
      return Texts::Indent + k.label + QStringLiteral(" = ") + k.expression + QStringLiteral(" = ");
    };
    for (const ResolvedCoefficient &k : resolved.coefficients) {
      w.add(lead(k));
      w.line(k.value);
    }
    if (resolved.failed) {
      useFormula(resolved.formula);
      w.add(lead(*resolved.failed));
      throw AppError(resolved.error);
    }
  }

  TFormulaObject &used = resolved.formula;
  const FormulaTexts &texts = m_formulaTexts.textsOf(used);
  used.A_显示公式 = texts.display;
  used.A_计算公式 = texts.expression;
  useFormula(used);
  m_state.Panel.texts = texts.panel;

  // Made in place: the answer is kept for the outcome of the run.
  m_intensity = evaluateBuilt(used, p, t);
  m_intensity.coefficients = std::move(resolved.coefficients);
  const Intensity &intensity = m_intensity;
  const bool detail = m_inputs.calcType == CalcType::OutdoorDetail;
  // The formula header goes in before the intensity is stored, so that a run stopped for an
  // intensity ≤ 0 still shows which formula gave it.
  if (!detail) {
    CalcTextWriter w = writer();
    w.line(QStringLiteral("暴雨强度公式："));
    w.line(Texts::Indent + used.A_显示公式);
    if (!used.A_source.trimmed().isEmpty())
      w.line(QStringLiteral("      公式出处：") + used.A_source);
    if (!used.A_Area.trimmed().isEmpty())
      w.line(QStringLiteral("      适用地区：") + used.A_Area);
    if (!used.A_condition.trimmed().isEmpty())
      w.line(QStringLiteral("      适用条件：") + used.A_condition);
    for (const QString &warning : ValidityRanges::warnings(used.range, intensity.P, t))
      w.line(warning);
  }
  storeIntensity(intensity);
  if (!detail && designFlowStep)
    designFlowStep(m_state, m_inputs, m_intensity);
}

FormulaChoice StormEngine::chooseByCondition(AutoChoiceKind kind) {
  m_state.CurrentFormula = nullptr;
  CityFormulaList &list = m_state.FormulaList;
  std::vector<const TFormulaObject *> formulas;
  formulas.reserve(list.CityFormulas.size());
  for (const auto &record : list.CityFormulas)
    formulas.push_back(record.get());
  FormulaChoice choice =
      chooseFormula(kind, formulas, m_state.AllData.A_重现期, m_state.AllData.A_降雨历时);
  if (choice.reason == ChoiceReason::ConditionHolds &&
      static_cast<qsizetype>(*choice.index) < list.entries.size())
    list.selected = static_cast<int>(*choice.index);
  return choice;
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

void StormEngine::throwNoFormula() {
  // Nothing to evaluate: the panel must not keep showing an earlier formula.
  showNoFormula();
  throw AppError(
      QStringLiteral("没有找到适用于重现期P=%1年、降雨历时t=%2分钟的公式")
          .arg(formatGeneral(m_state.AllData.A_重现期), formatGeneral(m_state.AllData.A_降雨历时)));
}

void StormEngine::autoChooseOrNotice(AutoChoiceKind kind) {
  const FormulaChoice choice = chooseByCondition(kind);
  if (choice.found()) {
    evaluateFormula(*choice.formula);
    return;
  }
  writer().line(Texts::NoFormulaFound);
  m_memoText = m_state.CalcText;
}

void StormEngine::autoChooseOrClear(AutoChoiceKind kind) {
  const FormulaChoice choice = chooseByCondition(kind);
  if (choice.found()) {
    evaluateFormula(*choice.formula);
    return;
  }
  showNoFormula();
  m_state.CalcText.clear();
}

void StormEngine::interpolateAndCalc() {
  const FormulaChoice choice = chooseByCondition(AutoChoiceKind::Interpolated);
  if (choice.reason != ChoiceReason::ConditionHolds) {
    writer().line(Texts::InterpolationLine);
    renameAndSelectPlaceholder(Texts::InterpolatedEntry + formatGeneral(m_state.AllData.A_重现期));
    if (choice.reason == ChoiceReason::TooFewToInterpolate) {
      showNoFormula();
      throw AppError(QStringLiteral("插值法至少需要两个公式，%1-%2只有%3个")
                         .arg(m_state.AllData.Province, m_state.AllData.City,
                              QString::number(choice.formulaCount)));
    }
    // Said before the made formula is judged, so that a run stopped by it shows why.
    if (choice.reason == ChoiceReason::Extrapolated) {
      const QString note = CalcMessages::extrapolatedNote(
          m_state.AllData.A_重现期, choice.lowestPeriod, choice.highestPeriod);
      writer().line(note);
      m_notes << note;
    }
    if (!choice.error.isEmpty())
      throw AppError(choice.error);
  }
  if (!choice.formula)
    throwNoFormula();
  evaluateFormula(*choice.formula);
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
    const FormulaChoice choice = chooseByCondition(AutoChoiceKind::TableLookup);
    if (!choice.found())
      throwNoFormula();
    evaluateFormula(*choice.formula);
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

  Intensity fromTable;
  fromTable.source = Intensity::Source::Table;
  fromTable.P = d.A_重现期;
  fromTable.t = d.A_降雨历时;
  intensityUnits(q, FormulaType::UnitLSha, fromTable);
  storeIntensity(fromTable);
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
  const double qr = roundSignificant(3, 2, q);
  w.line(QStringLiteral("      暴雨强度q = %1(L/S.ha)").arg(g(qr)));
  w.line(QStringLiteral("      雨水流量Q = K*ψ*q*F/10000"));
  w.line(QStringLiteral("      =%1*%2*%3*%4/10000").arg(g(k), g(psi), g(qr), g(f)));
  const double flow = roundSignificant(2, 2, requireFinite(k * psi * qr * f / 10000, RainFlow));
  w.line(QStringLiteral("      =%1(L/s)").arg(g(flow)));
}
