#pragma once
// The eleven numeric input fields of the main window, described once.
//
// Everything that lists the fields — the window building its caption buttons and edits and
// reading them, the calculation type putting its defaults in, the engine naming a rejected field,
// linsuan-cli's options, the tests and benchmarks filling inputs — reads this table instead of
// spelling the fields out again. A new field is one new row here (and its CalcEdit value and
// CalcInputs member).
#include "engine/storm_calc_state.h"

#include <QString>
#include <array>
#include <span>

// The column of the input grid a field stands in at design; right-column edits keep a fixed
// width, left-column edits stretch with the window.
enum class FieldColumn { Left, Right };

struct CalcFieldInfo {
  CalcEdit edit;
  const char *objectName;    // objectName of the edit, e.g. "EditRepeatYear"
  QString CalcInputs::*text; // where a run finds the edit's text
  // The caption button in front of the edit: its objectName, design caption and tag (the
  // explanation picture a click shows; buttons that do not react keep their tag).
  const char *captionButton;
  QString caption;
  int hintTag;
  bool captionClickable;
  FieldColumn column;
  // Label of the error balloon between "出错：" and "数值有误，请检查！". Empty: taken from the
  // caption as shown (captionText below) without its colon. "%1" stands for 明沟 or 暗沟.
  QString balloonLabel;
  QString CalcInputs::*captionText; // the caption a run is given, for labels taken from it
  const char *cliOption;            // linsuan-cli's option, e.g. "--P"
  QString initialText;              // text of the edit at design
  QString placeholder;              // shown while the edit is empty; may be empty
  // Text the edit gets when calculation type 1 … 4 is chosen; empty: the edit keeps its text.
  std::array<QString, 4> typeDefaults;
  const char *gloss; // what the (pinyin) name means, in English
};

// Every field, in the order of CalcEdit.
std::span<const CalcFieldInfo> calcFields();
const CalcFieldInfo &calcField(CalcEdit edit);

// The default text of `edit` for `type`, or empty when choosing the type leaves the edit as it is.
const QString &typeDefault(const CalcFieldInfo &field, CalcType type);

// What else choosing a calculation type sets: the 1-based position of the material selected in
// the pipe list (before the ditch kinds come or go), and whether the list offers the ditch kinds.
int defaultMaterialPosition(CalcType type);
bool offersDitchKinds(CalcType type);

// Captions that change with the type and the material; the balloon labels of the duration and
// slope fields follow them.
QString slopeCaption(CalcType type, bool ditch);   // btn_HengGuanPoDu
QString stormTimeCaption(CalcType type);           // btn_StormTime
QString pipeNumCaption(CalcType type, bool ditch); // btn_CalcAreaNum
QString pipeCaption(CalcType type);                // btn_Pipe

// The edits as they stand at design: every field's initial text, type 1 checked. Material,
// province, city and the check boxes are left to the caller.
CalcInputs designInputs();
// The edits after `type` was chosen: the design texts with the type's defaults over them, and
// the captions the type shows for a pipe material.
CalcInputs defaultInputs(CalcType type);

// The balloon label of `edit` for a run with `inputs` ("[重现期P]", "[降雨历时t(分钟)]",
// "[明沟宽度]" …).
QString balloonLabel(CalcEdit edit, const CalcInputs &inputs);
