#pragma once
// ─── Join point with the elevation calculation ─────────────────────────────────────────────
// Where the drawings (linsuan-cli network --profile, the window's profile view) get a computed
// chain's longitudinal profile. The elevation calculation is connected here and nowhere else;
// until it is, no chain carries elevations and every call ends in the message below.
#include "chain/chain_calc_data.h"
#include "chain/chain_profile.h"

#include <QString>

namespace ProfileMessages {
inline const QString NoElevations = QStringLiteral("此管网没有标高数据");
}

// The profile of `chain` as the last 初算 or 复算 left it; throws AppError with
// ProfileMessages::NoElevations when the chain has no elevation data.
ChainProfile chainProfileOf(const DetailCalcState &chain);
