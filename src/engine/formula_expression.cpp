#include "engine/formula_expression.h"

#include "engine/unit_conversion.h"

#include <utility>

namespace {

bool has(std::int32_t type, std::int32_t bits) {
  return (type & bits) == bits;
}

bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Replaces every `pattern` (letter case ignored) by `replacement`; a product sign goes before
// the replacement where a digit stands right before it, as the text "0.1lgP" means 0.1·lgP.
void replaceLogarithm(QString &text, QLatin1String pattern, QLatin1String replacement) {
  QString out;
  qsizetype from = 0;
  for (qsizetype at; (at = text.indexOf(pattern, from, Qt::CaseInsensitive)) >= 0;
       from = at + pattern.size()) {
    out.append(QStringView(text).sliced(from, at - from));
    if (!out.isEmpty() && isDigit(out.back()))
      out.append(u'*');
    out.append(replacement);
  }
  if (from == 0)
    return;
  out.append(QStringView(text).sliced(from));
  text = out;
}

// The evaluator knows no implicit products and writes logarithms as a two-operand operator
// (10gx, egx), so the expression is rewritten for it.
QString finishExpression(const QString &text) {
  QString out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) {
    if (c == u'(' && !out.isEmpty() && isDigit(out.back()))
      out.append(u'*');
    out.append(c);
  }
  out.replace(u'p', QLatin1String("*p"));
  out.replace(u'P', QLatin1String("*p"));
  replaceLogarithm(out, QLatin1String("lg*P"), QLatin1String("(10gP)"));
  replaceLogarithm(out, QLatin1String("lg(*P"), QLatin1String("10g(P"));
  replaceLogarithm(out, QLatin1String("ln*P"), QLatin1String("(egP)"));
  replaceLogarithm(out, QLatin1String("ln(*P"), QLatin1String("eg(P"));
  return out;
}

} // namespace

FormulaTexts formulaTexts(const TFormulaObject &formula) {
  const std::int32_t type = formula.Formula_Type;
  const QString &a1 = formula.a1;
  const QString &c = formula.c;
  const QString &a1c = formula.a1c;
  const QString &b = formula.b;
  const QString &n = formula.n;

  FormulaPanelTexts panel;
  if (has(type, FormulaType::GivesI))
    panel.left = QStringLiteral("i=");
  else if (has(type, FormulaType::GivesQ))
    panel.left = QStringLiteral("q=");

  QString g;
  if (has(type, FormulaType::Log10))
    g = QStringLiteral("lg");
  else if (has(type, FormulaType::LogE))
    g = QStringLiteral("ln");

  QString display = panel.left;
  QString expression;

  if (a1.trimmed() != QLatin1String("@")) {
    if (has(type, FormulaType::Style2)) {
      const bool withLog = a1c.trimmed() != QLatin1String("0");
      panel.top = withLog ? QStringLiteral("%1+%2%3P").arg(a1, a1c, g) : a1;
      panel.bottom1 = QStringLiteral("(t+%1)").arg(b);
      panel.bottom2 = n;
      if (withLog) {
        display += QStringLiteral("(%1+%2%3P)/(t+%4)^%5").arg(a1, a1c, g, b, n);
        expression += QStringLiteral("(%1+%2*%3P)/(t+%4)^(%5)").arg(a1, a1c, g, b, n);
      } else {
        display += QStringLiteral("(%1)/(t+%2)^%3").arg(a1, b, n);
        expression += QStringLiteral("(%1)/(t+%2)^(%3)").arg(a1, b, n);
      }
    } else if (has(type, FormulaType::Style1)) {
      const bool withLog = c.trimmed() != QLatin1String("0");
      panel.top = withLog ? QStringLiteral("%1(1+%2%3P)").arg(a1, c, g) : a1;
      // b may carry its own sign: (t-2.5), and (t+3) rather than (t++3).
      const bool signed_ = b.startsWith(u'+') || b.startsWith(u'-');
      const QString bz = (signed_ ? QString() : QStringLiteral("+")) + b;
      panel.bottom1 = QStringLiteral("(t%1)").arg(bz);
      panel.bottom2 = n;
      if (withLog) {
        display += QStringLiteral("%1(1+%2%3P)/(t%4)^%5").arg(a1, c, g, bz, n);
        expression = QStringLiteral("%1*(1+%2*%3P)/(t%4)^(%5)").arg(a1, c, g, bz, n);
      } else {
        display += QStringLiteral("%1/(t%2)^%3").arg(a1, bz, n);
        expression = QStringLiteral("%1/(t%2)^(%3)").arg(a1, bz, n);
      }
    }
  } else {
    // Free form: c is the whole numerator, a1c the whole denominator.
    panel.top = c;
    panel.bottom1 = a1c;
    if (a1c.trimmed() == QLatin1String("1")) {
      display += c;
      expression += QStringLiteral("(%1)").arg(c);
    } else {
      display += QStringLiteral("%1/%2").arg(c, a1c);
      expression += QStringLiteral("(%1)/(%2)").arg(c, a1c);
    }
  }

  // The panel and the picture write the unit properly; the one-line text keeps the form the
  // calculation text has always carried, "(L/s.ha)", which sheets and users' documents quote.
  QString lineUnit;
  if (has(type, FormulaType::UnitMmH)) {
    panel.right = u'(' + UnitLabels::IntensityMmH + u')';
    lineUnit = QStringLiteral("(mm/h)");
  } else if (has(type, FormulaType::UnitMmMin)) {
    panel.right = u'(' + UnitLabels::IntensityMmMin + u')';
    lineUnit = QStringLiteral("(mm/min)");
  } else if (has(type, FormulaType::UnitLSha)) {
    panel.right = u'(' + UnitLabels::IntensityQ + u')';
    lineUnit = QStringLiteral("(L/s.ha)");
  }

  return {panel, display + QLatin1Char(' ') + lineUnit, finishExpression(expression)};
}

bool FormulaTextCache::holds(const TFormulaObject &formula) const {
  return m_valid && m_type == formula.Formula_Type && m_a1 == formula.a1 && m_c == formula.c &&
         m_a1c == formula.a1c && m_b == formula.b && m_n == formula.n;
}

const FormulaTexts &FormulaTextCache::textsOf(const TFormulaObject &formula) {
  if (!holds(formula)) {
    m_texts = formulaTexts(formula);
    m_type = formula.Formula_Type;
    m_a1 = formula.a1;
    m_c = formula.c;
    m_a1c = formula.a1c;
    m_b = formula.b;
    m_n = formula.n;
    m_valid = true;
  }
  return m_texts;
}

FormulaPanelTexts buildFormulaText(TFormulaObject &formula) {
  FormulaTexts texts = formulaTexts(formula);
  formula.A_显示公式 = std::move(texts.display);
  formula.A_计算公式 = std::move(texts.expression);
  return texts.panel;
}
