// The tools: the pipe and the ditch, as their windows compute.
#include "cli/cli_command.h"
#include "common/app_error.h"
#include "hydraulics/ditch_hydraulics.h"
#include "tools/ditch_tool.h"
#include "tools/pipe_tool.h"

namespace {

// The flow unit of the tools' --flow-unit, L/s when not given.
ToolFlowUnit toolFlowUnit(const Parsed &p) {
  const QString unit = p.values.value(QStringLiteral("--flow-unit"), QStringLiteral("L/s"));
  const qsizetype index = toolFlowUnitNames().indexOf(unit);
  if (index < 0)
    throw UsageError{QStringLiteral(
        "--flow-unit 只能是 L/s、m3/s 或 m3/h / --flow-unit must be L/s, m3/s or m3/h")};
  return ToolFlowUnit(index);
}

// A value option the command cannot do without.
QString required(const Parsed &p, const QString &name, const QString &command) {
  if (!p.values.contains(name))
    throw UsageError{QStringLiteral("%1 需要 %2 / %1 needs %2").arg(command, name)};
  return p.values[name];
}

// Exactly one of two value options.
bool firstOfTwo(const Parsed &p, const QString &first, const QString &second) {
  const bool a = p.values.contains(first);
  if (a == p.values.contains(second))
    throw UsageError{
        QStringLiteral("%1 与 %2 须给出且只给出一个 / give one of %1, %2").arg(first, second)};
  return a;
}

int commandPipe(CliSession &session, const Parsed &p) {
  if (p.flags.contains(QStringLiteral("--inner")) && p.flags.contains(QStringLiteral("--no-inner")))
    throw UsageError{
        QStringLiteral("--inner 与 --no-inner 只能选一个 / choose one of --inner, --no-inner")};
  PipeToolInputs in;
  in.material = required(p, QStringLiteral("--material"), QStringLiteral("pipe"));
  in.flowText = required(p, QStringLiteral("--flow"), QStringLiteral("pipe"));
  in.flowUnit = toolFlowUnit(p);
  in.bySlope = firstOfTwo(p, QStringLiteral("--slope"), QStringLiteral("--diameter"));
  in.slopeText = p.values.value(QStringLiteral("--slope"));
  in.diameterText = p.values.value(QStringLiteral("--diameter"));
  in.byInner = !p.flags.contains(QStringLiteral("--no-inner"));
  // The tool offers the pipe materials of the list, without the ditch kinds.
  const QStringList materials = session.pipeNames(CalcType::RoofSingle);
  if (const QString problem = session.pipeFileProblem(); !problem.isEmpty())
    err(problem + u'\n');
  if (!materials.contains(in.material))
    throw InputError{Messages::ErrorPrefix +
                     QStringLiteral("没有管道材质“%1”").arg(quotedExcerpt(in.material, 40))};
  const PipeToolOutcome o = calcPipe(session.pipes(), in);
  switch (o.status) {
  case PipeToolOutcome::Status::InputRejected:
    throw InputError{o.balloonText};
  case PipeToolOutcome::Status::Failed:
    throw InputError{o.messageText};
  case PipeToolOutcome::Status::Done:
    break;
  }
  out(o.resultLine + u'\n');
  return 0;
}

int commandDitch(CliSession &, const Parsed &p) {
  DitchToolInputs in;
  in.kind = required(p, QStringLiteral("--kind"), QStringLiteral("ditch"));
  if (!ditchKinds().contains(in.kind))
    throw UsageError{QStringLiteral("--kind 只能是 %1 / --kind must be one of them")
                         .arg(ditchKinds().join(QStringLiteral("、")))};
  in.widthText = required(p, QStringLiteral("--width"), QStringLiteral("ditch"));
  in.roughnessText = required(p, QStringLiteral("--roughness"), QStringLiteral("ditch"));
  in.gradientText = required(p, QStringLiteral("--gradient"), QStringLiteral("ditch"));
  in.sideSlopeText = p.values.value(QStringLiteral("--side-slope"), in.sideSlopeText);
  in.byDepth = firstOfTwo(p, QStringLiteral("--depth"), QStringLiteral("--flow"));
  if (in.byDepth && p.values.contains(QStringLiteral("--flow-unit")))
    throw UsageError{QStringLiteral("--flow-unit 只用于 --flow / --flow-unit goes with --flow")};
  in.depthText = p.values.value(QStringLiteral("--depth"));
  in.flowText = p.values.value(QStringLiteral("--flow"));
  in.flowUnit = toolFlowUnit(p);
  const DitchToolOutcome o = calcDitch(in);
  switch (o.status) {
  case DitchToolOutcome::Status::InputRejected:
    throw InputError{o.balloonText};
  case DitchToolOutcome::Status::Failed:
    throw InputError{o.resultLine.isEmpty() ? o.messageText : o.resultLine};
  case DitchToolOutcome::Status::Done:
    break;
  }
  out(o.resultLine + u'\n');
  return 0;
}

} // namespace

QList<Command> toolCommands() {
  return {
      {QStringLiteral("pipe"),
       1,
       {"--material", "--flow", "--flow-unit", "--slope", "--diameter"},
       {"--inner", "--no-inner"},
       commandPipe},
      {QStringLiteral("ditch"),
       1,
       {"--kind", "--width", "--roughness", "--gradient", "--side-slope", "--depth", "--flow",
        "--flow-unit"},
       {},
       commandDitch},
  };
}
