#pragma once
// The calculation state of the main window and what one run reads and returns, without widgets.
//
// Map:
//  - StormCalcState holds what the main window calculates with: AllData, CalcText, the city's
//    formula list (records, drop-down entries with the placeholder "临时", selection),
//    SpareFormula (the formula used), CurrentFormula and what the formula panel shows. A
//    CalcSession owns one; the window mirrors it into its widgets after every run.
//  - CalcInputs is what the window reads from its controls for one run; the fields are
//    described in engine/calc_fields.h.
//  - StormEngine (engine/storm_engine.h) runs one calculation and returns a CalcOutcome that says
//    what the window shows (nothing, an input balloon, an error box, the memo text).
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_object.h"
#include "common/common_texts.h"
#include "engine/all_data.h"
#include "engine/formula_expression.h"
#include "engine/intensity.h"

#include <QString>
#include <optional>

// What the formula panel (PanelFormula) shows.
struct FormulaPanelState {
  FormulaPanelTexts texts; // the five labels, as the last buildFormulaText left them
  // LabelFormulaLeft, LabelFormulaRight and PanelMid; hidden when a value or "没有对应的公式"
  // stands in the panel instead of a formula.
  bool formulaVisible = true;
  QString caption; // caption of PanelFormula itself: "", "没有对应的公式" or "q = … L/(s·ha)"
};

// The calculation state of the main window.
class StormCalcState {
public:
  TAllData AllData;
  QString CalcText; // the calculation text under construction; lines end with CR LF
  // The city's formulas (CityFormulas, owned there) and the drop-down entries.
  CityFormulaList FormulaList;
  // The formula the last run evaluated, as it was used: a copy of the city's record (with its
  // id), the record with its P- and t-dependent coefficients computed, or the formula made by
  // interpolation (both without an id). The records of FormulaList are never written by a run.
  TFormulaObject SpareFormula;
  // &SpareFormula after a run that evaluated a formula; the city's first record after a table
  // lookup (its source and area); nullptr when no formula was used. Never owned. Whoever
  // rebuilds FormulaList sets it to nullptr first.
  TFormulaObject *CurrentFormula = nullptr;
  FormulaPanelState Panel;
};

// Calculation types (the four radio buttons; the value is the tag stored in the settings).
enum class CalcType { RoofSingle = 1, RoofMulti = 2, OutdoorEstimate = 3, OutdoorDetail = 4 };

// The eleven numeric edits of the main window (described in engine/calc_fields.h, in this order).
enum class CalcEdit {
  EditRepeatYear,
  EditStormTime,
  EditFlowK,
  EditFlowArea,
  EditRunoffCoefficient,
  EditPipeNum,
  EditHengGuanPoDu,
  EditXuanDiaoGuanPoDu,
  EditGouKuan,
  EditGouCuCaoXiShu,
  EditBianPoXiShu,
};
// The objectName of the edit ("EditRepeatYear", …).
QString calcEditObjectName(CalcEdit edit);

// What one run reads from the window.
struct CalcInputs {
  CalcType calcType = CalcType::RoofSingle; // the checked radio button
  // Texts of the edits as they stand.
  QString EditRepeatYear;
  QString EditStormTime;
  QString EditFlowK;
  QString EditFlowArea;
  QString EditRunoffCoefficient;
  QString EditPipeNum;
  QString EditHengGuanPoDu;
  QString EditXuanDiaoGuanPoDu;
  QString EditGouKuan;
  QString EditGouCuCaoXiShu;
  QString EditBianPoXiShu;
  // Captions as shown; the input labels are taken from them (without the trailing colon).
  QString btn_StormTimeCaption = CommonTexts::stormTimeCaption;
  QString btn_HengGuanPoDuCaption = QStringLiteral("排出管坡度(‰)：");
  QString pipeMaterial;                // selected entry of cbb_Pipe
  bool calcByInner = false;            // chk_CalcByInner
  bool showMainFOnly = false;          // chk_ShowMainFOnly
  QString province;                    // selected entry of cbb_Province
  QString city;                        // selected entry of cbb_City
  bool scrollCalcBookToBottom = false; // menu_ScrollCalcBookToBotoom
  bool standardChecks = false;         // menu_StandardChecks: the checks below the text
  bool isInitializing = false;         // IsInitializing

  QString text(CalcEdit edit) const;
  void setText(CalcEdit edit, const QString &text);
};

// What the window shows after a run. Before every run it hides the balloon, empties the memo
// and shows the formula labels; then it applies this and mirrors the state.
struct CalcOutcome {
  enum class Status {
    Skipped,       // IsInitializing: nothing calculated
    InputRejected, // an edit holds an unacceptable number: balloon
    Refused,       // 甘肃-平凉 with P = 1 or 4: message box
    Failed,        // an error during the run: partial text in the memo and message box
    Finished,      // the run went to its end (with or without an intensity)
  };
  Status status = Status::Skipped;
  // Input balloon: focus this edit and show balloonText ("出错：[label]数值有误，请检查！").
  std::optional<CalcEdit> balloonEdit;
  QString balloonText;
  // Message box text (title "错误", error icon); empty for none.
  QString messageText;
  // The memo's content after the run (the memo is always emptied first).
  QString memoText;
  // Move the memo's caret to the end of its text.
  bool scrollToEnd = false;
  // This run found the intensity in `intensity` and AllData's intensity fields (a later step may
  // still fail). When false those fields hold an earlier run's and must not be shown as this one's.
  bool intensityComputed = false;
  // The intensity this run found (with the formula used and the notes), when it found one.
  std::optional<Intensity> intensity;
};
