#include "presentation/condition_text.h"

#include <QList>
#include <QStringList>

namespace {

struct Bound {
  QChar variable; // 'P' or 't'
  QString op;     // = > ≥ < ≤
  QString value;
};

bool isLower(const QString &op) {
  return op == u">" || op == u"≥";
}
bool isUpper(const QString &op) {
  return op == u"<" || op == u"≤";
}
// The operator read from the right: 1 ≤ P for P ≥ 1.
QString mirrored(const QString &op) {
  return op == u">" ? QStringLiteral("<") : QStringLiteral("≤");
}

bool isNumber(const QString &text) {
  bool ok = false;
  text.toDouble(&ok);
  return ok;
}

bool parsePiece(const QString &raw, Bound &bound) {
  const QString piece = raw.trimmed();
  if (piece.size() < 3)
    return false;
  const QChar head = piece.front().toUpper();
  if (head != u'P' && head != u'T')
    return false;
  bound.variable = head == u'P' ? u'P' : u't';
  QString rest = piece.mid(1).trimmed();
  static const QList<std::pair<QString, QString>> operators{
      {QStringLiteral(">="), QStringLiteral("≥")}, {QStringLiteral("<="), QStringLiteral("≤")},
      {QStringLiteral("≥"), QStringLiteral("≥")},  {QStringLiteral("≤"), QStringLiteral("≤")},
      {QStringLiteral(">"), QStringLiteral(">")},  {QStringLiteral("<"), QStringLiteral("<")},
      {QStringLiteral("="), QStringLiteral("=")}};
  for (const auto &[written, shown] : operators) {
    if (rest.startsWith(written)) {
      bound.op = shown;
      bound.value = rest.mid(written.size()).trimmed();
      return isNumber(bound.value);
    }
  }
  return false;
}

} // namespace

QString readableCondition(const QString &condition) {
  const QString text = condition.trimmed();
  if (text.isEmpty())
    return text;
  QList<Bound> bounds;
  for (const QString &piece : text.split(u'|')) {
    Bound bound;
    if (!parsePiece(piece, bound))
      return text;
    bounds.append(bound);
  }
  QStringList parts;
  QList<bool> used(bounds.size(), false);
  for (qsizetype i = 0; i < bounds.size(); ++i) {
    if (used[i])
      continue;
    used[i] = true;
    const Bound &first = bounds[i];
    // A lower and an upper bound of one variable read as one range, lower bound first.
    qsizetype partner = -1;
    if (isLower(first.op) || isUpper(first.op)) {
      for (qsizetype j = i + 1; j < bounds.size() && partner < 0; ++j)
        if (!used[j] && bounds[j].variable == first.variable &&
            (isLower(first.op) ? isUpper(bounds[j].op) : isLower(bounds[j].op)))
          partner = j;
    }
    if (partner < 0) {
      parts.append(QStringLiteral("%1 %2 %3").arg(first.variable).arg(first.op, first.value));
      continue;
    }
    used[partner] = true;
    const Bound &lower = isLower(first.op) ? first : bounds[partner];
    const Bound &upper = isLower(first.op) ? bounds[partner] : first;
    parts.append(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(lower.value, mirrored(lower.op))
                     .arg(first.variable)
                     .arg(upper.op, upper.value));
  }
  return parts.join(QStringLiteral("，"));
}
