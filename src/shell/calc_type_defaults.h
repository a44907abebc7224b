#pragma once
// What a calculation type puts into the input fields when it is chosen, and the captions that
// depend on the type and the material (the input labels of the error hints come from them).
#include "engine/storm_calc_state.h"

#include <QString>

struct CalcTypeDefaults {
  QString repeatYear;
  QString stormTime; // t, or t1 for the outdoor detailed calculation
  QString runoffCoefficient;
  QString slope;
  QString suspendedSlope; // empty where the type has no suspended pipe
  QString pipeNum;        // empty for the outdoor detailed calculation
  QString flowK;          // empty where the type has no k
  QString ditchWidth;
  QString ditchRoughness;
  int materialPosition = 0; // 1-based position of the material selected in the pipe list
  bool ditchKindsOffered = false;
};

CalcTypeDefaults DefaultsForCalcType(CalcType type);

// Design texts of the edits that no type changes.
namespace DesignTexts {
inline const QString FlowArea = QStringLiteral("500");
inline const QString SideSlope = QStringLiteral("2.0");
inline const QString DitchWidth = QStringLiteral("0.40");
inline const QString DitchRoughness = QStringLiteral("0.013");
} // namespace DesignTexts

// Caption of btn_HengGuanPoDu for the type and material.
QString SlopeCaption(CalcType type, bool ditch);
// Caption of btn_StormTime for the type.
QString StormTimeCaption(CalcType type);
// Caption of btn_CalcAreaNum for the type and material.
QString PipeNumCaption(CalcType type, bool ditch);
