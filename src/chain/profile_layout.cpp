/*
 * Lays out a chain's longitudinal profile on A3 sheets as lines, polylines and texts, measured in
 * millimetres on paper. layoutProfile validates the profile, then picks or checks the horizontal
 * scale and splits the segments into sheets of whole segments. Next it finds one vertical scale at
 * which the elevation range of every sheet fits. A SheetBuilder then draws each sheet: the frame
 * and title, the elevation ruler, the ground line, the invert and crown lines, the manholes and
 * the data table below. On each page, station and elevation map to x and y through the page's
 * origin, datum and the two scales.
 */
#include "chain/profile_layout.h"

#include "common/app_error.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The sheet: A3 landscape inside a frame with the binding margin on the left.
constexpr double PageWidth = 420;
constexpr double PageHeight = 297;
// The frame leaves 25 mm on the left and 10 mm on the other three sides of the 420 × 297 sheet.
constexpr double FrameLeft = 25;
constexpr double FrameRight = 410;
constexpr double FrameBottom = 10;
constexpr double FrameTop = 287;
constexpr double TitleHeight = 10;
constexpr double LabelWidth = 30; // the table's first column, the ruler above it
constexpr double DataMargin = 8;  // room for the first and last node's texts

constexpr double TitleText = 5;
constexpr double LabelText = 3.5;
constexpr double ValueText = 2.5;
constexpr double NameText = 3;
constexpr double LabelRoom = 12; // above the highest manhole: its name and 跌水井

constexpr double ManholeWidth = 2;
constexpr double DropManholeWidth = 3.5;
constexpr double PairOffset = 1.6; // the two values of a node stand this far left and right of it

enum class Row { Station, Ground, Invert, Burial, Size, Slope, Length };

struct RowSpec {
  Row row;
  const char16_t *label;
  double height;
};

// The row heights total 94 mm, so the table fills the space from the frame bottom at 10 up to 104.
constexpr std::array<RowSpec, 7> Rows{{
    {Row::Station, u"桩号/管段", 22},
    {Row::Ground, u"地面标高(m)", 16},
    {Row::Invert, u"管内底标高(m)", 16},
    {Row::Burial, u"埋深(m)", 16},
    {Row::Size, u"管径", 8},
    {Row::Slope, u"坡度(‰)", 8},
    {Row::Length, u"管长(m)", 8},
}};

constexpr double tableHeight() {
  double h = 0;
  for (const RowSpec &r : Rows)
    h += r.height;
  return h;
}

// TableTop is 104, ProfileBottom 109 and ProfileTop 272, so the profile area is 163 mm tall.
constexpr double TableTop = FrameBottom + tableHeight();
constexpr double ProfileBottom = TableTop + 5;
constexpr double ProfileTop = FrameTop - TitleHeight - 5;
// DataLeft is 63 and DataRight 402, which leaves DataWidth at 339 mm; at 1:1000 one sheet holds
// 339 m of chain.
constexpr double DataLeft = FrameLeft + LabelWidth + DataMargin;
constexpr double DataRight = FrameRight - DataMargin;
constexpr double DataWidth = DataRight - DataLeft;

// The scales are tried smallest denominator first, so the largest drawing that fits wins.
constexpr std::array<int, 4> HorizontalScales{200, 500, 1000, 2000};
constexpr std::array<int, 7> VerticalScales{50, 100, 200, 500, 1000, 2000, 5000};

QString fixed(double value, int decimals) {
  const double unit = std::pow(10.0, -decimals);
  // A value that would round to zero is set to exact zero, so a tiny negative is not printed with
  // a minus sign.
  if (std::abs(value) < unit / 2)
    value = 0;
  return QString::number(value, 'f', decimals);
}

// A text's length along its direction, estimated without a font: CJK characters are square,
// digits and Latin letters about 0.65 of the height.
double textLength(const QString &text, double height) {
  double ems = 0;
  for (const QChar c : text)
    ems += c.unicode() >= 0x2E80 ? 1.0 : 0.65;
  return ems * height;
}

// The smallest scale denominator of the 1-2-5 series not below `value`.
int niceDenominator(double value) {
  // The search starts at the decade of the value (at least 1) and tries 1, 2 and 5 times it before
  // moving up a decade; e.g. 678 gives decade 100, where 100, 200 and 500 fall short, so the
  // result is 1000.
  double decade = std::pow(10.0, std::floor(std::log10(std::max(value, 1.0))));
  for (;;) {
    for (const double m : {1.0, 2.0, 5.0})
      if (m * decade >= value - 1e-9)
        return int(std::lround(m * decade));
    decade *= 10;
  }
}

// Rejects what the layout cannot draw: no segments, a node count other than segments + 1,
// non-finite numbers and stations going backwards. Missing optional values and equal stations
// pass.
void checkProfile(const ChainProfile &profile) {
  if (profile.segments.empty())
    throw AppError(QStringLiteral("纵断面图：管网没有管段"));
  if (profile.nodes.size() != profile.segments.size() + 1)
    throw AppError(QStringLiteral("纵断面图：检查井数（%1）应比管段数（%2）多 1")
                       .arg(profile.nodes.size())
                       .arg(profile.segments.size()));
  const auto finite = [](std::optional<double> v) { return !v || std::isfinite(*v); };
  for (size_t k = 0; k < profile.nodes.size(); ++k) {
    const ProfileNode &n = profile.nodes[k];
    if (!std::isfinite(n.station) || !finite(n.ground) || !finite(n.invertIn) ||
        !finite(n.invertOut))
      throw AppError(QStringLiteral("纵断面图：检查井 %1 的桩号或标高不是有限的数").arg(n.name));
    if (k > 0 && n.station < profile.nodes[k - 1].station)
      throw AppError(
          QStringLiteral("纵断面图：检查井 %1 的桩号小于上一个检查井的桩号").arg(n.name));
  }
  for (const ProfileSegment &s : profile.segments) {
    const bool ok = std::isfinite(s.length) && std::isfinite(s.slope) && std::isfinite(s.height) &&
                    std::isfinite(s.invertStart) && std::isfinite(s.invertEnd) &&
                    std::isfinite(s.crownStart) && std::isfinite(s.crownEnd) &&
                    finite(s.burialStart) && finite(s.burialEnd) && finite(s.coverStart) &&
                    finite(s.coverEnd);
    if (!ok)
      throw AppError(QStringLiteral("纵断面图：管段 %1 的数值不是有限的数").arg(s.name));
  }
}

// Which segments go on which sheet at horizontal scale `h`: whole segments, as many as fit.
std::vector<std::pair<int, int>> splitSheets(const ChainProfile &profile, int h) {
  // At 1:500 the room is 339 × 500 / 1000 = 169.5 m of chain per sheet.
  const double room = DataWidth * h / 1000.0; // m of chain per sheet
  std::vector<std::pair<int, int>> sheets;
  const int count = int(profile.segments.size());
  int first = 0;
  while (first < count) {
    const double start = profile.nodes[size_t(first)].station;
    int last = first;
    // A segment longer than one sheet can never fit, so the layout fails and suggests a scale;
    // e.g. a 200 m segment needs 200000 / 339 ≈ 590, and niceDenominator turns that into 1:1000.
    if (profile.nodes[size_t(first) + 1].station - start > room + 1e-9)
      throw AppError(QStringLiteral("纵断面图：管段 %1 长 %2 m，按横向比例 1:%3 超出一张图幅，"
                                    "请用更小的横向比例（如 1:%4）")
                         .arg(profile.segments[size_t(first)].name,
                              fixed(profile.nodes[size_t(first) + 1].station - start, 2))
                         .arg(h)
                         .arg(niceDenominator((profile.nodes[size_t(first) + 1].station - start) *
                                              1000 / DataWidth)));
    // Segments are added while the end of the next one stays within room of the sheet's first
    // station. Each sheet therefore starts where the last one ended and holds at least one
    // segment; each pair is (first segment, count).
    while (last + 1 < count && profile.nodes[size_t(last) + 2].station - start <= room + 1e-9)
      ++last;
    sheets.emplace_back(first, last - first + 1);
    first = last + 1;
  }
  return sheets;
}

int chooseHorizontal(const ChainProfile &profile) {
  // The first scale at which the whole chain fits on one sheet wins; e.g. 300 m needs 1500 mm at
  // 1:200 and 600 at 1:500 but only 300 at 1:1000, so the result is 1000.
  const double total = profile.nodes.back().station - profile.nodes.front().station;
  for (const int h : HorizontalScales)
    if (total * 1000 / h <= DataWidth + 1e-9)
      return h;
  // Failing all of those, the result is the 1-2-5 scale, at least 1:2000, at which the longest
  // segment fits, so splitSheets never meets a segment that is too long.
  double longest = 0;
  for (size_t k = 0; k + 1 < profile.nodes.size(); ++k)
    longest = std::max(longest, profile.nodes[k + 1].station - profile.nodes[k].station);
  return std::max(HorizontalScales.back(), niceDenominator(longest * 1000 / DataWidth));
}

struct Range {
  double low = 0;
  double high = 0;
};

// The elevations a sheet shows: from the lowest invert to the highest ground or crown.
Range rangeOf(const ChainProfile &profile, int first, int count) {
  // The range is seeded from the first segment's start and then widened. Ground heights at every
  // node of the sheet, both end nodes included, can only raise the top.
  Range r{profile.segments[size_t(first)].invertStart, profile.segments[size_t(first)].crownStart};
  for (int k = first; k < first + count; ++k) {
    const ProfileSegment &s = profile.segments[size_t(k)];
    r.low = std::min({r.low, s.invertStart, s.invertEnd});
    r.high = std::max({r.high, s.crownStart, s.crownEnd});
  }
  for (int k = first; k <= first + count; ++k)
    if (const auto g = profile.nodes[size_t(k)].ground)
      r.high = std::max(r.high, *g);
  return r;
}

// The ruler's step at vertical scale `v`: ticks at least 8 mm apart.
double rulerStep(int v) {
  // The first step spanning at least 8 mm wins; e.g. at 1:100, 0.5 m is 5 mm and 1 m is 10 mm, so
  // the step is 1 m.
  for (const double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0})
    if (step * 1000 / v >= 8)
      return step;
  return 1000;
}

double datumOf(const Range &r, int v) {
  const double step = rulerStep(v);
  // The lowest invert is rounded down to a ruler step, and one step further when less than half a
  // step would lie between them; e.g. low 12.3 with step 1 gives 12, 0.3 < 0.5, so the datum is
  // 11.
  double datum = std::floor(r.low / step) * step;
  if (r.low - datum < step / 2)
    datum -= step;
  return datum;
}

bool fits(const Range &r, int v) {
  // The height above the datum at scale v, plus LabelRoom, must fit the 163 mm area; e.g. datum
  // 11, high 16 at 1:100 needs 50 + 12 = 62 mm.
  return (r.high - datumOf(r, v)) * 1000 / v + LabelRoom <= ProfileTop - ProfileBottom + 1e-9;
}

// Draws one sheet. The constructor fixes the page's mapping (station origin at the first node,
// datum from the range, baseline at ProfileBottom). build() moves the page out, so one builder
// yields one page.
class SheetBuilder {
public:
  SheetBuilder(const ChainProfile &profile, const ProfileDrawing &drawing, int first, int count,
               const Range &range)
      : m_profile(profile), m_h(drawing.horizontalScale), m_v(drawing.verticalScale),
        m_highest(range.high) {
    m_page.width = PageWidth;
    m_page.height = PageHeight;
    m_page.firstSegment = first;
    m_page.segmentCount = count;
    m_page.datum = datumOf(range, m_v);
    m_page.baseline = ProfileBottom;
    m_page.stationOrigin = profile.nodes[size_t(first)].station;
    m_page.left = DataLeft;
  }

  ProfilePage build(const QString &title, int sheet, int sheets) {
    frameAndTitle(title, sheet, sheets);
    ruler();
    groundLine();
    pipeLines();
    manholes();
    table();
    return std::move(m_page);
  }

private:
  // Station to x: metres past the origin times 1000 over the scale; e.g. 100 m at 1:500 is 200 mm
  // right of DataLeft, so x = 263.
  double x(double station) const {
    return m_page.left + (station - m_page.stationOrigin) * 1000 / m_h;
  }
  // Elevation to y likewise; e.g. 13 m over datum 11 at 1:100 is 20 mm above 109, so y = 129.
  double y(double elevation) const {
    return m_page.baseline + (elevation - m_page.datum) * 1000 / m_v;
  }
  // The index of the sheet's last node, one past its last segment.
  int lastNode() const { return m_page.firstSegment + m_page.segmentCount; }
  const ProfileNode &node(int k) const { return m_profile.nodes[size_t(k)]; }
  const ProfileSegment &segment(int k) const { return m_profile.segments[size_t(k)]; }

  void line(ProfileLayer layer, double x1, double y1, double x2, double y2) {
    m_page.lines.push_back({layer, {x1, y1}, {x2, y2}});
  }
  void text(ProfileLayer layer, double tx, double ty, const QString &t, double height,
            TextAnchor anchor = TextAnchor::Middle, double angle = 0) {
    if (!t.isEmpty())
      m_page.texts.push_back({layer, {tx, ty}, t, height, angle, anchor});
  }

  void frameAndTitle(const QString &title, int sheet, int sheets) {
    m_page.polylines.push_back({ProfileLayer::Table,
                                ProfileCurve::Frame,
                                {{FrameLeft, FrameBottom},
                                 {FrameRight, FrameBottom},
                                 {FrameRight, FrameTop},
                                 {FrameLeft, FrameTop}},
                                true});
    const double titleY = FrameTop - TitleHeight / 2;
    line(ProfileLayer::Table, FrameLeft, FrameTop - TitleHeight, FrameRight,
         FrameTop - TitleHeight);
    // An empty or blank title gets the generic heading.
    const QString heading = title.trimmed().isEmpty()
                                ? QStringLiteral("雨水管道纵断面图")
                                : title.trimmed() + QStringLiteral(" 纵断面图");
    text(ProfileLayer::Text, FrameLeft + 5, titleY, heading, TitleText, TextAnchor::Start);
    text(ProfileLayer::Text, FrameRight - 5, titleY,
         QStringLiteral("横向比例 1:%1  竖向比例 1:%2  第 %3 张 共 %4 张")
             .arg(m_h)
             .arg(m_v)
             .arg(sheet)
             .arg(sheets),
         LabelText, TextAnchor::End);
  }

  void ruler() {
    // The ruler reaches one step above the sheet's highest point, at most the profile's top.
    const double rulerX = FrameLeft + LabelWidth;
    const double step = rulerStep(m_v);
    // Ticks run to one step above the highest point; e.g. highest 16, datum 11 and step 1 give 5 +
    // 1 = 6 steps and a top at 17. The 1e-9 keeps an exact multiple from flooring one short.
    const int steps = int(std::floor((m_highest - m_page.datum) / step + 1e-9)) + 1;
    const double top = std::min(ProfileTop, y(m_page.datum + steps * step));
    line(ProfileLayer::Table, rulerX, TableTop, rulerX, top);
    const int decimals = step < 1 ? 1 : 0;
    for (int i = 0;; ++i) {
      const double elevation = m_page.datum + i * step;
      const double ty = y(elevation);
      if (ty > top + 1e-9)
        break;
      line(ProfileLayer::Table, rulerX - 2, ty, rulerX, ty);
      text(ProfileLayer::Text, rulerX - 3, ty, fixed(elevation, decimals), ValueText,
           TextAnchor::End);
    }
    text(ProfileLayer::Text, FrameLeft + LabelWidth / 2, top + 3, QStringLiteral("标高(m)"),
         ValueText);
  }

  void groundLine() {
    ProfilePolyline run{ProfileLayer::Ground, ProfileCurve::Ground, {}, false};
    // A node without ground breaks the line. Each run of two or more nodes with ground becomes its
    // own polyline, and an isolated point is dropped.
    const auto flush = [&] {
      if (run.points.size() >= 2)
        m_page.polylines.push_back(run);
      run.points.clear();
    };
    for (int k = m_page.firstSegment; k <= lastNode(); ++k) {
      if (const auto g = node(k).ground)
        run.points.push_back({x(node(k).station), y(*g)});
      else
        flush();
    }
    flush();
  }

  void pipeLines() {
    ProfilePolyline invert{ProfileLayer::Pipe, ProfileCurve::Invert, {}, false};
    ProfilePolyline crown{ProfileLayer::Pipe, ProfileCurve::Crown, {}, false};
    // Each segment adds both of its ends, so a drop at a manhole shows as a vertical jump between
    // two points at the same x.
    for (int k = m_page.firstSegment; k < lastNode(); ++k) {
      const ProfileSegment &s = segment(k);
      const double x1 = x(node(k).station);
      const double x2 = x(node(k + 1).station);
      invert.points.push_back({x1, y(s.invertStart)});
      invert.points.push_back({x2, y(s.invertEnd)});
      crown.points.push_back({x1, y(s.crownStart)});
      crown.points.push_back({x2, y(s.crownEnd)});
    }
    m_page.polylines.push_back(std::move(invert));
    m_page.polylines.push_back(std::move(crown));
  }

  // The lowest invert and the top (ground, else the highest crown) at node k, on this sheet.
  std::pair<double, double> manholeSpan(int k) const {
    // Only segments on this sheet count, so a sheet's end nodes use their one segment here. Ground
    // replaces the top even when it is lower than a crown, and the top is clamped to no less than
    // the bottom.
    double bottom = std::numeric_limits<double>::infinity();
    double top = -bottom;
    if (k > m_page.firstSegment) {
      bottom = std::min(bottom, segment(k - 1).invertEnd);
      top = std::max(top, segment(k - 1).crownEnd);
    }
    if (k < lastNode()) {
      bottom = std::min(bottom, segment(k).invertStart);
      top = std::max(top, segment(k).crownStart);
    }
    if (const auto g = node(k).ground)
      top = *g;
    return {bottom, std::max(top, bottom)};
  }

  void manholes() {
    for (int k = m_page.firstSegment; k <= lastNode(); ++k) {
      const ProfileNode &n = node(k);
      const auto [bottom, top] = manholeSpan(k);
      const double cx = x(n.station);
      const double half = (n.dropManhole ? DropManholeWidth : ManholeWidth) / 2;
      const double y1 = y(bottom);
      const double y2 = y(top);
      m_page.polylines.push_back(
          {ProfileLayer::Pipe,
           ProfileCurve::Manhole,
           {{cx - half, y1}, {cx + half, y1}, {cx + half, y2}, {cx - half, y2}},
           true});
      // A drop manhole is drawn wider, with a diagonal across its rectangle, and 跌水井 is stacked
      // above its name.
      if (n.dropManhole)
        line(ProfileLayer::Pipe, cx - half, y1, cx + half, y2);
      text(ProfileLayer::Text, cx, y2 + 3, n.name, NameText);
      if (n.dropManhole)
        text(ProfileLayer::Text, cx, y2 + 3 + NameText + 1.5, QStringLiteral("跌水井"), ValueText);
    }
  }

  // One value at node k's x, or two (arriving left, leaving right) when they differ.
  void nodePair(double mid, int k, std::optional<double> in, std::optional<double> out) {
    const double cx = x(node(k).station);
    const auto upright = [&](double tx, double v) {
      text(ProfileLayer::Text, tx, mid, fixed(v, 3), ValueText, TextAnchor::Middle, 90);
    };
    // Values are compared as they would print to three decimals; e.g. 12.3451 and 12.3449 both
    // print 12.345, so one value is shown.
    if (in && out && fixed(*in, 3) != fixed(*out, 3)) {
      upright(cx - PairOffset, *in);
      upright(cx + PairOffset, *out);
    } else if (in || out) {
      upright(cx, in ? *in : *out);
    }
  }

  // A segment's value centred between its nodes; upright when it does not fit across.
  void segmentValue(double mid, int k, const QString &value) {
    const double x1 = x(node(k).station);
    const double x2 = x(node(k + 1).station);
    // The value lies across when its estimated length plus 1 mm fits between the nodes; e.g.
    // "DN300" is 8.125 mm, so it turns upright when the nodes are closer than 9.125 mm.
    const bool across = textLength(value, ValueText) + 1 <= x2 - x1;
    text(ProfileLayer::Text, (x1 + x2) / 2, mid, value, ValueText, TextAnchor::Middle,
         across ? 0 : 90);
  }

  void table() {
    double top = TableTop;
    const double right = FrameRight;
    line(ProfileLayer::Table, FrameLeft, top, right, top);
    // Rows run downward from TableTop. The three segment rows get full dividers at each node,
    // while the node rows get only 1.5 mm ticks at their top and bottom edges.
    for (const RowSpec &spec : Rows) {
      const double bottom = top - spec.height;
      const double mid = (top + bottom) / 2;
      line(ProfileLayer::Table, FrameLeft, bottom, right, bottom);
      // The invert row's label is set at 3 mm rather than 3.5 mm.
      text(ProfileLayer::Table, FrameLeft + LabelWidth / 2, mid, QString::fromUtf16(spec.label),
           spec.row == Row::Invert ? ValueText + 0.5 : LabelText);
      for (int k = m_page.firstSegment; k <= lastNode(); ++k) {
        const double cx = x(node(k).station);
        const bool segmentRow =
            spec.row == Row::Size || spec.row == Row::Slope || spec.row == Row::Length;
        if (segmentRow) {
          line(ProfileLayer::Table, cx, bottom, cx, top);
        } else {
          line(ProfileLayer::Table, cx, top, cx, top - 1.5);
          line(ProfileLayer::Table, cx, bottom, cx, bottom + 1.5);
        }
        rowValues(spec.row, mid, k);
      }
      top = bottom;
    }
    line(ProfileLayer::Table, FrameLeft + LabelWidth, FrameBottom, FrameLeft + LabelWidth,
         TableTop);
  }

  void rowValues(Row row, double mid, int k) {
    const ProfileNode &n = node(k);
    // hasIn and hasOut look only at this sheet, so a node shared by two sheets shows its arriving
    // value on the first sheet and its leaving value on the next.
    const bool hasIn = k > m_page.firstSegment;
    const bool hasOut = k < lastNode();
    switch (row) {
    case Row::Station:
      text(ProfileLayer::Text, x(n.station), mid, profileStationText(n.station), ValueText,
           TextAnchor::Middle, 90);
      if (hasOut) {
        const double x1 = x(n.station) + ValueText;
        const double x2 = x(node(k + 1).station) - ValueText;
        // The segment name appears only when it fits between the two upright station texts, each
        // 2.5 mm from its node.
        if (textLength(segment(k).name, ValueText) <= x2 - x1)
          text(ProfileLayer::Text, (x1 + x2) / 2, mid, segment(k).name, ValueText);
      }
      break;
    case Row::Ground:
      nodePair(mid, k, n.ground, std::nullopt);
      break;
    case Row::Invert:
      nodePair(mid, k, hasIn ? std::optional(segment(k - 1).invertEnd) : std::nullopt,
               hasOut ? std::optional(segment(k).invertStart) : std::nullopt);
      break;
    case Row::Burial:
      // A missing burial depth on either side leaves that side out, and nodePair writes nothing
      // when both are missing.
      nodePair(mid, k, hasIn ? segment(k - 1).burialEnd : std::nullopt,
               hasOut ? segment(k).burialStart : std::nullopt);
      break;
    case Row::Size:
      if (hasOut)
        segmentValue(mid, k, segment(k).sizeText);
      break;
    case Row::Slope:
      if (hasOut)
        segmentValue(mid, k, fixed(segment(k).slope, 2));
      break;
    case Row::Length:
      if (hasOut)
        segmentValue(mid, k, fixed(segment(k).length, 2));
      break;
    }
  }

  const ChainProfile &m_profile;
  int m_h;
  int m_v;
  double m_highest; // the highest ground or crown of the sheet, m
  ProfilePage m_page;
};

} // namespace

ProfileDrawing layoutProfile(const ChainProfile &profile, const ProfileScales &scales) {
  checkProfile(profile);
  ProfileDrawing drawing;
  drawing.title = profile.title;
  // A scale above zero is used as given; otherwise one is chosen. The horizontal scale comes first
  // because the sheets, and with them the ranges the vertical scale must fit, depend on it.
  drawing.horizontalScale = scales.horizontal > 0 ? scales.horizontal : chooseHorizontal(profile);
  const auto sheets = splitSheets(profile, drawing.horizontalScale);
  std::vector<Range> ranges;
  for (const auto &[first, count] : sheets)
    ranges.push_back(rangeOf(profile, first, count));
  const auto allFit = [&ranges](int v) {
    return std::all_of(ranges.begin(), ranges.end(), [v](const Range &r) { return fits(r, v); });
  };
  if (scales.vertical > 0) {
    drawing.verticalScale = scales.vertical;
    for (size_t i = 0; i < ranges.size(); ++i)
      if (!fits(ranges[i], scales.vertical))
        throw AppError(
            QStringLiteral("纵断面图：第 %1 张的标高从 %2 m 到 %3 m，按竖向比例 1:%4 超出图幅，"
                           "请用更小的竖向比例")
                .arg(i + 1)
                .arg(fixed(ranges[i].low, 3), fixed(ranges[i].high, 3))
                .arg(scales.vertical));
  } else {
    // The first standard vertical scale that fits every sheet wins. If none does, up to 30 more
    // tries each take the 1-2-5 scale at or above 1.5 times the last; e.g. 5000 → 10000 → 20000 →
    // 50000.
    const auto found = std::find_if(VerticalScales.begin(), VerticalScales.end(), allFit);
    int v = found != VerticalScales.end() ? *found : VerticalScales.back();
    for (int tries = 0; tries < 30 && !allFit(v); ++tries)
      v = niceDenominator(v * 1.5);
    if (!allFit(v))
      throw AppError(QStringLiteral("纵断面图：标高相差过大，无法画在图幅中"));
    drawing.verticalScale = v;
  }
  for (size_t i = 0; i < sheets.size(); ++i)
    drawing.pages.push_back(
        SheetBuilder(profile, drawing, sheets[i].first, sheets[i].second, ranges[i])
            .build(profile.title, int(i) + 1, int(sheets.size())));
  return drawing;
}

std::optional<int> parseProfileScale(const QString &text) {
  QString t = text.trimmed();
  // Accepts "1:500", the same with a full-width colon, or "500". Text that is not a whole number,
  // or values outside 1 to 100000, give nullopt.
  t.replace(u'：', u':');
  if (t.startsWith(QStringLiteral("1:")))
    t = t.mid(2).trimmed();
  bool ok = false;
  const int value = t.toInt(&ok);
  if (!ok || value < 1 || value > 100000)
    return std::nullopt;
  return value;
}

QString profileStationText(double metres) {
  // The station is written as kilometres, then + and metres.millimetres; e.g. 1234.5678 m rounds
  // to 1234568 mm and prints as 1+234.568. The minus sign appears only when the rounded value is
  // nonzero.
  const long long mm = std::llround(std::abs(metres) * 1000);
  const QString sign = mm > 0 && metres < 0 ? QStringLiteral("-") : QString();
  return sign + QStringLiteral("%1+%2.%3")
                    .arg(mm / 1000000)
                    .arg(mm % 1000000 / 1000, 3, 10, QChar(u'0'))
                    .arg(mm % 1000, 3, 10, QChar(u'0'));
}

QString profileLayerName(ProfileLayer layer) {
  switch (layer) {
  case ProfileLayer::Ground:
    return QStringLiteral("GROUND");
  case ProfileLayer::Pipe:
    return QStringLiteral("PIPE");
  case ProfileLayer::Text:
    return QStringLiteral("TEXT");
  case ProfileLayer::Table:
    return QStringLiteral("TABLE");
  }
  // A value outside the four enumerators falls back to layer 0.
  return QStringLiteral("0");
}

double profileStrokeWidth(ProfileLayer layer, ProfileCurve curve) {
  switch (layer) {
  case ProfileLayer::Pipe:
    return curve == ProfileCurve::Manhole ? 0.35 : 0.5;
  case ProfileLayer::Ground:
    return 0.35;
  case ProfileLayer::Table:
    return curve == ProfileCurve::Frame ? 0.7 : 0.18;
  case ProfileLayer::Text:
    break;
  }
  return 0.18;
}
