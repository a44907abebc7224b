#include "engine/expression_values.h"

#include "common/number_format.h"

QString substituteDurationAndPeriod(QString expression, double t, double p) {
  expression.replace(u'T', formatPlainDecimal(t), Qt::CaseInsensitive);
  expression.replace(u'P', formatPlainDecimal(p), Qt::CaseInsensitive);
  return expression;
}
