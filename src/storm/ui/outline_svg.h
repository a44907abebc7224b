#pragma once
// SVG whose text is drawn as outlines. Qt's SVG writer puts text out as <text> in the font it
// was laid out with; a renderer without that font (or with other metrics for it) spaces it
// differently, so labels run into each other or off their axes. Outlines look the same in every
// renderer, at the cost of text that cannot be selected or edited in the file.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;

// Paints with `paint` on a `size` canvas (in px, also the viewBox) and returns the SVG document;
// empty when painting could not start.
QByteArray paintOutlineSvg(const QSize &size, const QString &title,
                           const std::function<void(QPainter &)> &paint);
