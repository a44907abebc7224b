#pragma once
// The checks of sized rain pipes and ditches against the limits of GB 50014-2021
// 《室外排水设计标准》, and the "[规范校核]" block that lists them below a calculation text.
//
// Map:
//  - ruleTable() is every limit with its clause, what it bounds and how the block names it;
//    liningTable() the open-channel velocities by lining. Nothing else holds a limit.
//  - One function per rule kind (checkMinDiameter … checkBottomWidth) compares one value with its
//    limit and gives a CheckFinding when the value breaks it.
//  - checkRainPipe / checkDitch put the rules of one pipe or ditch together; what cannot be
//    checked (a material of unknown class, a lining the name does not give) becomes a note, never
//    a guessed limit.
//  - checkSizedPipe / checkSizedDitch judge what a sizing returned (PipeSizing, DitchSizing);
//    calcCheckBlock writes the block of the main window's calculation types 1 to 3 from that
//    judgement. The roof types follow GB 50015 for the building's pipes, whose limits the program
//    does not hold: the block says where to look and checks nothing.
// Everything here reads results; nothing changes a calculation or its text.
#include "engine/storm_calc_state.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_catalogue.h"
#include "hydraulics/pipe_hydraulics.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace StandardChecks {

inline const QString Standard = QStringLiteral("GB 50014-2021《室外排水设计标准》");
inline const QString Heading = QStringLiteral("[规范校核]");
inline const QString Fulfilled = QStringLiteral("符合");

enum class Rule {
  Capacity,                // 排水能力不小于设计流量
  RainPipeMinDiameter,     // 雨水管最小管径
  DiameterReduction,       // 管径由大变小：只在坡度变陡处，不超过2级
  PlasticPipeMinSlope,     // 雨水管相应最小设计坡度，塑料管
  OtherPipeMinSlope,       // 雨水管相应最小设计坡度，其他管
  RainPipeMinVelocity,     // 雨水管道满流时最小设计流速
  OpenChannelMinVelocity,  // 明渠最小设计流速
  MetalPipeMaxVelocity,    // 金属管道最大设计流速
  NonMetalPipeMaxVelocity, // 非金属管道最大设计流速
  OpenChannelMaxVelocity, // 雨水明渠最大设计流速，by lining (liningTable) and water depth
  ChannelMinBottomWidth,  // 明渠和盖板渠底宽
  OpenChannelFreeboard,   // 明渠超高: stated with the depth it asks for, not checked
  CommonPipeSlope,        // 常用管径最小设计坡度 (commentary): information, never a break
};

enum class Bound { Minimum, Maximum, Information };

struct RuleEntry {
  Rule rule;
  QString clause; // as the standard numbers it: "第5.2.7条", "表5.2.10"
  Bound bound;
  double limit;     // in `unit`; for OpenChannelMaxVelocity see liningTable
  QString quantity; // what is compared: 管径, 坡度, 流速, 沟底宽, 超高
  QString unit;     // mm, ‰, m/s, m
  QString message;  // what the limit is, as the block names it
};

const std::vector<RuleEntry> &ruleTable();
const RuleEntry &ruleEntry(Rule rule);

// A row of the open-channel table: its name as the standard writes it, the words a ditch's name
// must contain to be of that lining (the first row that matches counts), the velocity in m/s for
// water depths from 0.4 m to 1.0 m.
struct Lining {
  QString name;
  QStringList keys;
  double maxVelocity;
};
const std::vector<Lining> &liningTable();
// The lining a ditch's name states, or none: the four ditch kinds alone say nothing about it.
const Lining *liningOf(const QString &ditchName);
// The table's factor for other depths: ×0.85 below 0.4 m, ×1.25 above 1.0 m and below 2.0 m,
// ×1.40 from 2.0 m.
double liningDepthFactor(double waterDepth);

// The commentary's minimum slopes of common diameters (reinforced concrete, part full), ‰, by
// nominal diameter in mm; information only.
struct CommonSlope {
  double diameterMm;
  double slopePermille;
};
const std::vector<CommonSlope> &commonSlopeTable();

// What the checks need of a material's record: its type and its nominal diameters, mm, in the
// record's order (entries that are not numbers left out).
struct PipeKind {
  QString pipeType;
  std::vector<double> diameters;
};
PipeKind pipeKindOf(const PipeRecord &record);

// The table's minimum slope goes with the minimum diameter: it applies to a pipe below 300 mm and
// to the smallest size of its series that reaches 300 mm (d300, dn315, D325). With no series
// known, to pipes of 300 mm and less. Larger pipes are held by the minimum velocity.
bool atMinimumDiameter(double nominalDiameterMm, const std::vector<double> &series);

// Metal or not, for the maximum velocity; plastic or not, for the minimum slope. Decided by the
// pipe type of the material's record (塑料管, 混凝土管, 钢管, 铸铁管); any other type, an empty one
// included, is unknown and those rules are not checked.
enum class PipeClass { Unknown, Plastic, NonMetal, Metal };
PipeClass pipeClassOf(const QString &pipeType);

// One broken rule: which rule judged, the value it judged and the limit it held it to.
struct CheckFinding {
  Rule rule;
  QString clause;
  QString quantity;
  double value = 0;
  double limit = 0;
  QString unit;
  QString message;
  // What a rule that is not a plain comparison adds: the shortfall of a capacity
  // ("管径或坡度不足"), the step of a diameter reduction.
  QString remark;
  // "流速 0.62m/s < 0.75m/s（雨水管道满流最小设计流速，第5.2.7条）";
  // "排水能力Q'=336.31L/s 小于设计流量Q=894.10L/s，管径或坡度不足".
  QString text() const;
};

// The checks of one rule kind each: a CheckFinding when the value breaks the limit, else none. A
// value equal to the limit keeps it. A capacity below the design flow (both L/s); `shortfall` says
// what is too small.
std::optional<CheckFinding> checkCapacity(double capacityLs, double designFlowLs,
                                          const QString &shortfall);
std::optional<CheckFinding> checkMinDiameter(double nominalDiameterMm);
// A pipe followed downstream by a smaller one: allowed only where the slope steepens, and by at
// most two sizes of `series` (the downstream pipe's nominal diameters; empty: sizes not counted).
// The minimum diameter is checkMinDiameter's.
struct PipeStep {
  QString prefix;
  double diameterMm = 0;
  double slopePermille = 0;
};
std::optional<CheckFinding> checkDiameterReduction(const PipeStep &upstream,
                                                   const PipeStep &downstream,
                                                   const std::vector<double> &series);
// The sizes of `series` a reduction from `fromMm` to `toMm` steps over: those from `toMm` up to
// below `fromMm`.
int reductionSteps(double fromMm, double toMm, const std::vector<double> &series);
// Unknown class: none (nothing is checked; checkRainPipe notes it). Whether the table applies at
// all is atMinimumDiameter's question, asked by checkRainPipe.
std::optional<CheckFinding> checkMinSlope(PipeClass pipeClass, double slopePermille);
// The note of a slope below the commentary's value for its diameter (diameters of that table
// only), else empty.
QString commonSlopeNote(const QString &prefix, double diameterMm, double slopePermille);
std::optional<CheckFinding> checkPipeMinVelocity(double fullFlowVelocity);
std::optional<CheckFinding> checkPipeMaxVelocity(PipeClass pipeClass, double velocity);
std::optional<CheckFinding> checkChannelMinVelocity(double velocity);
std::optional<CheckFinding> checkChannelMaxVelocity(const Lining &lining, double waterDepth,
                                                    double velocity);
std::optional<CheckFinding> checkBottomWidth(double bottomWidth);
// The depth an open ditch needs: the water depth and the freeboard.
double freeboardDepth(double waterDepth);

// The result for one pipe or ditch sized.
struct ItemCheck {
  QString subject;                  // "管道 DN300", "明沟", "管段1-2 明沟"
  bool sized = true;                // false: no size was found, nothing was checked
  std::vector<CheckFinding> broken; // in the order of the rule table
  QStringList notes;                // what is stated, or why a rule was not checked
  bool fulfilled() const { return sized && broken.empty(); }
};

struct RainPipe {
  QString prefix;
  double diameterMm = 0; // nominal
  double slopePermille = 0;
  double velocity = 0;        // running full
  QString pipeType;           // of the material's record
  std::vector<double> series; // the material's nominal diameters, mm
  double capacityLs = 0;      // running full
  double designFlowLs = 0;    // 0: the capacity is not checked
};
struct Ditch {
  QString kind;            // the material name, one of the ditch kinds or a name holding one
  double bottomWidth = 0;  // m
  double waterDepth = 0;   // m
  double velocity = 0;     // m/s
  double capacityLs = 0;   // at the water depth
  double designFlowLs = 0; // 0: the capacity is not checked
  // Where the capacity falls short, the water depth the design flow needs (m), or a negative value
  // when no depth carries it; set by the caller, which knows the section.
  double neededDepth = 0;
};
ItemCheck checkRainPipe(const QString &subject, const RainPipe &pipe);
ItemCheck checkDitch(const QString &subject, const Ditch &ditch);
ItemCheck notSized(const QString &subject);

// "管道 DN300", or "明沟" / "暗沟" for a ditch.
QString pipeSubject(const QString &prefix, double diameterMm);
QString ditchSubject(const QString &kind);

// The lines of one item: "  subject：符合" or "  subject：不符合" with one "    × " line per broken
// rule, then its notes as "    · " lines. Lines end with CR LF.
QString itemText(const ItemCheck &item);

// The item of a formula used outside its range of P or t: "  暴雨强度公式：超出适用范围" and one
// "    · " line per warning; empty without warnings.
QString rangeItemText(const QStringList &rangeWarnings);

// The judgement of an outfall pipe as the main window sized it (running full); `kind` is its
// material record's. A pipe that was not found is "管道", not checked.
ItemCheck checkSizedPipe(const PipeSizing &pipe, const PipeKind &kind);
// The judgement of a ditch as the main window sized it.
ItemCheck checkSizedDitch(const DitchSizing &ditch);

// The block of a calculation of the main window (types 1 to 3) whose sizing ran: heading, the
// standard, then `outfall` (not read for the roof types, which are not checked). The warnings of a
// formula used outside its range come first, for every type (rangeItemText).
QString calcCheckBlock(CalcType type, const ItemCheck &outfall,
                       const QStringList &rangeWarnings = {});

// The name the chain's checks still use for a broken rule.
using Finding = CheckFinding;

} // namespace StandardChecks
