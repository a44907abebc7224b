#pragma once
// The expression builder: turns a formula record into the typeset fraction of the formula panel,
// the one-line display text (A_显示公式) and the calculation expression (A_计算公式) written for
// the evaluator's grammar (explicit "*", logarithms as 10gx and egx). The intensity function
// builds on it; the formula panel and the formula picture draw its panel texts.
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

// The three texts of one formula record.
struct FormulaTexts {
  FormulaPanelTexts panel;
  QString display;    // the one-line text, unit last ("q=167(1+0.8lgP)/(t+10)^0.7 (L/s.ha)")
  QString expression; // for the evaluator, with the letters P and t still in it
};

// The texts of `formula`; the record itself is left as it is.
FormulaTexts formulaTexts(const TFormulaObject &formula);

// The texts of the formula last asked for, kept while the fields they are made of (the type and
// the five coefficients) stay the same: runs that change only P or t reuse them.
class FormulaTextCache {
public:
  const FormulaTexts &textsOf(const TFormulaObject &formula);

private:
  bool holds(const TFormulaObject &formula) const;

  bool m_valid = false;
  std::int32_t m_type = 0;
  QString m_a1, m_c, m_a1c, m_b, m_n;
  FormulaTexts m_texts;
};

// Fills formula.A_显示公式 and formula.A_计算公式 with formulaTexts and returns the panel texts.
FormulaPanelTexts buildFormulaText(TFormulaObject &formula);
