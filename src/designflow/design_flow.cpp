#include "designflow/design_flow.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "engine/calc_messages.h"
#include "engine/calc_text_writer.h"

#include <cmath>

namespace {

constexpr int ResultColumnWidth = 145;
constexpr double FullPipe = 1.0;
constexpr double SuspendedFill = 0.8;

QString g(double value) {
  return formatGeneral(value);
}
// A value printed through roundSignificant with (decimals, minimum significant characters).
QString R(int decimals, int minimum, double value) {
  return formatGeneral(roundSignificant(decimals, minimum, value));
}

double requireFinite(double value, const QString &what) {
  if (!std::isfinite(value))
    throw AppError(what + QStringLiteral("超出可计算的范围"));
  return value;
}

// The material's record for the pipe searches. A lookup that fails (the database cannot be read)
// leaves the empty record, which no search can size from, as a failed search would.
PipeRecord pipeRecordOf(const DesignFlowInputs &in, PipeCatalogue &pipes) {
  if (in.isDitch())
    return {};
  try {
    return pipes.GetPipeRecord(in.material);
  } catch (...) {
    return {};
  }
}

// The pipe type comes from the pipe table only: a material of the custom file alone has no
// standpipe.
StandpipeResult standpipeFor(const DesignFlowInputs &in, Flow perPipe, FormulaDatabase &database) {
  const auto row = database.pipe(in.material);
  if (!row)
    return {};
  StandpipeResult standpipe = findStandpipe(database, row->pipeType, perPipe.ls());
  if (!standpipe.found)
    return {};
  return standpipe;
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

void writeParameters(CalcTextWriter &w, const DesignFlowInputs &in) {
  const Catchment &c = in.catchment;
  w.line(QStringLiteral("其中："));
  if (!in.isDitch()) {
    w.line(QStringLiteral("        重现期 P = %1年            降雨历时 t = %2分钟")
               .arg(g(in.periodYears), g(in.durationMin)));
    w.line(QStringLiteral("        汇水面积 F = %1m2    综合径流系数ψ = %2 ")
               .arg(g(c.areaM2), g(c.runoff)));
    w.line(QStringLiteral("        坡度 = %1‰          管道数量 n = %2")
               .arg(g(in.slopePermille), g(c.count)));
    w.line(QStringLiteral("        按内径计算 = %1")
               .arg(in.byInner ? QStringLiteral("是") : QStringLiteral("否")));
    w.line(QStringLiteral("        管道材质 = %1").arg(in.material));
    w.line(QStringLiteral("        流量校正系数 k = %1").arg(g(c.correction)));
    if (in.type == CalcType::RoofMulti)
      w.line(QStringLiteral("      悬吊管坡度 = %1‰").arg(g(in.suspendedSlopePermille)));
    return;
  }
  w.line(QStringLiteral("        重现期 P = %1年                  降雨历时 t = %2分钟")
             .arg(g(in.periodYears), g(in.durationMin)));
  w.line(QStringLiteral("        汇水面积 F = %1m2          综合径流系数ψ = %2 ")
             .arg(g(c.areaM2), g(c.runoff)));
  w.line(QStringLiteral("        沟渠坡度 = %1‰                沟渠数量 n = %2")
             .arg(g(in.slopePermille), g(c.count)));
  w.line(QStringLiteral("        管道材质 = %1          沟渠宽度 = %2m")
             .arg(in.material, g(in.ditchWidth)));
  if (isTrapezoidDitch(in.material))
    w.line(QStringLiteral("        粗糙系数 = %1              边坡系数 = %2")
               .arg(g(in.ditchRoughness), g(in.ditchSideSlope)));
  else
    w.line(QStringLiteral("        粗糙系数 = %1").arg(g(in.ditchRoughness)));
}

void writeFlow(CalcTextWriter &w, const DesignFlowInputs &in, const Intensity &rain,
               const DesignFlow &flow) {
  const Catchment &c = in.catchment;
  w.line();
  w.line(QStringLiteral("[流量计算]"));
  w.line(QStringLiteral("      暴雨强度 q = %1(L/S.ha) = %2(mm/H)")
             .arg(R(3, 2, rain.q), R(0, 2, rain.iMmH)));
  w.line(QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"));
  w.line(QStringLiteral("      = %1*%2*%3*%4/10000")
             .arg(g(c.correction), g(c.runoff), R(3, 2, rain.q), g(c.areaM2)) +
         QStringLiteral(" = %1(L/s)").arg(R(2, 2, flow.total.ls())));
  w.line(QStringLiteral("      单雨水管(沟)流量 = Q/n") +
         QStringLiteral(" = %1/%2").arg(R(2, 2, flow.total.ls()), g(c.count)) +
         QStringLiteral(" = %1(L/s)").arg(R(2, 2, flow.perPipe.ls())));
  w.line();
}

void writePipeResult(CalcTextWriter &w, const PipeSizing &pipe) {
  w.line(pad(w, QStringLiteral("  最小管径 = %1%2").arg(pipe.prefix, g(pipe.diameter))) +
         pad(w, QStringLiteral("排水能力 = %1(L/s)").arg(R(2, 2, pipe.capacity().ls()))) +
         QStringLiteral("流速 = %1(m/s)").arg(R(2, 2, pipe.velocity)));
  w.line();
}

} // namespace

DesignFlow designFlow(double qLsha, const Catchment &catchment) {
  const QString rainFlow = QStringLiteral("雨水流量");
  DesignFlow flow;
  flow.unitFlowLsha = requireFinite(catchment.correction * catchment.runoff * qLsha,
                                    QStringLiteral("单位面积雨水流量"));
  const double total = requireFinite(flow.unitFlowLsha * catchment.areaM2 / 10000, rainFlow);
  flow.total = Flow::litresPerSecond(total);
  flow.perPipe = Flow::litresPerSecond(requireFinite(total / catchment.count, rainFlow));
  return flow;
}

DesignFlowSizing sizeDesignFlow(const DesignFlowInputs &in, Flow perPipe, FormulaDatabase &database,
                                PipeCatalogue &pipes) {
  // Every search would "find" its smallest size for a flow of nothing or less.
  if (!(perPipe.ls() > 0) || !(perPipe.m3s() > 0))
    throw AppError(CalcMessages::nonPositiveFlow(perPipe.ls()));
  DesignFlowSizing sized;
  const PipeRecord record = pipeRecordOf(in, pipes);
  sized.dataProblem = record.dataProblem;
  if (in.isRoof())
    sized.standpipe = standpipeFor(in, perPipe, database);
  if (in.isDitch()) {
    DitchSection section;
    section.kind = in.material;
    section.width = in.ditchWidth;
    section.sideSlope = in.ditchSideSlope;
    section.roughness = in.ditchRoughness;
    section.gradient = in.slopePermille / 1000;
    sized.ditch = ditchDepthFor(section, perPipe);
  } else {
    sized.outfallPipe = smallestPipe(record, {perPipe, in.byInner, FullPipe, in.slopePermille, 0});
  }
  if (in.type == CalcType::RoofMulti)
    sized.suspended =
        smallestPipe(record, {perPipe, in.byInner, SuspendedFill, in.suspendedSlopePermille, 0});
  return sized;
}

QString designFlowText(const DesignFlowInputs &in, const Intensity &rain, const DesignFlow &flow,
                       const DesignFlowSizing &sized, const TextWidthMeasurer &measure) {
  QString text;
  CalcTextWriter w(text, measure);
  writeParameters(w, in);
  writeFlow(w, in, rain, flow);

  if (in.type == CalcType::RoofMulti) {
    w.line(QStringLiteral("[悬吊管计算(充满度0.8)]"));
    if (!sized.suspended || !sized.suspended->found)
      writeNotSized(w, sized.dataProblem,
                    QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！"));
    else
      writePipeResult(w, *sized.suspended);
  }
  if (in.isRoof()) {
    w.line(QStringLiteral("[立管计算]"));
    if (!sized.standpipe || !sized.standpipe->found || sized.standpipe->text.trimmed().isEmpty()) {
      writeTooLarge(w, QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！"));
    } else {
      w.line(pad(w, QStringLiteral("  最小管径 = %1").arg(sized.standpipe->text)) +
             QStringLiteral("排水能力 = %1(L/s)").arg(R(2, 2, sized.standpipe->flow)));
      w.line();
    }
  }

  const bool ditch = in.isDitch();
  const bool open = isOpenDitch(in.material);
  if (in.isRoof())
    w.line(QStringLiteral("[排出管计算(充满度1.0)]"));
  else if (!ditch)
    w.line(QStringLiteral("[管道计算(充满度1.0)]"));
  else if (open)
    w.line(QStringLiteral("[明沟计算]"));
  else
    w.line(QStringLiteral("[暗沟计算(充满度1.0)]"));

  if (!sized.outfallFound()) {
    writeNotSized(w, sized.dataProblem,
                  QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！"));
  } else if (sized.outfallPipe) {
    writePipeResult(w, *sized.outfallPipe);
  } else {
    const DitchSizing &d = *sized.ditch;
    const QString depth =
        open ? QStringLiteral("    明沟水深 = %1(m)") : QStringLiteral("    暗沟深度 = %1(m)");
    w.line(pad(w, depth.arg(R(3, 2, d.depth))) +
           pad(w, QStringLiteral("    排水能力 = %1(L/s)").arg(R(2, 2, d.capacity.ls()))));
    w.line(QStringLiteral("    流速 = %1(m/s)").arg(R(2, 2, d.velocity)));
    w.line();
  }
  return text;
}
