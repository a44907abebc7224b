#include "engine/expression_values.h"

#include "common/number_format.h"

QString SubstituteDurationAndPeriod(QString expression, double t, double p) {
  expression.replace(u'T', formatGeneral(t), Qt::CaseInsensitive);
  expression.replace(u'P', formatGeneral(p), Qt::CaseInsensitive);
  return expression;
}
