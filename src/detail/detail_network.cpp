#include "detail/detail_network.h"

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
  const bool trapezoid = IsTrapezoidDitch(s.D_管道材质.trimmed());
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

    double t = t1;
    double qAcc = 0;
    for (int k = 0; k < n; ++k) {
      TDetailCalcData &s = list[k];
      const QString name = SegmentName(k);
      out.stoppedAt = k;
      s.D_设计流量_ls = 0;
      s.D_汇流时间_min = t;
      checkSlope(s, name);
      // Everything drained down to here: the mean runoff coefficient and the flow per hectare
      // need some of it.
      const double areaSoFar = s.D_本段汇水面积_ha + s.D_转输汇水面积_ha + s.D_支管汇水面积_ha;
      if (k == 0) {
        s.D_综合径流系数 = s.D_本段径流系数;
      } else {
        if (!(areaSoFar > 0))
          throw SegmentStop{DetailMessages::noArea(name)};
        s.D_综合径流系数 = requireFinite((s.D_本段径流系数 * s.D_本段汇水面积_ha +
                                          list[k - 1].D_综合径流系数 * s.D_转输汇水面积_ha +
                                          s.D_支管径流系数 * s.D_支管汇水面积_ha) /
                                             areaSoFar,
                                         name, QStringLiteral("平均径流系数"),
                                         QStringLiteral("汇水面积和径流系数"));
      }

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
        out.messageText = run.messageText.isEmpty()
                              ? DetailMessages::noIntensity(name)
                              : DetailMessages::segmentError(name, run.messageText);
        out.refreshGrid = true;
        return out;
      }
      s.D_暴雨强度_lsha = d.A_暴雨强度_LSha;
      s.usedFormula = formulaOfRun(session.state());

      qAcc += d.A_总雨水流量_ls + s.D_附加流量_ls;
      if (s.D_支管汇水面积_ha > 0)
        qAcc += s.D_支管设计流量_ls;
      requireFinite(qAcc, name, QStringLiteral("设计流量"),
                    QStringLiteral("汇水面积、附加流量和支管流量"));
      s.D_设计流量_ls = qAcc;
      if (!(areaSoFar > 0))
        throw SegmentStop{DetailMessages::noArea(name)};
      s.D_单位流量lsha = qAcc / areaSoFar;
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
          checkDitchInputs(s, name);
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
          checkDitchInputs(s, name);
          DitchFlowResult r;
          if (!CalcDitchFlow(open, d.A_明沟边坡系数, gradient, d.A_明沟粗糙系数, d.A_明沟水深_m,
                             d.A_明沟宽_m, r))
            return stop(DetailMessages::invalidValue(
                name, QStringLiteral("有效水深"), formatGeneral(d.A_明沟水深_m) + u'm',
                QStringLiteral("请检查沟底宽、有效水深和边坡系数")));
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
        // A material that is unknown or whose data cannot be used is reported as such, not as a
        // pipe too small for the flow.
        if (!record.dataProblem.isEmpty())
          return stop(DetailMessages::segmentError(name, record.dataProblem));
        if (record.diameters.isEmpty())
          return stop(DetailMessages::unknownMaterial(name, material));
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
        // 复算 fails only on a diameter the material does not have (none, too).
        if (!d.A_横管状态 && recalc)
          return stop(IsDetailZero(s.D_管径mm)
                          ? DetailMessages::diameterMissing(name)
                          : DetailMessages::diameterNotInSeries(name, material, s.D_管径mm));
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

      if (!(s.D_流速_ms > 0))
        return stop(DetailMessages::invalidValue(
            name, QStringLiteral("流速"), formatGeneral(s.D_流速_ms) + QStringLiteral("m/s"),
            QStringLiteral("无法计算管内时间，请检查坡度和管材")));
      s.D_管内时间_min = requireFinite(s.D_管段长度_m / s.D_流速_ms / 60, name,
                                       QStringLiteral("管内时间"), QStringLiteral("管段长度"));
      t = requireFinite(t + s.D_管内时间_min, name, QStringLiteral("降雨历时"),
                        QStringLiteral("管段长度"));
    }
    out.status = DetailNetworkOutcome::Status::Finished;
    detail.computed = true;
    out.stoppedAt = -1;
    out.refreshGrid = true;
  } catch (const SegmentStop &stop) {
    out.status = DetailNetworkOutcome::Status::Stopped;
    out.messageText = stop.message;
    out.refreshGrid = true;
  } catch (const std::exception &e) {
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText = out.stoppedAt >= 0 ? DetailMessages::segmentError(SegmentName(out.stoppedAt),
                                                                        errorMessage(e))
                                         : Messages::withErrorPrefix(errorMessage(e));
    out.refreshGrid = false;
  }
  return out;
}
