#include "storm/ui/outline_svg.h"

#include <QBuffer>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

namespace {

// Hands everything it is asked to paint to a painter on the SVG writer, except text: the base
// class turns text into glyph outlines and fills them through drawPath.
class OutlineEngine : public QPaintEngine {
public:
  explicit OutlineEngine(QPainter &target)
      : QPaintEngine(QPaintEngine::AllFeatures), m_target(target) {}

  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState &state) override {
    const DirtyFlags dirty = state.state();
    // The transform before the clip: a clip is set in the coordinates in force.
    if (dirty & DirtyTransform)
      m_target.setTransform(state.transform());
    if (dirty & DirtyPen)
      m_target.setPen(state.pen());
    if (dirty & DirtyBrush)
      m_target.setBrush(state.brush());
    if (dirty & DirtyBrushOrigin)
      m_target.setBrushOrigin(state.brushOrigin());
    if (dirty & DirtyBackground)
      m_target.setBackground(state.backgroundBrush());
    if (dirty & DirtyBackgroundMode)
      m_target.setBackgroundMode(state.backgroundMode());
    if (dirty & DirtyHints)
      m_target.setRenderHints(state.renderHints());
    if (dirty & DirtyOpacity)
      m_target.setOpacity(state.opacity());
    if (dirty & DirtyCompositionMode)
      m_target.setCompositionMode(state.compositionMode());
    if (dirty & DirtyClipPath)
      m_target.setClipPath(state.clipPath(), state.clipOperation());
    if (dirty & DirtyClipRegion)
      m_target.setClipRegion(state.clipRegion(), state.clipOperation());
    if (dirty & DirtyClipEnabled)
      m_target.setClipping(state.isClipEnabled());
  }

  void drawPath(const QPainterPath &path) override { m_target.drawPath(path); }
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    switch (mode) {
    case PolylineMode:
      m_target.drawPolyline(points, count);
      break;
    case OddEvenMode:
      m_target.drawPolygon(points, count, Qt::OddEvenFill);
      break;
    default:
      m_target.drawPolygon(points, count, Qt::WindingFill);
      break;
    }
  }
  void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override {
    m_target.drawPixmap(r, pixmap, source);
  }
  void drawImage(const QRectF &r, const QImage &image, const QRectF &source,
                 Qt::ImageConversionFlags flags) override {
    m_target.drawImage(r, image, source, flags);
  }

private:
  QPainter &m_target;
};

// A canvas with the SVG writer's size and resolution that paints through OutlineEngine.
class OutlineDevice : public QPaintDevice {
public:
  OutlineDevice(QSvgGenerator &svg, QPainter &target) : m_svg(svg), m_engine(target) {}
  ~OutlineDevice() override {
    // A device must not be destroyed while a painter is still active on it.
  }
  QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
    case PdmWidth:
      return m_svg.size().width();
    case PdmHeight:
      return m_svg.size().height();
    case PdmDpiX:
    case PdmPhysicalDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiY:
      return m_svg.resolution();
    case PdmWidthMM:
      return qRound(m_svg.size().width() * 25.4 / m_svg.resolution());
    case PdmHeightMM:
      return qRound(m_svg.size().height() * 25.4 / m_svg.resolution());
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(QPaintDevice::devicePixelRatioFScale());
    default:
      return 0;
    }
  }

private:
  QSvgGenerator &m_svg;
  mutable OutlineEngine m_engine;
};

} // namespace

QByteArray paintOutlineSvg(const QSize &size, const QString &title,
                           const std::function<void(QPainter &)> &paint) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setResolution(96);
  svg.setTitle(title);
  QPainter target;
  if (!target.begin(&svg))
    return {};
  {
    OutlineDevice device(svg, target);
    QPainter painter;
    if (!painter.begin(&device)) {
      target.end();
      return {};
    }
    paint(painter);
    painter.end();
  }
  if (!target.end())
    return {};
  return buffer.data();
}
