#pragma once
// The profile drawing as DXF (AutoCAD 2000, written with dxflib) for CAD programs: the sheets side
// by side in model space, 20 mm apart, in millimetres on the paper ($INSUNITS 4). Layers GROUND
// (green), PIPE (red), TEXT and TABLE (white/black); lines as LINE, polylines as LWPOLYLINE with
// their widths as line weights; texts as TEXT in the style "HZ" (gbenor.shx with the big font
// gbcbig.shx, the Chinese drafting faces AutoCAD and 中望 CAD ship; other programs put a face of
// their own in their place); texts in the code page ANSI_936 (GBK), a character outside it as
// \U+XXXX.
#include "chain/profile_layout.h"

#include <QByteArray>
#include <QString>

QByteArray profileDxf(const ProfileDrawing &drawing);

// Writes the DXF whole and atomically; throws AppError when the file cannot be written.
void writeProfileDxf(const QString &path, const ProfileDrawing &drawing);

// Where sheet `index` (from 0) lies in the DXF's model space: its x offset, mm.
double profileDxfSheetOffset(const ProfileDrawing &drawing, int index);
