#include "fit/render/fit_report_pdf.h"

#include "common/text_file.h"
#include "fit/fit_report_text.h"
#include "fit/render/fit_plots.h"
#include "sheets/render/calc_sheet_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

constexpr int Resolution = 300;

// Lays out lines top-down over as many pages as they need.
class ReportPainter {
public:
  explicit ReportPainter(QPdfWriter &writer) : m_writer(writer), m_painter(&writer) {
    const QList<QFont> fonts = calcSheetFonts();
    m_text = fonts[0];
    m_bold = fonts[1];
    m_bold.setPointSizeF(m_text.pointSizeF() * 1.3);
    m_small = fonts[0];
    m_small.setPointSizeF(m_text.pointSizeF() * 0.85);
    m_page = writer.pageLayout().paintRectPixels(Resolution);
    m_page.moveTo(0, 0);
  }
  int pages() const { return m_pages; }
  QPainter &painter() { return m_painter; }
  const QFont &smallFont() const { return m_small; }
  double width() const { return m_page.width(); }

  void heading(const QString &text) {
    const double h = QFontMetricsF(m_bold, &m_writer).height();
    need(h * 2);
    m_painter.setFont(m_bold);
    m_painter.drawText(QRectF(0, m_y, width(), h * 1.4), Qt::AlignLeft | Qt::AlignVCenter, text);
    m_y += h * 1.6;
  }

  void paragraph(const QString &text) {
    m_painter.setFont(m_text);
    const QFontMetricsF fm(m_text, &m_writer);
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap, text);
    need(bounds.height());
    m_painter.drawText(QRectF(0, m_y, width(), bounds.height()), Qt::TextWordWrap, text);
    m_y += bounds.height() + fm.height() * 0.4;
  }

  // Tab-separated lines as a table; the font shrinks until the widest row fits the page.
  void table(const QString &block) {
    QList<QStringList> rows;
    for (const QString &line : block.split(u'\n', Qt::SkipEmptyParts))
      rows.append(line.split(u'\t'));
    QFont font = m_small;
    QList<double> widths;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const QFontMetricsF fm(font, &m_writer);
      widths.clear();
      for (const QStringList &row : rows)
        for (int c = 0; c < row.size(); ++c) {
          if (widths.size() <= c)
            widths.append(0);
          // A caption with one long text (a verdict) wraps instead of widening its column.
          if (!wrapsAsText(row, fm))
            widths[c] = std::max(widths[c], fm.horizontalAdvance(row[c]) + fm.height() * 0.8);
        }
      double total = 0;
      for (double w : widths)
        total += w;
      if (total <= width())
        break;
      font.setPointSizeF(font.pointSizeF() * 0.88);
    }
    const QFontMetricsF fm(font, &m_writer);
    m_painter.setFont(font);
    for (const QStringList &row : rows) {
      if (wrapsAsText(row, fm)) {
        const QString text = row.join(QStringLiteral("："));
        const QRectF bounds = fm.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap, text);
        need(bounds.height());
        m_painter.setFont(font);
        m_painter.drawText(QRectF(0, m_y, width(), bounds.height()), Qt::TextWordWrap, text);
        m_y += bounds.height() + fm.height() * 0.15;
        continue;
      }
      need(fm.height() * 1.15);
      m_painter.setFont(font);
      double x = 0;
      for (int c = 0; c < row.size(); ++c) {
        m_painter.drawText(QRectF(x, m_y, widths.value(c), fm.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, row[c]);
        x += widths.value(c);
      }
      m_y += fm.height() * 1.15;
    }
    m_y += fm.height() * 0.5;
  }

  // A rectangle of `height` for a plot, on a new page when it does not fit.
  QRectF area(double height) {
    need(height);
    const QRectF r(0, m_y, width(), height);
    m_y += height;
    return r;
  }
  double pageHeight() const { return m_page.height(); }
  double remaining() const { return m_page.height() - m_y; }
  void newPage() {
    m_writer.newPage();
    ++m_pages;
    m_y = 0;
  }

private:
  bool wrapsAsText(const QStringList &row, const QFontMetricsF &fm) const {
    return row.size() == 1 || (row.size() == 2 && fm.horizontalAdvance(row[1]) > width() / 2);
  }
  void need(double height) {
    if (m_y + height > m_page.height() && m_y > 0)
      newPage();
  }

  QPdfWriter &m_writer;
  QPainter m_painter;
  QFont m_text, m_bold, m_small;
  QRectF m_page;
  double m_y = 0;
  int m_pages = 1;
};

QString dataBlock(const StormTable &table, TableUnit unit) {
  return intensityTableCsv(table, unit, unit == TableUnit::LitresPerSecondHectare ? 2 : 4)
      .replace(u',', u'\t')
      .replace(QStringLiteral("t\t"), QStringLiteral("t(min) \\ P(年)\t"));
}

const QString MethodText = QStringLiteral(
    "方法：按城市暴雨强度公式编制的技术方法，以最小二乘法拟合。单一重现期公式 i=A/(t+b)^n 与总公式"
    "（样式一 i=A1(1+C·lgP)/(t+b)^n，样式二 i=(A1+C·lgP)/(t+b)^n）均以 Levenberg–Marquardt "
    "法对暴雨强度 i(mm/min) "
    "的残差平方和求最小；初值由 lni=lnA−n·ln(t+b) 在各 b "
    "下的线性回归求得。精度检验：各重现期的绝对均方差"
    "与相对均方差为各历时偏差的均方根，取重现期2～20年的平均值，平均绝对均方差不宜大于 0.05 mm/min"
    "（一般强度地区），平均相对均方差不宜大于 5 "
    "%（较大强度地区）。系数保留三位小数，误差按保留后的系数计算。");

QPdfWriter *setUp(QPdfWriter &writer) {
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  writer.setResolution(Resolution);
  writer.setTitle(QStringLiteral("暴雨强度公式编制"));
  writer.setCreator(QStringLiteral("霖算"));
  return &writer;
}

} // namespace

QByteArray fitReportPdf(const QString &source, const StormTable &table, TableUnit tableUnit,
                        const TableFit &fit, const FrequencyAnalysis *analysis, int *pageCount) {
  requireSheetFonts();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  int pages = 0;
  {
    QPdfWriter writer(&buffer);
    setUp(writer);
    ReportPainter report(writer);
    report.heading(QStringLiteral("暴雨强度公式编制"));
    report.paragraph(QStringLiteral("资料：%1").arg(source));
    if (analysis) {
      report.heading(QStringLiteral("降雨资料的频率分析"));
      report.table(recordsAnalysisText(*analysis));
    }
    report.heading(QStringLiteral("暴雨强度查算表（%1）")
                       .arg(unitText(analysis ? TableUnit::MmPerMinute : tableUnit)));
    report.table(dataBlock(table, analysis ? TableUnit::MmPerMinute : tableUnit));
    report.paragraph(MethodText);
    report.heading(QStringLiteral("拟合结果"));
    report.table(fitText(table, tableUnit, fit));
    report.heading(QStringLiteral("暴雨强度—历时曲线"));
    paintIntensityPlot(report.painter(), report.area(report.width() * 0.7), table, &fit,
                       report.smallFont());
    if (analysis) {
      report.newPage();
      report.heading(QStringLiteral("频率曲线（点：经验频率；粗线：选用的%1分布；虚线：其余两种）")
                         .arg(distributionName(analysis->chosen)));
      const double w = report.width() / 2;
      for (int d = 0; d < analysis->durations.size(); d += 2) {
        const QRectF row = report.area(w * 0.72);
        paintFrequencyPlot(report.painter(), QRectF(row.left(), row.top(), w, row.height()),
                           *analysis, d, report.smallFont());
        if (d + 1 < analysis->durations.size())
          paintFrequencyPlot(report.painter(), QRectF(row.left() + w, row.top(), w, row.height()),
                             *analysis, d + 1, report.smallFont());
      }
    }
    pages = report.pages();
  }
  if (pageCount)
    *pageCount = pages;
  return fixPdfTextMapping(buffer.data(), calcSheetFonts());
}

void writeFitReportPdf(const QString &path, const QString &source, const StormTable &table,
                       TableUnit tableUnit, const TableFit &fit,
                       const FrequencyAnalysis *analysis) {
  writeFileAtomically(path, fitReportPdf(source, table, tableUnit, fit, analysis));
}

void writeCheckReportPdf(const QString &path, const QString &source, const StormTable &table,
                         TableUnit tableUnit, const QString &formula,
                         const ErrorStatistics &statistics) {
  requireSheetFonts();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    setUp(writer);
    ReportPainter report(writer);
    report.heading(QStringLiteral("暴雨强度公式与查算表的核对"));
    report.paragraph(QStringLiteral("资料：%1").arg(source));
    report.paragraph(QStringLiteral("公式：%1").arg(QString(formula).replace(u'\t', u' ')));
    report.heading(QStringLiteral("暴雨强度查算表（%1）").arg(unitText(tableUnit)));
    report.table(dataBlock(table, tableUnit));
    report.heading(QStringLiteral("误差"));
    report.table(statisticsText(table, statistics));
  }
  writeFileAtomically(path, fixPdfTextMapping(buffer.data(), calcSheetFonts()));
}
