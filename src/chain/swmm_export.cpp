/*
 * Turns a computed network of chains into the text of a SWMM input file. swmmInputText refuses a
 * missing network and then runs one Builder. The Builder checks the network first. It then lays
 * out the manholes with placeNodes, downstream chains first, and gives each manhole its invert and
 * depth, either from profiles or from slopes. After that it appends the sections in a fixed order
 * into one string. subcatchments keeps the polygon text in m_polygons for coordinates to append at
 * the very end. computedProfiles supplies the optional per-chain profiles whose completeness
 * decides which levels path is taken.
 */
#include "chain/swmm_export.h"

#include "chain/chain_elevation.h"
#include "common/app_error.h"
#include "common/file_saving.h"
#include "hydraulics/ditch_hydraulics.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace SwmmRules {

// Linear map of ψ onto 0–100 %: ψ = 0.65 gives (0.65 − 0.15) / (0.90 − 0.15) = 0.667, so 66.67 %.
// Any ψ below 0.15 gives 0 and any above 0.90 gives 100 after the clamp.
double imperviousPercent(double runoffCoefficient) {
  const double share = (runoffCoefficient - PerviousRunoff) / (ImperviousRunoff - PerviousRunoff);
  return std::clamp(share, 0.0, 1.0) * 100;
}

// Callers pass chain and node already 1-based (c + 1, k + 1), so vector index 0, 0 becomes
// "C1_N1".
QString nodeId(int chain, int node) {
  return QStringLiteral("C%1_N%2").arg(chain).arg(node);
}

QString conduitId(int chain, int segment) {
  return QStringLiteral("C%1_L%2").arg(chain).arg(segment);
}

QString subcatchmentId(int chain, int segment) {
  return QStringLiteral("C%1_S%2").arg(chain).arg(segment);
}

QString branchAreaId(int chain, int segment) {
  return QStringLiteral("C%1_B%2").arg(chain).arg(segment);
}

} // namespace SwmmRules

namespace {

using namespace SwmmRules;

// Applied once to the whole text at the end of Builder::text, after any existing CR LF pairs have
// been collapsed to LF, so no line ends up with a doubled CR.
const QString CRLF = QStringLiteral("\r\n");

// Fixed-point with a set number of decimals, so num(1.5, 3) gives "1.500" and large coordinates
// never turn into exponent notation.
QString num(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

struct Point {
  double x = 0;
  double y = 0;
};

// A manhole of the model: where chains meet, one for all of them.
struct Node {
  QString id;
  double invert = 0;
  // Depth from the invert to the manhole's top. The slope path only ever raises it through deepen;
  // the profile path sets it outright.
  double maxDepth = 0;
  Point at;
  // True only for the downstream end of a chain without a junction. Such nodes are written to
  // [OUTFALLS] instead of [JUNCTIONS].
  bool outfall = false;
};

// The inside height of a segment's section, m: a pipe's diameter, a covered ditch's water depth,
// an open ditch's water depth with its freeboard.
double sectionHeight(const TDetailCalcData &s) {
  const QString material = s.D_管道材质.trimmed();
  // Any material that is not a ditch is taken as a circular pipe. For example, a 300 mm inner
  // diameter gives 0.3, and an open ditch 0.5 m deep gives 0.7 with its freeboard.
  if (!isDitchMaterial(material))
    return s.D_内径mm / 1000;
  return s.D_沟深度_m + (isOpenDitch(material) ? OpenDitchFreeboard : 0);
}

// Builds the whole file in one call of text(). It holds references to the export and its network,
// so both must outlive it. nodeOf, nodes, direction and m_polygons are filled as text() proceeds.
class Builder {
public:
  explicit Builder(const SwmmExport &model) : m(model), net(*model.network) {}

  // The order matters. check throws before anything is built. placeNodes fills nodes and nodeOf,
  // which every later section reads. subcatchments must run before coordinates because it leaves
  // the polygon text for it.
  QString text() {
    check();
    placeNodes();
    QString out;
    title(out);
    options(out);
    // The rain sections go in as given. A newline and then a blank line are added so the next
    // header starts on its own line even when the rain text lacks a trailing newline.
    out += m.rain.sections;
    if (!out.endsWith(u'\n'))
      out += u'\n';
    out += u'\n';
    subcatchments(out);
    junctionsAndOutfalls(out);
    conduits(out);
    inflows(out);
    out += QStringLiteral(
        "[REPORT]\nINPUT NO\nCONTROLS NO\nSUBCATCHMENTS ALL\nNODES ALL\nLINKS ALL\n\n");
    map(out);
    coordinates(out);
    // One line end throughout, the one SWMM's own files have.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\n', CRLF);
    return out;
  }

private:
  const SwmmExport &m;
  const ChainNetwork &net;
  std::vector<std::vector<int>> nodeOf; // [chain][k-1] → index into nodes
  std::vector<Node> nodes;
  std::vector<Point> direction; // of each chain, downstream
  std::vector<QString> segmentLabel;

  int chainCount() const { return static_cast<int>(net.chains.size()); }
  const std::vector<TDetailCalcData> &segments(int c) const {
    return net.chains[size_t(c)].state.DetailCalcList;
  }
  // Prefix of the error messages in check, naming the chain and its segment k.
  QString where(int c, int k) const {
    return QStringLiteral("管线“%1”管段%2").arg(net.chains[size_t(c)].name, segmentName(k));
  }
  // Profiles are used for all chains or for none. Fewer profiles than chains, any missing profile,
  // or a profile whose segment count is not n or whose node count is not n + 1 switches the whole
  // model to relative levels.
  bool useProfiles() const {
    if (m.profiles.size() < net.chains.size())
      return false;
    for (int c = 0; c < chainCount(); ++c) {
      const std::optional<ChainProfile> &p = m.profiles[size_t(c)];
      const size_t n = segments(c).size();
      if (!p || p->segments.size() != n || p->nodes.size() != n + 1)
        return false;
    }
    return true;
  }

  // Rejects the network before any text is built, in this order: the network's own problem, an
  // uncomputed network, then per segment a section height not above 0, a ditch n not above 0, or a
  // pipe material with no n. The negated comparisons also reject NaN.
  void check() const {
    const QString problem = net.problem();
    if (!problem.isEmpty())
      throw AppError(problem + QStringLiteral("，无法输出SWMM模型"));
    if (!net.computed())
      throw AppError(
          QStringLiteral("管网还没有计算（或计算后又修改过），请先初算或复算，再输出SWMM模型"));
    for (int c = 0; c < chainCount(); ++c)
      for (int k = 0; k < static_cast<int>(segments(c).size()); ++k) {
        const TDetailCalcData &s = segments(c)[size_t(k)];
        const QString material = s.D_管道材质.trimmed();
        if (!(sectionHeight(s) > 0))
          throw AppError(where(c, k) + QStringLiteral("没有管径或沟深，请先初算"));
        if (isDitchMaterial(material)) {
          if (!(s.D_粗糙系数 > 0))
            throw AppError(where(c, k) + QStringLiteral("的粗糙系数应大于0"));
        } else if (!(roughness(s) > 0)) {
          throw AppError(where(c, k) + QStringLiteral("的管材“%1”没有粗糙系数").arg(material));
        }
      }
  }

  // Ditches carry their own n. Pipes get theirs from the pipeRoughness callback, and get 0 when no
  // callback is set, which check turns into an error.
  double roughness(const TDetailCalcData &s) const {
    const QString material = s.D_管道材质.trimmed();
    if (isDitchMaterial(material))
      return s.D_粗糙系数;
    return m.pipeRoughness ? m.pipeRoughness(material) : 0;
  }

  // Downstream first: every chain after the chain it joins.
  std::vector<int> downstreamOrder() const {
    // Each chain is described by its name, its segment count and where it joins, with −1 and 0 for
    // a chain without a junction. Reversing chainOrder's result gives the downstream-first order
    // placeNodes relies on when it looks up the manhole of a joined chain.
    std::vector<ChainLink> links;
    for (const NetworkChain &c : net.chains)
      links.push_back({c.name, static_cast<int>(c.state.DetailCalcList.size()),
                       c.junction ? c.junction->chain : -1, c.junction ? c.junction->node : 0});
    std::vector<int> order = chainOrder(links, nullptr);
    std::reverse(order.begin(), order.end());
    return order;
  }

  // The manholes with their ids, inverts, depths and places, the chains downstream first.
  void placeNodes() {
    // Decided once, for every chain, before any chain is placed.
    const bool profiles = useProfiles();
    nodeOf.assign(net.chains.size(), {});
    // Every chain starts pointing along +x; only branches are turned, by the direction of the
    // chain they join.
    direction.assign(net.chains.size(), Point{1, 0});
    // Counts the branches placed so far on each chain, so that successive branches alternate
    // sides.
    std::vector<int> branchesAt(net.chains.size(), 0);
    double freeChainY = 0;
    for (const int c : downstreamOrder()) {
      const NetworkChain &chain = net.chains[size_t(c)];
      const auto &list = segments(c);
      const int n = static_cast<int>(list.size());
      std::vector<int> &ids = nodeOf[size_t(c)];
      ids.assign(size_t(n) + 1, -1);
      // The manhole at the chain's downstream end: the one it joins, or its outfall.
      Point end;
      if (chain.junction) {
        const int d = chain.junction->chain;
        // junction->node is 1-based, hence the − 1. The branch reuses the joined chain's manhole
        // and creates only its own n upstream manholes.
        ids[size_t(n)] = nodeOf[size_t(d)][size_t(chain.junction->node) - 1];
        end = nodes[size_t(ids[size_t(n)])].at;
        // Branches leave their chain at right angles, on alternate sides.
        const Point dd = direction[size_t(d)];
        // On a chain heading (1, 0), the first branch gets (0, 1), the second (0, −1) and the
        // third (0, 1) again.
        const double side = (branchesAt[size_t(d)]++ % 2 == 0) ? 1 : -1;
        direction[size_t(c)] = Point{-dd.y * side, dd.x * side};
      } else {
        Node outfall;
        // Numbered n + 1, one past the chain's last segment.
        outfall.id = nodeId(c + 1, n + 1);
        outfall.outfall = true;
        double length = 0;
        for (const TDetailCalcData &s : list)
          length += s.D_管段长度_m;
        // The outfall sits at x equal to the chain's total length, so the chain's upstream end
        // falls at x = 0.
        end = Point{length, freeChainY};
        // Further chains that end at outfalls of their own lie below the main chain.
        freeChainY -= std::max(100.0, length / 2);
        outfall.at = end;
        ids[size_t(n)] = addNode(outfall);
      }
      const Point dir = direction[size_t(c)];
      double remaining = 0;
      // Walks upstream from the end, placing each manhole at the accumulated length back along the
      // chain's direction. For example, segments of 30 m and 40 m on a +x chain ending at (70, 0)
      // put the manholes at (30, 0) and (0, 0).
      for (int k = n - 1; k >= 0; --k) {
        remaining += list[size_t(k)].D_管段长度_m;
        Node node;
        node.id = nodeId(c + 1, k + 1);
        node.at = Point{end.x - dir.x * remaining, end.y - dir.y * remaining};
        ids[size_t(k)] = addNode(node);
      }
      // Runs once all of this chain's nodes exist. A branch's downstream manhole already carries
      // the level the joined chain gave it.
      if (profiles)
        levelsFromProfile(c);
      else
        levelsFromSlopes(c);
    }
  }

  int addNode(const Node &node) {
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
  }

  // k is the 0-based manhole index along chain c: 0 is the upstream end and the segment count is
  // the downstream end.
  Node &node(int c, int k) { return nodes[size_t(nodeOf[size_t(c)][size_t(k)])]; }
  const Node &node(int c, int k) const { return nodes[size_t(nodeOf[size_t(c)][size_t(k)])]; }

  // Without elevations: the chain's downstream manhole as the chain it joins has it (an outfall at
  // ±0.00), the pipes joined invert to invert upstream by their falls.
  void levelsFromSlopes(int c) {
    const auto &list = segments(c);
    const int n = static_cast<int>(list.size());
    // Starts from the downstream manhole's invert: 0 for a new outfall, or whatever the joined
    // chain set.
    double invert = node(c, n).invert;
    // The end manhole is deepened for the last segment as well, which can enlarge a manhole shared
    // with the joined chain.
    deepen(node(c, n), list.empty() ? 0 : sectionHeight(list.back()));
    for (int k = n - 1; k >= 0; --k) {
      const TDetailCalcData &s = list[size_t(k)];
      // Slope in ‰ times length: 5 ‰ over 40 m raises the invert by 0.2 m at the next manhole
      // upstream.
      invert += s.D_坡度千分之 * s.D_管段长度_m / 1000;
      Node &up = node(c, k);
      up.invert = invert;
      deepen(up, sectionHeight(s));
      // Each inner manhole must hold both the segment leaving it and the one entering it, each
      // plus ManholeExtraDepth.
      if (k > 0)
        deepen(up, sectionHeight(list[size_t(k) - 1]));
    }
  }

  // Depth only ever grows, so a manhole shared by several pipes ends up deep enough for the
  // largest.
  static void deepen(Node &node, double height) {
    node.maxDepth = std::max(node.maxDepth, height + ManholeExtraDepth);
  }

  // With elevations: a manhole's invert is the lowest pipe end at it, its depth reaches the
  // ground where the ground is known.
  void levelsFromProfile(int c) {
    const ChainProfile &p = *m.profiles[size_t(c)];
    const int n = static_cast<int>(segments(c).size());
    for (int k = 0; k <= n; ++k) {
      // The downstream manhole of a branch belongs to the chain it joins.
      if (k == n && net.chains[size_t(c)].junction)
        continue;
      Node &nd = node(c, k);
      const ProfileNode &pn = p.nodes[size_t(k)];
      // Takes the lowest of the pipe ends recorded at the manhole. When neither end is known, it
      // falls back to the adjacent segment's own invert: the outgoing segment's, except at the
      // last node, where the incoming one is used.
      std::optional<double> low;
      for (const std::optional<double> &v : {pn.invertIn, pn.invertOut})
        if (v)
          low = low ? std::min(*low, *v) : *v;
      nd.invert = low.value_or(k < n ? p.segments[size_t(k)].invertStart
                                     : p.segments[size_t(k) - 1].invertEnd);
      double height = 0;
      if (k < n)
        height = std::max(height, p.segments[size_t(k)].height);
      if (k > 0)
        height = std::max(height, p.segments[size_t(k) - 1].height);
      // With the ground known, depth is ground minus invert but never less than the tallest
      // adjacent section. For example, ground 12.0, invert 10.5 and section 0.6 give 1.5. Without
      // ground, depth is the tallest section plus ManholeExtraDepth.
      nd.maxDepth =
          pn.ground ? std::max(*pn.ground - nd.invert, height) : height + ManholeExtraDepth;
    }
  }

  // Offsets of a conduit's ends above the inverts of its manholes (none without elevations).
  std::pair<double, double> offsets(int c, int k) const {
    // Offsets are never negative. A segment starting at 10.3 over a manhole whose invert is 10.0
    // gets an inlet offset of 0.3, in the depth form that LINK_OFFSETS DEPTH declares.
    if (!useProfiles())
      return {0, 0};
    const ProfileSegment &s = m.profiles[size_t(c)]->segments[size_t(k)];
    return {std::max(0.0, s.invertStart - node(c, k).invert),
            std::max(0.0, s.invertEnd - node(c, k + 1).invert)};
  }

  // Lists each chain's junction text and the conversion rules, and states which source of levels
  // was used; it asks useProfiles exactly as placeNodes did.
  void title(QString &out) const {
    out += QStringLiteral("[TITLE]\n");
    out += QStringLiteral(";;Project Title/Notes\n");
    out += (m.title.isEmpty() ? QStringLiteral("室外雨水管网") : m.title) + u'\n';
    out += QStringLiteral("降雨：%1\n").arg(m.rain.description);
    for (int c = 0; c < chainCount(); ++c)
      out += QStringLiteral("C%1 = %2\n").arg(c + 1).arg(net.junctionText(c));
    out += QStringLiteral(
        "不透水率按径流系数在0.15（0%）与0.90（100%）之间线性换算；宽度=面积/管段长度\n");
    out += useProfiles()
               ? QStringLiteral("标高取自各管线的纵断面\n")
               : QStringLiteral(
                     "标高为相对标高：主线出水口管内底为±0.00，管内底平接，按坡度逐段推算\n");
    out += u'\n';
  }

  void options(QString &out) const {
    // The run starts with the storm and lasts one hour beyond it.
    const QDate startDate(2024, 1, 1);
    // Storm duration plus one hour, rounded up to whole minutes. A 120 min storm gives 180, ending
    // the same day at 03:00:00; a 1500 min storm gives 1560, ending one day later at 02:00:00.
    const qint64 minutes = qint64(std::ceil(m.rain.durationMin + 60));
    const QDate endDate = startDate.addDays(minutes / 1440);
    const QTime endTime = QTime(0, 0).addSecs(int(minutes % 1440) * 60);
    const auto date = [](const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    const auto time = [](const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); };
    const QTime startTime(0, 0);
    out += QStringLiteral("[OPTIONS]\n;;Option             Value\n");
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("FLOW_UNITS"), QStringLiteral("LPS")},
        {QStringLiteral("INFILTRATION"), QStringLiteral("HORTON")},
        {QStringLiteral("FLOW_ROUTING"), QStringLiteral("DYNWAVE")},
        {QStringLiteral("LINK_OFFSETS"), QStringLiteral("DEPTH")},
        {QStringLiteral("MIN_SLOPE"), QStringLiteral("0")},
        {QStringLiteral("ALLOW_PONDING"), QStringLiteral("NO")},
        {QStringLiteral("SKIP_STEADY_STATE"), QStringLiteral("NO")},
        {QStringLiteral("START_DATE"), date(startDate)},
        {QStringLiteral("START_TIME"), time(startTime)},
        {QStringLiteral("REPORT_START_DATE"), date(startDate)},
        {QStringLiteral("REPORT_START_TIME"), time(startTime)},
        {QStringLiteral("END_DATE"), date(endDate)},
        {QStringLiteral("END_TIME"), time(endTime)},
        {QStringLiteral("SWEEP_START"), QStringLiteral("01/01")},
        {QStringLiteral("SWEEP_END"), QStringLiteral("12/31")},
        {QStringLiteral("DRY_DAYS"), QStringLiteral("0")},
        {QStringLiteral("REPORT_STEP"), QStringLiteral("00:01:00")},
        {QStringLiteral("WET_STEP"), QStringLiteral("00:01:00")},
        {QStringLiteral("DRY_STEP"), QStringLiteral("01:00:00")},
        {QStringLiteral("ROUTING_STEP"), QStringLiteral("0:00:05")},
        {QStringLiteral("INERTIAL_DAMPING"), QStringLiteral("PARTIAL")},
        {QStringLiteral("NORMAL_FLOW_LIMITED"), QStringLiteral("BOTH")},
        {QStringLiteral("FORCE_MAIN_EQUATION"), QStringLiteral("H-W")},
        {QStringLiteral("VARIABLE_STEP"), QStringLiteral("0.75")},
        {QStringLiteral("LENGTHENING_STEP"), QStringLiteral("0")},
        {QStringLiteral("MIN_SURFAREA"), QStringLiteral("1.14")},
        {QStringLiteral("MAX_TRIALS"), QStringLiteral("8")},
        {QStringLiteral("HEAD_TOLERANCE"), QStringLiteral("0.0015")},
        {QStringLiteral("SYS_FLOW_TOL"), QStringLiteral("5")},
        {QStringLiteral("LAT_FLOW_TOL"), QStringLiteral("5")},
    };
    // Names are padded to 21 characters so the values line up in one column.
    for (const auto &[name, value] : rows)
      out += name.leftJustified(21) + value + u'\n';
    out += u'\n';
    out += QStringLiteral("[EVAPORATION]\n;;Data Source    Parameters\nCONSTANT         0.0\n"
                          "DRY_ONLY         NO\n\n");
  }

  void subcatchments(QString &out) {
    QString catchments = QStringLiteral("[SUBCATCHMENTS]\n;;Name Rain_Gage Outlet Area_ha "
                                        "Imperv_pct Width_m Slope_pct CurbLen\n");
    QString subareas = QStringLiteral(
        "[SUBAREAS]\n;;Subcatchment N-Imperv N-Perv S-Imperv S-Perv PctZero RouteTo\n");
    QString infiltration =
        QStringLiteral("[INFILTRATION]\n;;Subcatchment MaxRate MinRate Decay DryTime MaxInfil\n");
    QString polygons = QStringLiteral("[Polygons]\n;;Subcatchment X-Coord Y-Coord\n");
    // Appends one subcatchment to the four section texts. Width is the area divided by the flow
    // length, or the square root of the area when the length is 0: 0.5 ha over a 50 m segment
    // gives 5000 m² / 50 = 100 m.
    const auto add = [&](const QString &id, const QString &outlet, double areaHa, double psi,
                         double lengthM, Point centre) {
      const double areaM2 = areaHa * 10000;
      const double width = lengthM > 0 ? areaM2 / lengthM : std::sqrt(areaM2);
      catchments +=
          QStringLiteral("%1 %2 %3 %4 %5 %6 %7 0\n")
              .arg(id, m.rain.gage, outlet, num(areaHa, 4), num(imperviousPercent(psi), 2),
                   num(width, 3), num(SurfaceSlopePercent, 2));
      subareas += id + QStringLiteral(" 0.013 0.15 1.27 5.08 25 OUTLET\n");
      infiltration += id + QStringLiteral(" 76.2 3.81 4 7 0\n");
      // Half side of the drawn square is a quarter of the area's square root, held between 2 and
      // 20 m: 5000 m² gives 17.68 m.
      const double half = std::clamp(std::sqrt(areaM2) / 4, 2.0, 20.0);
      for (const Point corner :
           {Point{-half, -half}, Point{half, -half}, Point{half, half}, Point{-half, half}})
        polygons += QStringLiteral("%1 %2 %3\n")
                        .arg(id, num(centre.x + corner.x, 3), num(centre.y + corner.y, 3));
    };
    for (int c = 0; c < chainCount(); ++c) {
      const auto &list = segments(c);
      const Point dir = direction[size_t(c)];
      // Drawn beside the chain, to its left looking downstream.
      const Point side{-dir.y, dir.x};
      for (int k = 0; k < static_cast<int>(list.size()); ++k) {
        const TDetailCalcData &s = list[size_t(k)];
        const Point a = node(c, k).at;
        const Point b = node(c, k + 1).at;
        const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        // Distance from the pipe to the drawn square: a quarter of the segment's length, at least
        // 10 m.
        const double offset = std::max(10.0, s.D_管段长度_m / 4);
        // Only areas above 0 become subcatchments, and both kinds drain to the segment's upstream
        // manhole. The segment's own area is drawn left of the midpoint, the branch area right of
        // the upstream manhole.
        if (s.D_本段汇水面积_ha > 0)
          add(subcatchmentId(c + 1, k + 1), node(c, k).id, s.D_本段汇水面积_ha, s.D_本段径流系数,
              s.D_管段长度_m, Point{mid.x + side.x * offset, mid.y + side.y * offset});
        if (s.D_支管汇水面积_ha > 0)
          add(branchAreaId(c + 1, k + 1), node(c, k).id, s.D_支管汇水面积_ha, s.D_支管径流系数,
              s.D_管段长度_m, Point{a.x - side.x * offset, a.y - side.y * offset});
      }
    }
    out += catchments + u'\n' + subareas + u'\n' + infiltration + u'\n';
    // [Polygons] must follow [COORDINATES], so the text is kept for coordinates() instead of being
    // written here.
    m_polygons = polygons + u'\n';
  }

  void junctionsAndOutfalls(QString &out) const {
    QString junctions = QStringLiteral("[JUNCTIONS]\n;;Name Elevation MaxDepth InitDepth "
                                       "SurDepth Aponded\n");
    QString outfalls = QStringLiteral("[OUTFALLS]\n;;Name Elevation Type Gated\n");
    // Written in creation order, downstream chains first. Each shared manhole appears once because
    // branches reuse it.
    for (const Node &n : nodes) {
      if (n.outfall)
        outfalls += QStringLiteral("%1 %2 FREE NO\n").arg(n.id, num(n.invert, 3));
      else
        junctions +=
            QStringLiteral("%1 %2 %3 0 0 0\n").arg(n.id, num(n.invert, 3), num(n.maxDepth, 3));
    }
    out += junctions + u'\n' + outfalls + u'\n';
  }

  void conduits(QString &out) const {
    QString conduits = QStringLiteral(
        "[CONDUITS]\n;;Name From_Node To_Node Length Roughness InOffset OutOffset InitFlow\n");
    QString sections =
        QStringLiteral("[XSECTIONS]\n;;Link Shape Geom1 Geom2 Geom3 Geom4 Barrels\n");
    for (int c = 0; c < chainCount(); ++c) {
      const auto &list = segments(c);
      for (int k = 0; k < static_cast<int>(list.size()); ++k) {
        const TDetailCalcData &s = list[size_t(k)];
        const QString id = conduitId(c + 1, k + 1);
        const auto [in, outOffset] = offsets(c, k);
        conduits += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 0\n")
                        .arg(id, node(c, k).id, node(c, k + 1).id, num(s.D_管段长度_m, 3),
                             num(roughness(s), 4), num(in, 3), num(outOffset, 3));
        const QString material = s.D_管道材质.trimmed();
        // Geometry per shape: pipes by inner diameter in metres; trapezoids by water depth, bottom
        // width and one side slope used for both sides; rectangles by sectionHeight (freeboard
        // included for open ditches) and bottom width.
        if (!isDitchMaterial(material))
          sections += QStringLiteral("%1 CIRCULAR %2 0 0 0 1\n").arg(id, num(s.D_内径mm / 1000, 3));
        else if (isTrapezoidDitch(material))
          sections +=
              QStringLiteral("%1 TRAPEZOIDAL %2 %3 %4 %4 1\n")
                  .arg(id, num(s.D_沟深度_m, 3), num(s.D_沟底宽_m, 3), num(s.D_沟边坡系数, 3));
        else
          sections += QStringLiteral("%1 %2 %3 %4 0 0 1\n")
                          .arg(id,
                               isOpenDitch(material) ? QStringLiteral("RECT_OPEN")
                                                     : QStringLiteral("RECT_CLOSED"),
                               num(sectionHeight(s), 3), num(s.D_沟底宽_m, 3));
      }
    }
    out += conduits + u'\n' + sections + u'\n';
  }

  void inflows(QString &out) const {
    QString text;
    for (int c = 0; c < chainCount(); ++c) {
      const auto &list = segments(c);
      // Only a segment with an additional flow above 0 gets a constant baseline inflow at its
      // upstream manhole. The whole section is left out when no segment has one.
      for (int k = 0; k < static_cast<int>(list.size()); ++k)
        if (list[size_t(k)].D_附加流量_ls > 0)
          text += QStringLiteral("%1 FLOW \"\" FLOW 1.0 1.0 %2\n")
                      .arg(node(c, k).id, num(list[size_t(k)].D_附加流量_ls, 3));
    }
    if (!text.isEmpty())
      out += QStringLiteral("[INFLOWS]\n;;Node Constituent Time_Series Type Mfactor Sfactor "
                            "Baseline\n") +
             text + u'\n';
  }

  void map(QString &out) const {
    // Bounding box of all manholes; the first node seeds all four values.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const Node &n : nodes) {
      minX = first ? n.at.x : std::min(minX, n.at.x);
      minY = first ? n.at.y : std::min(minY, n.at.y);
      maxX = first ? n.at.x : std::max(maxX, n.at.x);
      maxY = first ? n.at.y : std::max(maxY, n.at.y);
      first = false;
    }
    // Margin is 10 % of the larger side and at least 50 m, so a 2000 × 300 m network gets 200 m.
    const double margin = std::max(50.0, std::max(maxX - minX, maxY - minY) * 0.1);
    out += QStringLiteral("[MAP]\nDIMENSIONS %1 %2 %3 %4\nUnits Meters\n\n")
               .arg(num(minX - margin, 3), num(minY - margin, 3), num(maxX + margin, 3),
                    num(maxY + margin, 3));
  }

  void coordinates(QString &out) const {
    out += QStringLiteral("[COORDINATES]\n;;Node X-Coord Y-Coord\n");
    for (const Node &n : nodes)
      out += QStringLiteral("%1 %2 %3\n").arg(n.id, num(n.at.x, 3), num(n.at.y, 3));
    out += u'\n';
    out += m_polygons;
  }

  QString m_polygons;
};

} // namespace

QString swmmInputText(const SwmmExport &model) {
  // A null network is refused before the Builder dereferences it.
  if (!model.network)
    throw AppError(QStringLiteral("没有管网可以输出"));
  return Builder(model).text();
}

void writeSwmmFile(const QString &path, const SwmmExport &model) {
  saveFileAtomically(path, swmmInputText(model).toUtf8());
}

// One entry per chain, in order. A chain gets a profile only when it has elevation inputs and the
// elevation computation succeeds, otherwise nullopt; a single nullopt makes useProfiles fall back
// to relative levels for the whole network.
std::vector<std::optional<ChainProfile>> computedProfiles(const ChainNetwork &network) {
  std::vector<std::optional<ChainProfile>> profiles;
  profiles.reserve(network.chains.size());
  for (const NetworkChain &chain : network.chains) {
    std::optional<ChainProfile> profile;
    if (hasElevationData(chain.state.DetailCalcList, chain.state.elevation)) {
      ChainElevation elevation =
          computeChainElevation(chain.state.DetailCalcList, chain.state.elevation, chain.name);
      if (elevation.computed())
        profile = std::move(elevation.profile);
    }
    profiles.push_back(std::move(profile));
  }
  return profiles;
}
