#pragma once
// CalcDesignFlow: the sizing after the intensity for the roof types and the outdoor estimate —
// standpipe (Table_G), suspended pipe (fill 0.8), outfall pipe or ditch — and the sizing part of
// the calculation text. A size that cannot be found is no error: the text says so with its "×"
// lines; a custom material whose data cannot be used says so instead. A flow per pipe or ditch
// ≤ 0 is refused with AppError before anything is sized or written; database errors propagate as
// AppError.
#include "common/number_format.h"
#include "engine/storm_calc_state.h"
#include "engine/storm_engine.h"

class FormulaDatabase;
class PipeCatalogue;

struct DesignFlowContext {
  FormulaDatabase &database; // Table_G
  PipeCatalogue &pipes;      // the materials the pipes are sized from
  TextWidthMeasurer measure; // the memo font's text width, for the aligned result lines
};

void CalcDesignFlow(StormCalcState &state, CalcType calcType, const DesignFlowContext &context);

// Plugs the sizing into an engine as its last step; the context must outlive the engine.
void InstallDesignFlow(StormEngine &engine, const DesignFlowContext &context);
