/*
 * Judges computed rain pipes and ditches against the limits of a design standard and renders the
 * outcome as text. Each rule's clause, bound, limit, quantity, unit and message live in one table
 * indexed by Rule. The check functions compare a value with that limit, or with a limit they pass
 * in, and return a CheckFinding only when the rule is broken. checkRainPipe and checkDitch gather
 * findings and notes into an ItemCheck, and checkSizedPipe and checkSizedDitch build their inputs
 * from sizing results. itemText and calcCheckBlock then turn the items into the indented lines of
 * the check block.
 */
#include "checks/standard_checks.h"

#include "common/common_texts.h"
#include "common/number_format.h"
#include "hydraulics/ditch_hydraulics.h"

#include <cmath>
#include <utility>

namespace StandardChecks {

namespace {

using CommonTexts::CRLF;

// Values that come from typed texts ("0.3", "3") meet their limits exactly; this only keeps a
// last-bit difference of a computed value from counting as a break.
constexpr double Tolerance = 1e-9;

// A value within Tolerance of its limit counts as meeting it: below(0.7499999999999, 0.75) is
// false.
bool below(double value, double limit) {
  return value < limit - Tolerance;
}
bool above(double value, double limit) {
  return value > limit + Tolerance;
}

// The value with two decimals, or with as many more as it takes to show on which side of the
// limit it lies (0.7496 is shown as 0.7496, not as the 0.75 it would round to).
QString shown(double value, double limit) {
  // With 2.9996 against a limit of 3, two and three decimals both round to 3, so four decimals
  // show 2.9996. A value that still equals the limit at six decimals is shown unrounded.
  for (int decimals = 2; decimals <= 6; ++decimals) {
    const double rounded = roundSignificant(decimals, 2, value);
    if (rounded != limit)
      return formatGeneral(rounded);
  }
  return formatGeneral(value);
}

// Bound::Minimum rules break when the value is below the limit; every other bound breaks when the
// value is above it. The remark is left empty for the caller to fill.
std::optional<CheckFinding> compare(Rule rule, double value, double limit, const QString &message) {
  const RuleEntry &e = ruleEntry(rule);
  const bool broken = e.bound == Bound::Minimum ? below(value, limit) : above(value, limit);
  if (!broken)
    return std::nullopt;
  return CheckFinding{rule, e.clause, e.quantity, value, limit, e.unit, message, {}};
}

// Takes the limit and message from the rule's row in the table.
std::optional<CheckFinding> compare(Rule rule, double value) {
  const RuleEntry &e = ruleEntry(rule);
  return compare(rule, value, e.limit, e.message);
}

void add(ItemCheck &item, std::optional<CheckFinding> finding) {
  if (finding)
    item.broken.push_back(std::move(*finding));
}

QString R(int decimals, double value) {
  return formatGeneral(roundSignificant(decimals, 2, value));
}

// Two flows as the grid shows them (two decimals), with more decimals where two would show a
// smaller value equal to a larger one.
std::pair<QString, QString> flowTexts(double smaller, double larger) {
  // For 12.341 and 12.344, two decimals give 12.34 for both, so three are used. At six decimals
  // the texts are returned even if they are still equal.
  for (int decimals = 2; decimals <= 6; ++decimals) {
    const QString a = formatSignificant(decimals, 2, smaller);
    const QString b = formatSignificant(decimals, 2, larger);
    if (a != b || decimals == 6)
      return {a, b};
  }
  return {};
}

QString diameterText(const QString &prefix, double diameterMm) {
  return prefix + formatGeneral(diameterMm);
}

} // namespace

// Capacity, OpenChannelMaxVelocity and CommonPipeSlope carry limit 0 because their limits come
// from elsewhere: checkCapacity passes the design flow, checkChannelMaxVelocity the lining limit,
// and commonSlopeNote reads commonSlopeTable.
const std::vector<RuleEntry> &ruleTable() {
  // Indexed by Rule: keep the order of the enumeration.
  static const std::vector<RuleEntry> table{
      {Rule::Capacity, QString(), Bound::Minimum, 0, QStringLiteral("排水能力"),
       QStringLiteral("L/s"), QStringLiteral("排水能力不小于设计流量")},
      {Rule::RainPipeMinDiameter, QStringLiteral("表5.2.10"), Bound::Minimum, 300,
       QStringLiteral("管径"), QStringLiteral("mm"), QStringLiteral("雨水管最小管径")},
      {Rule::DiameterReduction, QStringLiteral("第5.2.11条"), Bound::Maximum, 2,
       QStringLiteral("管径减小"), QStringLiteral("级"),
       QStringLiteral("坡度变陡处管径可由大变小，但不得超过2级")},
      {Rule::PlasticPipeMinSlope, QStringLiteral("表5.2.10"), Bound::Minimum, 2,
       QStringLiteral("坡度"), QStringLiteral("‰"),
       QStringLiteral("雨水管相应最小设计坡度，塑料管0.002")},
      {Rule::OtherPipeMinSlope, QStringLiteral("表5.2.10"), Bound::Minimum, 3,
       QStringLiteral("坡度"), QStringLiteral("‰"),
       QStringLiteral("雨水管相应最小设计坡度，其他管0.003")},
      {Rule::RainPipeMinVelocity, QStringLiteral("第5.2.7条"), Bound::Minimum, 0.75,
       QStringLiteral("流速"), QStringLiteral("m/s"), QStringLiteral("雨水管道满流时最小设计流速")},
      {Rule::OpenChannelMinVelocity, QStringLiteral("第5.2.7条"), Bound::Minimum, 0.4,
       QStringLiteral("流速"), QStringLiteral("m/s"), QStringLiteral("明渠最小设计流速")},
      {Rule::MetalPipeMaxVelocity, QStringLiteral("第5.2.5条"), Bound::Maximum, 10.0,
       QStringLiteral("流速"), QStringLiteral("m/s"), QStringLiteral("金属管道最大设计流速")},
      {Rule::NonMetalPipeMaxVelocity, QStringLiteral("第5.2.5条"), Bound::Maximum, 5.0,
       QStringLiteral("流速"), QStringLiteral("m/s"), QStringLiteral("非金属管道最大设计流速")},
      {Rule::OpenChannelMaxVelocity, QStringLiteral("表5.2.6"), Bound::Maximum, 0,
       QStringLiteral("流速"), QStringLiteral("m/s"), QStringLiteral("雨水明渠最大设计流速")},
      {Rule::ChannelMinBottomWidth, QStringLiteral("第5.13.2条"), Bound::Minimum, 0.3,
       QStringLiteral("沟底宽"), QStringLiteral("m"), QStringLiteral("明渠和盖板渠底宽")},
      {Rule::OpenChannelFreeboard, QStringLiteral("第5.2.4条"), Bound::Information, 0.2,
       QStringLiteral("超高"), QStringLiteral("m"), QStringLiteral("明渠超高")},
      {Rule::CommonPipeSlope, QStringLiteral("条文说明表11"), Bound::Information, 0,
       QStringLiteral("坡度"), QStringLiteral("‰"), QStringLiteral("常用管径的最小设计坡度")},
  };
  return table;
}

// Diameters in mm with their slope in ‰. commonSlopeNote matches a diameter exactly, so a size
// between rows gets no note.
const std::vector<CommonSlope> &commonSlopeTable() {
  static const std::vector<CommonSlope> table{
      {400, 1.5},  {500, 1.2},  {600, 1.0},  {800, 0.8},
      {1000, 0.6}, {1200, 0.6}, {1400, 0.5}, {1500, 0.5},
  };
  return table;
}

// Diameter texts that do not parse, or are not positive, are dropped; the series keeps the listed
// order of the rest.
PipeKind pipeKindOf(const PipeRecord &record) {
  PipeKind kind;
  kind.pipeType = record.pipeType;
  for (const QString &text : record.diameters) {
    double value = 0;
    if (parseNumber(text, value) && value > 0)
      kind.diameters.push_back(value);
  }
  return kind;
}

// True at or below the 300 mm minimum, or when the pipe is the smallest size of the series that
// reaches it. For example, 400 with series {250, 350, 400} gives false because 350 comes first,
// while 400 with {400, 500} gives true. An empty series gives false above the minimum.
bool atMinimumDiameter(double nominalDiameterMm, const std::vector<double> &series) {
  const double minimum = ruleEntry(Rule::RainPipeMinDiameter).limit;
  if (!above(nominalDiameterMm, minimum))
    return true;
  // The smallest size of the series that reaches the minimum.
  std::optional<double> first;
  for (double d : series)
    if (!below(d, minimum) && (!first || d < *first))
      first = d;
  return first && std::abs(*first - nominalDiameterMm) <= Tolerance;
}

const RuleEntry &ruleEntry(Rule rule) {
  return ruleTable()[static_cast<std::size_t>(rule)];
}

const std::vector<Lining> &liningTable() {
  // More particular names first: 粉质黏土 before 黏土.
  static const std::vector<Lining> table{
      {QStringLiteral("粗砂或低塑性粉质黏土"),
       {QStringLiteral("低塑性粉质黏土"), QStringLiteral("粗砂")},
       0.8},
      {QStringLiteral("粉质黏土"), {QStringLiteral("粉质黏土")}, 1.0},
      {QStringLiteral("黏土"), {QStringLiteral("黏土")}, 1.2},
      {QStringLiteral("草皮护面"), {QStringLiteral("草皮")}, 1.6},
      {QStringLiteral("干砌块石"), {QStringLiteral("干砌块石")}, 2.0},
      {QStringLiteral("浆砌块石或浆砌砖"), {QStringLiteral("浆砌")}, 3.0},
      {QStringLiteral("石灰岩和中砂岩"), {QStringLiteral("石灰岩"), QStringLiteral("中砂岩")}, 4.0},
      {QStringLiteral("混凝土"), {QStringLiteral("混凝土")}, 4.0},
  };
  return table;
}

// Returns the first row any of whose keys occurs anywhere in the name, so table order settles
// overlapping keys: a 低塑性粉质黏土 ditch takes the first row rather than 粉质黏土 or 黏土. Returns null when
// no key occurs.
const Lining *liningOf(const QString &ditchName) {
  for (const Lining &lining : liningTable())
    for (const QString &key : lining.keys)
      if (ditchName.contains(key))
        return &lining;
  return nullptr;
}

// Scales the lining's velocity limit by water depth: 0.3 m gives 0.85, 1.0 m still 1.0, 1.5 m
// gives 1.25, and 2.0 m or more gives 1.40.
double liningDepthFactor(double waterDepth) {
  if (waterDepth < 0.4)
    return 0.85;
  if (waterDepth <= 1.0)
    return 1.0;
  if (waterDepth < 2.0)
    return 1.25;
  return 1.40;
}

// Only these exact names, after trimming, are classed. Any other name, an empty one included, is
// Unknown, and the slope and maximum-velocity checks skip it.
PipeClass pipeClassOf(const QString &pipeType) {
  const QString type = pipeType.trimmed();
  if (type == QStringLiteral("塑料管"))
    return PipeClass::Plastic;
  if (type == QStringLiteral("混凝土管"))
    return PipeClass::NonMetal;
  if (type == QStringLiteral("钢管") || type == QStringLiteral("铸铁管"))
    return PipeClass::Metal;
  return PipeClass::Unknown;
}

// Capacity shows both flows through flowTexts with its shortfall remark. A diameter reduction
// shows its remark, which already names the diameters and faults. Every other rule shows value,
// relation and limit with the unit, using > for maximum bounds and < otherwise.
QString CheckFinding::text() const {
  if (rule == Rule::Capacity) {
    const auto [capacity, flow] = flowTexts(value, limit);
    return QStringLiteral("排水能力Q'=%1L/s 小于设计流量Q=%2L/s，%3").arg(capacity, flow, remark);
  }
  if (rule == Rule::DiameterReduction)
    return remark + QStringLiteral("（%1，%2）").arg(message, clause);
  const QString relation =
      ruleEntry(rule).bound == Bound::Maximum ? QStringLiteral(" > ") : QStringLiteral(" < ");
  return quantity + u' ' + shown(value, limit) + unit + relation + formatGeneral(limit) + unit +
         QStringLiteral("（%1，%2）").arg(message, clause);
}

// The design flow is the limit, so the rule breaks only when capacity falls more than Tolerance
// below it; the shortfall text becomes the remark.
std::optional<CheckFinding> checkCapacity(double capacityLs, double designFlowLs,
                                          const QString &shortfall) {
  std::optional<CheckFinding> f =
      compare(Rule::Capacity, capacityLs, designFlowLs, ruleEntry(Rule::Capacity).message);
  if (f)
    f->remark = shortfall;
  return f;
}

std::optional<CheckFinding> checkMinDiameter(double nominalDiameterMm) {
  return compare(Rule::RainPipeMinDiameter, nominalDiameterMm);
}

// Counts series sizes d with to ≤ d < from. From 800 down to 500 over {500, 600, 700, 800}, it
// counts 500, 600 and 700: three steps.
int reductionSteps(double fromMm, double toMm, const std::vector<double> &series) {
  int steps = 0;
  for (double d : series)
    if (!below(d, toMm) && below(d, fromMm))
      ++steps;
  return steps;
}

// Only a smaller downstream diameter is judged. It breaks when the slope does not steepen or the
// steps exceed the table's limit of 2. The finding's value is the step count, and its remark lists
// every fault. Going from 800 to 600 on a steeper slope, with 500…800 in the series, counts 600
// and 700: two steps, which passes.
std::optional<CheckFinding> checkDiameterReduction(const PipeStep &upstream,
                                                   const PipeStep &downstream,
                                                   const std::vector<double> &series) {
  if (!below(downstream.diameterMm, upstream.diameterMm))
    return std::nullopt;
  QStringList faults;
  if (!above(downstream.slopePermille, upstream.slopePermille))
    faults << QStringLiteral("坡度未变陡（%1‰ → %2‰）")
                  .arg(R(2, upstream.slopePermille), R(2, downstream.slopePermille));
  const RuleEntry &e = ruleEntry(Rule::DiameterReduction);
  const int steps = reductionSteps(upstream.diameterMm, downstream.diameterMm, series);
  if (steps > e.limit)
    faults << QStringLiteral("减小%1级 > %2级").arg(steps).arg(e.limit);
  if (faults.isEmpty())
    return std::nullopt;
  CheckFinding f{
      Rule::DiameterReduction, e.clause, e.quantity, double(steps), e.limit, e.unit, e.message, {}};
  f.remark = QStringLiteral("管径由上游%1减为%2：")
                 .arg(diameterText(upstream.prefix, upstream.diameterMm),
                      diameterText(downstream.prefix, downstream.diameterMm)) +
             faults.join(QStringLiteral("，"));
  return f;
}

// Only an exact table diameter whose slope is below its row's value gives a note. A 600 pipe at
// 0.8‰ is below 1.0‰ and gets one; 700 has no row and gets none.
QString commonSlopeNote(const QString &prefix, double diameterMm, double slopePermille) {
  const RuleEntry &e = ruleEntry(Rule::CommonPipeSlope);
  for (const CommonSlope &row : commonSlopeTable())
    if (std::abs(row.diameterMm - diameterMm) <= Tolerance &&
        below(slopePermille, row.slopePermille))
      return QStringLiteral("坡度 %1‰ < %2‰（%3%4，钢筋混凝土管非满流，%5，仅供参考）")
          .arg(shown(slopePermille, row.slopePermille), formatGeneral(row.slopePermille),
               diameterText(prefix, diameterMm), e.message, e.clause);
  return {};
}

// Plastic pipes are held to 2‰, concrete and metal pipes to 3‰; an unknown class gives no finding.
std::optional<CheckFinding> checkMinSlope(PipeClass pipeClass, double slopePermille) {
  switch (pipeClass) {
  case PipeClass::Unknown:
    return std::nullopt;
  case PipeClass::Plastic:
    return compare(Rule::PlasticPipeMinSlope, slopePermille);
  case PipeClass::NonMetal:
  case PipeClass::Metal:
    break;
  }
  return compare(Rule::OtherPipeMinSlope, slopePermille);
}

std::optional<CheckFinding> checkPipeMinVelocity(double fullFlowVelocity) {
  return compare(Rule::RainPipeMinVelocity, fullFlowVelocity);
}

// Metal pipes are held to 10 m/s, while plastic and concrete share the 5 m/s non-metal limit; an
// unknown class gives no finding.
std::optional<CheckFinding> checkPipeMaxVelocity(PipeClass pipeClass, double velocity) {
  switch (pipeClass) {
  case PipeClass::Unknown:
    return std::nullopt;
  case PipeClass::Metal:
    return compare(Rule::MetalPipeMaxVelocity, velocity);
  case PipeClass::Plastic:
  case PipeClass::NonMetal:
    break;
  }
  return compare(Rule::NonMetalPipeMaxVelocity, velocity);
}

std::optional<CheckFinding> checkChannelMinVelocity(double velocity) {
  return compare(Rule::OpenChannelMinVelocity, velocity);
}

// The limit is the lining's velocity times the depth factor. Concrete at 1.5 m gives 4.0 × 1.25 =
// 5.0 m/s, and the message then names both factors; at factor 1 only the lining name is added.
std::optional<CheckFinding> checkChannelMaxVelocity(const Lining &lining, double waterDepth,
                                                    double velocity) {
  const double factor = liningDepthFactor(waterDepth);
  QString message =
      ruleEntry(Rule::OpenChannelMaxVelocity).message + QStringLiteral("，") + lining.name;
  if (factor != 1.0)
    message +=
        QStringLiteral(" %1×%2").arg(formatGeneral(lining.maxVelocity), formatGeneral(factor));
  return compare(Rule::OpenChannelMaxVelocity, velocity, lining.maxVelocity * factor, message);
}

std::optional<CheckFinding> checkBottomWidth(double bottomWidth) {
  return compare(Rule::ChannelMinBottomWidth, bottomWidth);
}

// Water depth plus the table's freeboard: a depth of 0.5 m gives 0.7 m.
double freeboardDepth(double waterDepth) {
  return waterDepth + ruleEntry(Rule::OpenChannelFreeboard).limit;
}

// Capacity is checked only for a positive design flow. The minimum slope applies only at the
// smallest series size that reaches the minimum diameter; larger pipes get the common-slope note
// instead. An unknown material adds a note naming the clauses not checked.
ItemCheck checkRainPipe(const QString &subject, const RainPipe &pipe) {
  ItemCheck item;
  item.subject = subject;
  const PipeClass pipeClass = pipeClassOf(pipe.pipeType);
  if (pipe.designFlowLs > 0)
    add(item, checkCapacity(pipe.capacityLs, pipe.designFlowLs, QStringLiteral("管径或坡度不足")));
  add(item, checkMinDiameter(pipe.diameterMm));
  const bool slopeApplies = atMinimumDiameter(pipe.diameterMm, pipe.series);
  if (slopeApplies)
    add(item, checkMinSlope(pipeClass, pipe.slopePermille));
  add(item, checkPipeMinVelocity(pipe.velocity));
  add(item, checkPipeMaxVelocity(pipeClass, pipe.velocity));
  if (!slopeApplies)
    if (const QString note = commonSlopeNote(pipe.prefix, pipe.diameterMm, pipe.slopePermille);
        !note.isEmpty())
      item.notes << note;
  if (pipeClass == PipeClass::Unknown)
    item.notes << QStringLiteral("管材类型%1无法判断是否为塑料管、金属管，未校核最小设计坡度（%2）"
                                 "和最大设计流速（%3）")
                      .arg(pipe.pipeType.trimmed().isEmpty()
                               ? QStringLiteral("未注明，")
                               : QStringLiteral("“%1”").arg(pipe.pipeType.trimmed()),
                           ruleEntry(Rule::PlasticPipeMinSlope).clause,
                           ruleEntry(Rule::MetalPipeMaxVelocity).clause);
  return item;
}

// When a needed depth is known, the shortfall compares it with the water depth. Open ditches get
// both velocity checks and the freeboard note; a name that matches no lining gets a note in place
// of the maximum-velocity check. Covered ditches get only a note that velocity is not checked.
// Bottom width is checked for every ditch.
ItemCheck checkDitch(const QString &subject, const Ditch &ditch) {
  ItemCheck item;
  item.subject = subject;
  const bool open = isOpenDitch(ditch.kind);
  if (ditch.designFlowLs > 0) {
    const QString shortfall = ditch.neededDepth > 0
                                  ? QStringLiteral("所需有效水深%1m 大于沟深%2m")
                                        .arg(formatSignificant(3, 2, ditch.neededDepth),
                                             formatSignificant(3, 2, ditch.waterDepth))
                                  : QStringLiteral("沟宽、沟深或坡度不足");
    add(item, checkCapacity(ditch.capacityLs, ditch.designFlowLs, shortfall));
  }
  if (open) {
    add(item, checkChannelMinVelocity(ditch.velocity));
    if (const Lining *lining = liningOf(ditch.kind))
      add(item, checkChannelMaxVelocity(*lining, ditch.waterDepth, ditch.velocity));
    else
      item.notes << QStringLiteral("沟渠衬砌类别未注明，未按%1校核最大设计流速")
                        .arg(ruleEntry(Rule::OpenChannelMaxVelocity).clause);
  }
  add(item, checkBottomWidth(ditch.bottomWidth));
  if (open) {
    const RuleEntry &freeboard = ruleEntry(Rule::OpenChannelFreeboard);
    item.notes << QStringLiteral("明沟深度不小于 水深%1m + 超高%2m = %3m（%4不得小于%2m，%5）")
                      .arg(R(3, ditch.waterDepth), formatGeneral(freeboard.limit),
                           R(3, freeboardDepth(ditch.waterDepth)), freeboard.message,
                           freeboard.clause);
  } else {
    item.notes << QStringLiteral("暗沟（盖板渠）的流速限值未收录，未校核流速");
  }
  return item;
}

// The item has no findings and is marked unsized, so itemText reports it as not checked rather
// than fulfilled.
ItemCheck notSized(const QString &subject) {
  ItemCheck item;
  item.subject = subject;
  item.sized = false;
  return item;
}

QString pipeSubject(const QString &prefix, double diameterMm) {
  return QStringLiteral("管道 ") + prefix + formatGeneral(diameterMm);
}

QString ditchSubject(const QString &kind) {
  return isOpenDitch(kind) ? QStringLiteral("明沟") : QStringLiteral("暗沟");
}

// Builds a subject line with its verdict, then one line per broken rule marked × and one per note
// marked ·. Each line is indented under the subject and ends in CRLF.
QString itemText(const ItemCheck &item) {
  QString text = QStringLiteral("  ") + item.subject + QStringLiteral("：");
  if (!item.sized)
    text += QStringLiteral("未选定尺寸，未校核");
  else
    text += item.broken.empty() ? Fulfilled : QStringLiteral("不符合");
  text += CRLF;
  for (const CheckFinding &f : item.broken)
    text += QStringLiteral("    × ") + f.text() + CRLF;
  for (const QString &note : item.notes)
    text += QStringLiteral("    · ") + note + CRLF;
  return text;
}

// Without a found size, the item is reported as unsized. Otherwise the chosen size and the
// material's series feed checkRainPipe.
ItemCheck checkSizedPipe(const PipeSizing &pipe, const PipeKind &kind) {
  if (!pipe.found)
    return notSized(QStringLiteral("管道"));
  RainPipe sized;
  sized.prefix = pipe.prefix;
  sized.diameterMm = pipe.diameter;
  sized.slopePermille = pipe.slope;
  sized.velocity = pipe.velocity;
  sized.pipeType = kind.pipeType;
  sized.series = kind.diameters;
  return checkRainPipe(pipeSubject(pipe.prefix, pipe.diameter), sized);
}

// The subject follows the section's kind even when no size was found; a sized ditch is checked
// with its width, depth and velocity.
ItemCheck checkSizedDitch(const DitchSizing &ditch) {
  const QString &kind = ditch.section.kind;
  const QString subject = ditchSubject(kind);
  if (!ditch.found)
    return notSized(subject);
  return checkDitch(subject, {kind, ditch.section.width, ditch.depth, ditch.velocity});
}

// Empty when there are no warnings, so calcCheckBlock adds nothing for them.
QString rangeItemText(const QStringList &rangeWarnings) {
  if (rangeWarnings.isEmpty())
    return {};
  QString text = QStringLiteral("  暴雨强度公式：超出适用范围") + CRLF;
  for (const QString &warning : rangeWarnings)
    text += QStringLiteral("    · ") + warning + CRLF;
  return text;
}

// Roof types end after the note on the building standard, with no outfall item. Every other type
// adds the standard's name and the outfall item.
QString calcCheckBlock(CalcType type, const ItemCheck &outfall, const QStringList &rangeWarnings) {
  QString text = Heading + CRLF + rangeItemText(rangeWarnings);
  if (type == CalcType::RoofSingle || type == CalcType::RoofMulti) {
    // The building's own pipes: their limits stand in GB 50015, which the program does not hold.
    text +=
        QStringLiteral("  屋面雨水的悬吊管、立管和排出管应按 GB 50015-2019《建筑给水排水设计标准》"
                       "第5章校核；本程序未收录该标准的限值，未作校核") +
        CRLF + CRLF;
    return text;
  }
  text += QStringLiteral("  依据 ") + Standard + CRLF;
  return text + itemText(outfall) + CRLF;
}

} // namespace StandardChecks
