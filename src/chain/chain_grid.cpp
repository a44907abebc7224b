/*
 * Describes the chain table's 24 data columns in one schema and derives headers, cell texts,
 * visibility and widths from it. Each DetailColumnSpec ties a column to the segment members it
 * stores (with their data-file labels), a cell format and an empty rule. detailCellText turns the
 * format and the rule into one cell's text, and detailGridRowTexts applies it to every column
 * after the number. Branch columns show only when the chain has sub-areas, and the branch duration
 * column is never shown.
 */
#include "chain/chain_grid.h"

#include "hydraulics/ditch_hydraulics.h"

namespace {

// n decimals, more until two significant characters show.
QString fixed(double value, int decimals) {
  return formatSignificant(decimals, 2, value);
}

// A value that isDetailZero takes as zero gives a blank cell instead of "0".
QString generalOrEmpty(double value) {
  return isDetailZero(value) ? QString() : formatGeneral(value);
}

// SegmentMember is a variant: a member that is not a double (the material text, for one) yields 0
// here rather than failing.
double numberOf(const TDetailCalcData &d, const SegmentMember &member) {
  const auto *number = std::get_if<double TDetailCalcData::*>(&member);
  return number ? d.**number : 0;
}

} // namespace

const std::array<DetailColumnSpec, DetailGridColumns> &detailColumnSchema() {
  using D = TDetailCalcData;
  using F = CellFormat;
  using E = EmptyRule;
  namespace C = DetailColumn;
  const auto field = [](SegmentMember member, const char16_t *label) {
    return StoredField{member, QString::fromUtf16(label)};
  };
  // A null branch header becomes an empty QString, which detailGridHeaders reads as "same header
  // with branches"; a null placeholder becomes an empty QByteArray.
  const auto col = [](C::Id id, const char16_t *header, const char16_t *branchHeader,
                      bool branchOnly, bool neverShown, F format, int decimals, E empty,
                      const char *placeholder, bool computed, std::vector<StoredField> fields) {
    return DetailColumnSpec{id,
                            QString::fromUtf16(header),
                            branchHeader ? QString::fromUtf16(branchHeader) : QString(),
                            branchOnly,
                            neverShown,
                            format,
                            decimals,
                            empty,
                            placeholder ? QByteArray(placeholder) : QByteArray(),
                            computed,
                            std::move(fields)};
  };
  // id, header, with branches, branch column, never shown, format, decimals, empty rule,
  // workbook placeholder, computed, stored fields with their data-file names
  static const std::array<DetailColumnSpec, DetailGridColumns> schema = {
      col(C::Number, u"管段编号", nullptr, false, false, F::segmentName, 0, E::Never, "编号", false,
          {}),
      col(C::Length, u"管段长度m", nullptr, false, false, F::Fixed, 2, E::Never, "2", false,
          {field(&D::D_管段长度_m, u"管段长度")}),
      col(C::Area, u"汇水面积ha", u"本段面积ha", false, false, F::Fixed, 4, E::Never, "3", false,
          {field(&D::D_本段汇水面积_ha, u"本段汇水面积")}),
      col(C::Runoff, u"径流系数", u"本段径流系数", false, false, F::Fixed, 3, E::Never, "4", false,
          {field(&D::D_本段径流系数, u"本段径流系数")}),
      col(C::Duration, u"降雨历时min", nullptr, false, false, F::Fixed, 2, E::WhenZero, "5", true,
          {field(&D::D_汇流时间_min, u"降雨历时")}),
      col(C::PipeTime, u"管内时间min", nullptr, false, false, F::Fixed, 2, E::WhenZero, "6", true,
          {field(&D::D_管内时间_min, u"管内时间")}),
      col(C::BranchArea, u"支管面积ha", nullptr, true, false, F::Fixed, 4, E::WithoutBranch,
          nullptr, false, {field(&D::D_支管汇水面积_ha, u"支管汇水面积")}),
      col(C::BranchRunoff, u"支管径流系数", nullptr, true, false, F::Fixed, 3, E::WithoutBranch,
          nullptr, false, {field(&D::D_支管径流系数, u"支管径流系数")}),
      col(C::BranchDuration, u"支管降雨历时min", nullptr, true, true, F::Fixed, 2, E::WithoutBranch,
          nullptr, false, {field(&D::D_支管降雨历时_min, u"支管降雨历时")}),
      col(C::BranchFlow, u"支管流量L/s", nullptr, true, false, F::Fixed, 2, E::WithoutBranch,
          nullptr, false, {field(&D::D_支管设计流量_ls, u"支管设计流量")}),
      col(C::TransferredArea, u"转输面积ha", nullptr, false, false, F::Fixed, 4, E::UntilComputed,
          "7", true, {field(&D::D_转输汇水面积_ha, u"转输汇水面积")}),
      col(C::ReturnPeriod, u"重现期Y", nullptr, false, false, F::Fixed, 1, E::Never, "8", false,
          {field(&D::D_重现期_y, u"重现期")}),
      col(C::Intensity, u"暴雨强度L/s.ha", nullptr, false, false, F::Fixed, 3, E::WhenZero, "9",
          true, {field(&D::D_暴雨强度_lsha, u"暴雨强度")}),
      col(C::MeanRunoff, u"平均径流系数", nullptr, false, false, F::Fixed, 3, E::WhenZero, "10",
          true, {field(&D::D_综合径流系数, u"平均径流系数")}),
      col(C::UnitFlow, u"单位流量(L/s)/ha", nullptr, false, false, F::Fixed, 3, E::WhenZero, "11",
          true, {field(&D::D_单位流量lsha, u"单位流量")}),
      col(C::AdditionalFlow, u"附加流量L/s", nullptr, false, false, F::Fixed, 2, E::Never, "12",
          false, {field(&D::D_附加流量_ls, u"附加流量")}),
      col(C::DesignFlow, u"设计流量L/s", nullptr, false, false, F::Fixed, 2, E::WhenZero, "13",
          true, {field(&D::D_设计流量_ls, u"设计流量")}),
      col(C::Material, u"管(沟)材质", nullptr, false, false, F::Material, 3, E::Never, "管材",
          false,
          {field(&D::D_管道材质, u"管道材质"), field(&D::D_粗糙系数, u"粗糙系数"),
           field(&D::D_沟边坡系数, u"边坡系数")}),
      col(C::Diameter, u"管径|沟底宽(m)", nullptr, false, false, F::Diameter, 2, E::WhenZero,
          "管径", false,
          {field(&D::D_管径mm, u"管径"), field(&D::D_管径前缀, u"管径前缀"),
           field(&D::D_沟底宽_m, u"沟底宽")}),
      col(C::InnerDiameter, u"内径mm|沟W×H(m)", nullptr, false, false, F::InnerDiameter, 2,
          E::WhenZero, "16", true,
          {field(&D::D_内径mm, u"内径"), field(&D::D_沟深度_m, u"沟深度")}),
      col(C::Slope, u"坡度‰", nullptr, false, false, F::Fixed, 2, E::Never, "17", false,
          {field(&D::D_坡度千分之, u"坡度")}),
      col(C::Velocity, u"流速m/s", nullptr, false, false, F::Fixed, 2, E::WhenZero, "18", true,
          {field(&D::D_流速_ms, u"流速")}),
      col(C::Capacity, u"排水能力L/s", nullptr, false, false, F::Fixed, 2, E::WhenZero, "19", true,
          {field(&D::D_排水能力_ls, u"排水能力")}),
      col(C::Fall, u"管道坡降m", nullptr, false, false, F::Fixed, 2, E::WhenZero, "20", true,
          {field(&D::D_管道坡降_m, u"管道坡降")}),
  };
  return schema;
}

const DetailColumnSpec &detailColumnOf(DetailColumn::Id id) {
  return detailColumnSchema()[size_t(id)];
}

// The first column in schema order that stores `member` gives the label; a member no column stores
// gives an empty text.
QString detailFieldLabel(const SegmentMember &member) {
  for (const DetailColumnSpec &spec : detailColumnSchema())
    for (const StoredField &f : spec.fields)
      if (f.member == member)
        return f.label;
  return {};
}

QString detailCellText(const TDetailCalcData &d, DetailColumn::Id column, bool calcByInner) {
  const DetailColumnSpec &spec = detailColumnOf(column);
  switch (spec.format) {
  // The number column gets no text here; detailGridRowTexts starts after it.
  case CellFormat::segmentName:
    return {};
  case CellFormat::Fixed: {
    // A Fixed column shows its first stored field.
    const double value = numberOf(d, spec.fields.front().member);
    switch (spec.empty) {
    case EmptyRule::Never:
      break;
    case EmptyRule::WhenZero:
      if (isDetailZero(value))
        return {};
      break;
    // The test is on the branch area, not on the column's own value: a segment with a branch area
    // shows its branch columns even where their value is zero.
    case EmptyRule::WithoutBranch:
      if (isDetailZero(d.D_支管汇水面积_ha))
        return {};
      break;
    // Blank only while both this value and the storm intensity are zero: a transferred area of 0
    // still shows once the intensity is worked out.
    case EmptyRule::UntilComputed:
      if (isDetailZero(value) && isDetailZero(d.D_暴雨强度_lsha))
        return {};
      break;
    }
    return fixed(value, spec.decimals);
  }
  // A pipe shows its material name alone. A ditch adds its roughness with this column's 3
  // decimals, and a trapezoid ditch adds its side slope with 2: n 0.025 and m 1.5 append " n=0.025
  // m=1.50".
  case CellFormat::Material: {
    const QString &material = d.D_管道材质;
    if (!isDitchMaterial(material))
      return material;
    QString kind =
        QStringLiteral("%1 n=%2").arg(material, QString::number(d.D_粗糙系数, 'f', spec.decimals));
    if (isTrapezoidDitch(material))
      kind += QStringLiteral(" m=") + QString::number(d.D_沟边坡系数, 'f', 2);
    return kind;
  }
  // A ditch shows its bottom width even when it is zero; a pipe shows the prefix and the diameter,
  // or nothing for a zero diameter.
  case CellFormat::Diameter:
    if (isDitchMaterial(d.D_管道材质))
      return QString::number(d.D_沟底宽_m, 'f', spec.decimals);
    return isDetailZero(d.D_管径mm) ? QString() : d.D_管径前缀 + formatGeneral(d.D_管径mm);
  case CellFormat::InnerDiameter:
    // A ditch shows width × depth, e.g. 1.2 and 0.8 give "1.20×0.80"; with no depth the cell is
    // blank.
    if (isDitchMaterial(d.D_管道材质))
      return isDetailZero(d.D_沟深度_m)
                 ? QString()
                 : QString::number(d.D_沟底宽_m, 'f', spec.decimals) + QChar(0x00D7) +
                       QString::number(d.D_沟深度_m, 'f', spec.decimals);
    // A pipe shows its inner or its nominal diameter, as calcByInner chooses.
    return generalOrEmpty(calcByInner ? d.D_内径mm : d.D_管径mm);
  }
  return {};
}

bool detailColumnShown(int column, bool haveSubArea) {
  if (column < 0 || column >= DetailGridColumns)
    return false;
  const DetailColumnSpec &spec = detailColumnSchema()[size_t(column)];
  // Columns out of range count as hidden; branch-only columns need sub-areas.
  return !spec.neverShown && (haveSubArea || !spec.branchOnly);
}

QStringList detailGridHeaders(bool haveSubArea) {
  QStringList headers;
  for (const DetailColumnSpec &spec : detailColumnSchema())
    headers << (haveSubArea && !spec.branchHeader.isEmpty() ? spec.branchHeader : spec.header);
  return headers;
}

QStringList detailGridRowTexts(const TDetailCalcData &d, bool calcByInner) {
  QStringList c;
  // The number column is left out, so text i of the row belongs to column i + 1.
  c.reserve(DetailGridColumns - 1);
  for (int column = DetailColumn::Length; column < DetailGridColumns; ++column)
    c << detailCellText(d, DetailColumn::Id(column), calcByInner);
  return c;
}

std::array<int, DetailGridColumns> detailGridColumnWidths(bool haveSubArea,
                                                          const TextWidthMeasurer &measure) {
  const QStringList headers = detailGridHeaders(haveSubArea);
  std::array<int, DetailGridColumns> widths{};
  for (int i = 0; i < DetailGridColumns; ++i)
    widths[i] = detailColumnShown(i, haveSubArea) ? measure(headers[i]) + 10 : -1;
  // The material column gets 120 whatever its header measures, since its texts carry n= and m=
  // values.
  widths[DetailColumn::Material] = 120;
  return widths;
}

QString extractBetween(const QString &text, const QString &start, const QString &end) {
  // An empty `start` searches from the beginning; a `start` not found gives an empty text.
  qsizetype from = 0;
  if (!start.isEmpty()) {
    const qsizetype at = text.indexOf(start);
    if (at < 0)
      return QString();
    from = at + start.size();
  }
  // `end` is looked for only after `start`, and an empty or missing `end` takes the rest: "a[b]c"
  // with "[" and "]" gives "b", with "[" and "}" gives "b]c".
  const qsizetype to = end.isEmpty() ? -1 : text.indexOf(end, from);
  return to < 0 ? text.mid(from) : text.mid(from, to - from);
}
