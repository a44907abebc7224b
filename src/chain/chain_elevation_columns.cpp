/*
 * Turns a chain's computed elevations into the texts of the elevation columns and into the chain's
 * elevation item of the check block. elevationColumnSchema gives each ElevationColumn::Id its
 * header and decimals, and elevationTable formats every value through it. elevationTable calls
 * computeChainElevation once and keeps that result beside the rows, so the same ChainElevation can
 * then go to elevationCheckText.
 */
#include "chain/chain_elevation_columns.h"

#include "common/common_texts.h"

namespace {

// An absent value gives an empty text, so an unknown ground or an uncomputed chain shows a blank
// cell, not 0.
QString numberText(const std::optional<double> &value, int decimals) {
  return value ? QString::number(*value, 'f', decimals) : QString();
}

} // namespace

const std::array<ElevationColumnSpec, ElevationColumns> &elevationColumnSchema() {
  namespace C = ElevationColumn;
  // Callers index this array by ElevationColumn::Id, so the entries must stay in Id order;
  // elevations carry 3 decimals, depths and cover 2.
  static const std::array<ElevationColumnSpec, ElevationColumns> schema = {{
      {C::GroundStart, QStringLiteral("地面标高(起)m"), 3, false},
      {C::GroundEnd, QStringLiteral("地面标高(终)m"), 3, false},
      {C::InvertStart, QStringLiteral("管内底标高(起)m"), 3, true},
      {C::InvertEnd, QStringLiteral("管内底标高(终)m"), 3, true},
      {C::BurialStart, QStringLiteral("埋深(起)m"), 2, true},
      {C::BurialEnd, QStringLiteral("埋深(终)m"), 2, true},
      {C::CoverStart, QStringLiteral("覆土(起)m"), 2, true},
      {C::CoverEnd, QStringLiteral("覆土(终)m"), 2, true},
  }};
  return schema;
}

QStringList elevationGridHeaders() {
  QStringList headers;
  for (const ElevationColumnSpec &spec : elevationColumnSchema())
    headers << spec.header;
  return headers;
}

ElevationTable elevationTable(const DetailCalcState &state, const QString &title) {
  namespace C = ElevationColumn;
  ElevationTable table;
  const auto &chain = state.DetailCalcList;
  table.elevation = computeChainElevation(chain, state.elevation, title);
  const auto &schema = elevationColumnSchema();
  const auto text = [&schema](C::Id id, const std::optional<double> &value) {
    return numberText(value, schema[size_t(id)].decimals);
  };
  const bool computed = table.elevation.computed();
  table.rows.reserve(qsizetype(chain.size()));
  // Row k reads manholes k and k + 1: with 3 segments there are manholes 0 … 3, and segment 2's
  // end ground is nodeGround(chain, 3).
  for (int k = 0; k < int(chain.size()); ++k) {
    QStringList row;
    row.reserve(ElevationColumns);
    // The two ground columns come from the segments' ground elevations and are filled even when
    // nothing could be computed.
    row << text(C::GroundStart, nodeGround(chain, k))
        << text(C::GroundEnd, nodeGround(chain, k + 1));
    if (computed) {
      const ProfileSegment &s = table.elevation.profile.segments[size_t(k)];
      row << text(C::InvertStart, s.invertStart) << text(C::InvertEnd, s.invertEnd)
          << text(C::BurialStart, s.burialStart) << text(C::BurialEnd, s.burialEnd)
          << text(C::CoverStart, s.coverStart) << text(C::CoverEnd, s.coverEnd);
    } else {
      // Without a profile the six computed columns still get empty texts, so every row keeps
      // ElevationColumns entries.
      for (int c = C::InvertStart; c < ElevationColumns; ++c)
        row << QString();
    }
    table.rows << row;
  }
  return table;
}

QString elevationCheckText(const ChainElevation &elevation, const ChainElevationSettings &s) {
  const QString &crlf = CommonTexts::CRLF;
  QString subject =
      QStringLiteral("高程（%1；管顶最小覆土%2m，%3，第5.3.7条；跌水井限值%4m；埋深限值%5m）")
          .arg(nodeConnectionText(s.connection), QString::number(s.minimumCover(), 'f', 2),
               coverPlaceText(s.coverPlace), QString::number(s.dropLimit, 'f', 2),
               QString::number(s.burialLimit, 'f', 2));
  // When nothing was computed, the line gives the rules and the reason from `missing` instead of a
  // verdict, and lists no findings.
  if (!elevation.computed())
    return QStringLiteral("  ") + subject + QStringLiteral("：未推算（") + elevation.missing +
           QStringLiteral("）") + crlf;
  bool broken = false;
  for (const ElevationFinding &f : elevation.findings)
    broken = broken || f.broken();
  QString text = QStringLiteral("  ") + subject +
                 (broken ? QStringLiteral("：不符合") : QStringLiteral("：符合")) + crlf;
  // Broken findings come first, then information; each group keeps the order of `findings`.
  for (const ElevationFinding &f : elevation.findings)
    if (f.broken())
      text += QStringLiteral("    × ") + f.text + crlf;
  for (const ElevationFinding &f : elevation.findings)
    if (!f.broken())
      text += QStringLiteral("    · ") + f.text + crlf;
  return text;
}
