#include "designflow/design_flow.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "engine/calc_messages.h"
#include "engine/calc_text_writer.h"
#include "engine/unit_conversion.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_catalogue.h"
#include "hydraulics/pipe_hydraulics.h"

namespace {

constexpr int ResultColumnWidth = 145;

QString g(double value) {
  return formatGeneral(value);
}
// A value printed through RoundSignificant with (decimals, minimum significant characters).
QString R(int decimals, int minimum, double value) {
  return formatGeneral(RoundSignificant(decimals, minimum, value));
}

void sizeStandpipe(TAllData &d, const DesignFlowContext &ctx) {
  // The pipe type comes from the pipe table only: a material of the custom file alone has no
  // standpipe.
  const auto row = ctx.database.pipe(d.A_管道材质);
  StandpipeResult standpipe;
  if (row)
    standpipe = FindStandpipe(ctx.database, row->pipeType, d.A_雨水流量_ls);
  d.A_立管管径 = standpipe.found ? standpipe.text : QString();
  d.A_立管排水能力_ls = standpipe.found ? standpipe.flow : 0;
}

// The material's record for the pipe searches. A lookup that fails (the database cannot be read)
// leaves the empty record, which no search can size from, as a failed search would.
PipeRecord pipeRecordOf(const TAllData &d, const DesignFlowContext &ctx) {
  if (IsDitch(d.A_管道材质))
    return {};
  try {
    return ctx.pipes.GetPipeRecord(d.A_管道材质);
  } catch (...) {
    return {};
  }
}

void sizeOutfall(TAllData &d, const PipeRecord &record) {
  if (!IsDitch(d.A_管道材质)) {
    PipeSizing pipe;
    d.A_横管状态 =
        FindPipeDiameter(record, d.A_按内径计算, d.A_横管坡度, 1.0, d.A_雨水流量_m3s, pipe);
    d.A_横管排水能力_m3s = pipe.flow;
    d.A_横管流速_ms = pipe.velocity;
    d.A_横管管径 = pipe.diameter;
    d.A_横管计算管径 = pipe.calcDiameter;
    d.A_横管管径前缀 = pipe.prefix;
    if (d.A_横管状态) {
      d.A_横管排水能力_ls = 0;
      d.A_横管排水能力_m3h = 0;
      ConvertFlowUnits(d.A_横管排水能力_ls, d.A_横管排水能力_m3s, d.A_横管排水能力_m3h);
    }
    return;
  }
  DitchDepthResult ditch;
  d.A_横管状态 = CalcDitchDepth(d.A_雨水流量_ls, IsOpenDitch(d.A_管道材质), d.A_明沟边坡系数,
                                d.A_横管坡度 / 1000, d.A_明沟粗糙系数, d.A_明沟宽_m, ditch);
  d.A_明沟水深_m = ditch.depth;
  d.A_明沟流速_ms = ditch.velocity;
  d.A_明沟最大流量_ls = ditch.capacity;
}

void sizeSuspended(TAllData &d, const PipeRecord &record) {
  PipeSizing pipe;
  d.A_悬吊管状态 =
      FindPipeDiameter(record, d.A_按内径计算, d.A_悬吊管坡度, 0.8, d.A_雨水流量_m3s, pipe);
  d.A_悬吊管排水能力_m3s = pipe.flow;
  d.A_悬吊管流速_ms = pipe.velocity;
  d.A_悬吊管管径 = pipe.diameter;
  d.A_悬吊管计算管径 = pipe.calcDiameter;
  d.A_悬吊管管径前缀 = pipe.prefix;
  if (d.A_悬吊管状态) {
    d.A_悬吊管排水能力_ls = 0;
    d.A_悬吊管排水能力_m3h = 0;
    ConvertFlowUnits(d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3s, d.A_悬吊管排水能力_m3h);
  }
}

// A result value padded to the column of the next one.
QString pad(const CalcTextWriter &w, const QString &s) {
  return w.pad(s, ResultColumnWidth);
}

// The lines of a size that cannot be found.
void writeTooLarge(CalcTextWriter &w, const QString &first) {
  w.line(first);
  w.line(QStringLiteral("  × 请增加管道数量或减少汇水面积"));
  w.line();
}

// A pipe that was not sized: the data cannot be used, or the flow is too large for it.
void writeNotSized(CalcTextWriter &w, const QString &dataProblem, const QString &tooLargeLine) {
  if (dataProblem.isEmpty()) {
    writeTooLarge(w, tooLargeLine);
    return;
  }
  w.line(QStringLiteral("  × ") + dataProblem);
  w.line();
}

void writeParameters(CalcTextWriter &w, const TAllData &d, CalcType type) {
  w.line(QStringLiteral("其中："));
  if (!IsDitch(d.A_管道材质)) {
    w.line(QStringLiteral("        重现期 P = %1年            降雨历时 t = %2分钟")
               .arg(g(d.A_重现期), g(d.A_降雨历时)));
    w.line(QStringLiteral("        汇水面积 F = %1m2    综合径流系数ψ = %2 ")
               .arg(g(d.A_汇水面积), g(d.A_综合径流系数)));
    w.line(QStringLiteral("        坡度 = %1‰          管道数量 n = %2")
               .arg(g(d.A_横管坡度), g(d.A_管道数量)));
    w.line(QStringLiteral("        按内径计算 = %1")
               .arg(d.A_按内径计算 ? QStringLiteral("是") : QStringLiteral("否")));
    w.line(QStringLiteral("        管道材质 = %1").arg(d.A_管道材质));
    w.line(QStringLiteral("        流量校正系数 k = %1").arg(g(d.A_流量校正系数)));
    if (type == CalcType::RoofMulti)
      w.line(QStringLiteral("      悬吊管坡度 = %1‰").arg(g(d.A_悬吊管坡度)));
    return;
  }
  w.line(QStringLiteral("        重现期 P = %1年                  降雨历时 t = %2分钟")
             .arg(g(d.A_重现期), g(d.A_降雨历时)));
  w.line(QStringLiteral("        汇水面积 F = %1m2          综合径流系数ψ = %2 ")
             .arg(g(d.A_汇水面积), g(d.A_综合径流系数)));
  w.line(QStringLiteral("        沟渠坡度 = %1‰                沟渠数量 n = %2")
             .arg(g(d.A_横管坡度), g(d.A_管道数量)));
  w.line(QStringLiteral("        管道材质 = %1          沟渠宽度 = %2m")
             .arg(d.A_管道材质, g(d.A_明沟宽_m)));
  if (IsTrapezoidDitch(d.A_管道材质))
    w.line(QStringLiteral("        粗糙系数 = %1              边坡系数 = %2")
               .arg(g(d.A_明沟粗糙系数), g(d.A_明沟边坡系数)));
  else
    w.line(QStringLiteral("        粗糙系数 = %1").arg(g(d.A_明沟粗糙系数)));
}

void writeFlow(CalcTextWriter &w, const TAllData &d) {
  w.line();
  w.line(QStringLiteral("[流量计算]"));
  w.line(QStringLiteral("      暴雨强度 q = %1(L/S.ha) = %2(mm/H)")
             .arg(R(3, 2, d.A_暴雨强度_LSha), R(0, 2, d.A_暴雨强度_MmH)));
  w.line(QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"));
  w.line(QStringLiteral("      = %1*%2*%3*%4/10000")
             .arg(g(d.A_流量校正系数), g(d.A_综合径流系数), R(3, 2, d.A_暴雨强度_LSha),
                  g(d.A_汇水面积)) +
         QStringLiteral(" = %1(L/s)").arg(R(2, 2, d.A_总雨水流量_ls)));
  w.line(QStringLiteral("      单雨水管(沟)流量 = Q/n") +
         QStringLiteral(" = %1/%2").arg(R(2, 2, d.A_总雨水流量_ls), g(d.A_管道数量)) +
         QStringLiteral(" = %1(L/s)").arg(R(2, 2, d.A_雨水流量_ls)));
  w.line();
}

void writePipeResult(CalcTextWriter &w, const QString &prefix, double diameter, double capacityLs,
                     double velocity) {
  w.line(pad(w, QStringLiteral("  最小管径 = %1%2").arg(prefix, g(diameter))) +
         pad(w, QStringLiteral("排水能力 = %1(L/s)").arg(R(2, 2, capacityLs))) +
         QStringLiteral("流速 = %1(m/s)").arg(R(2, 2, velocity)));
  w.line();
}

} // namespace

void CalcDesignFlow(StormCalcState &state, CalcType calcType, const DesignFlowContext &context) {
  TAllData &d = state.AllData;
  // Every search would "find" its smallest size for a flow of nothing or less.
  if (!(d.A_雨水流量_ls > 0) || !(d.A_雨水流量_m3s > 0))
    throw AppError(CalcMessages::nonPositiveFlow(d.A_雨水流量_ls));
  const bool roof = calcType == CalcType::RoofSingle || calcType == CalcType::RoofMulti;
  const PipeRecord record = pipeRecordOf(d, context);
  if (roof)
    sizeStandpipe(d, context);
  sizeOutfall(d, record);
  if (calcType == CalcType::RoofMulti)
    sizeSuspended(d, record);

  CalcTextWriter w(state.CalcText, context.measure);
  writeParameters(w, d, calcType);
  writeFlow(w, d);

  if (calcType == CalcType::RoofMulti) {
    w.line(QStringLiteral("[悬吊管计算(充满度0.8)]"));
    if (!d.A_悬吊管状态)
      writeNotSized(w, record.dataProblem,
                    QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！"));
    else
      writePipeResult(w, d.A_悬吊管管径前缀, d.A_悬吊管管径, d.A_悬吊管排水能力_ls,
                      d.A_悬吊管流速_ms);
  }
  if (roof) {
    w.line(QStringLiteral("[立管计算]"));
    if (d.A_立管管径.trimmed().isEmpty()) {
      writeTooLarge(w, QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！"));
    } else {
      w.line(pad(w, QStringLiteral("  最小管径 = %1").arg(d.A_立管管径)) +
             QStringLiteral("排水能力 = %1(L/s)").arg(R(2, 2, d.A_立管排水能力_ls)));
      w.line();
    }
  }

  const bool ditch = IsDitch(d.A_管道材质);
  const bool open = IsOpenDitch(d.A_管道材质);
  if (roof)
    w.line(QStringLiteral("[排出管计算(充满度1.0)]"));
  else if (!ditch)
    w.line(QStringLiteral("[管道计算(充满度1.0)]"));
  else if (open)
    w.line(QStringLiteral("[明沟计算]"));
  else
    w.line(QStringLiteral("[暗沟计算(充满度1.0)]"));

  if (!d.A_横管状态) {
    writeNotSized(w, record.dataProblem,
                  QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！"));
  } else if (!ditch) {
    writePipeResult(w, d.A_横管管径前缀, d.A_横管管径, d.A_横管排水能力_ls, d.A_横管流速_ms);
  } else {
    const QString depth =
        open ? QStringLiteral("    明沟水深 = %1(m)") : QStringLiteral("    暗沟深度 = %1(m)");
    w.line(pad(w, depth.arg(R(3, 2, d.A_明沟水深_m))) +
           pad(w, QStringLiteral("    排水能力 = %1(L/s)").arg(R(2, 2, d.A_明沟最大流量_ls))));
    w.line(QStringLiteral("    流速 = %1(m/s)").arg(R(2, 2, d.A_明沟流速_ms)));
    w.line();
  }
}

void InstallDesignFlow(StormEngine &engine, const DesignFlowContext &context) {
  engine.CalcDesignFlow = [&context](StormCalcState &state, const CalcInputs &inputs) {
    CalcDesignFlow(state, inputs.calcType, context);
  };
}
