#include "sheets/render/calc_sheet_pdf.h"

#include "common/app_error.h"
#include "common/text_file.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString SansFamily = QStringLiteral("Noto Sans CJK SC");
const QString MonoFamily = QStringLiteral("Noto Sans Mono CJK SC");

// Sizes in points.
constexpr qreal HeadingSize = 15;
constexpr qreal TitleSize = 9.5;
constexpr qreal MinTitleSize = 6;
constexpr qreal FormulaSize = 9.5;
constexpr qreal TextSize = 10;
constexpr qreal FooterSize = 9;
constexpr qreal TableSize = 7.5;
constexpr qreal MinTableSize = 4.5;

QFont sheetFont(const QString &family, qreal points, bool bold = false) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  // Shaping would put glyphs the font's character map does not name (proportional digits) into
  // the PDF, and those cannot be extracted as text any more.
  font.setStyleStrategy(QFont::PreferNoShaping);
  font.setKerning(false);
  return font;
}

// Font files of the Debian package, for a program started where fontconfig does not list them.
const char *const FontFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
};

bool familiesInstalled() {
  const QStringList families = QFontDatabase::families();
  return families.contains(SansFamily) && families.contains(MonoFamily);
}

// Paints one page after the other in device pixels, with the origin at the top left of the
// printable area.
class SheetPainter {
public:
  SheetPainter(QPagedPaintDevice &device, const CalcSheet &sheet)
      : m_device(device), m_sheet(sheet) {
    const int dpi = device.logicalDpiY();
    m_mm = dpi / 25.4;
    const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    m_width = area.width();
    m_height = area.height();
    m_heading = sheetFont(SansFamily, HeadingSize, true);
    m_title = sheetFont(SansFamily, TitleSize);
    m_titleLabel = sheetFont(SansFamily, TitleSize, true);
    m_formula = sheetFont(SansFamily, FormulaSize);
    // The page number in the monospaced face: its blanks are wide enough for text extraction
    // to keep them ("第 1 页", not "第1页").
    m_footer = sheetFont(MonoFamily, FooterSize);
    m_text = sheetFont(sheet.monospaceText ? MonoFamily : SansFamily, TextSize);
  }

  int paint() {
    layoutFrame();
    if (m_sheet.kind == CalcSheet::Kind::Text) {
      layoutText(m_sheet.textLines, 0);
    } else {
      layoutTable();
      // The checks of the segments follow the table, from a page of their own.
      if (!m_sheet.checkLines.isEmpty())
        layoutText(m_sheet.checkLines, int(m_tablePages.size()));
    }
    const int pages = pageCount();
    QPainter painter;
    if (!painter.begin(&m_device))
      throw AppError(QStringLiteral("无法开始输出计算书"));
    for (int page = 0; page < pages; ++page) {
      if (page > 0 && !m_device.newPage())
        throw AppError(QStringLiteral("无法为计算书添加新页"));
      paintFrame(painter, page, pages);
      if (m_sheet.kind == CalcSheet::Kind::Text)
        paintTextPage(painter, page);
      else if (page < int(m_tablePages.size()))
        paintTablePage(painter, page);
      else
        paintTextPage(painter, page - int(m_tablePages.size()));
    }
    painter.end();
    return pages;
  }

private:
  // --- the frame of every page: heading, title block, page number ---------------------------

  void layoutFrame() {
    const QFontMetricsF heading(m_heading, &m_device);
    const QFontMetricsF title(m_title, &m_device);
    m_headingHeight = heading.height() + 2 * m_mm;
    m_titleRow = title.height() + 2.4 * m_mm;
    m_frameTop = m_headingHeight + 2 * m_titleRow + 4 * m_mm;
    const QFontMetricsF footer(m_footer, &m_device);
    m_footerHeight = footer.height() + 3 * m_mm;
    m_bodyBottom = m_height - m_footerHeight;

    // The formula block on the first page, wrapped to the width.
    m_formulaLayouts.clear();
    qreal y = 0;
    for (const QString &line : m_sheet.formulaLines) {
      m_formulaLayouts.push_back(wrapped(line, m_formula, m_width, y));
      y += m_formulaLayouts.back()->boundingRect().height();
    }
    m_formulaHeight = m_formulaLayouts.empty() ? 0 : y + 3 * m_mm;
  }

  // A paragraph laid out at the given width, starting at `top`; lines after the first are
  // indented as far as the paragraph's leading blanks reach.
  std::unique_ptr<QTextLayout> wrapped(const QString &text, const QFont &font, qreal width,
                                       qreal top) {
    auto layout = std::make_unique<QTextLayout>(text, font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    qsizetype blanks = 0;
    while (blanks < text.size() && text.at(blanks).isSpace())
      ++blanks;
    const qreal indent =
        std::min(QFontMetricsF(font, &m_device).horizontalAdvance(text.left(blanks)), width / 2);
    qreal y = top;
    layout->beginLayout();
    for (bool first = true;; first = false) {
      QTextLine line = layout->createLine();
      if (!line.isValid())
        break;
      line.setLineWidth(first ? width : width - indent);
      line.setPosition(QPointF(first ? 0 : indent, y));
      y += line.height();
    }
    layout->endLayout();
    return layout;
  }

  void paintFrame(QPainter &p, int page, int pages) {
    p.setPen(QPen(Qt::black, 0.25 * m_mm));
    p.setFont(m_heading);
    p.drawText(QRectF(0, 0, m_width, m_headingHeight), Qt::AlignHCenter | Qt::AlignTop,
               m_sheet.heading);

    // Two rows: project and sub-item; designer, checker and date. Labels in bold.
    const TitleBlock &t = m_sheet.title;
    struct Cell {
      qreal share;
      QString text;
      bool label;
    };
    const std::vector<Cell> first = {{0.10, SheetTexts::Project, true},
                                     {0.50, t.project, false},
                                     {0.10, SheetTexts::SubItem, true},
                                     {0.30, t.subItem, false}};
    const std::vector<Cell> second = {
        {0.10, SheetTexts::Designer, true}, {0.2333, t.designer, false},
        {0.10, SheetTexts::Checker, true},  {0.2333, t.checker, false},
        {0.10, SheetTexts::Date, true},     {0.2334, t.date, false}};
    qreal y = m_headingHeight;
    for (const std::vector<Cell> *row : {&first, &second}) {
      qreal x = 0;
      for (const Cell &cell : *row) {
        const qreal w = cell.share * m_width;
        const QRectF box(x, y, w, m_titleRow);
        p.drawRect(box);
        const QRectF inner = box.adjusted(1.5 * m_mm, 0, -1.5 * m_mm, 0);
        // A long name takes a smaller type rather than losing its end; only past that is it cut.
        QFont font = cell.label ? m_titleLabel : m_title;
        while (font.pointSizeF() > MinTitleSize &&
               QFontMetricsF(font, &m_device).horizontalAdvance(cell.text) > inner.width())
          font.setPointSizeF(font.pointSizeF() - 0.5);
        p.setFont(font);
        const QFontMetricsF fm(font, &m_device);
        p.drawText(inner, (cell.label ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                   fm.elidedText(cell.text, Qt::ElideRight, inner.width()));
        x += w;
      }
      y += m_titleRow;
    }

    p.setFont(m_footer);
    p.drawText(QRectF(0, m_height - m_footerHeight, m_width, m_footerHeight),
               Qt::AlignHCenter | Qt::AlignBottom, sheetPageNumber(page + 1, pages));

    if (page == 0 && !m_formulaLayouts.empty()) {
      p.setFont(m_formula);
      for (const auto &layout : m_formulaLayouts)
        layout->draw(&p, QPointF(0, m_frameTop));
      const qreal rule = m_frameTop + m_formulaHeight - 1.5 * m_mm;
      p.drawLine(QPointF(0, rule), QPointF(m_width, rule));
    }
  }

  // The top of the body on a page.
  qreal bodyTop(int page) const { return m_frameTop + (page == 0 ? m_formulaHeight : 0); }

  int pageCount() const {
    if (m_sheet.kind == CalcSheet::Kind::Text)
      return std::max<int>(1, int(m_textPages.size()));
    return std::max<int>(1, int(m_tablePages.size())) +
           (m_sheet.checkLines.isEmpty() ? 0 : int(m_textPages.size()));
  }

  // --- the calculation text -----------------------------------------------------------------

  struct PlacedLine {
    const QTextLayout *layout;
    int line;
    qreal y; // top of the line on its page
  };

  // Lines of text from the top of page `firstPage` on; m_textPages[0] is that page.
  void layoutText(const QStringList &lines, int firstPage) {
    m_textLayouts.clear();
    m_textPages.assign(1, {});
    const qreal lineHeight = QFontMetricsF(m_text, &m_device).height();
    qreal y = bodyTop(firstPage);
    for (const QString &text : lines) {
      m_textLayouts.push_back(wrapped(text, m_text, m_width, 0));
      const QTextLayout *layout = m_textLayouts.back().get();
      if (layout->lineCount() == 0 || text.trimmed().isEmpty()) {
        y += lineHeight; // an empty line keeps its place, but never starts a page
        continue;
      }
      for (int i = 0; i < layout->lineCount(); ++i) {
        const qreal h = layout->lineAt(i).height();
        if (y + h > m_bodyBottom) {
          m_textPages.push_back({});
          y = bodyTop(firstPage + int(m_textPages.size()) - 1);
        }
        m_textPages.back().push_back({layout, i, y});
        y += h;
      }
    }
  }

  void paintTextPage(QPainter &p, int page) {
    if (page >= int(m_textPages.size()))
      return;
    p.setFont(m_text);
    for (const PlacedLine &placed : m_textPages[page]) {
      const QTextLine line = placed.layout->lineAt(placed.line);
      line.draw(&p, QPointF(0, placed.y - line.y()));
    }
  }

  // --- the chain's table --------------------------------------------------------------------

  static bool isNumeric(const QString &text) {
    for (QChar c : text)
      if (!c.isDigit() && c != u'.' && c != u'-')
        return false;
    return !text.isEmpty();
  }

  void measureColumns(const QFont &font) {
    const QFontMetricsF fm(font, &m_device);
    const qsizetype columns = m_sheet.headers.size();
    m_columns.assign(std::size_t(columns), 0);
    m_cellAdvance.assign(m_sheet.rows.size(), {});
    for (qsizetype r = 0; r < m_sheet.rows.size(); ++r) {
      const QStringList &row = m_sheet.rows[r];
      auto &advances = m_cellAdvance[std::size_t(r)];
      advances.assign(std::size_t(columns), 0);
      for (qsizetype c = 0; c < columns && c < row.size(); ++c) {
        const qreal w = fm.horizontalAdvance(row[c]);
        advances[std::size_t(c)] = w;
        m_columns[std::size_t(c)] = std::max(m_columns[std::size_t(c)], w);
      }
    }
    // A header may take two lines of about equal width.
    for (qsizetype c = 0; c < columns; ++c) {
      const QString &header = m_sheet.headers[c];
      m_columns[std::size_t(c)] =
          std::max(m_columns[std::size_t(c)], balancedSplit(header, fm).second);
    }
    for (qreal &w : m_columns)
      w += 2 * m_pad;
  }

  void layoutTable() {
    m_pad = 0.8 * m_mm;
    m_table = sheetFont(SansFamily, TableSize);
    measureColumns(m_table);
    qreal natural = 0;
    for (qreal w : m_columns)
      natural += w;
    if (natural > m_width) {
      // Too wide for the page: a smaller type, measured again at that size.
      const qreal size = std::max(MinTableSize, TableSize * m_width / natural * 0.98);
      m_table = sheetFont(SansFamily, size);
      m_pad = 0.8 * m_mm * size / TableSize;
      measureColumns(m_table);
      natural = 0;
      for (qreal w : m_columns)
        natural += w;
    }
    // What the page has left goes to the columns in proportion to their width.
    if (natural > 0)
      for (qreal &w : m_columns)
        w *= m_width / natural;

    const QFontMetricsF fm(m_table, &m_device);
    m_rowHeight = fm.height() + 2 * m_pad;
    m_headerLines.clear();
    qsizetype lines = 1;
    for (qsizetype c = 0; c < m_sheet.headers.size(); ++c) {
      m_headerLines.push_back(
          headerLines(m_sheet.headers[c], fm, m_columns[std::size_t(c)] - 2 * m_pad));
      lines = std::max(lines, m_headerLines.back().size());
    }
    m_headerHeight = qreal(lines) * fm.height() + 2 * m_pad;

    // Rows to pages; the totals need one row's height and a gap below the last row.
    m_tablePages.clear();
    const qsizetype rows = m_sheet.rows.size();
    qsizetype next = 0;
    int page = 0;
    do {
      const qreal top = bodyTop(page) + m_headerHeight;
      const auto fit = std::max<qsizetype>(1, qsizetype((m_bodyBottom - top) / m_rowHeight));
      const qsizetype count = std::min(fit, rows - next);
      m_tablePages.push_back({next, count});
      next += count;
      ++page;
    } while (next < rows);
    // The totals on the last page, or on a page of their own after it.
    const qsizetype lastCount = m_tablePages.back().second;
    const qreal end = bodyTop(page - 1) + m_headerHeight + qreal(lastCount) * m_rowHeight;
    if (end + 0.5 * m_rowHeight + QFontMetricsF(m_formula, &m_device).height() > m_bodyBottom)
      m_tablePages.push_back({rows, 0});
  }

  // Where a header breaks into two lines of about equal width, and the wider line's width; no
  // break inside a run of Latin letters, digits and signs. (0, full width) when there is none.
  static std::pair<qsizetype, qreal> balancedSplit(const QString &header, const QFontMetricsF &fm) {
    const auto latin = [](QChar ch) { return ch.unicode() < 0x2E80 && !ch.isSpace(); };
    std::pair<qsizetype, qreal> best{0, fm.horizontalAdvance(header)};
    for (qsizetype i = 1; i < header.size(); ++i) {
      if (latin(header[i - 1]) && latin(header[i]))
        continue;
      const qreal w =
          std::max(fm.horizontalAdvance(header.left(i)), fm.horizontalAdvance(header.mid(i)));
      if (w < best.second)
        best = {i, w};
    }
    return best;
  }

  // A header on one line when it fits, else on two of about equal width, broken between
  // characters but never inside a run of Latin letters, digits and signs ("L/s", "(m)"); a
  // column too narrow even for that wraps wherever it must.
  static QStringList headerLines(const QString &header, const QFontMetricsF &fm, qreal width) {
    if (fm.horizontalAdvance(header) <= width)
      return {header};
    const auto [best, bestWidth] = balancedSplit(header, fm);
    if (best > 0 && bestWidth <= width)
      return {header.left(best), header.mid(best)};
    QStringList wrapped;
    QString line;
    for (QChar ch : header) {
      if (!line.isEmpty() && fm.horizontalAdvance(line + ch) > width) {
        wrapped << line;
        line.clear();
      }
      line += ch;
    }
    return wrapped << line;
  }

  void paintTablePage(QPainter &p, int page) {
    if (page >= int(m_tablePages.size()))
      return;
    const auto [first, count] = m_tablePages[std::size_t(page)];
    const qreal top = bodyTop(page);
    p.setFont(m_table);
    p.setPen(QPen(Qt::black, 0.15 * m_mm));
    const QFontMetricsF fm(m_table, &m_device);
    const qsizetype columns = m_sheet.headers.size();

    qreal y = top;
    if (count > 0 || first < m_sheet.rows.size()) {
      // The header row, repeated on every page of rows.
      qreal x = 0;
      for (qsizetype c = 0; c < columns; ++c) {
        const qreal w = m_columns[std::size_t(c)];
        const QRectF box(x, y, w, m_headerHeight);
        p.fillRect(box, QColor(235, 235, 235));
        p.drawRect(box);
        const QStringList &lines = m_headerLines[std::size_t(c)];
        const qreal lineHeight = fm.height();
        qreal lineTop = y + (m_headerHeight - qreal(lines.size()) * lineHeight) / 2;
        for (const QString &line : lines) {
          p.drawText(QPointF(x + (w - fm.horizontalAdvance(line)) / 2, lineTop + fm.ascent()),
                     line);
          lineTop += lineHeight;
        }
        x += w;
      }
      y += m_headerHeight;
    }
    const qreal ascent = m_pad + fm.ascent();
    for (qsizetype r = first; r < first + count; ++r) {
      const QStringList &row = m_sheet.rows[r];
      const auto &advances = m_cellAdvance[std::size_t(r)];
      qreal x = 0;
      for (qsizetype c = 0; c < columns; ++c) {
        const qreal w = m_columns[std::size_t(c)];
        p.drawRect(QRectF(x, y, w, m_rowHeight));
        if (c < row.size() && !row[c].isEmpty()) {
          const qreal advance = advances[std::size_t(c)];
          // Numbers to the right, the segment number in the middle, texts to the left.
          qreal at = x + m_pad;
          if (c == 0)
            at = x + (w - advance) / 2;
          else if (isNumeric(row[c]))
            at = x + w - m_pad - advance;
          p.drawText(QPointF(at, y + ascent), row[c]);
        }
        x += w;
      }
      y += m_rowHeight;
    }
    if (page == int(m_tablePages.size()) - 1) {
      p.setFont(m_formula);
      y += 0.5 * m_rowHeight + QFontMetricsF(m_formula, &m_device).ascent();
      p.drawText(QPointF(0, y), m_sheet.totals.join(QStringLiteral("        ")));
    }
  }

  QPagedPaintDevice &m_device;
  const CalcSheet &m_sheet;
  qreal m_mm = 1;
  qreal m_width = 0;
  qreal m_height = 0;
  QFont m_heading, m_title, m_titleLabel, m_formula, m_footer, m_text, m_table;
  qreal m_headingHeight = 0;
  qreal m_titleRow = 0;
  qreal m_frameTop = 0;
  qreal m_footerHeight = 0;
  qreal m_bodyBottom = 0;
  qreal m_formulaHeight = 0;
  std::vector<std::unique_ptr<QTextLayout>> m_formulaLayouts;
  std::vector<std::unique_ptr<QTextLayout>> m_textLayouts;
  std::vector<std::vector<PlacedLine>> m_textPages;
  // The table: column widths, each cell's advance, and each page's rows (first, count).
  qreal m_pad = 0;
  qreal m_rowHeight = 0;
  qreal m_headerHeight = 0;
  std::vector<QStringList> m_headerLines;
  std::vector<qreal> m_columns;
  std::vector<std::vector<qreal>> m_cellAdvance;
  std::vector<std::pair<qsizetype, qsizetype>> m_tablePages;
};

// The Unicode character map of a face, read from its 'cmap' table (format 12, else format 4, as
// FreeType chooses): a few hundred code ranges instead of a lookup per character.
class CharacterMap {
public:
  explicit CharacterMap(const QByteArray &table) : m_table(table) {
    const qsizetype count = u16(2);
    qsizetype best = -1;
    int bestRank = 0;
    for (qsizetype i = 0; i < count; ++i) {
      const qsizetype record = 4 + 8 * i;
      if (record + 8 > m_table.size())
        return;
      const quint32 platform = u16(record);
      const quint32 encoding = u16(record + 2);
      const qsizetype offset = qsizetype(u32(record + 4));
      const quint32 format = offset + 2 <= m_table.size() ? u16(offset) : 0;
      const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
      const int rank = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
      if (rank > bestRank) {
        best = offset;
        bestRank = rank;
      }
    }
    if (best < 0)
      return;
    m_subtable = best;
    m_format = bestRank == 2 ? 12 : 4;
    m_valid = m_format == 12 ? readGroups12() : readSegments4();
  }

  bool isValid() const { return m_valid; }

  // Calls f(code, glyph) for every code of [first, last] that has a glyph, in code order.
  template <class F> void forEach(uint first, uint last, F f) const {
    for (const Range &range : m_ranges) {
      if (range.last < first || range.first > last)
        continue;
      for (uint code = std::max(first, range.first); code <= std::min(last, range.last); ++code)
        if (const quint32 glyph = glyphInRange(range, code))
          f(code, glyph);
    }
  }

private:
  struct Range {
    uint first = 0;
    uint last = 0;
    quint32 glyph = 0;        // format 12: the first code's glyph; format 4: idDelta
    qsizetype glyphArray = 0; // format 4: where idRangeOffset points for the first code, or -1
  };

  quint32 u16(qsizetype at) const {
    if (at < 0 || at + 2 > m_table.size())
      return 0;
    const auto *p = reinterpret_cast<const uchar *>(m_table.constData() + at);
    return quint32(p[0]) << 8 | p[1];
  }
  quint32 u32(qsizetype at) const { return u16(at) << 16 | u16(at + 2); }

  bool readGroups12() {
    const qsizetype groups = qsizetype(u32(m_subtable + 12));
    if (m_subtable + 16 + 12 * groups > m_table.size())
      return false;
    for (qsizetype i = 0; i < groups; ++i) {
      const qsizetype at = m_subtable + 16 + 12 * i;
      Range range{u32(at), u32(at + 4), u32(at + 8), -1};
      if (range.first <= range.last)
        m_ranges.push_back(range);
    }
    return true;
  }

  bool readSegments4() {
    const qsizetype segments = qsizetype(u16(m_subtable + 6) / 2);
    const qsizetype ends = m_subtable + 14;
    const qsizetype starts = ends + 2 * segments + 2;
    const qsizetype deltas = starts + 2 * segments;
    const qsizetype offsets = deltas + 2 * segments;
    if (offsets + 2 * segments > m_table.size())
      return false;
    for (qsizetype i = 0; i < segments; ++i) {
      Range range;
      range.first = u16(starts + 2 * i);
      range.last = u16(ends + 2 * i);
      range.glyph = u16(deltas + 2 * i);
      const quint32 rangeOffset = u16(offsets + 2 * i);
      range.glyphArray = rangeOffset == 0 ? -1 : offsets + 2 * i + qsizetype(rangeOffset);
      if (range.first <= range.last)
        m_ranges.push_back(range);
    }
    return true;
  }

  quint32 glyphInRange(const Range &range, uint code) const {
    if (m_format == 12)
      return range.glyph + (code - range.first);
    if (range.glyphArray < 0)
      return (code + range.glyph) & 0xFFFF;
    const quint32 glyph = u16(range.glyphArray + 2 * qsizetype(code - range.first));
    return glyph == 0 ? 0 : (glyph + range.glyph) & 0xFFFF;
  }

  QByteArray m_table;
  qsizetype m_subtable = 0;
  int m_format = 0;
  bool m_valid = false;
  std::vector<Range> m_ranges;
};

constexpr uint FirstRadical = 0x2E80;
constexpr uint LastRadical = 0x2FDF;
constexpr uint FirstIdeograph = 0x4E00;
constexpr uint LastIdeograph = 0x9FFF;

// Adds radical → the first ideograph of the same glyph for the radicals `map` does not name yet.
void addRadicalsOf(const CharacterMap &cmap, QHash<uint, uint> &map) {
  QHash<quint32, uint> ideographOf; // glyph of a radical still to name → its ideograph, or 0
  cmap.forEach(FirstRadical, LastRadical, [&](uint radical, quint32 glyph) {
    if (!map.contains(radical))
      ideographOf.insert(glyph, 0);
  });
  if (ideographOf.isEmpty())
    return;
  cmap.forEach(FirstIdeograph, LastIdeograph, [&](uint ideograph, quint32 glyph) {
    if (const auto found = ideographOf.find(glyph); found != ideographOf.end() && *found == 0)
      *found = ideograph;
  });
  cmap.forEach(FirstRadical, LastRadical, [&](uint radical, quint32 glyph) {
    if (!map.contains(radical))
      if (const uint ideograph = ideographOf.value(glyph))
        map.insert(radical, ideograph);
  });
}

// The same from the glyph of every character, for a face whose character map cannot be read.
void addRadicalsByLookup(const QRawFont &raw, QHash<uint, uint> &map) {
  QString ideographs;
  for (uint u = FirstIdeograph; u <= LastIdeograph; ++u)
    ideographs += QChar(char16_t(u));
  QString radicals;
  for (uint u = FirstRadical; u <= LastRadical; ++u)
    radicals += QChar(char16_t(u));
  const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
  QHash<quint32, uint> byGlyph;
  for (qsizetype i = 0; i < glyphs.size(); ++i)
    if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i]))
      byGlyph.insert(glyphs[i], FirstIdeograph + uint(i));
  const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
  for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
    const uint radical = FirstRadical + uint(i);
    if (radicalGlyphs[i] != 0 && !map.contains(radical))
      if (const auto found = byGlyph.constFind(radicalGlyphs[i]); found != byGlyph.cend())
        map.insert(radical, *found);
  }
}

// Rewrites the destinations of one line of a character map: `skip` source codes first (two in a
// range, one in a single mapping), then the Unicode values.
void renameDestinations(QByteArray &line, int skip, const QHash<uint, uint> &map) {
  int seen = 0;
  for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
    const qsizetype close = line.indexOf('>', at);
    if (close < 0)
      return;
    if (seen++ < skip)
      continue;
    if (close - at - 1 != 4)
      continue;
    bool ok = false;
    const uint value = line.mid(at + 1, 4).toUInt(&ok, 16);
    if (!ok)
      continue;
    if (const auto found = map.constFind(value); found != map.cend())
      line.replace(at + 1, 4, QByteArray::number(*found, 16).toUpper().rightJustified(4, '0'));
  }
}

} // namespace

QPageLayout calcSheetPageLayout(const CalcSheet &sheet) {
  return QPageLayout(QPageSize(QPageSize::A4),
                     sheet.kind == CalcSheet::Kind::ChainTable ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait,
                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

void requireSheetFonts() {
  if (familiesInstalled())
    return;
  for (const char *file : FontFiles)
    QFontDatabase::addApplicationFont(QString::fromLatin1(file));
  const QStringList families = QFontDatabase::families();
  for (const QString &family : {SansFamily, MonoFamily})
    if (!families.contains(family))
      throw AppError(QStringLiteral("缺少字体“%1”（fonts-noto-cjk），无法输出计算书").arg(family));
}

QList<QFont> calcSheetFonts() {
  return {sheetFont(SansFamily, TextSize), sheetFont(SansFamily, TextSize, true),
          sheetFont(MonoFamily, TextSize)};
}

int paintCalcSheet(QPagedPaintDevice &device, const CalcSheet &sheet) {
  requireSheetFonts();
  SheetPainter painter(device, sheet);
  return painter.paint();
}

QByteArray calcSheetPdf(const CalcSheet &sheet, int *pageCount,
                        const std::optional<QPageLayout> &layout) {
  requireSheetFonts();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  int pages = 0;
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(layout ? *layout : calcSheetPageLayout(sheet));
    writer.setResolution(600);
    writer.setTitle(sheet.heading);
    writer.setCreator(QStringLiteral("霖算"));
    pages = paintCalcSheet(writer, sheet);
  }
  if (pageCount)
    *pageCount = pages;
  return fixPdfTextMapping(buffer.data(), calcSheetFonts());
}

void writeCalcSheetPdf(const QString &path, const CalcSheet &sheet,
                       const std::optional<QPageLayout> &layout) {
  writeFileAtomically(path, calcSheetPdf(sheet, nullptr, layout));
}

void writeChainSheetPdf(const QString &path, const TitleBlock &title, const DetailCalcState &chain,
                        bool calcByInner, const QString &checkBlock) {
  writeCalcSheetPdf(path, chainCalcSheet(title, chain, calcByInner, checkBlock));
}

QHash<uint, uint> pdfTextRenames(const QList<QFont> &fonts) {
  QHash<uint, uint> map;
  for (const QFont &font : fonts) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
      continue;
    const CharacterMap cmap(raw.fontTable("cmap"));
    if (cmap.isValid())
      addRadicalsOf(cmap, map);
    else
      addRadicalsByLookup(raw, map);
    // The blank is mapped from the tab first, which text extraction drops.
    const QList<quint32> blanks = raw.glyphIndexesForString(QStringLiteral("\t "));
    if (blanks.size() == 2 && blanks[0] != 0 && blanks[0] == blanks[1])
      map.insert(0x09, 0x20);
  }
  return map;
}

QByteArray fixPdfTextMapping(QByteArray pdf, const QList<QFont> &fonts) {
  // The map is the same for every sheet: the faces are fixed.
  static const QHash<uint, uint> sheetMap = pdfTextRenames(calcSheetFonts());
  const QHash<uint, uint> map = fonts == calcSheetFonts() ? sheetMap : pdfTextRenames(fonts);
  if (map.isEmpty())
    return pdf;
  for (qsizetype begin = pdf.indexOf("begincmap"); begin >= 0;
       begin = pdf.indexOf("begincmap", begin + 1)) {
    const qsizetype end = pdf.indexOf("endcmap", begin);
    if (end < 0)
      break;
    int skip = 0; // 0: outside a mapping section
    qsizetype at = begin;
    while (at < end) {
      qsizetype eol = pdf.indexOf('\n', at);
      if (eol < 0 || eol > end)
        eol = end;
      QByteArray line = pdf.mid(at, eol - at);
      if (line.contains("beginbfrange"))
        skip = 2;
      else if (line.contains("beginbfchar"))
        skip = 1;
      else if (line.contains("endbfrange") || line.contains("endbfchar"))
        skip = 0;
      else if (skip > 0) {
        // A range onto one start value counts up from it: only a range of one may change.
        const bool singleStart = skip == 2 && !line.contains('[');
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (!singleStart || (parts.size() >= 2 && parts[0] == parts[1])) {
          renameDestinations(line, skip, map);
          pdf.replace(at, line.size(), line);
        }
      }
      at = eol + 1;
    }
  }
  return pdf;
}
