#pragma once
// The profile drawing as a PDF: one A3 landscape page per sheet of the layout, painted by
// chain/render/profile_painter.h in the sheets' face (Noto Sans CJK SC, embedded, its text
// extractable as the calculation sheets' is).
#include "chain/profile_layout.h"

#include <QByteArray>
#include <QString>

// Throws AppError when the face is missing. Needs a QGuiApplication.
QByteArray profilePdf(const ProfileDrawing &drawing);

// Writes the PDF whole and atomically; throws AppError when the face is missing or the file
// cannot be written.
void writeProfilePdf(const QString &path, const ProfileDrawing &drawing);
