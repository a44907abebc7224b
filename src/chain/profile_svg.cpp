/*
 * Turns a ProfileDrawing into one SVG document whose sheets are stacked top to bottom. The
 * document is as wide as the widest page and as tall as all page heights added, and the viewBox
 * uses the same numbers, so one user unit is one millimetre. profileSvg sizes the document, writes
 * a white background rect, then passes each page to an SvgSheet together with the running top
 * offset. The sheet flips the layout's upward y into SVG's downward y and writes one group per
 * layer, in the order of Layers, holding that layer's lines, then its polylines, then its texts.
 * writeProfileSvg hands the finished bytes to writeFileAtomically.
 */
#include "chain/profile_svg.h"

#include "common/text_file.h"

#include <QXmlStreamWriter>
#include <array>

namespace {

// Groups are written in this order, so later layers paint over earlier ones: the table lies at the
// bottom and the texts lie on top of every line.
constexpr std::array<ProfileLayer, 4> Layers{ProfileLayer::Table, ProfileLayer::Ground,
                                             ProfileLayer::Pipe, ProfileLayer::Text};

// Millimetres are written to a micrometre, e.g. 12.5 → "12.500".
QString number(double v) {
  return QString::number(v, 'f', 3);
}

// The final return is reached only for a value outside the three enumerators.
const char *anchorName(TextAnchor anchor) {
  switch (anchor) {
  case TextAnchor::Start:
    return "start";
  case TextAnchor::Middle:
    return "middle";
  case TextAnchor::End:
    return "end";
  }
  return "start";
}

class SvgSheet {
public:
  SvgSheet(QXmlStreamWriter &xml, const ProfilePage &page, double top)
      : m_xml(xml), m_page(page), m_top(top) {}

  // index is 1-based and gives ids such as "sheet-2-PIPE". A layer without primitives still gets
  // an empty group.
  void write(int index) {
    m_xml.writeStartElement(QStringLiteral("g"));
    m_xml.writeAttribute(QStringLiteral("id"), QStringLiteral("sheet-%1").arg(index));
    for (const ProfileLayer layer : Layers) {
      m_xml.writeStartElement(QStringLiteral("g"));
      m_xml.writeAttribute(QStringLiteral("id"),
                           QStringLiteral("sheet-%1-%2").arg(index).arg(profileLayerName(layer)));
      m_xml.writeAttribute(QStringLiteral("class"), profileLayerName(layer));
      // Only text-bearing layers get a black fill. Lines and polylines carry their own stroke, and
      // polylines set fill none.
      if (layer == ProfileLayer::Text || layer == ProfileLayer::Table)
        m_xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("black"));
      for (const ProfileLine &l : m_page.lines)
        if (l.layer == layer)
          line(l);
      for (const ProfilePolyline &p : m_page.polylines)
        if (p.layer == layer)
          polyline(p);
      for (const ProfileText &t : m_page.texts)
        if (t.layer == layer)
          text(t);
      m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
  }

private:
  // On the second of two A3 sheets, m_top is 297, so up = 10 maps to 297 + 297 − 10 = 584.
  double y(double up) const { return m_top + m_page.height - up; }

  void line(const ProfileLine &l) {
    m_xml.writeEmptyElement(QStringLiteral("line"));
    m_xml.writeAttribute(QStringLiteral("x1"), number(l.from.x));
    m_xml.writeAttribute(QStringLiteral("y1"), number(y(l.from.y)));
    m_xml.writeAttribute(QStringLiteral("x2"), number(l.to.x));
    m_xml.writeAttribute(QStringLiteral("y2"), number(y(l.to.y)));
    m_xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("black"));
    m_xml.writeAttribute(QStringLiteral("stroke-width"), number(profileStrokeWidth(l.layer)));
  }

  void polyline(const ProfilePolyline &p) {
    QString points;
    for (const ProfilePoint &pt : p.points) {
      if (!points.isEmpty())
        points += u' ';
      // Points are "x,y" pairs separated by spaces; on the first sheet (10, 20) becomes
      // "10.000,277.000".
      points += number(pt.x) + u',' + number(y(pt.y));
    }
    // A closed polyline becomes a polygon, so SVG itself draws the segment back to the first
    // point.
    m_xml.writeEmptyElement(p.closed ? QStringLiteral("polygon") : QStringLiteral("polyline"));
    m_xml.writeAttribute(QStringLiteral("points"), points);
    m_xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    m_xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("black"));
    m_xml.writeAttribute(QStringLiteral("stroke-width"),
                         number(profileStrokeWidth(p.layer, p.curve)));
  }

  void text(const ProfileText &t) {
    const QString x = number(t.at.x);
    const QString ty = number(y(t.at.y));
    m_xml.writeStartElement(QStringLiteral("text"));
    m_xml.writeAttribute(QStringLiteral("x"), x);
    m_xml.writeAttribute(QStringLiteral("y"), ty);
    m_xml.writeAttribute(QStringLiteral("font-size"), number(t.height));
    m_xml.writeAttribute(QStringLiteral("text-anchor"), QLatin1String(anchorName(t.anchor)));
    // The anchor is at the middle of the height; "central" is not honoured everywhere, a shift
    // of a third of the size is.
    m_xml.writeAttribute(QStringLiteral("dy"), number(t.height * 0.35));
    // SVG rotates clockwise for positive angles because its y points down, so the angle is
    // negated. The rotation turns about the anchor, so the anchor and the dy shift act along the
    // text's own direction; for example, 90 becomes rotate(-90 x y) and reads bottom to top.
    if (t.angle != 0)
      m_xml.writeAttribute(QStringLiteral("transform"),
                           QStringLiteral("rotate(%1 %2 %3)").arg(number(-t.angle), x, ty));
    m_xml.writeCharacters(t.text);
    m_xml.writeEndElement();
  }

  QXmlStreamWriter &m_xml;
  const ProfilePage &m_page;
  double m_top;
};

} // namespace

// With no pages the size and the viewBox are 0 × 0, and only the title and the background rect are
// written.
QByteArray profileSvg(const ProfileDrawing &drawing) {
  double width = 0;
  double height = 0;
  for (const ProfilePage &page : drawing.pages) {
    width = std::max(width, page.width);
    height += page.height;
  }
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("svg"));
  xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  xml.writeAttribute(QStringLiteral("width"), number(width) + QStringLiteral("mm"));
  xml.writeAttribute(QStringLiteral("height"), number(height) + QStringLiteral("mm"));
  xml.writeAttribute(QStringLiteral("viewBox"),
                     QStringLiteral("0 0 %1 %2").arg(number(width), number(height)));
  xml.writeAttribute(
      QStringLiteral("font-family"),
      QStringLiteral("'Noto Sans CJK SC', 'Source Han Sans SC', 'Microsoft YaHei', SimSun, "
                     "sans-serif"));
  xml.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
  // A blank or whitespace-only title gives just 纵断面图.
  xml.writeTextElement(QStringLiteral("title"),
                       drawing.title.trimmed().isEmpty()
                           ? QStringLiteral("纵断面图")
                           : drawing.title.trimmed() + QStringLiteral(" 纵断面图"));
  xml.writeEmptyElement(QStringLiteral("rect"));
  xml.writeAttribute(QStringLiteral("width"), number(width));
  xml.writeAttribute(QStringLiteral("height"), number(height));
  xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("white"));
  // Each sheet starts below all earlier ones; with two A3 sheets, the second starts at top = 297.
  double top = 0;
  for (size_t i = 0; i < drawing.pages.size(); ++i) {
    SvgSheet(xml, drawing.pages[i], top).write(int(i) + 1);
    top += drawing.pages[i].height;
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

void writeProfileSvg(const QString &path, const ProfileDrawing &drawing) {
  writeFileAtomically(path, profileSvg(drawing));
}
