#include "sheets/render/profile_pdf.h"

#include "chain/render/profile_painter.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "sheets/render/calc_sheet_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray profilePdf(const ProfileDrawing &drawing) {
  requireSheetFonts();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setResolution(600);
    writer.setTitle(drawing.title.trimmed().isEmpty()
                        ? QStringLiteral("纵断面图")
                        : drawing.title.trimmed() + QStringLiteral(" 纵断面图"));
    writer.setCreator(QStringLiteral("霖算"));
    QPainter painter;
    if (!painter.begin(&writer))
      throw AppError(QStringLiteral("无法开始输出纵断面图"));
    const QFont face = calcSheetFonts().front();
    for (size_t i = 0; i < drawing.pages.size(); ++i) {
      if (i > 0 && !writer.newPage())
        throw AppError(QStringLiteral("无法为纵断面图添加新页"));
      const QRect area = writer.pageLayout().fullRectPixels(writer.resolution());
      paintProfilePage(painter, drawing.pages[i], QRectF(area), face.family());
    }
    painter.end();
  }
  return fixPdfTextMapping(buffer.data(), calcSheetFonts());
}

void writeProfilePdf(const QString &path, const ProfileDrawing &drawing) {
  writeFileAtomically(path, profilePdf(drawing));
}
