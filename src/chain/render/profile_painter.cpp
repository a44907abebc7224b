/*
 * Paints one ProfilePage with a QPainter, fitted into a target rectangle. The PagePainter
 * constructor derives one uniform scale from page millimetres to device units and centres the page
 * in the target. paint() then draws the lines, the polylines and lastly the texts, between save()
 * and restore() so the caller's pen, brush and hints come back unchanged. Text fonts are sized
 * from the text height in mm through the device's logical DPI and are cached per height for the
 * life of the painter.
 */
#include "chain/render/profile_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>

namespace {

constexpr double EmPerHeight = 1.25;

class PagePainter {
public:
  PagePainter(QPainter &painter, const ProfilePage &page, const QRectF &target,
              const QString &family)
      : m_painter(painter), m_page(page), m_family(family) {
    // The smaller ratio keeps the aspect ratio: a 840 × 700 target gives min(2, 2.357) = 2, a 840
    // × 594 page, and m_top offset by (700 − 594) / 2 = 53.
    m_scale = std::min(target.width() / page.width, target.height() / page.height);
    m_left = target.left() + (target.width() - page.width * m_scale) / 2;
    m_top = target.top() + (target.height() - page.height * m_scale) / 2;
    const QPaintDevice *device = painter.device();
    // Without a device, 96 DPI is assumed.
    m_dpi = device ? device->logicalDpiY() : 96;
  }

  void paint() {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setBrush(Qt::NoBrush);
    for (const ProfileLine &l : m_page.lines) {
      setPen(profileStrokeWidth(l.layer));
      m_painter.drawLine(map(l.from), map(l.to));
    }
    for (const ProfilePolyline &p : m_page.polylines) {
      setPen(profileStrokeWidth(p.layer, p.curve));
      QPolygonF polygon;
      polygon.reserve(qsizetype(p.points.size()));
      for (const ProfilePoint &pt : p.points)
        polygon << map(pt);
      if (p.closed)
        m_painter.drawPolygon(polygon);
      else
        m_painter.drawPolyline(polygon);
    }
    m_painter.setPen(QPen(Qt::black));
    for (const ProfileText &t : m_page.texts)
      text(t);
    m_painter.restore();
  }

private:
  QPointF map(const ProfilePoint &p) const {
    return {m_left + p.x * m_scale, m_top + (m_page.height - p.y) * m_scale};
  }

  void setPen(double mm) {
    QPen pen(Qt::black);
    // Pens are at least one device unit wide, so 0.18 mm at scale 2 (0.36) is drawn 1 wide and
    // does not vanish.
    pen.setWidthF(std::max(mm * m_scale, 1.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(pen);
  }

  const QFont &fontOf(double height) {
    // The sheet has a handful of text heights: one font each.
    for (const auto &[h, font] : m_fonts)
      if (h == height)
        return font;
    QFont font(m_family);
    // The height times EmPerHeight gives the em in mm, times m_scale gives device units, times
    // 72/dpi gives points. For example, 2.5 mm at scale 2 and 96 DPI gives 2.5·1.25·2·0.75 =
    // 4.6875 pt.
    font.setPointSizeF(std::max(height * EmPerHeight * m_scale * 72.0 / m_dpi, 0.5));
    // As in the other sheets: unshaped glyphs keep the PDF's text extractable.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    m_fonts.emplace_back(height, font);
    return m_fonts.back().second;
  }

  void text(const ProfileText &t) {
    const QFont &font = fontOf(t.height);
    const QFontMetricsF fm(font, m_painter.device());
    const double width = fm.horizontalAdvance(t.text);
    double x = 0;
    if (t.anchor == TextAnchor::Middle)
      x = -width / 2;
    else if (t.anchor == TextAnchor::End)
      x = -width;
    m_painter.save();
    m_painter.setFont(font);
    m_painter.translate(map(t.at));
    if (t.angle != 0)
      m_painter.rotate(-t.angle);
    // Qt rotates clockwise with y downwards, hence −angle. A baseline at (ascent − descent)/2 puts
    // the middle of the glyph box on the anchor, and x shifts the text left by half or all of its
    // advance for Middle and End.
    m_painter.drawText(QPointF(x, (fm.ascent() - fm.descent()) / 2), t.text);
    m_painter.restore();
  }

  QPainter &m_painter;
  const ProfilePage &m_page;
  QString m_family;
  double m_scale = 1;
  double m_left = 0;
  double m_top = 0;
  double m_dpi = 96;
  std::vector<std::pair<double, QFont>> m_fonts;
};

} // namespace

void paintProfilePage(QPainter &painter, const ProfilePage &page, const QRectF &target,
                      const QString &family) {
  PagePainter(painter, page, target, family).paint();
}
