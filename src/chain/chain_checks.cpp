/*
 * Builds each segment's standard check from its stored results. checkSegmentSection sorts the
 * segment into a ditch or a pipe and fills the StandardChecks input from the segment's fields. For
 * a pipe below another calculated pipe, it also adds the diameter-reduction finding.
 * checkDetailSegment then appends the formula's range warnings. The grid cell, the per-segment
 * text and the chain block are all made from that one ItemCheck, so they agree. Pipe kinds come
 * from a PipeTypeLookup, and sessionPipeTypes makes one over a session's pipe catalogue.
 */
#include "chain/chain_checks.h"

#include "chain/chain_elevation_columns.h"
#include "common/common_texts.h"
#include "hydraulics/ditch_hydraulics.h"
#include "session/calc_session.h"

using namespace StandardChecks;

QString detailGridCheckHeader() {
  return QStringLiteral("规范校核");
}

bool isDetailSegmentCalculated(const TDetailCalcData &d) {
  // A zero velocity means uncalculated for both kinds; after that a ditch needs a water depth and
  // a pipe a diameter.
  if (isDetailZero(d.D_流速_ms))
    return false;
  return isDitchMaterial(d.D_管道材质.trimmed()) ? !isDetailZero(d.D_沟深度_m)
                                                 : !isDetailZero(d.D_管径mm);
}

namespace {

// A calculated pipe segment (not a ditch).
bool isCalculatedPipe(const TDetailCalcData &d) {
  return !isDitchMaterial(d.D_管道材质.trimmed()) && isDetailSegmentCalculated(d);
}

// The water depth the design flow needs in the segment's ditch section; negative when no depth
// up to the search's limit carries it.
double neededDitchDepth(const TDetailCalcData &d) {
  DitchDepthResult r;
  // The slope is stored in ‰ but the depth search takes a ratio, so 5‰ is passed as 0.005.
  if (!calcDitchDepth(d.D_设计流量_ls, isOpenDitch(d.D_管道材质.trimmed()), d.D_沟边坡系数,
                      d.D_坡度千分之 / 1000, d.D_粗糙系数, d.D_沟底宽_m, r))
    return -1;
  return r.depth;
}

ItemCheck checkSegmentSection(const std::vector<TDetailCalcData> &chain, int index,
                              const PipeKind &pipe) {
  const TDetailCalcData &d = chain[static_cast<std::size_t>(index)];
  const QString material = d.D_管道材质.trimmed();
  const QString segment = QStringLiteral("管段") + segmentName(index) + u' ';
  if (isDitchMaterial(material)) {
    const QString subject = segment + ditchSubject(material);
    if (!isDetailSegmentCalculated(d))
      return notSized(subject);
    Ditch ditch;
    ditch.kind = material;
    ditch.bottomWidth = d.D_沟底宽_m;
    ditch.waterDepth = d.D_沟深度_m;
    ditch.velocity = d.D_流速_ms;
    ditch.capacityLs = d.D_排水能力_ls;
    ditch.designFlowLs = d.D_设计流量_ls;
    // The needed depth is searched only for a ditch whose capacity falls short; otherwise
    // neededDepth stays as Ditch initialises it.
    if (ditch.capacityLs < ditch.designFlowLs)
      ditch.neededDepth = neededDitchDepth(d);
    return checkDitch(subject, ditch);
  }
  if (!isDetailSegmentCalculated(d))
    return notSized(segment + QStringLiteral("管道"));
  RainPipe rain;
  rain.prefix = d.D_管径前缀;
  rain.diameterMm = d.D_管径mm;
  rain.slopePermille = d.D_坡度千分之;
  rain.velocity = d.D_流速_ms;
  rain.pipeType = pipe.pipeType;
  rain.series = pipe.diameters;
  rain.capacityLs = d.D_排水能力_ls;
  rain.designFlowLs = d.D_设计流量_ls;
  ItemCheck item = checkRainPipe(segment + pipeSubject(d.D_管径前缀, d.D_管径mm), rain);

  // Along the chain: the pipe above, when both are calculated pipes.
  if (index > 0 && isCalculatedPipe(chain[static_cast<std::size_t>(index) - 1])) {
    const TDetailCalcData &up = chain[static_cast<std::size_t>(index) - 1];
    // Prefix, diameter and slope of both segments are compared, counting sizes in the material's
    // nominal series.
    auto reduction =
        checkDiameterReduction({up.D_管径前缀, up.D_管径mm, up.D_坡度千分之},
                               {d.D_管径前缀, d.D_管径mm, d.D_坡度千分之}, pipe.diameters);
    if (reduction) {
      // Keep the order of the rule table.
      auto at = item.broken.begin();
      // Assumes the findings are already in rule order: the reduction goes before the first
      // finding whose rule is not below DiameterReduction.
      while (at != item.broken.end() && at->rule < Rule::DiameterReduction)
        ++at;
      item.broken.insert(at, std::move(*reduction));
    }
    // Only a smaller diameter under an unknown series (empty list of diameters) earns this note.
    if (d.D_管径mm < up.D_管径mm && pipe.diameters.empty())
      item.notes << QStringLiteral("管材规格未知，未校核管径减小的级数（%1）")
                        .arg(ruleEntry(Rule::DiameterReduction).clause);
  }
  return item;
}

} // namespace

ItemCheck checkDetailSegment(const std::vector<TDetailCalcData> &chain, int index,
                             const PipeKind &pipe) {
  ItemCheck item = checkSegmentSection(chain, index, pipe);
  // The intensity of a formula used outside its range of P or t: said, never judged.
  item.notes << chain[static_cast<std::size_t>(index)].usedFormula.rangeWarnings;
  return item;
}

QString detailSegmentCheckText(const std::vector<TDetailCalcData> &chain, int index,
                               const PipeKind &pipe) {
  return itemText(checkDetailSegment(chain, index, pipe));
}

QString detailGridCheckWidestText() {
  // A fixed sample of the longest cell text, a two-digit count included, used only to size the
  // column.
  return QStringLiteral("能力不足等88项");
}

DetailCheckCell detailGridCheckText(const std::vector<TDetailCalcData> &chain, int index,
                                    const PipeKind &pipe) {
  // An uncalculated segment is not checked at all: its cell has no text, no tip and Mark::None.
  if (!isDetailSegmentCalculated(chain[static_cast<std::size_t>(index)]))
    return {};
  const ItemCheck item = checkDetailSegment(chain, index, pipe);
  DetailCheckCell cell;
  // A capacity finding outranks every other: three broken rules, one of them Capacity, give
  // "能力不足等3项" and Mark::Overloaded.
  const bool overloaded = std::any_of(item.broken.begin(), item.broken.end(),
                                      [](const Finding &f) { return f.rule == Rule::Capacity; });
  if (overloaded) {
    cell.mark = DetailCheckCell::Mark::Overloaded;
    cell.text = item.broken.size() == 1 ? QStringLiteral("能力不足")
                                        : QStringLiteral("能力不足等%1项").arg(item.broken.size());
  } else if (!item.broken.empty()) {
    cell.mark = DetailCheckCell::Mark::Broken;
    cell.text = QStringLiteral("%1项不符").arg(item.broken.size());
  } else {
    cell.mark = DetailCheckCell::Mark::Fulfilled;
    cell.text = Fulfilled;
  }
  // The tip lists the broken rules first, each after "× ", then the notes after "· ", one per
  // line.
  QStringList tip;
  for (const Finding &f : item.broken)
    tip << QStringLiteral("× ") + f.text();
  for (const QString &note : item.notes)
    tip << QStringLiteral("· ") + note;
  cell.tip = tip.join(u'\n');
  return cell;
}

QString detailCheckBlock(const DetailCalcState &detail, const PipeTypeLookup &pipeTypeOf) {
  QString text =
      Heading + CommonTexts::CRLF + QStringLiteral("  依据 ") + Standard + CommonTexts::CRLF;
  const auto &list = detail.DetailCalcList;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const QString material = list[i].D_管道材质.trimmed();
    // Ditches, and every segment when no lookup is given, get a default PipeKind, so the pipe type
    // and series are unknown to the checks.
    const PipeKind pipe =
        isDitchMaterial(material) || !pipeTypeOf ? PipeKind() : pipeTypeOf(material);
    text += detailSegmentCheckText(list, i, pipe);
  }
  // Cover, drops and depths of the whole chain, where it has elevations.
  if (hasElevationData(list, detail.elevation))
    text += elevationCheckText(computeChainElevation(list, detail.elevation), detail.elevation);
  return text + CommonTexts::CRLF;
}

PipeTypeLookup sessionPipeTypes(CalcSession &session) {
  // The lookup holds the session by reference and must not outlive it; any std::exception from the
  // catalogue gives a default PipeKind instead of ending the check.
  return [&session](const QString &material) {
    try {
      return pipeKindOf(session.pipes().GetPipeRecord(material));
    } catch (const std::exception &) {
      return PipeKind();
    }
  };
}
