/*
 * Parses a small line-based text format into pictures and paints each one onto a white image.
 * parseHintPictures splits the text at "== number WxH" heads, and sorts each following line by its
 * first characters into a gap, heading, note, table row, ditch drawing or plain text.
 * drawHintPicture walks those lines top to bottom, moving one shared y cursor. Text wraps to the
 * picture's width through pieces and wrap, and consecutive table rows are gathered into one grid
 * sized by columnWidths. When the cursor ends past the bottom, it reports the height needed in
 * *problem and still returns the image.
 */
#include "hint_layout.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace {

// Left and right inset for all drawing, and the top start for pictures that are not compact.
constexpr int Margin = 8;

// Families are tried in order, so the first one installed is used.
QFont pictureFont(int pixels, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Pieces that stay together on a line: one CJK character, or a run of other characters up to
// and with the following blank (so "GB 50014-2021" breaks only at its blanks).
QStringList pieces(const QString &text) {
  QStringList out;
  QString run;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // Every code point from U+2E80 up counts as wide, so each such character is a piece of its
    // own.
    const bool wide = c.unicode() >= 0x2E80;
    if (wide) {
      if (!run.isEmpty())
        out.append(std::exchange(run, QString()));
      out.append(QString(c));
    } else {
      run += c;
      // A blank before a digit keeps a standard's name together ("GB 50014-2021").
      const bool beforeDigit = i + 1 < text.size() && text[i + 1].isDigit();
      if (c == u' ' && !beforeDigit)
        out.append(std::exchange(run, QString()));
    }
  }
  if (!run.isEmpty())
    out.append(run);
  return out;
}

QStringList wrap(const QString &text, const QFontMetrics &metrics, int width) {
  QStringList lines;
  QString line;
  for (const QString &piece : pieces(text)) {
    // Closing punctuation never starts a line.
    const bool closing = QStringLiteral("，。；：、）”％").contains(piece);
    // A piece is always placed on an empty line, so a piece wider than the width overflows on its
    // own line rather than looping.
    if (!line.isEmpty() && !closing && metrics.horizontalAdvance(line + piece) > width) {
      lines.append(line.trimmed());
      line.clear();
    }
    line += piece;
  }
  // Empty text still gives one empty line, so the caller moves y down by one line spacing.
  if (!line.trimmed().isEmpty() || lines.isEmpty())
    lines.append(line.trimmed());
  return lines;
}

// Column widths that fit `width`: each column its widest cell; when they do not fit, the widest
// column gives up the excess and wraps.
QList<int> columnWidths(const QList<QStringList> &rows, const QFontMetrics &metrics, int width) {
  QList<int> widths;
  for (const QStringList &row : rows)
    for (int i = 0; i < row.size(); ++i) {
      if (widths.size() <= i)
        widths.append(0);
      // The 8 extra pixels leave room for the 3-pixel padding on each side that drawHintPicture
      // takes off when wrapping and drawing.
      widths[i] = std::max(widths[i], metrics.horizontalAdvance(row[i]) + 8);
    }
  int total = 0;
  for (int w : widths)
    total += w;
  // Each pass takes at most a third of the widest column, and at least one pixel. Example: widths
  // 200 and 100 with width 240 gives an excess of 60 and a third of 66, so 60 is cut, leaving 140
  // and 100.
  while (total > width) {
    const auto widest = std::max_element(widths.begin(), widths.end());
    const int cut = std::min(total - width, *widest / 3);
    *widest -= std::max(cut, 1);
    total -= std::max(cut, 1);
  }
  return widths;
}

void drawDitch(QPainter &p, QRect box) {
  // A trapezoid cut into the ground: bottom width b, depth H, each side running out by B.
  const int H = 64, B = 48, b = 96;
  const int top = box.top() + 14;
  const int left = box.left() + (box.width() - (b + 2 * B)) / 2;
  const QPoint tl(left, top), bl(left + B, top + H), br(left + B + b, top + H),
      tr(left + 2 * B + b, top);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(tl - QPoint(30, 0), tl);
  p.drawLine(tr, tr + QPoint(30, 0));
  QPainterPath section;
  section.moveTo(tl);
  section.lineTo(bl);
  section.lineTo(br);
  section.lineTo(tr);
  p.drawPath(section);
  // The water surface, dashed.
  p.setPen(QPen(QColor(30, 90, 200), 1, Qt::DashLine));
  // The water line sits a quarter of the depth below the top, inset B/4 from each side.
  p.drawLine(tl + QPoint(B / 4, H / 4), tr + QPoint(-B / 4, H / 4));
  // Dimension lines of the left side: H down, B across.
  p.setPen(QPen(QColor(180, 0, 0), 1));
  // The vertical dimension line for H runs 14 pixels left of the top-left corner, with ticks at
  // both ends.
  const int dimX = tl.x() - 14;
  p.drawLine(dimX, tl.y(), dimX, bl.y());
  p.drawLine(dimX - 4, tl.y(), dimX + 4, tl.y());
  p.drawLine(dimX - 4, bl.y(), dimX + 4, bl.y());
  const int dimY = bl.y() + 14;
  p.drawLine(tl.x(), dimY, bl.x(), dimY);
  p.drawLine(tl.x(), dimY - 4, tl.x(), dimY + 4);
  p.drawLine(bl.x(), dimY - 4, bl.x(), dimY + 4);
  p.setPen(QPen(QColor(180, 0, 0), 1, Qt::DotLine));
  p.drawLine(tl, QPoint(tl.x(), dimY));
  p.setFont(pictureFont(13, true));
  p.setPen(QColor(180, 0, 0));
  p.drawText(QRect(dimX - 22, tl.y(), 16, H), Qt::AlignCenter, QStringLiteral("H"));
  p.drawText(QRect(tl.x(), dimY + 2, B, 16), Qt::AlignCenter, QStringLiteral("B"));
  p.setPen(Qt::black);
  p.setFont(pictureFont(12));
  // The bottom-width label goes just under the bottom edge, and the slope "1 : m" goes beside the
  // middle of the right side.
  p.drawText(QRect(bl.x(), bl.y() + 2, b, 16), Qt::AlignCenter, QStringLiteral("沟底宽"));
  p.drawText(QRect(br.x() + 6, (br.y() + tr.y()) / 2 - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("1 : m"));
}

// Height reserved for the drawing: the section starts 14 below y, its bottom is at +78, the B
// dimension at +92, and its label ends at +110, inside 112.
constexpr int DitchHeight = 112;

} // namespace

QList<HintPicture> parseHintPictures(const QString &text, QString *error) {
  QList<HintPicture> pictures;
  // Example "== 3 400x120" gives number 3 and a 400×120 size. number counts text lines from 1 for
  // the error message.
  const QRegularExpression head(QStringLiteral("^==\\s*(\\d+)\\s+(\\d+)x(\\d+)\\s*$"));
  int number = 0;
  for (const QString &raw : text.split(u'\n')) {
    ++number;
    const QString line = raw.trimmed();
    // A single '#' marks a comment line, which is dropped anywhere, even before the first head;
    // "##" is kept as a heading.
    if (line.startsWith(u'#') && !line.startsWith(QStringLiteral("##")))
      continue;
    if (const QRegularExpressionMatch m = head.match(line); m.hasMatch()) {
      pictures.append(
          {m.captured(1).toInt(), QSize(m.captured(2).toInt(), m.captured(3).toInt()), {}});
      continue;
    }
    // Blank lines before the first head are skipped. Any other text there ends the parse with an
    // empty list and sets *error, so error must not be null in that case.
    if (pictures.isEmpty()) {
      if (!line.isEmpty()) {
        *error = QStringLiteral("line %1: text before the first picture").arg(number);
        return {};
      }
      continue;
    }
    HintLine l;
    if (line.isEmpty()) {
      l.kind = HintLine::Kind::Gap;
    } else if (line.startsWith(QStringLiteral("##"))) {
      l.kind = HintLine::Kind::Heading;
      l.text = line.mid(2).trimmed();
    } else if (line.startsWith(u'>')) {
      l.kind = HintLine::Kind::Note;
      l.text = line.mid(1).trimmed();
    } else if (line.startsWith(u'|')) {
      l.kind = HintLine::Kind::TableRow;
      // "| a | b |" splits into "", " a ", " b ", "". The first element is always dropped and the
      // last only when blank, so a row without a closing bar keeps its last cell.
      QStringList cells = line.split(u'|');
      cells.removeFirst();
      if (!cells.isEmpty() && cells.last().trimmed().isEmpty())
        cells.removeLast();
      for (QString &cell : cells)
        cell = cell.trimmed();
      l.cells = cells;
    } else if (line == QLatin1String("@ditch")) {
      l.kind = HintLine::Kind::Ditch;
    } else {
      l.text = line;
    }
    pictures.last().lines.append(l);
  }
  // Trailing gaps belong to no picture.
  for (HintPicture &p : pictures)
    while (!p.lines.isEmpty() && p.lines.last().kind == HintLine::Kind::Gap)
      p.lines.removeLast();
  return pictures;
}

QImage drawHintPicture(const HintPicture &picture, QString *problem) {
  QImage image(picture.size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Very small pictures (one or two lines) use a smaller font to keep their margins.
  const bool compact = picture.size.height() < 70;
  const int width = picture.size.width() - 2 * Margin;
  const QFont body = pictureFont(compact ? 12 : 13);
  const QFont heading = pictureFont(compact ? 13 : 15, true);
  const QFont note = pictureFont(12);
  const QFont table = pictureFont(12);
  int y = compact ? 3 : Margin;

  // Shares the y cursor by reference: each wrapped line is drawn with its baseline at y plus the
  // ascent, then y moves down by one line spacing.
  const auto writeLines = [&](const QFont &font, const QColor &color, const QString &text) {
    const QFontMetrics m(font);
    p.setFont(font);
    p.setPen(color);
    for (const QString &line : wrap(text, m, width)) {
      p.drawText(Margin, y + m.ascent(), line);
      y += m.lineSpacing();
    }
  };

  for (int i = 0; i < picture.lines.size(); ++i) {
    const HintLine &line = picture.lines[i];
    switch (line.kind) {
    case HintLine::Kind::Gap:
      y += 5;
      break;
    case HintLine::Kind::Heading:
      writeLines(heading, QColor(0, 60, 140), line.text);
      y += compact ? 0 : 3;
      break;
    case HintLine::Kind::Body:
      writeLines(body, Qt::black, line.text);
      break;
    case HintLine::Kind::Note:
      writeLines(note, QColor(90, 90, 90), line.text);
      break;
    case HintLine::Kind::Ditch:
      drawDitch(p, QRect(Margin, y, width, DitchHeight));
      y += DitchHeight;
      break;
    case HintLine::Kind::TableRow: {
      QList<QStringList> rows;
      // Takes in every consecutive table row; the --i below steps back, so the outer ++i lands on
      // the first line that is not a table row.
      while (i < picture.lines.size() && picture.lines[i].kind == HintLine::Kind::TableRow)
        rows.append(picture.lines[i++].cells);
      --i;
      const QFontMetrics m(table);
      const QList<int> widths = columnWidths(rows, m, width);
      y += 2;
      for (int r = 0; r < rows.size(); ++r) {
        QList<QStringList> cellLines;
        int count = 1;
        for (int c = 0; c < rows[r].size(); ++c) {
          // Wrapping 6 pixels narrower than the column matches the 3-pixel inset used when drawing
          // the cell.
          cellLines.append(wrap(rows[r][c], m, widths[c] - 6));
          count = std::max(count, int(cellLines.last().size()));
        }
        // The cell with the most wrapped lines sets the row height, plus 2 pixels above and 2
        // below.
        const int rowHeight = count * m.lineSpacing() + 4;
        int tableWidth = 0;
        for (int w : widths)
          tableWidth += w;
        // Only the first row of each table is shaded and drawn bold, as its header.
        if (r == 0)
          p.fillRect(Margin, y, tableWidth, rowHeight, QColor(232, 240, 250));
        int x = Margin;
        QFont font = table;
        font.setBold(r == 0);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int c = 0; c < cellLines.size(); ++c) {
          int ly = y + 2;
          for (const QString &text : cellLines[c]) {
            p.drawText(QRect(x + 3, ly, widths[c] - 6, m.lineSpacing()),
                       c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter, text);
            ly += m.lineSpacing();
          }
          x += widths[c];
        }
        // Grid lines: one at each column's left edge and one at the right end, plus lines at the
        // top and bottom of each row; neighbouring rows both draw the edge they share.
        p.setPen(QColor(120, 120, 120));
        int gx = Margin;
        for (int w : widths) {
          p.drawLine(gx, y, gx, y + rowHeight);
          gx += w;
        }
        p.drawLine(gx, y, gx, y + rowHeight);
        p.drawLine(Margin, y, gx, y);
        y += rowHeight;
        p.drawLine(Margin, y, gx, y);
      }
      y += 3;
      break;
    }
    }
  }
  // Drawing is not cut short: an image whose text runs too long is still returned, and *problem,
  // which must not be null here, gives the height that was needed.
  if (y > picture.size.height() - (compact ? 1 : 4))
    *problem = QStringLiteral("the text needs %1 pixels of height, the picture has %2")
                   .arg(y)
                   .arg(picture.size.height());
  return image;
}
