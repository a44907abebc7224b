#include "chain/chain_network.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/storm_engine.h"
#include "engine/unit_conversion.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_hydraulics.h"
#include "session/calc_session.h"

#include <cmath>
#include <optional>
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

// The formula the last intensity run used. A city that reads its intensities from a table hides
// the formula panel then; the first formula of the city gives the table's source.
SegmentFormula formulaOfRun(const StormCalcState &state) {
  SegmentFormula used;
  const TFormulaObject *f = state.CurrentFormula;
  if (!state.Panel.formulaVisible) {
    used.fromTable = true;
    used.name = QStringLiteral("暴雨强度表");
    used.display = QStringLiteral("按重现期P和降雨历时t查表");
  } else if (f) {
    used.name = f->A_title.trimmed();
    used.display = f->A_显示公式;
    used.condition = f->A_condition.trimmed();
  }
  if (f) {
    used.source = f->A_source.trimmed();
    used.area = f->A_Area.trimmed();
  }
  return used;
}

// The intensity run of a segment did not finish: what the outcome says instead.
struct IntensityRejected {
  DetailNetworkOutcome::Status status;
  CalcOutcome run;
};

// One run of the network calculation over a chain, step by step. Each step works on the chain's
// records and the session's AllData; a segment that cannot be computed throws SegmentStop.
class NetworkRun {
public:
  NetworkRun(CalcSession &session, DetailCalcState &detail, CalcInputs inputs)
      : m_session(session), m_detail(detail), m_list(detail.DetailCalcList),
        m_inputs(std::move(inputs)), m_d(session.state().AllData), m_recalc(m_d.A_是复算) {
    m_inputs.calcType = CalcType::OutdoorDetail;
    m_inputs.isInitializing = false;
  }

  DetailNetworkOutcome run();

private:
  void forgetResults();
  std::optional<double> checkedStormTime(DetailNetworkOutcome &out) const;
  void accumulateAreas();
  void applyDefaultSlope();
  double meanRunoff(int k, double areaSoFar, const QString &name) const;
  void loadSegment(const TDetailCalcData &s, double t);
  void computeIntensity(TDetailCalcData &s, const QString &name);
  double accumulateFlow(TDetailCalcData &s, double areaSoFar, const QString &name);
  void sizeDitch(TDetailCalcData &s, double qLs, const QString &name);
  void sizePipe(TDetailCalcData &s, double qM3s, const QString &name);
  double flowTime(TDetailCalcData &s, double t, const QString &name) const;
  void computeSegment(int k, double &t);

  CalcSession &m_session;
  DetailCalcState &m_detail;
  std::vector<TDetailCalcData> &m_list;
  CalcInputs m_inputs;
  TAllData &m_d;
  const bool m_recalc;
  double m_flow = 0;     // the design flow accumulated down the chain, L/s
  double m_rainFlow = 0; // the rain flow of the segment's own area, L/s
};

// Until the run finishes, what the segments hold belongs to no one calculation.
void NetworkRun::forgetResults() {
  m_detail.markChanged();
  for (TDetailCalcData &s : m_list)
    s.usedFormula = {};
  m_detail.province = m_inputs.province.isEmpty() ? m_d.Province : m_inputs.province;
  m_detail.city = m_inputs.city.isEmpty() ? m_d.City : m_inputs.city;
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

// The totals of the chain and the area each segment receives from upstream.
void NetworkRun::accumulateAreas() {
  double totalLength = 0;
  double totalArea = 0;
  for (const TDetailCalcData &s : m_list) {
    totalLength += s.D_管段长度_m;
    totalArea += s.D_本段汇水面积_ha + s.D_支管汇水面积_ha;
  }
  m_detail.TotalPipeLength = formatSignificant(2, 2, totalLength);

  m_list[0].D_转输汇水面积_ha = 0;
  for (size_t k = 1; k < m_list.size(); ++k) {
    const TDetailCalcData &up = m_list[k - 1];
    m_list[k].D_转输汇水面积_ha =
        up.D_本段汇水面积_ha + up.D_转输汇水面积_ha + up.D_支管汇水面积_ha;
  }
  m_detail.TotalAreaNum = formatSignificant(4, 2, totalArea);
}

// The default slope becomes the segment's own, so a later change of the default leaves it.
void NetworkRun::applyDefaultSlope() {
  for (TDetailCalcData &s : m_list)
    if (isDetailZero(s.D_坡度千分之))
      s.D_坡度千分之 = requireNumber(m_inputs.EditHengGuanPoDu);
  for (TDetailCalcData &s : m_list)
    s.D_管道坡降_m = s.D_坡度千分之 * s.D_管段长度_m / 1000;
}

// The area-weighted runoff coefficient of everything drained down to segment k.
double NetworkRun::meanRunoff(int k, double areaSoFar, const QString &name) const {
  const TDetailCalcData &s = m_list[size_t(k)];
  if (k == 0)
    return s.D_本段径流系数;
  if (!(areaSoFar > 0))
    throw SegmentStop{DetailMessages::noArea(name)};
  return requireFinite((s.D_本段径流系数 * s.D_本段汇水面积_ha +
                        m_list[size_t(k) - 1].D_综合径流系数 * s.D_转输汇水面积_ha +
                        s.D_支管径流系数 * s.D_支管汇水面积_ha) /
                           areaSoFar,
                       name, QStringLiteral("平均径流系数"), QStringLiteral("汇水面积和径流系数"));
}

// The segment's own P, t, area and section, as the session's intensity run and sizing read them.
void NetworkRun::loadSegment(const TDetailCalcData &s, double t) {
  const QString material = s.D_管道材质.trimmed();
  m_d.A_重现期 = s.D_重现期_y;
  m_d.A_降雨历时 = t;
  m_d.A_汇水面积 = s.D_本段汇水面积_ha * 10000;
  m_d.A_综合径流系数 = s.D_本段径流系数;
  m_d.A_横管坡度 = s.D_坡度千分之;
  m_d.A_管道数量 = 1;
  m_d.A_管道材质 = material;
  if (isDitchMaterial(material)) {
    m_d.A_明沟粗糙系数 = s.D_粗糙系数;
    m_d.A_明沟宽_m = s.D_沟底宽_m;
    m_d.A_明沟水深_m = s.D_沟深度_m;
    m_d.A_明沟边坡系数 = s.D_沟边坡系数;
  }
}

// One intensity run of the session's engine with the segment's P and t; the segment keeps the
// intensity and the formula it came from. A segment the driver computes no intensity for stops
// the chain: going on would size it with the previous segment's numbers.
void NetworkRun::computeIntensity(TDetailCalcData &s, const QString &name) {
  const CalcOutcome run = m_session.calculateIntensity(m_inputs);
  if (run.status == CalcOutcome::Status::InputRejected)
    throw IntensityRejected{DetailNetworkOutcome::Status::InputRejected, run};
  if (run.status != CalcOutcome::Status::Finished || !run.intensityComputed)
    throw SegmentStop{run.messageText.isEmpty()
                          ? DetailMessages::noIntensity(name)
                          : DetailMessages::segmentError(name, run.messageText)};
  s.D_暴雨强度_lsha = run.intensity->q;
  s.usedFormula = formulaOfRun(m_session.state());
  // The segment's own rain flow k·ψ·q·F (k = 1); a flow out of range stops the segment as an
  // error of its intensity run would.
  try {
    m_rainFlow =
        designFlow(s.D_暴雨强度_lsha, {m_d.A_汇水面积, m_d.A_综合径流系数, 1, 1}).total.ls();
  } catch (const AppError &e) {
    throw SegmentStop{DetailMessages::segmentError(name, Messages::withErrorPrefix(e.message()))};
  }
}

// The design flow down to this segment (its rain flow, additional flow and branch flow added to
// what came from upstream) and the flow per hectare drained; returns it in L/s.
double NetworkRun::accumulateFlow(TDetailCalcData &s, double areaSoFar, const QString &name) {
  m_flow += m_rainFlow + s.D_附加流量_ls;
  if (s.D_支管汇水面积_ha > 0)
    m_flow += s.D_支管设计流量_ls;
  requireFinite(m_flow, name, QStringLiteral("设计流量"),
                QStringLiteral("汇水面积、附加流量和支管流量"));
  s.D_设计流量_ls = m_flow;
  if (!(areaSoFar > 0))
    throw SegmentStop{DetailMessages::noArea(name)};
  s.D_单位流量lsha = m_flow / areaSoFar;
  return m_flow;
}

// 初算 finds the depth that carries the flow; 复算 computes what the segment's depth carries.
void NetworkRun::sizeDitch(TDetailCalcData &s, double qLs, const QString &name) {
  const bool open = isOpenDitch(s.D_管道材质.trimmed());
  const double gradient = s.D_坡度千分之 / 1000;
  if (!m_recalc) {
    checkDitchInputs(s, name);
    DitchDepthResult r;
    if (!calcDitchDepth(qLs, open, m_d.A_明沟边坡系数, gradient, m_d.A_明沟粗糙系数, m_d.A_明沟宽_m,
                        r))
      throw SegmentStop{DetailMessages::ditchTooDeep(name)};
    m_d.A_明沟水深_m = r.depth;
    m_d.A_明沟流速_ms = r.velocity;
    m_d.A_明沟最大流量_ls = r.capacity;
  } else {
    if (m_d.A_明沟水深_m == 0)
      throw SegmentStop{DetailMessages::ditchDepthMissing(name)};
    checkDitchInputs(s, name);
    DitchFlowResult r;
    if (!calcDitchFlow(open, m_d.A_明沟边坡系数, gradient, m_d.A_明沟粗糙系数, m_d.A_明沟水深_m,
                       m_d.A_明沟宽_m, r))
      throw SegmentStop{DetailMessages::invalidValue(
          name, QStringLiteral("有效水深"), formatGeneral(m_d.A_明沟水深_m) + u'm',
          QStringLiteral("请检查沟底宽、有效水深和边坡系数"))};
    m_d.A_明沟流速_ms = r.velocity;
    m_d.A_明沟最大流量_m3s = r.flow;
    m_d.A_明沟最大流量_ls = 0;
    m_d.A_明沟最大流量_m3h = 0;
    convertFlowUnits(m_d.A_明沟最大流量_ls, m_d.A_明沟最大流量_m3s, m_d.A_明沟最大流量_m3h);
  }
  s.D_管径前缀.clear();
  s.D_沟深度_m = m_d.A_明沟水深_m;
  s.D_流速_ms = m_d.A_明沟流速_ms;
  s.D_排水能力_ls = m_d.A_明沟最大流量_ls;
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
  m_d.A_横管状态 =
      m_recalc ? calcPipeByDiameter(record, m_d.A_按内径计算, s.D_管径mm, 1.0, s.D_坡度千分之, pipe)
               : findPipeDiameter(record, m_d.A_按内径计算, s.D_坡度千分之, 1.0, qM3s, pipe);
  m_d.A_横管管径前缀 = pipe.prefix;
  m_d.A_横管管径 = pipe.diameter;
  m_d.A_横管计算管径 = pipe.calcDiameter;
  m_d.A_横管流速_ms = pipe.velocity;
  m_d.A_横管排水能力_m3s = pipe.flow;
  // 复算 fails only on a diameter the material does not have (none, too).
  if (!m_d.A_横管状态 && m_recalc)
    throw SegmentStop{isDetailZero(s.D_管径mm)
                          ? DetailMessages::diameterMissing(name)
                          : DetailMessages::diameterNotInSeries(name, material, s.D_管径mm)};
  if (!m_d.A_横管状态)
    throw SegmentStop{DetailMessages::pipeTooSmall(name)};
  m_d.A_横管排水能力_ls = 0;
  m_d.A_横管排水能力_m3h = 0;
  convertFlowUnits(m_d.A_横管排水能力_ls, m_d.A_横管排水能力_m3s, m_d.A_横管排水能力_m3h);
  s.D_管径前缀 = m_d.A_横管管径前缀;
  s.D_管径mm = m_d.A_横管管径;
  s.D_内径mm = m_d.A_横管计算管径;
  s.D_流速_ms = m_d.A_横管流速_ms;
  s.D_排水能力_ls = m_d.A_横管排水能力_ls;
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

// Segment k with the duration t at its upstream end; t becomes that at its downstream end.
void NetworkRun::computeSegment(int k, double &t) {
  TDetailCalcData &s = m_list[size_t(k)];
  const QString name = segmentName(k);
  s.D_设计流量_ls = 0;
  s.D_汇流时间_min = t;
  checkSlope(s, name);
  // Everything drained down to here: the mean runoff coefficient and the flow per hectare need
  // some of it.
  const double areaSoFar = s.D_本段汇水面积_ha + s.D_转输汇水面积_ha + s.D_支管汇水面积_ha;
  s.D_综合径流系数 = meanRunoff(k, areaSoFar, name);
  loadSegment(s, t);
  computeIntensity(s, name);
  double qLs = accumulateFlow(s, areaSoFar, name);
  double qM3s = 0;
  double qM3h = 0;
  convertFlowUnits(qLs, qM3s, qM3h);
  if (isDitchMaterial(s.D_管道材质.trimmed()))
    sizeDitch(s, qLs, name);
  else
    sizePipe(s, qM3s, name);
  t = flowTime(s, t, name);
}

DetailNetworkOutcome NetworkRun::run() {
  DetailNetworkOutcome out;
  if (m_list.empty())
    return out;
  forgetResults();
  try {
    const std::optional<double> t1 = checkedStormTime(out);
    if (!t1)
      return out;
    accumulateAreas();
    applyDefaultSlope();
    double t = *t1;
    for (int k = 0; k < static_cast<int>(m_list.size()); ++k) {
      out.stoppedAt = k;
      computeSegment(k, t);
    }
    out.status = DetailNetworkOutcome::Status::Finished;
    m_detail.computed = true;
    out.stoppedAt = -1;
    out.refreshGrid = true;
  } catch (const IntensityRejected &rejected) {
    out.status = rejected.status;
    out.balloonEdit = rejected.run.balloonEdit;
    out.balloonText = rejected.run.balloonText;
    out.refreshGrid = true;
  } catch (const SegmentStop &stop) {
    out.status = DetailNetworkOutcome::Status::Stopped;
    out.messageText = stop.message;
    out.refreshGrid = true;
  } catch (const std::exception &e) {
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText = out.stoppedAt >= 0 ? DetailMessages::segmentError(segmentName(out.stoppedAt),
                                                                        errorMessage(e))
                                         : Messages::withErrorPrefix(errorMessage(e));
    out.refreshGrid = false;
  }
  return out;
}

} // namespace

DetailNetworkOutcome calcDetailNetwork(CalcSession &session, DetailCalcState &detail,
                                       CalcInputs inputs) {
  return NetworkRun(session, detail, std::move(inputs)).run();
}
