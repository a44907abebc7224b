#include "detail/detail_network.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/storm_engine.h"
#include "engine/unit_conversion.h"
#include "evaluator/formula_evaluator.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_hydraulics.h"
#include "session/calc_session.h"

#include <cmath>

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

} // namespace DetailMessages

namespace {

// Division as the floating-point unit reports it: 0/0 is an invalid operation, x/0 a division
// by zero; either ends the calculation.
double divide(double a, double b) {
  if (b == 0)
    throw AppError(a == 0 || std::isnan(a) ? EvaluatorMessages::InvalidOperation
                                           : EvaluatorMessages::DivisionByZero);
  const double r = a / b;
  if (!std::isfinite(r))
    throw AppError(EvaluatorMessages::Overflow);
  return r;
}

// Where the intensity driver refused a segment, the window shows its message with the segment
// named in front of its reason.
QString namedDriverMessage(const QString &segment, const QString &driverMessage) {
  QString reason = driverMessage;
  if (reason.startsWith(Messages::ErrorPrefix))
    reason.remove(0, Messages::ErrorPrefix.size());
  return Messages::ErrorPrefix + QStringLiteral("管段\"%1\"：").arg(segment) + reason;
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

} // namespace

DetailNetworkOutcome CalcDetailNetwork(CalcSession &session, DetailCalcState &detail,
                                       CalcInputs inputs) {
  DetailNetworkOutcome out;
  std::vector<TDetailCalcData> &list = detail.DetailCalcList;
  if (list.empty())
    return out;
  inputs.calcType = CalcType::OutdoorDetail;
  inputs.isInitializing = false;
  TAllData &d = session.state().AllData;
  const bool recalc = d.A_是复算;
  const int n = static_cast<int>(list.size());
  // Until the run finishes, what the segments hold belongs to no one calculation.
  detail.markChanged();
  for (TDetailCalcData &s : list)
    s.usedFormula = {};
  detail.province = inputs.province.isEmpty() ? d.Province : inputs.province;
  detail.city = inputs.city.isEmpty() ? d.City : inputs.city;

  try {
    // t1 is checked as the driver checks it, before anything changes.
    double t1 = 0;
    const QString t1Label = balloonLabel(CalcEdit::EditStormTime, inputs);
    if (!StormEngine::CheckInputValue(inputs.EditStormTime, t1, true, t1Label, inputs.city)) {
      out.status = DetailNetworkOutcome::Status::InputRejected;
      out.balloonEdit = CalcEdit::EditStormTime;
      out.balloonText = StormEngine::inputErrorText(t1Label);
      return out;
    }

    double totalLength = 0;
    double totalArea = 0;
    for (const TDetailCalcData &s : list) {
      totalLength += s.D_管段长度_m;
      totalArea += s.D_本段汇水面积_ha + s.D_支管汇水面积_ha;
    }
    detail.TotalPipeLength = FormatSignificant(2, 2, totalLength);

    list[0].D_转输汇水面积_ha = 0;
    for (int k = 1; k < n; ++k) {
      const TDetailCalcData &up = list[k - 1];
      list[k].D_转输汇水面积_ha =
          up.D_本段汇水面积_ha + up.D_转输汇水面积_ha + up.D_支管汇水面积_ha;
    }
    detail.TotalAreaNum = FormatSignificant(4, 2, totalArea);

    // The default slope becomes the segment's own, so a later change of the default leaves it.
    for (TDetailCalcData &s : list)
      if (IsDetailZero(s.D_坡度千分之))
        s.D_坡度千分之 = requireNumber(inputs.EditHengGuanPoDu);
    for (TDetailCalcData &s : list)
      s.D_管道坡降_m = s.D_坡度千分之 * s.D_管段长度_m / 1000;

    list[0].D_综合径流系数 = list[0].D_本段径流系数;
    for (int k = 1; k < n; ++k) {
      TDetailCalcData &s = list[k];
      s.D_综合径流系数 = divide(s.D_本段径流系数 * s.D_本段汇水面积_ha +
                                    list[k - 1].D_综合径流系数 * s.D_转输汇水面积_ha +
                                    s.D_支管径流系数 * s.D_支管汇水面积_ha,
                                s.D_本段汇水面积_ha + s.D_转输汇水面积_ha + s.D_支管汇水面积_ha);
    }

    double t = t1;
    double qAcc = 0;
    for (int k = 0; k < n; ++k) {
      TDetailCalcData &s = list[k];
      const QString name = SegmentName(k);
      out.stoppedAt = k;
      s.D_设计流量_ls = 0;
      s.D_汇流时间_min = t;

      const QString material = s.D_管道材质.trimmed();
      const bool ditch = IsDitch(material);
      d.A_重现期 = s.D_重现期_y;
      d.A_降雨历时 = t;
      d.A_汇水面积 = s.D_本段汇水面积_ha * 10000;
      d.A_综合径流系数 = s.D_本段径流系数;
      d.A_横管坡度 = s.D_坡度千分之;
      d.A_管道数量 = 1;
      d.A_管道材质 = material;
      if (ditch) {
        d.A_明沟粗糙系数 = s.D_粗糙系数;
        d.A_明沟宽_m = s.D_沟底宽_m;
        d.A_明沟水深_m = s.D_沟深度_m;
        d.A_明沟边坡系数 = s.D_沟边坡系数;
      }

      // A segment the driver computes no intensity for stops the chain: going on would size it
      // with the previous segment's numbers.
      const CalcOutcome run = session.calculateIntensity(inputs);
      if (run.status == CalcOutcome::Status::InputRejected) {
        out.status = DetailNetworkOutcome::Status::InputRejected;
        out.balloonEdit = run.balloonEdit;
        out.balloonText = run.balloonText;
        out.refreshGrid = true;
        return out;
      }
      if (run.status != CalcOutcome::Status::Finished || !run.intensityComputed) {
        out.status = DetailNetworkOutcome::Status::Stopped;
        out.messageText = run.messageText.isEmpty() ? DetailMessages::noIntensity(name)
                                                    : namedDriverMessage(name, run.messageText);
        out.refreshGrid = true;
        return out;
      }
      s.D_暴雨强度_lsha = d.A_暴雨强度_LSha;
      s.usedFormula = formulaOfRun(session.state());

      qAcc += d.A_总雨水流量_ls + s.D_附加流量_ls;
      if (s.D_支管汇水面积_ha > 0)
        qAcc += s.D_支管设计流量_ls;
      s.D_设计流量_ls = qAcc;
      s.D_单位流量lsha =
          divide(qAcc, s.D_支管汇水面积_ha + s.D_本段汇水面积_ha + s.D_转输汇水面积_ha);
      double qLs = qAcc;
      double qM3s = 0;
      double qM3h = 0;
      ConvertFlowUnits(qLs, qM3s, qM3h);

      const auto stop = [&](const QString &message) {
        out.status = DetailNetworkOutcome::Status::Stopped;
        out.messageText = message;
        out.refreshGrid = true;
        return out;
      };

      if (ditch) {
        const bool open = IsOpenDitch(material);
        const double gradient = s.D_坡度千分之 / 1000;
        if (!recalc) {
          DitchDepthResult r;
          if (!CalcDitchDepth(qLs, open, d.A_明沟边坡系数, gradient, d.A_明沟粗糙系数, d.A_明沟宽_m,
                              r))
            return stop(DetailMessages::ditchTooDeep(name));
          d.A_明沟水深_m = r.depth;
          d.A_明沟流速_ms = r.velocity;
          d.A_明沟最大流量_ls = r.capacity;
        } else {
          if (d.A_明沟水深_m == 0)
            return stop(DetailMessages::ditchDepthMissing(name));
          DitchFlowResult r;
          if (!CalcDitchFlow(open, d.A_明沟边坡系数, gradient, d.A_明沟粗糙系数, d.A_明沟水深_m,
                             d.A_明沟宽_m, r))
            throw AppError(EvaluatorMessages::InvalidOperation);
          d.A_明沟流速_ms = r.velocity;
          d.A_明沟最大流量_m3s = r.flow;
          d.A_明沟最大流量_ls = 0;
          d.A_明沟最大流量_m3h = 0;
          ConvertFlowUnits(d.A_明沟最大流量_ls, d.A_明沟最大流量_m3s, d.A_明沟最大流量_m3h);
        }
        s.D_管径前缀.clear();
        s.D_沟深度_m = d.A_明沟水深_m;
        s.D_流速_ms = d.A_明沟流速_ms;
        s.D_排水能力_ls = d.A_明沟最大流量_ls;
      } else {
        const PipeRecord record = session.pipes().GetPipeRecord(material);
        // A custom material whose data cannot be used is reported as such, not as a pipe too
        // small for the flow.
        if (!record.dataProblem.isEmpty())
          throw AppError(record.dataProblem);
        PipeSizing pipe;
        d.A_横管状态 =
            recalc
                ? CalcPipeByDiameter(record, d.A_按内径计算, s.D_管径mm, 1.0, s.D_坡度千分之, pipe)
                : FindPipeDiameter(record, d.A_按内径计算, s.D_坡度千分之, 1.0, qM3s, pipe);
        d.A_横管管径前缀 = pipe.prefix;
        d.A_横管管径 = pipe.diameter;
        d.A_横管计算管径 = pipe.calcDiameter;
        d.A_横管流速_ms = pipe.velocity;
        d.A_横管排水能力_m3s = pipe.flow;
        if (!d.A_横管状态)
          return stop(DetailMessages::pipeTooSmall(name));
        d.A_横管排水能力_ls = 0;
        d.A_横管排水能力_m3h = 0;
        ConvertFlowUnits(d.A_横管排水能力_ls, d.A_横管排水能力_m3s, d.A_横管排水能力_m3h);
        s.D_管径前缀 = d.A_横管管径前缀;
        s.D_管径mm = d.A_横管管径;
        s.D_内径mm = d.A_横管计算管径;
        s.D_流速_ms = d.A_横管流速_ms;
        s.D_排水能力_ls = d.A_横管排水能力_ls;
      }

      s.D_管内时间_min = divide(divide(s.D_管段长度_m, s.D_流速_ms), 60);
      t += s.D_管内时间_min;
    }
    out.status = DetailNetworkOutcome::Status::Finished;
    detail.computed = true;
    out.stoppedAt = -1;
    out.refreshGrid = true;
  } catch (const std::exception &e) {
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText = Messages::ErrorPrefix + errorMessage(e);
    out.refreshGrid = false;
  }
  return out;
}
