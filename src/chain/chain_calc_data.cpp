/*
 * Implements the segment helpers and the totals and list edits of DetailCalcState. Each edit first
 * checks its index, then changes DetailCalcList, then calls markChanged. That drops `computed`, so
 * the shown totals turn into the stale text until a calculation runs again. clearAll instead
 * resets both totals and totalsSet directly.
 */
#include "chain/chain_calc_data.h"

#include "common/number_format.h"

#include <cmath>
#include <utility>

void initDetailCalcData(TDetailCalcData &data) {
  data = TDetailCalcData{};
}

bool isDetailZero(double value) {
  // The tolerance is absolute and the same for every unit: 1e-12 counts as zero, 2e-12 does not.
  return std::fabs(value) <= 1e-12;
}

QString segmentName(int index) {
  return QStringLiteral("%1-%2").arg(index + 1).arg(index + 2);
}

bool DetailCalcState::HasBranchArea() const {
  for (const TDetailCalcData &d : DetailCalcList)
    if (d.D_支管汇水面积_ha > 0)
      return true;
  return false;
}

QString DetailCalcState::totalPipeLengthText() const {
  return totalsSet ? formatSignificant(2, 2, totalPipeLength_m) : QStringLiteral("0.00");
}

QString DetailCalcState::totalAreaText() const {
  return totalsSet ? formatSignificant(4, 2, totalArea_ha) : QStringLiteral("0.0000");
}

QString DetailCalcState::shownTotalLength() const {
  // An empty list shows its totals even when not computed, so a cleared chain reads "0.00" rather
  // than the stale text.
  return computed || DetailCalcList.empty() ? totalPipeLengthText() : ChainTexts::StaleTotal;
}

QString DetailCalcState::shownTotalArea() const {
  return computed || DetailCalcList.empty() ? totalAreaText() : ChainTexts::StaleTotal;
}

bool DetailCalcState::removeSegment(int index) {
  if (index < 0 || index >= static_cast<int>(DetailCalcList.size()))
    return false;
  DetailCalcList.erase(DetailCalcList.begin() + index);
  markChanged();
  return true;
}

bool DetailCalcState::moveSegmentUp(int index) {
  // Index 0 has nothing above it, so it is refused like an index past the end.
  if (index < 1 || index >= static_cast<int>(DetailCalcList.size()))
    return false;
  std::swap(DetailCalcList[index], DetailCalcList[index - 1]);
  markChanged();
  return true;
}

bool DetailCalcState::moveSegmentDown(int index) {
  if (index < 0 || index + 1 >= static_cast<int>(DetailCalcList.size()))
    return false;
  std::swap(DetailCalcList[index], DetailCalcList[index + 1]);
  markChanged();
  return true;
}

bool DetailCalcState::insertSegment(int index, const TDetailCalcData &data) {
  // index may equal the size, which appends; only a larger one is refused.
  if (index < 0 || index > static_cast<int>(DetailCalcList.size()))
    return false;
  DetailCalcList.insert(DetailCalcList.begin() + index, data);
  markChanged();
  return true;
}

void DetailCalcState::clearAll() {
  DetailCalcList.clear();
  computed = false;
  totalArea_ha = 0;
  totalPipeLength_m = 0;
  totalsSet = false;
}
