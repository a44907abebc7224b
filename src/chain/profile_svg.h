#pragma once
// The profile drawing as SVG: one document, its sheets one under the other (each a group
// "sheet-N" of 420 × 297 mm), the primitives of each sheet grouped by layer (GROUND, PIPE, TEXT,
// TABLE), lengths in mm. Texts name the CJK faces a reader is likely to have.
#include "chain/profile_layout.h"

#include <QByteArray>
#include <QString>

QByteArray profileSvg(const ProfileDrawing &drawing);

// Writes the SVG whole and atomically; throws AppError when the file cannot be written.
void writeProfileSvg(const QString &path, const ProfileDrawing &drawing);
