#include "engine/formula_condition.h"

#include "common/common_texts.h"
#include "common/number_format.h"

#include <QStringList>

bool conditionHolds(const QString &condition, double p, double t) {
  if (condition.isEmpty())
    return true;
  const QStringList pieces = condition.split(u'|');
  qsizetype held = 0;
  for (const QString &raw : pieces) {
    const QString piece = CommonTexts::asciiUpper(raw);
    const double limit = requireNumber(piece.mid(2));
    // One test per variable: the first head of each kind that occurs in the piece.
    const auto test = [&](QChar var, double value) {
      const QChar heads[] = {u'=', u'>', u'≥', u'<', u'≤'};
      for (const QChar h : heads) {
        if (!piece.contains(QString(var) + h))
          continue;
        bool holds = false;
        switch (h.unicode()) {
        case u'=':
          holds = value == limit;
          break;
        case u'>':
          holds = value > limit;
          break;
        case u'≥':
          holds = value >= limit;
          break;
        case u'<':
          holds = value < limit;
          break;
        default:
          holds = value <= limit;
          break;
        }
        if (holds)
          ++held;
        return;
      }
    };
    test(u'P', p);
    test(u'T', t);
  }
  return held == pieces.size();
}
