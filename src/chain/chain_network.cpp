#include "chain/chain_network.h"

#include "catalogue/validity_range.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/formula_expression.h"
#include "engine/intensity.h"
#include "engine/storm_engine.h"
#include "engine/unit_conversion.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_hydraulics.h"
#include "session/calc_session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace DetailMessages {

QString ditchTooDeep(const QString &segment) {
  return QStringLiteral("管段\"%1\"有效水深大于100m，\r\n请增加沟宽或者更换管材！").arg(segment);
}

QString ditchDepthMissing(const QString &segment) {
  return QStringLiteral("在管段\"%1\"发现错误有效水深，请检查或先初算").arg(segment);
}

QString pipeTooSmall(const QString &segment) {
  return QStringLiteral("管段\"%1\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！")
      .arg(segment);
}

QString noIntensity(const QString &segment) {
  return QStringLiteral("管段\"%1\"%2，请检查重现期和降雨历时！")
      .arg(segment, CalcMessages::NoFormula);
}

QString unknownMaterial(const QString &segment, const QString &material) {
  return QStringLiteral("管段\"%1\"的管材“%2”在管材库中没有（未知管材，或本机没有这种自定义管道），"
                        "\r\n请更换管材，或者用“编辑管道参数”添加该管材！")
      .arg(segment, material);
}

QString diameterMissing(const QString &segment) {
  return QStringLiteral("管段\"%1\"还没有管径，请先初算或者填写管径！").arg(segment);
}

QString diameterNotInSeries(const QString &segment, const QString &material, double diameterMm) {
  return QStringLiteral("管段\"%1\"的管径%2不是管材“%3”的规格，\r\n请改用该管材的管径或者先初算！")
      .arg(segment, formatGeneral(diameterMm), material);
}

QString invalidValue(const QString &segment, const QString &field, const QString &value,
                     const QString &rule) {
  return QStringLiteral("管段\"%1\"的%2%3无效，%4！").arg(segment, field, value, rule);
}

QString noArea(const QString &segment) {
  return QStringLiteral("管段\"%1\"及其上游的汇水面积都为0，无法计算平均径流系数和单位面积流量，"
                        "请检查汇水面积！")
      .arg(segment);
}

QString outOfRange(const QString &segment, const QString &what, const QString &inputs) {
  return QStringLiteral("管段\"%1\"的%2超出可计算的范围，请检查%3！").arg(segment, what, inputs);
}

QString segmentError(const QString &segment, const QString &reason) {
  return Messages::ErrorPrefix + QStringLiteral("管段\"%1\"：").arg(segment) +
         Messages::withoutErrorPrefix(reason);
}

} // namespace DetailMessages

namespace {

// A segment that cannot be calculated as entered: the chain stops there with this message.
struct SegmentStop {
  QString message;
};

// The inputs of segment `s` the hydraulics need, checked before they are used, so that a value
// they cannot work with is named instead of failing inside a formula: the slope of every segment,
// and the section of a ditch (checkDitchInputs).
[[noreturn]] void refuse(const QString &name, const QString &field, double value,
                         const QString &unit, const QString &rule) {
  throw SegmentStop{DetailMessages::invalidValue(name, field, formatGeneral(value) + unit, rule)};
}

void checkSlope(const TDetailCalcData &s, const QString &name) {
  if (!(s.D_坡度千分之 > 0) || !std::isfinite(s.D_坡度千分之))
    refuse(name, QStringLiteral("坡度"), s.D_坡度千分之, QStringLiteral("‰"),
           QStringLiteral("应大于0"));
}

void checkDitchInputs(const TDetailCalcData &s, const QString &name) {
  if (!(s.D_粗糙系数 > 0) || !std::isfinite(s.D_粗糙系数))
    refuse(name, QStringLiteral("粗糙系数n="), s.D_粗糙系数, QString(), QStringLiteral("应大于0"));
  const bool trapezoid = isTrapezoidDitch(s.D_管道材质.trimmed());
  if (trapezoid && (!(s.D_沟边坡系数 >= 0) || !std::isfinite(s.D_沟边坡系数)))
    refuse(name, QStringLiteral("边坡系数m="), s.D_沟边坡系数, QString(),
           QStringLiteral("应不小于0"));
  if (trapezoid ? !(s.D_沟底宽_m >= 0) : !(s.D_沟底宽_m > 0))
    refuse(name, QStringLiteral("沟底宽"), s.D_沟底宽_m, QStringLiteral("m"),
           trapezoid ? QStringLiteral("应不小于0") : QStringLiteral("应大于0"));
  if (!std::isfinite(s.D_沟底宽_m))
    refuse(name, QStringLiteral("沟底宽"), s.D_沟底宽_m, QStringLiteral("m"),
           QStringLiteral("应为有限的数值"));
  // A trapezoid without width or side slope has no section.
  if (trapezoid && s.D_沟底宽_m == 0 && s.D_沟边坡系数 == 0)
    refuse(name, QStringLiteral("沟底宽"), s.D_沟底宽_m, QStringLiteral("m"),
           QStringLiteral("边坡系数为0时应大于0"));
}

// A result that must be a finite number, else the segment stops naming it and its inputs.
double requireFinite(double value, const QString &name, const QString &what,
                     const QString &inputs) {
  if (!std::isfinite(value))
    throw SegmentStop{DetailMessages::outOfRange(name, what, inputs)};
  return value;
}

// A step of the intensity that left the range of numbers, named as the calculation names it.
double requireFiniteStep(double value, const QString &what) {
  if (!std::isfinite(value))
    throw AppError(what + QStringLiteral("超出可计算的范围"));
  return value;
}

// Whole number of a value for the table query; none when it does not fit the column.
std::optional<int> truncatedInt(double value) {
  const double t = std::trunc(value);
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(t);
}

// The intensity of a segment and the formula it came from.
struct SegmentIntensity {
  double q = 0; // L/(s·ha)
  SegmentFormula formula;
};

// The intensity at a segment's P and t for the chain's city, found as a calculation of the
// window finds it: the city's rules on P, then the city's kind of automatic choice (the choice
// by P and t, interpolation, the table), or the formula selected in the list where the city has
// none or only the main formulas are shown. The city's kind and formulas are read once per run;
// nothing is written anywhere.
class ChainIntensity {
public:
  ChainIntensity(CalcSession &session, const CalcInputs &inputs)
      : m_db(session.database()), m_province(inputs.province), m_city(inputs.city),
        m_rules(cityRules(inputs.province, inputs.city)) {
    const CityFormulaList &list = session.state().FormulaList;
    m_formulas.reserve(list.CityFormulas.size());
    for (const auto &record : list.CityFormulas)
      m_formulas.push_back(record.get());
    m_selected = list.selectedFormula();
    m_first = list.entries.isEmpty() ? nullptr : list.entries.first().formula;
    const std::optional<AutoCityRow> row = m_db.autoCity(m_city, m_province);
    if (row && !inputs.showMainFOnly) {
      m_autoCity = true;
      m_autocityId = row->autocityId;
      m_kind = autoChoiceKind(row->calcType);
    }
  }

  // None when no formula gives one for P and t; throws for every error of the way.
  std::optional<SegmentIntensity> at(double P, double t) {
    const PeriodRuling ruling = rulePeriod(m_rules, P);
    if (ruling.refused())
      throw AppError(ruling.refusal);
    P = ruling.P;
    if (!m_autoCity)
      return m_selected ? std::optional(fromRecord(*m_selected, P, t)) : std::nullopt;
    // A kind this program does not know computes nothing.
    if (!m_kind)
      return std::nullopt;
    switch (*m_kind) {
    case AutoChoiceKind::Interpolated:
      return interpolated(P, t);
    case AutoChoiceKind::TableLookup:
      return fromTable(P, t);
    case AutoChoiceKind::ByCondition:
    case AutoChoiceKind::ByListedReturnPeriod:
    case AutoChoiceKind::ByConditionNoMain:
    case AutoChoiceKind::ByConditionOrNotice:
      break;
    }
    const FormulaChoice choice = chooseFormula(*m_kind, m_formulas, P, t);
    if (!choice.found())
      return std::nullopt;
    return fromChoice(choice, P, t);
  }

private:
  static SegmentIntensity checked(double q, SegmentFormula formula) {
    // No rain flow follows from an intensity ≤ 0, whatever gave it.
    if (!(q > 0))
      throw AppError(CalcMessages::nonPositiveIntensity(q));
    return {q, std::move(formula)};
  }

  static SegmentIntensity fromFormula(const TFormulaObject &record, double P, double t) {
    return fromIntensity(evaluate(record, P, t));
  }

  static SegmentIntensity fromIntensity(const Intensity &intensity) {
    const TFormulaObject &used = intensity.formula;
    SegmentFormula formula;
    formula.name = used.A_title.trimmed();
    formula.display = used.A_显示公式;
    formula.condition = used.A_condition.trimmed();
    formula.source = used.A_source.trimmed();
    formula.area = used.A_Area.trimmed();
    formula.rangeWarnings = ValidityRanges::warnings(used.range, intensity.P, intensity.t);
    return checked(intensity.q, std::move(formula));
  }

  // A record of the city's list: its texts do not depend on P and t unless its coefficients do,
  // so they are built once per run.
  SegmentIntensity fromRecord(const TFormulaObject &record, double P, double t) {
    if (hasIntervalCoefficients(record))
      return fromFormula(record, P, t);
    auto built = m_built.find(&record);
    if (built == m_built.end()) {
      TFormulaObject copy = record;
      buildFormulaText(copy);
      built = m_built.emplace(&record, std::move(copy)).first;
    }
    return fromIntensity(evaluateBuilt(built->second, P, t));
  }

  // The chosen record, or the formula made for P.
  SegmentIntensity fromChoice(const FormulaChoice &choice, double P, double t) {
    if (choice.reason == ChoiceReason::ConditionHolds && choice.index &&
        *choice.index < m_formulas.size())
      return fromRecord(*m_formulas[*choice.index], P, t);
    return fromFormula(*choice.formula, P, t);
  }

  [[noreturn]] static void throwNoFormula(double P, double t) {
    throw AppError(QStringLiteral("没有找到适用于重现期P=%1年、降雨历时t=%2分钟的公式")
                       .arg(formatGeneral(P), formatGeneral(t)));
  }

  SegmentIntensity interpolated(double P, double t) {
    const FormulaChoice choice = chooseFormula(AutoChoiceKind::Interpolated, m_formulas, P, t);
    if (choice.reason != ChoiceReason::ConditionHolds) {
      if (choice.reason == ChoiceReason::TooFewToInterpolate)
        throw AppError(QStringLiteral("插值法至少需要两个公式，%1-%2只有%3个")
                           .arg(m_province, m_city, QString::number(choice.formulaCount)));
      if (!choice.error.isEmpty())
        throw AppError(choice.error);
    }
    if (!choice.formula)
      throwNoFormula(P, t);
    return fromChoice(choice, P, t);
  }

  // The city's table by whole P and t; the formula by P and t where the table has no value.
  SegmentIntensity fromTable(double P, double t) {
    std::optional<SubStormRow> row;
    const std::optional<int> wholeP = truncatedInt(P);
    const std::optional<int> wholeT = truncatedInt(t);
    if (wholeP && wholeT)
      row = m_db.subStorm(m_autocityId, *wholeP, *wholeT);
    if (!row) {
      const FormulaChoice choice = chooseFormula(AutoChoiceKind::TableLookup, m_formulas, P, t);
      if (!choice.found())
        throwNoFormula(P, t);
      return fromChoice(choice, P, t);
    }
    double q = row->storm;
    const std::int32_t unit = row->type & FormulaType::UnitMask;
    if (unit == FormulaType::UnitMmH)
      q = row->storm / 0.006 / 60;
    else if (row->type & FormulaType::UnitMmMin)
      q = row->storm / 0.006;
    requireFiniteStep(q, QStringLiteral("查表所得暴雨强度"));
    // The first formula of the city supplies only the source and area of the table.
    SegmentFormula formula;
    formula.fromTable = true;
    formula.name = QStringLiteral("暴雨强度表");
    formula.display = QStringLiteral("按重现期P和降雨历时t查表");
    if (m_first) {
      formula.source = m_first->A_source.trimmed();
      formula.area = m_first->A_Area.trimmed();
    }
    return checked(q, std::move(formula));
  }

  FormulaDatabase &m_db;
  QString m_province;
  QString m_city;
  CityRules m_rules;
  std::vector<const TFormulaObject *> m_formulas;
  const TFormulaObject *m_selected = nullptr;
  const TFormulaObject *m_first = nullptr;
  bool m_autoCity = false;
  int m_autocityId = 0;
  std::optional<AutoChoiceKind> m_kind;
  std::unordered_map<const TFormulaObject *, TFormulaObject> m_built;
};

// What leaves a chain's last segment for the manhole it discharges into.
struct ChainOutflow {
  double duration = 0;   // t1 + Σt2 at the downstream end, min
  double area = 0;       // everything drained, ha
  double runoffArea = 0; // Σψ·F of it, ha
  double flow = 0;       // L/s
};

// One run of the network calculation over one or more chains, step by step. Each step works on
// the chains' records; a segment that cannot be computed throws SegmentStop.
class NetworkRun {
public:
  NetworkRun(CalcSession &session, const std::vector<ChainRunPart> &parts, CalcInputs inputs,
             ChainPass pass)
      : m_session(session), m_parts(parts), m_inputs(std::move(inputs)),
        m_recalc(pass == ChainPass::Recalc), m_outflows(parts.size()) {
    m_inputs.calcType = CalcType::OutdoorDetail;
    m_inputs.isInitializing = false;
  }

  DetailNetworkOutcome run();

private:
  std::vector<TDetailCalcData> &list(int chain) const {
    return m_parts[size_t(chain)].chain->DetailCalcList;
  }
  QString nameOf(int chain, int k) const;
  void forgetResults();
  std::optional<double> checkedStormTime(DetailNetworkOutcome &out) const;
  void accumulateTotals(int chain);
  void applyDefaultSlope(int chain);
  std::vector<int> arrivalsAt(int chain, int node) const;
  double meanRunoff(const TDetailCalcData &s, int k, double upstreamRunoffArea, double areaSoFar,
                    const QString &name) const;
  double rainFlow(TDetailCalcData &s, double t, const QString &name);
  double accumulateFlow(TDetailCalcData &s, double flowIn, double rain, double areaSoFar,
                        const QString &name);
  void sizeDitch(TDetailCalcData &s, double qLs, const QString &name);
  void sizePipe(TDetailCalcData &s, double qM3s, const QString &name);
  double flowTime(TDetailCalcData &s, double t, const QString &name) const;
  void computeChain(int chain, double t1, DetailNetworkOutcome &out);

  CalcSession &m_session;
  const std::vector<ChainRunPart> &m_parts;
  CalcInputs m_inputs;
  const bool m_recalc;
  std::optional<ChainIntensity> m_intensity;
  std::vector<ChainOutflow> m_outflows; // of the chains computed so far
};

QString NetworkRun::nameOf(int chain, int k) const {
  const QString &chainName = m_parts[size_t(chain)].name;
  return chainName.isEmpty() ? segmentName(k) : chainName + u' ' + segmentName(k);
}

// Until the run finishes, what the segments hold belongs to no one calculation.
void NetworkRun::forgetResults() {
  const TAllData &d = m_session.state().AllData;
  for (const ChainRunPart &part : m_parts) {
    DetailCalcState &detail = *part.chain;
    detail.markChanged();
    for (TDetailCalcData &s : detail.DetailCalcList)
      s.usedFormula = {};
    detail.province = m_inputs.province.isEmpty() ? d.Province : m_inputs.province;
    detail.city = m_inputs.city.isEmpty() ? d.City : m_inputs.city;
  }
}

// t1 is checked as the driver checks it, before anything changes; a rejected one fills `out`.
std::optional<double> NetworkRun::checkedStormTime(DetailNetworkOutcome &out) const {
  double t1 = 0;
  const QString t1Label = balloonLabel(CalcEdit::EditStormTime, m_inputs);
  if (StormEngine::CheckInputValue(m_inputs.EditStormTime, t1, true, t1Label, m_inputs.city))
    return t1;
  out.status = DetailNetworkOutcome::Status::InputRejected;
  out.balloonEdit = CalcEdit::EditStormTime;
  out.balloonText = StormEngine::inputErrorText(t1Label);
  return std::nullopt;
}

// The totals of a chain: its own segments' lengths and the areas they drain (the branch areas
// typed in included, the chains joining it not); and the area each segment receives from
// upstream within the chain, which the calculation completes with the chains joining it.
void NetworkRun::accumulateTotals(int chain) {
  std::vector<TDetailCalcData> &segments = list(chain);
  double totalLength = 0;
  double totalArea = 0;
  for (const TDetailCalcData &s : segments) {
    totalLength += s.D_管段长度_m;
    totalArea += s.D_本段汇水面积_ha + s.D_支管汇水面积_ha;
  }
  if (!segments.empty())
    segments[0].D_转输汇水面积_ha = 0;
  for (size_t k = 1; k < segments.size(); ++k) {
    const TDetailCalcData &up = segments[k - 1];
    segments[k].D_转输汇水面积_ha =
        up.D_本段汇水面积_ha + up.D_转输汇水面积_ha + up.D_支管汇水面积_ha;
  }
  DetailCalcState &detail = *m_parts[size_t(chain)].chain;
  detail.totalPipeLength_m = totalLength;
  detail.totalArea_ha = totalArea;
  detail.totalsSet = true;
}

// The default slope becomes the segment's own, so a later change of the default leaves it.
void NetworkRun::applyDefaultSlope(int chain) {
  for (TDetailCalcData &s : list(chain))
    if (isDetailZero(s.D_坡度千分之))
      s.D_坡度千分之 = requireNumber(m_inputs.EditHengGuanPoDu);
  for (TDetailCalcData &s : list(chain))
    s.D_管道坡降_m = s.D_坡度千分之 * s.D_管段长度_m / 1000;
}

// The chains whose last segment discharges into manhole `node` (1-based) of `chain`.
std::vector<int> NetworkRun::arrivalsAt(int chain, int node) const {
  std::vector<int> from;
  for (size_t i = 0; i < m_parts.size(); ++i)
    if (m_parts[i].toChain == chain && m_parts[i].toNode == node)
      from.push_back(static_cast<int>(i));
  return from;
}

// The area-weighted runoff coefficient of everything drained down to segment s, the k-th of its
// chain; upstreamRunoffArea is Σψ·F of what arrives at its upstream manhole (the previous segment
// and the chains joining there).
double NetworkRun::meanRunoff(const TDetailCalcData &s, int k, double upstreamRunoffArea,
                              double areaSoFar, const QString &name) const {
  // The first segment of a chain nothing joins: its own coefficient.
  if (k == 0 && s.D_转输汇水面积_ha == 0)
    return s.D_本段径流系数;
  if (!(areaSoFar > 0))
    throw SegmentStop{DetailMessages::noArea(name)};
  return requireFinite((s.D_本段径流系数 * s.D_本段汇水面积_ha + upstreamRunoffArea +
                        s.D_支管径流系数 * s.D_支管汇水面积_ha) /
                           areaSoFar,
                       name, QStringLiteral("平均径流系数"), QStringLiteral("汇水面积和径流系数"));
}

// The segment's own rain flow ψ·q·F at its P and t; the segment keeps the intensity and the
// formula it came from. A segment no formula gives an intensity for stops the chain: going on
// would size it with another segment's numbers.
double NetworkRun::rainFlow(TDetailCalcData &s, double t, const QString &name) {
  std::optional<SegmentIntensity> found;
  double flow = 0;
  try {
    found = m_intensity->at(s.D_重现期_y, t);
    if (found) {
      const double unit =
          requireFiniteStep(1 * s.D_本段径流系数 * found->q, QStringLiteral("单位面积雨水流量"));
      flow = requireFiniteStep(unit * (s.D_本段汇水面积_ha * 10000) / 10000,
                               QStringLiteral("雨水流量"));
    }
  } catch (const std::exception &e) {
    throw SegmentStop{
        DetailMessages::segmentError(name, Messages::withErrorPrefix(errorMessage(e)))};
  }
  if (!found)
    throw SegmentStop{DetailMessages::noIntensity(name)};
  s.D_暴雨强度_lsha = found->q;
  s.usedFormula = std::move(found->formula);
  return flow;
}

// The design flow down to this segment (what arrives at its upstream manhole, its rain flow,
// additional flow and branch flow) and the flow per hectare drained; returns it in L/s.
double NetworkRun::accumulateFlow(TDetailCalcData &s, double flowIn, double rain, double areaSoFar,
                                  const QString &name) {
  double flow = flowIn;
  flow += rain + s.D_附加流量_ls;
  if (s.D_支管汇水面积_ha > 0)
    flow += s.D_支管设计流量_ls;
  requireFinite(flow, name, QStringLiteral("设计流量"),
                QStringLiteral("汇水面积、附加流量和支管流量"));
  s.D_设计流量_ls = flow;
  if (!(areaSoFar > 0))
    throw SegmentStop{DetailMessages::noArea(name)};
  s.D_单位流量lsha = flow / areaSoFar;
  return flow;
}

// 初算 finds the depth that carries the flow; 复算 computes what the segment's depth carries.
void NetworkRun::sizeDitch(TDetailCalcData &s, double qLs, const QString &name) {
  const bool open = isOpenDitch(s.D_管道材质.trimmed());
  const double gradient = s.D_坡度千分之 / 1000;
  double depth = s.D_沟深度_m;
  double velocity = 0;
  double capacityLs = 0;
  if (!m_recalc) {
    checkDitchInputs(s, name);
    DitchDepthResult r;
    if (!calcDitchDepth(qLs, open, s.D_沟边坡系数, gradient, s.D_粗糙系数, s.D_沟底宽_m, r))
      throw SegmentStop{DetailMessages::ditchTooDeep(name)};
    depth = r.depth;
    velocity = r.velocity;
    capacityLs = r.capacity;
  } else {
    if (depth == 0)
      throw SegmentStop{DetailMessages::ditchDepthMissing(name)};
    checkDitchInputs(s, name);
    DitchFlowResult r;
    if (!calcDitchFlow(open, s.D_沟边坡系数, gradient, s.D_粗糙系数, depth, s.D_沟底宽_m, r))
      throw SegmentStop{DetailMessages::invalidValue(
          name, QStringLiteral("有效水深"), formatGeneral(depth) + u'm',
          QStringLiteral("请检查沟底宽、有效水深和边坡系数"))};
    velocity = r.velocity;
    double m3s = r.flow;
    double m3h = 0;
    convertFlowUnits(capacityLs, m3s, m3h);
  }
  s.D_管径前缀.clear();
  s.D_沟深度_m = depth;
  s.D_流速_ms = velocity;
  s.D_排水能力_ls = capacityLs;
}

// 初算 chooses the smallest diameter that carries the flow; 复算 computes the segment's own.
void NetworkRun::sizePipe(TDetailCalcData &s, double qM3s, const QString &name) {
  const QString material = s.D_管道材质.trimmed();
  const PipeRecord record = m_session.pipes().GetPipeRecord(material);
  // A material that is unknown or whose data cannot be used is reported as such, not as a pipe
  // too small for the flow.
  if (!record.dataProblem.isEmpty())
    throw SegmentStop{DetailMessages::segmentError(name, record.dataProblem)};
  if (record.diameters.isEmpty())
    throw SegmentStop{DetailMessages::unknownMaterial(name, material)};
  PipeSizing pipe;
  const bool sized =
      m_recalc
          ? calcPipeByDiameter(record, m_inputs.calcByInner, s.D_管径mm, 1.0, s.D_坡度千分之, pipe)
          : findPipeDiameter(record, m_inputs.calcByInner, s.D_坡度千分之, 1.0, qM3s, pipe);
  // 复算 fails only on a diameter the material does not have (none, too).
  if (!sized && m_recalc)
    throw SegmentStop{isDetailZero(s.D_管径mm)
                          ? DetailMessages::diameterMissing(name)
                          : DetailMessages::diameterNotInSeries(name, material, s.D_管径mm)};
  if (!sized)
    throw SegmentStop{DetailMessages::pipeTooSmall(name)};
  double capacityLs = 0;
  double capacityM3s = pipe.flow;
  double capacityM3h = 0;
  convertFlowUnits(capacityLs, capacityM3s, capacityM3h);
  s.D_管径前缀 = pipe.prefix;
  s.D_管径mm = pipe.diameter;
  s.D_内径mm = pipe.calcDiameter;
  s.D_流速_ms = pipe.velocity;
  s.D_排水能力_ls = capacityLs;
}

// The time the flow takes through the segment; returns the duration at its downstream end.
double NetworkRun::flowTime(TDetailCalcData &s, double t, const QString &name) const {
  if (!(s.D_流速_ms > 0))
    throw SegmentStop{DetailMessages::invalidValue(
        name, QStringLiteral("流速"), formatGeneral(s.D_流速_ms) + QStringLiteral("m/s"),
        QStringLiteral("无法计算管内时间，请检查坡度和管材"))};
  s.D_管内时间_min = requireFinite(s.D_管段长度_m / s.D_流速_ms / 60, name,
                                   QStringLiteral("管内时间"), QStringLiteral("管段长度"));
  return requireFinite(t + s.D_管内时间_min, name, QStringLiteral("降雨历时"),
                       QStringLiteral("管段长度"));
}

// Every segment of a chain, the chains joining it computed before. At each manhole the duration
// is the largest of those arriving (t1 at the head of the chain), and the areas and flows of
// everything arriving add up.
void NetworkRun::computeChain(int chain, double t1, DetailNetworkOutcome &out) {
  std::vector<TDetailCalcData> &segments = list(chain);
  double t = t1;
  double flow = 0;         // what leaves the previous segment, L/s
  double upstreamArea = 0; // everything drained by it, ha
  double upstreamRunoff = 0;
  out.stoppedAt = -1;
  for (int k = 0; k < static_cast<int>(segments.size()); ++k) {
    out.stoppedAt = k;
    TDetailCalcData &s = segments[size_t(k)];
    const QString name = nameOf(chain, k);
    for (const int from : arrivalsAt(chain, k + 1)) {
      const ChainOutflow &arriving = m_outflows[size_t(from)];
      t = std::max(t, arriving.duration);
      upstreamArea += arriving.area;
      upstreamRunoff += arriving.runoffArea;
      flow += arriving.flow;
    }
    s.D_转输汇水面积_ha = upstreamArea;
    s.D_设计流量_ls = 0;
    s.D_汇流时间_min = t;
    checkSlope(s, name);
    // Everything drained down to here: the mean runoff coefficient and the flow per hectare need
    // some of it.
    const double areaSoFar = s.D_本段汇水面积_ha + s.D_转输汇水面积_ha + s.D_支管汇水面积_ha;
    s.D_综合径流系数 = meanRunoff(s, k, upstreamRunoff, areaSoFar, name);
    const double rain = rainFlow(s, t, name);
    double qLs = accumulateFlow(s, flow, rain, areaSoFar, name);
    double qM3s = 0;
    double qM3h = 0;
    convertFlowUnits(qLs, qM3s, qM3h);
    if (isDitchMaterial(s.D_管道材质.trimmed()))
      sizeDitch(s, qLs, name);
    else
      sizePipe(s, qM3s, name);
    t = flowTime(s, t, name);
    flow = s.D_设计流量_ls;
    upstreamArea = areaSoFar;
    upstreamRunoff = s.D_综合径流系数 * areaSoFar;
  }
  m_outflows[size_t(chain)] = {t, upstreamArea, upstreamRunoff, flow};
}

DetailNetworkOutcome NetworkRun::run() {
  DetailNetworkOutcome out;
  bool anySegment = false;
  for (const ChainRunPart &part : m_parts)
    anySegment = anySegment || !part.chain->DetailCalcList.empty();
  if (!anySegment)
    return out;
  std::vector<ChainLink> links;
  links.reserve(m_parts.size());
  for (const ChainRunPart &part : m_parts)
    links.push_back({part.name, static_cast<int>(part.chain->DetailCalcList.size()), part.toChain,
                     part.toNode});
  QString orderError;
  const std::vector<int> order = chainOrder(links, &orderError);
  if (!orderError.isEmpty()) {
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText = Messages::withErrorPrefix(orderError);
    return out;
  }
  forgetResults();
  try {
    const std::optional<double> t1 = checkedStormTime(out);
    if (!t1)
      return out;
    for (const int chain : order)
      accumulateTotals(chain);
    for (const int chain : order)
      applyDefaultSlope(chain);
    m_intensity.emplace(m_session, m_inputs);
    for (const int chain : order) {
      out.stoppedChain = chain;
      computeChain(chain, *t1, out);
    }
    out.status = DetailNetworkOutcome::Status::Finished;
    for (const ChainRunPart &part : m_parts)
      part.chain->computed = true;
    out.stoppedAt = -1;
    out.stoppedChain = -1;
    out.refreshGrid = true;
  } catch (const SegmentStop &stop) {
    out.status = DetailNetworkOutcome::Status::Stopped;
    out.messageText = stop.message;
    out.refreshGrid = true;
  } catch (const std::exception &e) {
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText =
        out.stoppedAt >= 0
            ? DetailMessages::segmentError(nameOf(out.stoppedChain, out.stoppedAt), errorMessage(e))
            : Messages::withErrorPrefix(errorMessage(e));
    out.refreshGrid = false;
  }
  return out;
}

} // namespace

std::vector<int> chainOrder(const std::vector<ChainLink> &parts, QString *error) {
  const int n = static_cast<int>(parts.size());
  const auto fail = [error](const QString &text) {
    if (error)
      *error = text;
    return std::vector<int>{};
  };
  const auto label = [&parts](int i) {
    return parts[size_t(i)].name.isEmpty() ? QStringLiteral("第%1条管线").arg(i + 1)
                                           : parts[size_t(i)].name;
  };
  std::vector<int> pending(size_t(n), 0); // chains discharging into each one, not yet placed
  for (int i = 0; i < n; ++i) {
    const ChainLink &p = parts[size_t(i)];
    if (p.toChain < 0)
      continue;
    if (p.toChain >= n || p.toChain == i)
      return fail(QStringLiteral("管线“%1”的接入管线不存在").arg(label(i)));
    const int segments = parts[size_t(p.toChain)].segments;
    if (p.toNode < 1 || p.toNode > segments)
      return fail(QStringLiteral("管线“%1”接入“%2”的检查井%3不存在（应为1～%4）")
                      .arg(label(i), label(p.toChain), QString::number(p.toNode),
                           QString::number(segments)));
    ++pending[size_t(p.toChain)];
  }
  std::vector<int> order;
  order.reserve(size_t(n));
  // Upstream first; among chains free at the same time, the later ones first, so that a branch
  // is computed right before the chain it joins when it can be.
  std::vector<int> ready;
  for (int i = n - 1; i >= 0; --i)
    if (pending[size_t(i)] == 0)
      ready.push_back(i);
  while (!ready.empty()) {
    const int c = ready.back();
    ready.pop_back();
    order.push_back(c);
    const int to = parts[size_t(c)].toChain;
    if (to >= 0 && --pending[size_t(to)] == 0)
      ready.push_back(to);
  }
  if (static_cast<int>(order.size()) != n)
    return fail(QStringLiteral("管线的接入关系构成了环路，无法确定计算顺序"));
  if (error)
    error->clear();
  return order;
}

DetailNetworkOutcome runChains(CalcSession &session, const std::vector<ChainRunPart> &parts,
                               CalcInputs inputs, ChainPass pass) {
  return NetworkRun(session, parts, std::move(inputs), pass).run();
}

DetailNetworkOutcome calcDetailNetwork(CalcSession &session, DetailCalcState &detail,
                                       CalcInputs inputs, ChainPass pass) {
  DetailNetworkOutcome out =
      runChains(session, {ChainRunPart{&detail, {}, -1, 0}}, std::move(inputs), pass);
  if (out.stoppedChain > 0)
    out.stoppedChain = 0;
  return out;
}
