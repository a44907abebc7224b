#pragma once
// The design flow and the sizing after the intensity, for the roof types and the outdoor
// estimate, as values:
//  - designFlow: the intensity q (the engine's Intensity) and the catchment give the unit flow
//    k·ψ·q, the total flow Q and the flow per pipe or ditch Q/n;
//  - sizeDesignFlow: that flow and the pipe or ditch inputs give the standpipe (Table_G), the
//    suspended pipe (fill 0.8) and the outfall pipe or ditch;
//  - designFlowText: the inputs and results give the sizing part of the calculation text.
// A size that cannot be found is no error: the text says so with its "×" lines; a custom
// material whose data cannot be used says so instead. A flow per pipe or ditch ≤ 0 is refused
// with AppError before anything is sized; database errors propagate as AppError. Nothing here
// keeps state between calls.
#include "common/number_format.h"
#include "engine/intensity.h"
#include "engine/storm_calc_state.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/flow.h"
#include "hydraulics/pipe_catalogue.h"
#include "hydraulics/pipe_hydraulics.h"

#include <QString>
#include <optional>

class FormulaDatabase;
class PipeCatalogue;

// The area that drains to the pipes or ditches being sized.
struct Catchment {
  double areaM2 = 0;     // F, m²
  double runoff = 0;     // ψ
  double correction = 1; // k
  double count = 1;      // n parallel pipes or ditches
};

struct DesignFlow {
  double unitFlowLsha = 0; // k·ψ·q, L/(s·ha)
  Flow total;              // Q = k·ψ·q·F / 10000
  Flow perPipe;            // Q / n: what each pipe or ditch is sized for
};

// Throws AppError when a flow leaves the range that can be computed.
DesignFlow designFlow(double qLsha, const Catchment &catchment);

// What the sizing is given besides the flow.
struct DesignFlowInputs {
  CalcType type = CalcType::OutdoorEstimate;
  double periodYears = 0; // P, for the text
  double durationMin = 0; // t, for the text
  Catchment catchment;
  QString material;                  // a pipe material or one of the ditch kinds
  bool byInner = false;              // pipes sized with their inner diameter
  double slopePermille = 0;          // the outfall pipe's or the ditch's slope
  double suspendedSlopePermille = 0; // multi-bucket roofs
  double ditchWidth = 0;             // B, m
  double ditchRoughness = 0;         // n
  double ditchSideSlope = 0;         // m; 0 for rectangles
  bool isDitch() const { return isDitchMaterial(material); }
  bool isRoof() const { return type == CalcType::RoofSingle || type == CalcType::RoofMulti; }
};

// What was sized; a part that the calculation type does not size stays empty.
struct DesignFlowSizing {
  std::optional<StandpipeResult> standpipe; // roof types
  std::optional<PipeSizing> suspended;      // multi-bucket roofs
  std::optional<PipeSizing> outfallPipe;    // pipe materials
  std::optional<DitchSizing> ditch;         // ditch kinds
  // Why the material's data cannot be used; empty when it can.
  QString dataProblem;
  // The outfall pipe or the ditch was found.
  bool outfallFound() const { return outfallPipe ? outfallPipe->found : (ditch && ditch->found); }
};

DesignFlowSizing sizeDesignFlow(const DesignFlowInputs &inputs, Flow perPipe,
                                FormulaDatabase &database, PipeCatalogue &pipes);

// The sizing part of the calculation text, lines ending with CR LF; `measure` is the memo
// font's text width, for the aligned result lines.
// The intensity is the engine's answer: q in L/(s·ha), and i in mm/h as the text shows it (it
// comes from the formula's own unit, so it is taken as found rather than derived from q).
QString designFlowText(const DesignFlowInputs &inputs, const Intensity &rain,
                       const DesignFlow &flow, const DesignFlowSizing &sizing,
                       const TextWidthMeasurer &measure);
