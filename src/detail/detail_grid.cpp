#include "detail/detail_grid.h"

#include "hydraulics/ditch_hydraulics.h"

namespace {

// n decimals, more until two significant characters show.
QString fixed(double value, int decimals) {
  return FormatSignificant(decimals, 2, value);
}

QString fixedOrEmpty(double value, int decimals) {
  return IsDetailZero(value) ? QString() : fixed(value, decimals);
}

QString generalOrEmpty(double value) {
  return IsDetailZero(value) ? QString() : formatGeneral(value);
}

} // namespace

const std::array<DetailColumnSpec, DetailGridColumns> &DetailColumnSchema() {
  const auto col = [](const char16_t *header, const char16_t *branchHeader, bool branchOnly,
                      bool neverShown, bool inWorkbook, bool computed) {
    return DetailColumnSpec{QString::fromUtf16(header),
                            branchHeader ? QString::fromUtf16(branchHeader) : QString(),
                            branchOnly,
                            neverShown,
                            inWorkbook,
                            computed};
  };
  // header, with branches, branch column, never shown, workbook cell, computed
  static const std::array<DetailColumnSpec, DetailGridColumns> schema = {
      col(u"管段编号", nullptr, false, false, true, false),
      col(u"管段长度m", nullptr, false, false, true, false),
      col(u"汇水面积ha", u"本段面积ha", false, false, true, false),
      col(u"径流系数", u"本段径流系数", false, false, true, false),
      col(u"降雨历时min", nullptr, false, false, true, true),
      col(u"管内时间min", nullptr, false, false, true, true),
      col(u"支管面积ha", nullptr, true, false, false, false),
      col(u"支管径流系数", nullptr, true, false, false, false),
      col(u"支管降雨历时min", nullptr, true, true, false, false),
      col(u"支管流量L/s", nullptr, true, false, false, false),
      col(u"转输面积ha", nullptr, false, false, true, true),
      col(u"重现期Y", nullptr, false, false, true, false),
      col(u"暴雨强度L/s.ha", nullptr, false, false, true, true),
      col(u"平均径流系数", nullptr, false, false, true, true),
      col(u"单位流量(L/s)/ha", nullptr, false, false, true, true),
      col(u"附加流量L/s", nullptr, false, false, true, false),
      col(u"设计流量L/s", nullptr, false, false, true, true),
      col(u"管(沟)材质", nullptr, false, false, true, false),
      col(u"管径|沟底宽(m)", nullptr, false, false, true, false),
      col(u"内径mm|沟W×H(m)", nullptr, false, false, true, true),
      col(u"坡度‰", nullptr, false, false, true, false),
      col(u"流速m/s", nullptr, false, false, true, true),
      col(u"排水能力L/s", nullptr, false, false, true, true),
      col(u"管道坡降m", nullptr, false, false, true, true),
  };
  return schema;
}

bool DetailColumnShown(int column, bool haveSubArea) {
  if (column < 0 || column >= DetailGridColumns)
    return false;
  const DetailColumnSpec &spec = DetailColumnSchema()[size_t(column)];
  return !spec.neverShown && (haveSubArea || !spec.branchOnly);
}

QStringList DetailGridHeaders(bool haveSubArea) {
  QStringList headers;
  for (const DetailColumnSpec &spec : DetailColumnSchema())
    headers << (haveSubArea && !spec.branchHeader.isEmpty() ? spec.branchHeader : spec.header);
  return headers;
}

QStringList DetailGridRowTexts(const TDetailCalcData &d, bool calcByInner) {
  QStringList c;
  c.reserve(DetailGridColumns - 1);
  c << fixed(d.D_管段长度_m, 2) << fixed(d.D_本段汇水面积_ha, 4) << fixed(d.D_本段径流系数, 3)
    << fixedOrEmpty(d.D_汇流时间_min, 2) << fixedOrEmpty(d.D_管内时间_min, 2);
  if (IsDetailZero(d.D_支管汇水面积_ha))
    c << QString() << QString() << QString() << QString();
  else
    c << fixed(d.D_支管汇水面积_ha, 4) << fixed(d.D_支管径流系数, 3)
      << fixed(d.D_支管降雨历时_min, 2) << fixed(d.D_支管设计流量_ls, 2);
  // A first segment has no transferred area; once calculated (its intensity is set) it shows 0.
  c << (IsDetailZero(d.D_转输汇水面积_ha) && IsDetailZero(d.D_暴雨强度_lsha)
            ? QString()
            : fixed(d.D_转输汇水面积_ha, 4));
  c << fixed(d.D_重现期_y, 1) << fixedOrEmpty(d.D_暴雨强度_lsha, 3)
    << fixedOrEmpty(d.D_综合径流系数, 3) << fixedOrEmpty(d.D_单位流量lsha, 3)
    << fixed(d.D_附加流量_ls, 2) << fixedOrEmpty(d.D_设计流量_ls, 2);

  const QString &material = d.D_管道材质;
  if (IsDitch(material)) {
    QString kind = QStringLiteral("%1 n=%2").arg(material, QString::number(d.D_粗糙系数, 'f', 3));
    if (IsTrapezoidDitch(material))
      kind += QStringLiteral(" m=") + QString::number(d.D_沟边坡系数, 'f', 2);
    c << kind << QString::number(d.D_沟底宽_m, 'f', 2);
    c << (IsDetailZero(d.D_沟深度_m) ? QString()
                                     : QString::number(d.D_沟底宽_m, 'f', 2) + QChar(0x00D7) +
                                           QString::number(d.D_沟深度_m, 'f', 2));
  } else {
    c << material
      << (IsDetailZero(d.D_管径mm) ? QString() : d.D_管径前缀 + formatGeneral(d.D_管径mm))
      << generalOrEmpty(calcByInner ? d.D_内径mm : d.D_管径mm);
  }
  c << fixed(d.D_坡度千分之, 2) << fixedOrEmpty(d.D_流速_ms, 2) << fixedOrEmpty(d.D_排水能力_ls, 2)
    << fixedOrEmpty(d.D_管道坡降_m, 2);
  return c;
}

std::array<int, DetailGridColumns> DetailGridColumnWidths(bool haveSubArea,
                                                          const TextWidthMeasurer &measure) {
  const QStringList headers = DetailGridHeaders(haveSubArea);
  std::array<int, DetailGridColumns> widths{};
  for (int i = 0; i < DetailGridColumns; ++i)
    widths[i] = measure(headers[i]) + 10;
  if (!haveSubArea)
    for (int i = DetailColumn::BranchArea; i <= DetailColumn::BranchFlow; ++i)
      widths[i] = -1;
  widths[DetailColumn::Material] = 120;
  widths[DetailColumn::BranchDuration] = -1;
  return widths;
}

QString ExtractBetween(const QString &text, const QString &start, const QString &end) {
  qsizetype from = 0;
  if (!start.isEmpty()) {
    const qsizetype at = text.indexOf(start);
    if (at < 0)
      return QString();
    from = at + start.size();
  }
  const qsizetype to = end.isEmpty() ? -1 : text.indexOf(end, from);
  return to < 0 ? text.mid(from) : text.mid(from, to - from);
}
