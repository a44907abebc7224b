#include "tools/pipe_tool.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "hydraulics/pipe_hydraulics.h"

namespace {
constexpr double FullPipe = 1;

PipeToolOutcome rejected(const char *control, const QString &text) {
  PipeToolOutcome o;
  o.status = PipeToolOutcome::Status::InputRejected;
  o.balloonControl = QString::fromLatin1(control);
  o.balloonText = text;
  return o;
}

PipeToolOutcome failed(const QString &message) {
  PipeToolOutcome o;
  o.status = PipeToolOutcome::Status::Failed;
  o.messageText = message;
  return o;
}

QString sig(double value) {
  return formatSignificant(2, 2, value);
}

// Full-pipe velocity as the ditch tool and the calculation text show it: two decimals.
QString velocityText(double velocity) {
  return QString::number(velocity, 'f', 2);
}
} // namespace

QStringList pipeDiameterItems(const PipeRecord &record) {
  QStringList items;
  items.reserve(record.diameters.size());
  for (const QString &d : record.diameters)
    items.append(record.prefix + d);
  return items;
}

QString pipeToolStartFlow(double flowLs) {
  return QString::asprintf("%g", roundSignificant(2, 2, flowLs));
}

PipeToolOutcome calcPipe(PipeCatalogue &pipes, const PipeToolInputs &in) {
  double value = 0;
  if (!checkToolValue(in.flowText, value))
    return rejected("edt_Flow", toolValueErrorText(PipeToolTexts::FlowLabel));
  PipeRequest request;
  request.flow = toolFlowInUnits(value, in.flowUnit);
  request.byInner = in.byInner;
  request.fillRatio = FullPipe;

  const PipeRecord record = pipes.GetPipeRecord(in.material);
  // A custom material whose data cannot be used would otherwise read as "slope too small".
  if (!record.dataProblem.isEmpty())
    return failed(record.dataProblem);

  if (in.bySlope) {
    if (!checkToolValue(in.slopeText, request.slopePermille))
      return rejected("edt_PoDu", toolValueErrorText(PipeToolTexts::SlopeLabel));
    const PipeSizing sized = smallestPipe(record, request);
    if (!sized.found)
      return failed(PipeToolTexts::SlopeTooSmall);
    const Flow capacity = sized.capacity();
    PipeToolOutcome o;
    o.diameterItem = sized.prefix + formatGeneral(sized.diameter);
    o.resultLine = QStringLiteral("管径：%1；排水能力：%2L/s(%3m3/h)；流速：%4m/s")
                       .arg(o.diameterItem, sig(capacity.ls()), sig(capacity.m3h()),
                            velocityText(sized.velocity));
    return o;
  }

  if (in.diameterText.trimmed().isEmpty())
    return rejected("cbb_Diameter", PipeToolTexts::NoDiameterChosen);
  double diameter = 0;
  try {
    diameter = extractNumber(in.diameterText, true);
  } catch (const AppError &) {
    diameter = 0;
  }
  bool listed = false;
  for (const QString &d : record.diameters) {
    double n = 0;
    if (parseNumber(d, n) && n == diameter) {
      listed = true;
      break;
    }
  }
  if (!listed)
    return rejected("cbb_Diameter", PipeToolTexts::DiameterNotListed.arg(
                                        quotedExcerpt(in.material, 40),
                                        quotedExcerpt(in.diameterText.trimmed(), 20)));
  request.diameterMm = diameter;
  const PipeSizing sized = flattestSlope(record, request);
  if (!sized.found)
    return failed(PipeToolTexts::DiameterTooSmall);
  const Flow capacity = sized.capacity();
  PipeToolOutcome o;
  o.slopeText = sig(sized.slope);
  o.resultLine =
      QStringLiteral("坡度：%1‰；排水能力：%2L/s(%3m3/h)；流速：%4m/s")
          .arg(o.slopeText, sig(capacity.ls()), sig(capacity.m3h()), velocityText(sized.velocity));
  return o;
}
