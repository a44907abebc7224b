#pragma once
// What the sheets say about a computed chain as a whole, read from the segments' own results:
// the formulas the segments used (each with its source and the segments that used it), the
// return periods, and the place the chain was computed for. The PDF sheet, the workbook, the
// window and the command line all take these texts from here, never from the state the last
// calculation of any kind left in the session.
#include "chain/chain_calc_data.h"

#include <QString>
#include <QStringList>
#include <vector>

// One formula of the chain and the 0-based indexes of the segments computed with it.
struct ChainFormulaUse {
  SegmentFormula formula;
  std::vector<int> segments;
};

// The formulas in the order the chain first used them; segments without a result are left out.
std::vector<ChainFormulaUse> chainFormulaUses(const DetailCalcState &chain);

// The segments as runs of neighbours: {0, 1, 2, 3, 5} → "1-2～4-5、6-7".
QString segmentRangesText(const std::vector<int> &indexes);

// The formula block of the chain's sheet. One formula: the city, the formula, its source, area
// and condition, as for any other calculation. Several: each named with the segments that used
// it, followed by its own source and condition.
QStringList chainFormulaLines(const DetailCalcState &chain);

// The formulas on one line for the workbook's header: the formula itself when there is one,
// else "总公式I（1-2～4-5）q=…；总公式II（5-6）q=…".
QString chainFormulaSummary(const DetailCalcState &chain);

// The return periods the segments were computed with, in chain order, each once: "2" or "2、5".
QString chainReturnPeriodText(const DetailCalcState &chain);
