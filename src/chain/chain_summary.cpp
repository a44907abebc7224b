#include "chain/chain_summary.h"

#include "common/number_format.h"

#include <algorithm>

namespace {

// A formula without a title of its own is named by its place in the chain's list.
QString formulaName(const ChainFormulaUse &use, int ordinal) {
  return use.formula.name.isEmpty() ? QStringLiteral("公式%1").arg(ordinal) : use.formula.name;
}

QString usedBy(const ChainFormulaUse &use, int ordinal) {
  return formulaName(use, ordinal) + QStringLiteral("（") + segmentRangesText(use.segments) +
         QStringLiteral("）");
}

} // namespace

std::vector<ChainFormulaUse> chainFormulaUses(const DetailCalcState &chain) {
  std::vector<ChainFormulaUse> uses;
  const auto &list = chain.DetailCalcList;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const SegmentFormula &f = list[size_t(i)].usedFormula;
    if (f.isEmpty())
      continue;
    auto it = std::find_if(uses.begin(), uses.end(),
                           [&f](const ChainFormulaUse &u) { return u.formula == f; });
    if (it == uses.end())
      uses.push_back({f, {i}});
    else
      it->segments.push_back(i);
  }
  return uses;
}

QString segmentRangesText(const std::vector<int> &indexes) {
  QStringList runs;
  for (size_t k = 0; k < indexes.size();) {
    size_t end = k;
    while (end + 1 < indexes.size() && indexes[end + 1] == indexes[end] + 1)
      ++end;
    runs << (end == k ? segmentName(indexes[k])
                      : segmentName(indexes[k]) + QChar(0xFF5E) + segmentName(indexes[end]));
    k = end + 1;
  }
  return runs.join(QChar(0x3001));
}

QStringList chainFormulaLines(const DetailCalcState &chain) {
  QStringList lines;
  const QString place = (chain.province + QLatin1Char(' ') + chain.city).trimmed();
  if (!place.isEmpty())
    lines << QStringLiteral("城市：") + place;
  const std::vector<ChainFormulaUse> uses = chainFormulaUses(chain);
  if (uses.size() == 1) {
    const SegmentFormula &f = uses.front().formula;
    lines << QStringLiteral("暴雨强度公式：") + f.display;
    if (!f.source.isEmpty())
      lines << QStringLiteral("公式出处：") + f.source;
    if (!f.area.isEmpty())
      lines << QStringLiteral("适用地区：") + f.area;
    if (!f.condition.isEmpty())
      lines << QStringLiteral("适用条件：") + f.condition;
    return lines;
  }
  if (uses.empty())
    return lines;
  lines << QStringLiteral("暴雨强度公式：按重现期P和降雨历时t自动选用，各管段所用公式如下");
  for (int k = 0; k < static_cast<int>(uses.size()); ++k) {
    const SegmentFormula &f = uses[size_t(k)].formula;
    lines << usedBy(uses[size_t(k)], k + 1) + QStringLiteral("：") + f.display;
    QStringList about;
    if (!f.source.isEmpty())
      about << QStringLiteral("公式出处：") + f.source;
    if (!f.condition.isEmpty())
      about << QStringLiteral("适用条件：") + f.condition;
    if (!about.isEmpty())
      lines << QStringLiteral("    ") + about.join(QStringLiteral("；"));
  }
  return lines;
}

QString chainFormulaSummary(const DetailCalcState &chain) {
  const std::vector<ChainFormulaUse> uses = chainFormulaUses(chain);
  if (uses.size() == 1)
    return uses.front().formula.display;
  QStringList parts;
  for (int k = 0; k < static_cast<int>(uses.size()); ++k)
    parts << usedBy(uses[size_t(k)], k + 1) + uses[size_t(k)].formula.display;
  return parts.join(QStringLiteral("；"));
}

QString chainReturnPeriodText(const DetailCalcState &chain) {
  QStringList periods;
  for (const TDetailCalcData &s : chain.DetailCalcList) {
    if (s.usedFormula.isEmpty())
      continue;
    const QString p = formatGeneral(s.D_重现期_y);
    if (!periods.contains(p))
      periods << p;
  }
  return periods.join(QChar(0x3001));
}
