#pragma once
// BuildFormulaText: turns a formula record into the typeset fraction of the formula panel, the
// one-line display text A_显示公式 and the calculation expression A_计算公式 written for the
// evaluator's grammar (explicit "*", logarithms as 10gx and egx).
#include "catalogue/formula_object.h"

#include <QString>

// The five texts of the formula panel.
struct FormulaPanelTexts {
  QString left;    // result symbol, "i=" or "q="
  QString top;     // numerator
  QString bottom1; // the bracket with t
  QString bottom2; // the exponent n
  QString right;   // unit
};

// Fills formula.A_显示公式 and formula.A_计算公式 and returns the panel texts.
FormulaPanelTexts BuildFormulaText(TFormulaObject &formula);
