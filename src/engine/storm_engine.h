#pragma once
// StormEngine: one calculation of the main window (MyCalcFuncMain) on a StormCalcState.
//
// A run reads as its steps: the input checks fill AllData, the city rules adjust P (or refuse
// it), the city's kind of automatic choice decides how the intensity is found (the selected
// formula, choice by P and t, interpolation or the direct table), and the finish says what the
// window shows. The intensity itself, the rules and the choice are the pure functions of
// engine/intensity.h; this driver writes their answers into the state the window mirrors (the
// text, AllData, the entry selected, the formula used in SpareFormula) and never into a record
// of the city's list. It computes no flow: the design flow and the sizing after the intensity
// are plugged in as designFlowStep. The engine never shows anything itself; errors inside a run
// end as CalcOutcome::messageText.
#include "common/number_format.h"
#include "engine/calc_text_writer.h"
#include "engine/intensity.h"
#include "engine/storm_calc_state.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class FormulaDatabase;

class StormEngine {
public:
  // The state, the database (autocity and substorm queries) and the width measurer of the
  // memo's font must outlive the engine.
  StormEngine(StormCalcState &state, FormulaDatabase &database, TextWidthMeasurer measure);

  // The design flow and the pipe and ditch sizing after the intensity (last step of evaluating a
  // formula, not for the outdoor detailed calculation), given the intensity the run found. The
  // driver itself computes no flow. Empty: nothing is sized.
  std::function<void(StormCalcState &state, const CalcInputs &inputs, const Intensity &intensity)>
      designFlowStep;

  // One complete calculation.
  CalcOutcome MyCalcFuncMain(const CalcInputs &inputs);

  // Reads `text` into `target`. False for a text that is no number ("." decimal separator
  // only), for 0 with rejectZero, and for the return period ("[重现期P]") at or below 0, or
  // below 1 for the cities 成都 and 广汉. `target` is written even when false is returned.
  static bool CheckInputValue(const QString &text, double &target, bool rejectZero,
                              const QString &label, const QString &city);
  // "出错：" + label + "数值有误，请检查！"
  static QString inputErrorText(const QString &label);

  // The table lookup of a TableLookup city, on the state; errors throw AppError. It reads the
  // inputs of the run in progress (or of the last run when called on its own).
  void LookupTableAndCalc();
  void WriteTableResultText(double q);

  const CalcInputs &inputs() const { return m_inputs; }
  void setInputs(const CalcInputs &inputs) { m_inputs = inputs; }

private:
  // The steps of MyCalcFuncMain. The first two return false when the run stops there (with the
  // balloon or the refusal in `out`); findIntensity returns false when no formula is selected.
  bool checkInputs(CalcOutcome &out);
  bool applyCityRules(CalcOutcome &out);
  bool findIntensity();
  void finishRun(CalcOutcome &out);

  CalcTextWriter writer() { return CalcTextWriter(m_state.CalcText, m_measure); }
  // The intensity of `formula` (a record or a formula made for P) at the run's P and t, written
  // into the text and AllData; then the flow and the sizing.
  void evaluateFormula(const TFormulaObject &formula);
  // The automatic choice over the city's formulas at the run's P and t; selects the entry of a
  // chosen record.
  FormulaChoice chooseByCondition(AutoChoiceKind kind);
  void autoChooseOrNotice(AutoChoiceKind kind);
  void autoChooseOrClear(AutoChoiceKind kind);
  void interpolateAndCalc();
  void useFormula(const TFormulaObject &formula);
  void showNoFormula();
  [[noreturn]] void throwNoFormula();
  void renameAndSelectPlaceholder(const QString &text);
  void storeIntensity(const Intensity &intensity);

  StormCalcState &m_state;
  FormulaDatabase &m_db;
  TextWidthMeasurer m_measure;
  CalcInputs m_inputs;
  bool m_intensityComputed = false;
  Intensity m_intensity;             // what storeIntensity stored, when m_intensityComputed
  QStringList m_notes;               // the period conversion and an extrapolation, for m_intensity
  std::optional<QString> m_memoText; // set when a step puts CalcText into the memo itself
  FormulaTextCache m_formulaTexts;   // outlives the run: the next keystroke's formula is the same
};
