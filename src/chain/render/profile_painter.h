#pragma once
// Paints one sheet of the profile drawing (chain/profile_layout.h) with a QPainter: the PDF and
// the window's view both paint through here, so they show what the SVG and the DXF hold.
#include "chain/profile_layout.h"

#include <QRectF>
#include <QString>

class QPainter;

// Paints `page` into `target` (the painter's coordinates), the sheet's millimetres scaled by one
// factor to fit and centred, its y flipped; texts in the font `family` (its em 1.25 times the
// text's height, as CAD's text height is that of the capitals). Lines are drawn in their width on
// the paper, never thinner than one device pixel.
void paintProfilePage(QPainter &painter, const ProfilePage &page, const QRectF &target,
                      const QString &family);
