#pragma once
// The outdoor rain-water chain (室外详算) as data, without widgets.
//
// Map:
//  - TDetailCalcData is one segment: the numbers the entry dialog or a data file set, and what the
//    network calculation (chain/chain_network.h) writes back. Fields keep their declaration
//    order; the data file lists them in an order of its own.
//  - DetailCalcState holds the chain (DetailCalcList, in flow order: index i is segment
//    i+1 from manhole i+1 to manhole i+2), its two totals and whether the chain has been
//    computed since its last change. The window owns one beside its CalcSession; the
//    grid texts come from chain/chain_grid.h.
//  - SegmentFormula: the formula a segment's intensity came from, kept with the segment so that
//    the sheets name what each segment used, not what the last calculation of any kind left.
#include "chain/chain_elevation_settings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ChainTexts {
// The totals of a chain changed since it was last computed.
inline const QString StaleTotal = QStringLiteral("需重新计算");
// What the workbook and the sheet say about a chain that was changed after its calculation.
inline const QString NotComputed = QStringLiteral("请先计算（初算或复算）");
} // namespace ChainTexts

// The formula a segment was computed with, as the sheets print it. Empty until the segment is
// computed.
struct SegmentFormula {
  QString name;           // the formula's title in the city's list ("总公式I"), may be empty
  QString display;        // the formula as it is printed ("q=…")
  QString source;         // 公式出处
  QString area;           // 适用地区
  QString condition;      // 适用条件
  bool fromTable = false; // the intensity was read from the city's table, not computed
  // "注意：降雨历时t=…分钟超出公式适用范围（…），结果仅供参考" for the segment's P or t outside
  // the formula's range; empty inside it and for a table value.
  QStringList rangeWarnings;

  bool isEmpty() const { return display.isEmpty() && !fromTable; }
  bool operator==(const SegmentFormula &) const = default;
};

struct TDetailCalcData {
  double D_管段长度_m = 0;       // segment length, m
  double D_本段汇水面积_ha = 0;  // area drained directly into this segment, ha
  double D_本段径流系数 = 0;     // its runoff coefficient
  double D_支管汇水面积_ha = 0;  // branch area joining at the upstream manhole, ha; 0 = no branch
  double D_支管径流系数 = 0;     // runoff coefficient of the branch area
  double D_支管降雨历时_min = 0; // branch rainfall duration, min; kept, never computed
  double D_支管设计流量_ls = 0;  // branch design flow as entered, L/s
  double D_转输汇水面积_ha = 0;  // everything upstream (transferred area), ha
  double D_重现期_y = 0;         // return period P, years
  double D_汇流时间_min = 0;     // duration t = t1 + Σt2 at the upstream end, min
  double D_管内时间_min = 0;     // flow time t2 = L/V in this segment, min
  double D_暴雨强度_lsha = 0;    // intensity q for P and t, L/(s·ha)
  double D_综合径流系数 = 0;     // area-weighted mean runoff coefficient so far
  double D_单位流量lsha = 0;     // design flow per hectare drained so far, (L/s)/ha
  double D_附加流量_ls = 0;      // additional flow from outside the calculated areas, L/s
  double D_设计流量_ls = 0;      // design flow Q, L/s
  QString D_管道材质;            // pipe material, or one of the four ditch kinds
  double D_粗糙系数 = 0;         // Manning n of a ditch (0 for pipes)
  double D_沟底宽_m = 0;         // ditch bottom width B, m
  double D_沟深度_m = 0;         // ditch effective water depth H, m
  double D_沟边坡系数 = 0;       // side slope m = B/H of a trapezoidal ditch
  QString D_管径前缀;            // prefix written before a pipe diameter (DN, dn …)
  double D_管径mm = 0;           // nominal pipe diameter, mm
  double D_内径mm = 0;           // diameter the hydraulics used (inner or nominal), mm
  double D_坡度千分之 = 0;       // slope, ‰
  double D_流速_ms = 0;          // velocity, m/s
  double D_排水能力_ls = 0;      // capacity running full, or of the ditch at its depth, L/s
  double D_管道坡降_m = 0;       // fall over the segment, m
  // Ground elevations at the segment's upstream and downstream manholes, m; unknown when empty.
  // Data files of version 1.40 hold them; no column of the 24 shows them.
  std::optional<double> D_起点地面标高_m;
  std::optional<double> D_终点地面标高_m;
  // The formula of D_暴雨强度_lsha, set by the network calculation; no data-file field.
  SegmentFormula usedFormula;
};

// Zeroes every number and empties both texts.
void initDetailCalcData(TDetailCalcData &data);

// A value counts as zero in the chain's rules when its magnitude is at most 1e-12.
bool isDetailZero(double value);

// "k-(k+1)" for the 0-based index k−1: segmentName(0) is "1-2".
QString segmentName(int index);

class DetailCalcState {
public:
  std::vector<TDetailCalcData> DetailCalcList;
  // The totals the last calculation found: the length of the chain's own segments (m, branches
  // entered by hand not included) and the area they drain, branch areas included (ha).
  double totalPipeLength_m = 0;
  double totalArea_ha = 0;
  // A calculation has set the totals (until the list is cleared); before that the texts show
  // the zeros with all their decimals ("0.00", "0.0000").
  bool totalsSet = false;
  // Every result of the segments and both totals belong to the chain as it stands: the last
  // network calculation finished and nothing was changed since. Only the calculation sets it.
  bool computed = false;
  // The province and city the chain was last computed for.
  QString province;
  QString city;
  // How the elevations of the chain are worked out (chain/chain_elevation.h).
  ChainElevationSettings elevation;

  // Some segment has a branch area above 0.
  bool HasBranchArea() const;

  // The chain was changed: its results are out of date until it is computed again.
  void markChanged() { computed = false; }
  // The totals as texts: the length with two decimals, the area with four (more where they
  // would show fewer than two significant digits).
  QString totalPipeLengthText() const;
  QString totalAreaText() const;
  // The totals as the panel shows them: "需重新计算" for a changed chain that has segments.
  QString shownTotalLength() const;
  QString shownTotalArea() const;

  // The edits of the list; each marks the chain changed. Indexes out of range change nothing and
  // return false, as the grid's commands do nothing without a segment.
  bool removeSegment(int index);
  bool moveSegmentUp(int index);   // to index − 1
  bool moveSegmentDown(int index); // to index + 1
  // Puts `data` before `index` (at the end when index equals the count).
  bool insertSegment(int index, const TDetailCalcData &data);
  // Empties the list and resets the totals to 0; nothing is computed.
  void clearAll();
};
