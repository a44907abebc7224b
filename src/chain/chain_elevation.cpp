/*
 * Lays out the longitudinal profile of a chain of segments and checks it. Each segment's sized
 * height, slope and length, plus the ground at each manhole, give its inverts.
 * computeChainElevation first refuses a chain with any unsized segment. It then takes one ground
 * per manhole through nodeGround and walks the segments in flow order. The first start invert
 * comes from the start mode; each later one is the lowest of what the node connection wants (never
 * above the upstream end) and what the two grounds allow. The manholes are then checked for cover,
 * ditch tops, drops and burial, and the findings are sorted into flow order.
 */
#include "chain/chain_elevation.h"

#include "common/number_format.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_hydraulics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// A manhole without ground sets this as its limit, so std::min over the limits simply ignores that
// side.
constexpr double Unlimited = std::numeric_limits<double>::infinity();
// Elevations closer than this count as level: a tenth of a millimetre.
constexpr double Level = 1e-4;

// Two decimals and the unit, e.g. 1.234 gives "1.23m".
QString metres(double value) {
  return QString::number(value, 'f', 2) + u'm';
}

// Nodes count from zero here but from one in messages: node 0 is 检查井1.
QString manhole(int node) {
  return QStringLiteral("检查井%1").arg(node + 1);
}

bool isDitchSegment(const TDetailCalcData &d) {
  return isDitchMaterial(d.D_管道材质.trimmed());
}

// The inside height the hydraulics used: a pipe's calculation diameter (inner or nominal), a
// ditch's depth; 0 when the segment has not been sized.
double insideHeight(const TDetailCalcData &d, bool ditch) {
  if (ditch)
    return d.D_沟深度_m;
  // Diameters are millimetres, so they are divided by 1000; the inner diameter wins when positive,
  // e.g. inner 0 and nominal 300 give 0.3 m.
  return (d.D_内径mm > 0 ? d.D_内径mm : d.D_管径mm) / 1000;
}

QString sizeText(const TDetailCalcData &d, bool ditch) {
  if (ditch)
    return QString::number(d.D_沟底宽_m, 'f', 2) + QChar(0x00D7) +
           QString::number(d.D_沟深度_m, 'f', 2);
  return d.D_管径前缀 + formatGeneral(d.D_管径mm);
}

// The fill ratio h/D at which a circular section carries `ratio` of its full flow, on the rising
// branch of the curve (the flow peaks near h/D = 0.938 at about 1.076 times the full flow).
double circularFill(double diameterMm, double ratio) {
  // A ratio that is zero, negative or NaN means an empty section, fill 0.
  if (!(ratio > 0))
    return 0;
  // Roughness and slope are the same for every fill and cancel in the ratio.
  constexpr double n = 0.013, slope = 1.0;
  CircularPipeFlow full;
  // Without a usable full-flow result the section is taken as running full.
  if (!calcCircularPipe(diameterMm, 1.0, slope, n, full) || !(full.flow > 0))
    return 1;
  constexpr double Peak = 0.938;
  CircularPipeFlow at;
  // Demand at or above the flow at the peak, or a failed calculation there, cannot be found on the
  // rising branch.
  if (!calcCircularPipe(diameterMm, Peak, slope, n, at) || ratio * full.flow >= at.flow)
    return ratio >= 1 ? 1 : Peak;
  // To a hundred-thousandth of the diameter: 17 halvings.
  double low = 0, high = Peak;
  // Invariant: the flow at `low` is below the demand, while at `high` it is at or above it or
  // could not be calculated.
  while (high - low > 1e-5) {
    const double mid = (low + high) / 2;
    CircularPipeFlow f;
    if (calcCircularPipe(diameterMm, mid, slope, n, f) && f.flow < ratio * full.flow)
      low = mid;
    else
      high = mid;
  }
  return (low + high) / 2;
}

// Both limits are ceilings on the start invert, so they compare directly with each other and with
// the invert the connection wants.
struct SegmentLimits {
  double fromStart = Unlimited; // highest start invert the start's ground allows
  double fromEnd = Unlimited;   // highest start invert the end's ground allows
};

} // namespace

// Only cover below the minimum, a ditch above the ground and a drop manhole count as broken; the
// other kinds are reported but leave the profile acceptable.
bool ElevationFinding::broken() const {
  switch (kind) {
  case Kind::CoverBelowMinimum:
  case Kind::DitchAboveGround:
  case Kind::DropManhole:
    return true;
  case Kind::InvertHeld:
  case Kind::GroundFallsFaster:
  case Kind::BurialBeyondLimit:
  case Kind::GroundMismatch:
    break;
  }
  return false;
}

// Ground and start invert must lie in -500…9000 m, the start depth in 0…100 m, the rest in (0,
// 100] m; e.g. a typed cover of 0 gives "0超出范围（应大于0m且不大于100m）".
QString elevationValueProblem(ElevationField field, double value) {
  double low = 0, high = 100;
  bool above = true; // the lower limit is excluded
  switch (field) {
  case ElevationField::Ground:
  case ElevationField::StartInvert:
    low = -500;
    high = 9000;
    above = false;
    break;
  case ElevationField::StartDepth:
    above = false;
    break;
  case ElevationField::TypedCover:
  case ElevationField::DropLimit:
  case ElevationField::BurialLimit:
    break;
  }
  const QString expected =
      above ? QStringLiteral("应大于%1m且不大于%2m").arg(formatGeneral(low), formatGeneral(high))
            : QStringLiteral("应在%1～%2m之间").arg(formatGeneral(low), formatGeneral(high));
  // Tested first because every comparison with NaN is false, so NaN would pass the range test
  // below.
  if (!std::isfinite(value))
    return QStringLiteral("不是有限的数值（%1）").arg(expected);
  if (value < low || value > high || (above && value <= low))
    return QStringLiteral("%1超出范围（%2）").arg(formatGeneral(value), expected);
  return {};
}

// Returns only the first problem found, prefixed with its field's label: the start value as its
// start mode reads it, then the cover, the drop limit and the burial limit.
QString elevationSettingsProblem(const ChainElevationSettings &s) {
  const auto named = [](const char16_t *label, ElevationField field, double value) {
    const QString problem = elevationValueProblem(field, value);
    return problem.isEmpty() ? problem : QString::fromUtf16(label) + problem;
  };
  QString problem;
  if (s.start == ChainStart::Depth)
    problem = named(u"起点埋深", ElevationField::StartDepth, s.startValue);
  else if (s.start == ChainStart::Invert)
    problem = named(u"起点管内底标高", ElevationField::StartInvert, s.startValue);
  else if (!std::isfinite(s.startValue))
    problem = named(u"起点标高值", ElevationField::StartInvert, s.startValue);
  for (const auto &[label, field, value] :
       {std::tuple{u"最小覆土", ElevationField::TypedCover, s.typedCover},
        std::tuple{u"跌水井限值", ElevationField::DropLimit, s.dropLimit},
        std::tuple{u"埋深限值", ElevationField::BurialLimit, s.burialLimit}})
    if (problem.isEmpty())
      problem = named(label, field, value);
  return problem;
}

QString nodeConnectionText(NodeConnection connection) {
  return connection == NodeConnection::CrownMatching ? QStringLiteral("管顶平接")
                                                     : QStringLiteral("水面平接");
}

QString coverPlaceText(CoverPlace place) {
  switch (place) {
  case CoverPlace::Roadway:
    return QStringLiteral("车行道下");
  case CoverPlace::Sidewalk:
    return QStringLiteral("人行道下");
  case CoverPlace::Typed:
    break;
  }
  return QStringLiteral("自定");
}

// Any settings other than the defaults, or a ground on any end of any segment, count as elevation
// data.
bool hasElevationData(const std::vector<TDetailCalcData> &chain,
                      const ChainElevationSettings &settings) {
  if (settings != ChainElevationSettings{})
    return true;
  return std::any_of(chain.begin(), chain.end(), [](const TDetailCalcData &d) {
    return d.D_起点地面标高_m.has_value() || d.D_终点地面标高_m.has_value();
  });
}

// Node k lies between segment k-1's end and segment k's start; the upstream end's ground wins when
// set, else the downstream start's. Node 0 has only the first start, node n only the last end, and
// nodes outside 0…n have none.
std::optional<double> nodeGround(const std::vector<TDetailCalcData> &chain, int node) {
  const int n = static_cast<int>(chain.size());
  if (node > 0 && node <= n && chain[size_t(node - 1)].D_终点地面标高_m)
    return chain[size_t(node - 1)].D_终点地面标高_m;
  if (node >= 0 && node < n)
    return chain[size_t(node)].D_起点地面标高_m;
  return std::nullopt;
}

// Expects one line per manhole, segments + 1 of them, e.g. 3 segments need 4 lines. All values are
// parsed and checked before any segment changes, so a bad line leaves the chain as it was. An
// empty cell leaves that manhole without ground.
QString pasteGroundColumn(std::vector<TDetailCalcData> &chain, const QString &text) {
  // CR is removed so text with CR LF line ends splits into the same lines.
  QStringList lines = QString(text).remove(u'\r').split(u'\n');
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
    lines.removeLast();
  const qsizetype nodes = qsizetype(chain.size()) + 1;
  if (chain.empty())
    return QStringLiteral("没有管段");
  if (lines.size() != nodes)
    return QStringLiteral("粘贴的地面标高有%1行，应有%2行（每个检查井一行，从检查井1起）")
        .arg(lines.size())
        .arg(nodes);
  std::vector<std::optional<double>> ground(static_cast<size_t>(nodes));
  for (qsizetype i = 0; i < nodes; ++i) {
    // A row copied from a spreadsheet may bring more cells: the first one counts.
    const QString cell = lines[i].section(u'\t', 0, 0).trimmed();
    if (cell.isEmpty())
      continue;
    double value = 0;
    if (!parseNumber(cell, value))
      return QStringLiteral("第%1行“%2”不是有效的数值").arg(i + 1).arg(cell.left(40));
    const QString problem = elevationValueProblem(ElevationField::Ground, value);
    if (!problem.isEmpty())
      return QStringLiteral("第%1行的地面标高").arg(i + 1) + problem;
    ground[size_t(i)] = value;
  }
  // Each node's value goes to both segments that meet there, so the two sides of a manhole always
  // agree after a paste.
  for (size_t k = 0; k < chain.size(); ++k) {
    chain[k].D_起点地面标高_m = ground[k];
    chain[k].D_终点地面标高_m = ground[k + 1];
  }
  return {};
}

namespace {

// The water depth at the design flow; 0 when there is no flow or no size, which for water-surface
// matching makes the connection act like invert matching.
double flowDepth(const TDetailCalcData &d, bool ditch) {
  const double height = insideHeight(d, ditch);
  if (!(d.D_设计流量_ls > 0) || !(height > 0))
    return 0;
  if (ditch) {
    // Manning's flow of the section rises with the depth: halve [0, depth] to a hundredth of a
    // millimetre, as the sizing's own millimetre search would to a millimetre.
    const bool open = isOpenDitch(d.D_管道材质.trimmed());
    // The flow times 1000 for comparison with the design flow in L/s; the slope goes from per
    // mille to a fraction, and a failed calculation counts as no flow.
    const auto flowAt = [&d, open](double depth) {
      DitchFlowResult r;
      return calcDitchFlow(open, d.D_沟边坡系数, d.D_坡度千分之 / 1000, d.D_粗糙系数, depth,
                           d.D_沟底宽_m, r)
                 ? r.flow * 1000
                 : 0.0;
    };
    // A ditch that cannot carry the design flow even when full is taken as running full.
    if (flowAt(height) <= d.D_设计流量_ls)
      return height;
    double low = 0, high = height;
    while (high - low > 1e-5) {
      const double mid = (low + high) / 2;
      (flowAt(mid) < d.D_设计流量_ls ? low : high) = mid;
    }
    return (low + high) / 2;
  }
  // Without a capacity the pipe is taken as running full.
  if (!(d.D_排水能力_ls > 0))
    return height;
  // The fill ratio comes from the design flow over the capacity, e.g. a 0.5 m pipe at half its
  // capacity gives 0.5 × circularFill(500, 0.5).
  return height * circularFill(height * 1000, d.D_设计流量_ls / d.D_排水能力_ls);
}

} // namespace

double segmentFlowDepth(const TDetailCalcData &d) {
  return flowDepth(d, isDitchSegment(d));
}

ChainElevation computeChainElevation(const std::vector<TDetailCalcData> &chain,
                                     const ChainElevationSettings &settings, const QString &title) {
  ChainElevation result;
  const int n = static_cast<int>(chain.size());
  if (n == 0) {
    result.missing = QStringLiteral("没有管段");
    return result;
  }
  // Whether each segment is a ditch, asked once: the material's name is searched for the kinds.
  std::vector<char> ditches(size_t(n), 0);
  for (int k = 0; k < n; ++k) {
    const TDetailCalcData &d = chain[size_t(k)];
    ditches[size_t(k)] = isDitchSegment(d);
    // A slope that is zero, negative, NaN or infinite stops the computation, as does a missing
    // size; the message names the first such segment.
    if (!(insideHeight(d, ditches[size_t(k)]) > 0) || !(d.D_坡度千分之 > 0) ||
        !std::isfinite(d.D_坡度千分之))
      result.missing =
          QStringLiteral("管段%1尚未计算出管径（沟深）和坡度，无法推算高程").arg(segmentName(k));
    if (!result.missing.isEmpty())
      return result;
  }

  std::vector<std::optional<double>> ground(size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    ground[size_t(k)] = nodeGround(chain, k);
    // Only inner manholes have two sides to compare; beyond a tenth of a millimetre the mismatch
    // is reported at the manhole with no segment (-1), and nodeGround has already taken the
    // upstream value.
    if (k > 0 && k < n && chain[size_t(k - 1)].D_终点地面标高_m &&
        chain[size_t(k)].D_起点地面标高_m) {
      const double up = *chain[size_t(k - 1)].D_终点地面标高_m;
      const double down = *chain[size_t(k)].D_起点地面标高_m;
      if (std::fabs(up - down) > Level)
        result.findings.push_back(
            {ElevationFinding::Kind::GroundMismatch, k, -1, down, up,
             QStringLiteral("%1：管段%2终点地面标高%3m与管段%4起点地面标高%5m不一致，按前者计算")
                 .arg(manhole(k), segmentName(k - 1), QString::number(up, 'f', 3), segmentName(k),
                      QString::number(down, 'f', 3))});
    }
  }

  const double minCover = settings.minimumCover();
  ChainProfile &profile = result.profile;
  profile.title = title;
  profile.segments.reserve(size_t(n));
  profile.nodes.reserve(size_t(n) + 1);
  double station = 0;
  double arrivingFlowDepth = 0;
  for (int k = 0; k < n; ++k) {
    const TDetailCalcData &d = chain[size_t(k)];
    const bool ditch = ditches[size_t(k)];
    const double height = insideHeight(d, ditch);
    // E.g. 3‰ over 40 m falls 0.003 × 40 = 0.12 m.
    const double fall = d.D_坡度千分之 / 1000 * d.D_管段长度_m; // I·L
    // What must stay between the ground and the invert: a pipe's height and its cover, a ditch's
    // depth (its top at the ground).
    const double clearance = height + (ditch ? 0 : minCover);
    SegmentLimits limits;
    if (ground[size_t(k)])
      limits.fromStart = *ground[size_t(k)] - clearance;
    if (ground[size_t(k) + 1])
      limits.fromEnd = *ground[size_t(k) + 1] - clearance + fall;

    const bool connection = settings.connection == NodeConnection::WaterSurfaceMatching;
    const double depthOfFlow = connection ? flowDepth(d, ditch) : 0;
    double start = 0;
    bool endGoverns = false;
    if (k == 0) {
      switch (settings.start) {
      case ChainStart::MinimumCover:
        // Both limits infinite means neither of the first two manholes has ground, and the start
        // cannot be placed.
        start = std::min(limits.fromStart, limits.fromEnd);
        if (!std::isfinite(start)) {
          result.missing =
              QStringLiteral("检查井1和检查井2都没有地面标高，无法按最小覆土确定起点管内底标高");
          // Cleared so that a result with `missing` set carries no partial profile.
          result.profile = {};
          return result;
        }
        endGoverns = limits.fromEnd < limits.fromStart;
        break;
      case ChainStart::Depth:
        if (!ground[0]) {
          result.missing = QStringLiteral("检查井1没有地面标高，无法由起点埋深推算管内底标高");
          result.profile = {};
          return result;
        }
        // The depth and invert starts ignore the ground limits; any cover they leave short is
        // reported by the checks below.
        start = *ground[0] - settings.startValue;
        break;
      case ChainStart::Invert:
        start = settings.startValue;
        break;
      }
    } else {
      const ProfileSegment &up = profile.segments.back();
      // Water surfaces meet: upstream end + arriving depth − this depth; crowns meet: upstream
      // crown − this height, e.g. end 8.00, height 0.3 and height 0.4 give 7.90.
      double wanted = connection ? up.invertEnd + arrivingFlowDepth - depthOfFlow
                                 : up.invertEnd + up.height - height;
      // A downstream invert may never rise above the upstream end; it is held level and the excess
      // is reported.
      if (wanted > up.invertEnd + Level) {
        result.findings.push_back(
            {ElevationFinding::Kind::InvertHeld, k, k, wanted - up.invertEnd, 0,
             QStringLiteral("%1：按%2下游管内底将高出上游%3，取与上游管内底平接")
                 .arg(manhole(k), nodeConnectionText(settings.connection),
                      metres(wanted - up.invertEnd))});
        wanted = up.invertEnd;
      }
      // The start only goes deeper than wanted, never higher; endGoverns records whether the end's
      // ground pulled it down, for the ground-slope message.
      start = std::min({wanted, limits.fromStart, limits.fromEnd});
      endGoverns = limits.fromEnd < std::min(wanted, limits.fromStart);
    }
    // Carried to the next segment as the depth arriving at its manhole.
    arrivingFlowDepth = depthOfFlow;

    ProfileSegment s;
    s.name = segmentName(k);
    s.length = d.D_管段长度_m;
    s.slope = d.D_坡度千分之;
    s.ditch = ditch;
    s.sizeText = sizeText(d, ditch);
    s.height = height;
    s.invertStart = start;
    s.invertEnd = start - fall;
    s.crownStart = s.invertStart + height;
    s.crownEnd = s.invertEnd + height;
    // Burial and cover exist only where the ground is known; a ditch has burial but no cover.
    if (const auto &g = ground[size_t(k)]) {
      s.burialStart = *g - s.invertStart;
      if (!ditch)
        s.coverStart = *g - s.crownStart;
    }
    if (const auto &g = ground[size_t(k) + 1]) {
      s.burialEnd = *g - s.invertEnd;
      if (!ditch)
        s.coverEnd = *g - s.crownEnd;
    }

    if (ground[size_t(k)] && ground[size_t(k) + 1] && d.D_管段长度_m > 0) {
      // Positive when the ground falls downstream, in per mille, e.g. 10.0 to 9.8 over 40 m gives
      // 5‰, more than a 3‰ pipe, so the cover shrinks downstream.
      const double groundSlope =
          (*ground[size_t(k)] - *ground[size_t(k) + 1]) / d.D_管段长度_m * 1000;
      if (groundSlope > d.D_坡度千分之 + 1e-9) {
        QString text = QStringLiteral("管段%1：地面坡度%2‰大于管道坡度%3‰，%4")
                           .arg(s.name, QString::number(groundSlope, 'f', 2),
                                QString::number(d.D_坡度千分之, 'f', 2),
                                ditch ? QStringLiteral("沟顶至地面的距离向下游减小")
                                      : QStringLiteral("覆土向下游减小"));
        if (endGoverns)
          text += ditch ? QStringLiteral("，起点按终点沟顶不高出地面下移")
                        : QStringLiteral("，起点按终点的最小覆土下移");
        result.findings.push_back(
            {ElevationFinding::Kind::GroundFallsFaster, -1, k, groundSlope, d.D_坡度千分之, text});
      }
    }

    ProfileNode node;
    node.name = QString::number(k + 1);
    node.station = station;
    node.ground = ground[size_t(k)];
    node.invertOut = s.invertStart;
    // The first manhole has no incoming segment, hence no drop; the drop is the incoming end minus
    // the outgoing start.
    if (k > 0) {
      node.invertIn = profile.segments.back().invertEnd;
      node.drop = *node.invertIn - s.invertStart;
      node.dropManhole = node.drop > settings.dropLimit + Level;
    }
    profile.nodes.push_back(node);
    profile.segments.push_back(s);
    station += d.D_管段长度_m;
  }
  // The last manhole has only the incoming end, so it never has a drop.
  ProfileNode last;
  last.name = QString::number(n + 1);
  last.station = station;
  last.ground = ground[size_t(n)];
  last.invertIn = profile.segments.back().invertEnd;
  profile.nodes.push_back(last);

  // Per manhole, in flow order: the cover of the pipe ends that meet there, the drop, the depth.
  for (int k = 0; k <= n; ++k) {
    const ProfileNode &node = profile.nodes[size_t(k)];
    // At manhole k the end of segment k-1 and the start of segment k meet; an index outside the
    // chain (upstream of the first manhole, downstream of the last) is skipped.
    const auto checkEnd = [&](int segment, bool atStart) {
      if (segment < 0 || segment >= n)
        return;
      const ProfileSegment &s = profile.segments[size_t(segment)];
      const auto where = [&] {
        return QStringLiteral("%1（管段%2%3）")
            .arg(manhole(k), s.name, atStart ? QStringLiteral("起点") : QStringLiteral("终点"));
      };
      if (s.ditch) {
        const std::optional<double> &burial = atStart ? s.burialStart : s.burialEnd;
        // A burial below the ditch's depth puts its top above the ground; ditches skip the cover
        // check.
        if (burial && *burial < s.height - Level)
          result.findings.push_back({ElevationFinding::Kind::DitchAboveGround, k, segment, *burial,
                                     s.height,
                                     QStringLiteral("%1：沟底在地面下%2，小于沟深%3，沟顶高出地面")
                                         .arg(where(), metres(*burial), metres(s.height))});
        return;
      }
      const std::optional<double> &cover = atStart ? s.coverStart : s.coverEnd;
      if (cover && *cover < minCover - Level)
        result.findings.push_back(
            {ElevationFinding::Kind::CoverBelowMinimum, k, segment, *cover, minCover,
             QStringLiteral("%1：管顶覆土%2 < %3（管顶最小覆土深度，%4，第5.3.7条）")
                 .arg(where(), metres(*cover), metres(minCover),
                      coverPlaceText(settings.coverPlace))});
    };
    checkEnd(k - 1, false);
    checkEnd(k, true);
    if (node.dropManhole)
      result.findings.push_back(
          {ElevationFinding::Kind::DropManhole, k, k, node.drop, settings.dropLimit,
           QStringLiteral("%1：跌水%2 > %3，应设跌水井")
               .arg(manhole(k), metres(node.drop), metres(settings.dropLimit))});
    if (node.ground) {
      double deepest = Unlimited;
      if (node.invertIn)
        deepest = std::min(deepest, *node.invertIn);
      if (node.invertOut)
        deepest = std::min(deepest, *node.invertOut);
      // Measured to the lower of the two inverts, e.g. ground 10.0, in 8.2 and out 8.0 give 2.0 m.
      const double burial = *node.ground - deepest;
      if (burial > settings.burialLimit + Level)
        result.findings.push_back(
            {ElevationFinding::Kind::BurialBeyondLimit, k, -1, burial, settings.burialLimit,
             QStringLiteral("%1：埋深%2，超过设定的%3（造价和施工）")
                 .arg(manhole(k), metres(burial), metres(settings.burialLimit))});
    }
  }
  // In flow order: a manhole's findings, then those along the segment leaving it.
  const auto place = [](const ElevationFinding &f) {
    // Manhole k sorts at 2k and segment k at 2k+1, so a manhole's findings precede those of the
    // segment leaving it; the stable sort keeps the order they were found in within each place.
    return f.node >= 0 ? 2 * f.node : 2 * f.segment + 1;
  };
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [&place](const ElevationFinding &a, const ElevationFinding &b) {
                     return place(a) < place(b);
                   });
  return result;
}
