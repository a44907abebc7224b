#pragma once
// The rain-pipe sizing tool without its window: for a material and a design flow, the smallest
// listed diameter that carries the flow at a given slope (known slope), or the smallest whole ‰
// at which a chosen diameter carries it (known diameter). The window (TFormPipeCalc) and
// `linsuan-cli pipe` both run calcPipe and show what it returns.
#include "hydraulics/pipe_catalogue.h"
#include "tools/tool_input.h"

#include <QString>
#include <QStringList>

namespace PipeToolTexts {
inline const QString FlowLabel = QStringLiteral("[雨水流量]");
inline const QString SlopeLabel = QStringLiteral("[管道坡度]");
inline const QString SlopeTooSmall =
    QStringLiteral("坡度太小，没有相应的管径，请增大坡度或选择其它管道材质");
inline const QString DiameterTooSmall =
    QStringLiteral("管径太小，超出流速限制：金属管10m/s;非金属管5m/s");
// Known diameter with none chosen, or one the material does not list.
inline const QString NoDiameterChosen = QStringLiteral("请先选择雨水管径");
inline const QString DiameterNotListed = QStringLiteral("管道材质“%1”没有管径%2"); // material, DN
} // namespace PipeToolTexts

struct PipeToolInputs {
  QString material;
  QString flowText;
  ToolFlowUnit flowUnit = ToolFlowUnit::Ls;
  bool byInner = true;
  bool bySlope = true;  // known slope (rb_ByPoDu); false: known diameter (rb_ByDiameter)
  QString slopeText;    // ‰, known slope
  QString diameterText; // the chosen diameter item (dn110), known diameter; empty: none
};

struct PipeToolOutcome {
  enum class Status {
    Done,          // resultLine is the new result
    InputRejected, // an edit's value is wrong: balloon on balloonControl, nothing calculated
    Failed,        // the search found nothing: messageText in an error box
  };
  Status status = Status::Done;
  QString balloonControl; // objectName of the control (edt_Flow, edt_PoDu, cbb_Diameter)
  QString balloonText;
  QString messageText;
  QString resultLine;   // lbl_RealFlow
  QString diameterItem; // known slope: the item found (prefix + diameter), to select
  QString slopeText;    // known diameter: the slope found, for edt_PoDu
};

// The items of the diameter list: prefix + each nominal diameter (dn110).
QStringList pipeDiameterItems(const PipeRecord &record);

PipeToolOutcome calcPipe(PipeCatalogue &pipes, const PipeToolInputs &in);

// The flow the tool opens with: the main window's flow per pipe, rounded as it shows it ("%g").
QString pipeToolStartFlow(double flowLs);
