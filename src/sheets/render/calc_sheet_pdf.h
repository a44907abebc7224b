#pragma once
// The calculation sheet on A4 pages: the same painting serves a PDF file (QPdfWriter, here) and a
// printer (QPrinter, which the window sets up and hands in as the paged device).
//
// Every page carries the heading, the title block and "第 x 页 共 y 页" at its foot; the first
// page also the formula block. The text is set in Noto Sans CJK SC, or in Noto Sans Mono CJK SC
// when its columns were counted in terminal columns; long lines wrap, their continuation indented
// like the line. The chain's table is set on landscape pages with its header row repeated on
// every page and the totals below its last row; its columns take the width their texts need and
// the type shrinks when the page is too narrow for them.
//
// The PDF embeds the subsets of the faces it uses, so it reads the same where no Chinese font is
// installed, and its text can be copied and searched.
#include "sheets/calc_sheet.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <optional>

class QPagedPaintDevice;

// A4, portrait for the text, landscape for the chain's table; margins of 15 mm.
QPageLayout calcSheetPageLayout(const CalcSheet &sheet);

// The faces the sheet is set in must be installed (Debian: fonts-noto-cjk); throws AppError
// naming the one that is missing. Needs a QGuiApplication.
void requireSheetFonts();

// Paints the sheet on `device`, whose page layout the caller has set (calcSheetPageLayout), and
// returns the number of pages. Needs a QGuiApplication.
int paintCalcSheet(QPagedPaintDevice &device, const CalcSheet &sheet);

// The sheet as a PDF file's bytes, on the pages of `layout` (default: calcSheetPageLayout);
// pageCount, when given, receives the number of pages.
QByteArray calcSheetPdf(const CalcSheet &sheet, int *pageCount = nullptr,
                        const std::optional<QPageLayout> &layout = std::nullopt);

// Writes the PDF whole and atomically; throws AppError when the fonts are missing or the file
// cannot be written.
void writeCalcSheetPdf(const QString &path, const CalcSheet &sheet,
                       const std::optional<QPageLayout> &layout = std::nullopt);

// The outdoor chain's sheet in one call (for a command line that loads a chain and computes it):
// the chain's table under `title`, with the formula block of its segments' own formulas and,
// when not empty, the chain's check block after the table.
void writeChainSheetPdf(const QString &path, const TitleBlock &title, const DetailCalcState &chain,
                        bool calcByInner, const QString &checkBlock = QString());

// The fonts paintCalcSheet sets its texts in.
QList<QFont> calcSheetFonts();

// A CJK face maps a radical (U+2E80–U+2FDF) and the ideograph it looks like to one glyph; the PDF
// writer names each embedded glyph by the first character that maps to it, so 页 and 雨 would be
// extracted as ⻚ and ⾬, and the blank as a tab, which extraction drops. This renames such
// glyphs by their ideograph (and the blank) in the PDF's character maps (same byte length, so
// nothing else in the file moves). `fonts` are the faces used.
QByteArray fixPdfTextMapping(QByteArray pdf, const QList<QFont> &fonts);

// The renames fixPdfTextMapping makes for `fonts`: radical → ideograph of the same glyph (the
// first such ideograph of U+4E00–U+9FFF, the first face that has the radical deciding), and
// tab → blank where a face draws both with one glyph.
QHash<uint, uint> pdfTextRenames(const QList<QFont> &fonts);
